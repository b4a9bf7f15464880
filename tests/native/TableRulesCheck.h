// The tests' own reading of a plan's cut tree against a cutting table's rules: the tree's
// shape (preorder, depths, children side by side covering their parent), the stages and the
// trimming cut, the strip widths, the distances between cuts, the least waste, flaws, the
// order parts come off the table, the sheets in order and the residual. It knows nothing of
// how the search built the plan. Empty when the plan keeps every rule; else the first fault.
#pragma once

#include "optimizer/CuttingJob.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace lumisect::test {

// One pass over each pane rebuilds the parent links from the list order and the depths, then tests
// every node against its parent, the table's limits and the part it holds. That pass also counts
// how often each part occurs and how many waste and residual nodes there are. The checks after it
// cover the whole plan and compare those counts and the list of Part nodes with the placements,
// scraps, unplaced parts, stacks and stock order. Earlier tests guard the indexing of later ones,
// so their order matters.
inline std::string TableRulesFault(const CuttingJob& job, const Solution& plan) {
    const TableRules& rules = job.Table();
    const float saw = job.SawWidth();
    const double tol = 1e-3;
    // Coordinates that differ by up to 0.001 count as equal, so that rounding in sums of sizes and
    // saw widths is not reported as a fault.
    const auto eq = [&](double a, double b) { return std::abs(a - b) <= tol; };
    std::ostringstream fault;
    const auto fail = [&](const CutNode& n, const std::string& what) {
        // The casts to int print pane and depth as numbers even where their type is a
        // character-sized integer.
        fault << "pane " << int(n.pane) << " node (" << n.left << "," << n.top << ")-(" << n.right
              << "," << n.bottom << ") depth " << int(n.depth) << ": " << what;
        return fault.str();
    };
    const int panes = PanesOfPlan(plan);
    // A piece at depth d is divided by the cut of stage d + 1. A stage count of 0 is read as three
    // stages, and the trimming cut is then allowed as well.
    const int stages = rules.stages == 0 ? 3 : rules.stages;
    // Part orders start at 1 and index this list directly, hence the extra entry; entry 0 stays
    // unused.
    std::vector<int> partSeen(job.PartCount() + 1, 0);
    std::size_t wasteNodes = 0;
    // The pane's nodes, in the list's order.
    for (int pane = 1; pane <= panes; ++pane) {
        std::vector<const CutNode*> nodes;
        for (const CutNode& n : plan.cutTree) {
            if (n.pane == pane) {
                nodes.push_back(&n);
            }
        }
        if (nodes.empty() || nodes[0]->depth != 0) {
            return "pane " + std::to_string(pane) + " has no root";
        }
        const StockKind& kind = job.StockOfPane(plan, pane);
        const UsableArea u = UsableAreaOf(kind);
        const CutNode& root = *nodes[0];
        if (!eq(root.left, u.left) || !eq(root.top, u.top) || !eq(root.right, u.right) ||
            !eq(root.bottom, u.bottom)) {
            return fail(root, "the root is not the usable area");
        }
        // Stage 1 along x (vertical cuts) when the root's children lie side by side along x.
        bool vertical = true;
        // In preorder the node after the root is its first child. If it has the root's full
        // height, the strips lie side by side along x: (0,0)-(600,600) in a 1000 x 600 root means
        // a vertical first cut.
        if (nodes.size() > 1) {
            vertical = eq(nodes[1]->top, root.top) && eq(nodes[1]->bottom, root.bottom);
        }
        if ((rules.firstCut == FirstCut::Vertical && !vertical) ||
            (rules.firstCut == FirstCut::Horizontal && vertical)) {
            return fail(root, "the first cut runs the wrong way");
        }
        std::vector<std::vector<std::size_t>> children(nodes.size());
        // Holds the path from the root to the node before the current one. With depths 0, 1, 2, 2,
        // 1, 2, 2 the fifth node pops the second leaf and the first strip, which leaves the root
        // as its parent.
        std::vector<std::size_t> stack;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const CutNode& n = *nodes[i];
            if (i > 0) {
                while (!stack.empty() && nodes[stack.back()]->depth >= n.depth) {
                    stack.pop_back();
                }
                // The parent must be exactly one depth up, so a jump from depth 0 to 2 fails.
                // Another node of depth 0 empties the stack and fails here too.
                if (stack.empty() || nodes[stack.back()]->depth + 1 != n.depth) {
                    return fail(n, "no parent one depth up");
                }
                children[stack.back()].push_back(i);
            } else if (i != 0 && n.depth == 0) {
                return fail(n, "a second root");
            }
            stack.push_back(i);
        }
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const CutNode& n = *nodes[i];
            const double w = n.right - n.left;
            const double h = n.bottom - n.top;
            // Written as a negated test so that a NaN size fails as well.
            if (!(w > 0 && h > 0)) {
                return fail(n, "not a positive area");
            }
            // Along which axis this node's children lie: x at even depths when stage 1 is
            // vertical.
            const bool alongX = (n.depth % 2 == 0) == vertical;
            const double across = alongX ? w : h; // the size along the cuts' axis of its parent
            const double along = alongX ? h : w;
            (void)along;
            if (n.kind == CutNodeKind::Piece) {
                if (children[i].size() < 2) {
                    return fail(n, "a piece that no cut divides");
                }
                // Walks the children from one edge of the piece to the other. The saw width is
                // lost between siblings but not at the piece's edges: with a saw of 4, a child
                // that ends at 300 puts the next start at 304, and the last child must end on the
                // parent's edge.
                double cursor = alongX ? n.left : n.top;
                for (std::size_t k = 0; k < children[i].size(); ++k) {
                    const CutNode& c = *nodes[children[i][k]];
                    const double start = alongX ? c.left : c.top;
                    const double end = alongX ? c.right : c.bottom;
                    const double lo = alongX ? c.top : c.left;
                    const double hi = alongX ? c.bottom : c.right;
                    if (!eq(lo, alongX ? n.top : n.left) || !eq(hi, alongX ? n.bottom : n.right)) {
                        return fail(c, "does not span its parent");
                    }
                    if (!eq(start, cursor)) {
                        return fail(c, "not the saw width after its sibling");
                    }
                    cursor = end + saw;
                    if (k + 1 == children[i].size() && !eq(end, alongX ? n.right : n.bottom)) {
                        return fail(c, "the children do not reach their parent's edge");
                    }
                }
                // With two stages the root is cut at depth 0 and the strips at depth 1, so a piece
                // at depth 2 that is cut again needs the trimming cut.
                if (n.depth == stages) {
                    // Only a trimming cut goes deeper: one part and its waste.
                    const bool trim = rules.trimCut || rules.stages == 0;
                    if (!trim || children[i].size() != 2) {
                        return fail(n, "cut beyond the last stage");
                    }
                    const CutNode& a = *nodes[children[i][0]];
                    const CutNode& b = *nodes[children[i][1]];
                    const int parts = (a.kind == CutNodeKind::Part) + (b.kind == CutNodeKind::Part);
                    const int wastes =
                        (a.kind == CutNodeKind::Waste) + (b.kind == CutNodeKind::Waste);
                    if (parts != 1 || wastes != 1) {
                        return fail(n, "a trimming cut that does not part one part from waste");
                    }
                }
                if (n.depth > stages) {
                    return fail(n, "deeper than the stages and the trimming cut");
                }
            } else {
                if (!children[i].empty()) {
                    return fail(n, "a leaf with children");
                }
                // Leaves one level below the last stage are the two halves of a trimming cut;
                // their parent comes earlier in the list and has already been tested for that.
                if (n.depth > stages + 1) {
                    return fail(n, "too deep");
                }
            }
            if (n.kind == CutNodeKind::Waste) {
                ++wasteNodes;
                // Both sides must reach the least waste, so a long but thin remainder fails too.
                if (w < rules.minWaste - tol || h < rules.minWaste - tol) {
                    return fail(n, "waste below the least waste");
                }
            }
            if (n.kind == CutNodeKind::Residual) {
                ++wasteNodes;
                // The depth is tested before the root's last child is read: a node at depth 1
                // proves that the root has children, so back() has an element to return.
                if (!rules.stockInOrder || pane != panes || n.depth != 1 ||
                    i != children[0].back()) {
                    return fail(n, "a residual that is not the last sheet's remainder");
                }
            }
            // A strip of stage 1: its width between the limits, the residual's at least the
            // least.
            if (n.depth == 1 && n.kind != CutNodeKind::Waste) {
                // Strip width is measured across the stage 1 cuts. A stripMax of 0 means no upper
                // limit, and waste strips are exempt from the minimum but not from the maximum.
                const double width = vertical ? w : h;
                if (width < rules.stripMin - tol ||
                    (rules.stripMax > 0 && width > rules.stripMax + tol &&
                     n.kind != CutNodeKind::Residual)) {
                    return fail(n, "a strip outside the strip limits");
                }
            }
            if (n.depth == 1 && n.kind == CutNodeKind::Waste && rules.stripMax > 0 &&
                (vertical ? w : h) > rules.stripMax + tol) {
                return fail(n, "a waste strip wider than the strip limit");
            }
            // A piece between two cuts of stage 2.
            if (n.depth == 2 && n.kind != CutNodeKind::Waste &&
                (vertical ? h : w) < rules.minCutDistance - tol) {
                return fail(n, "closer than the distance between cuts");
            }
            (void)across;
            if (n.kind == CutNodeKind::Part) {
                // The range test has to come first, because the order is used below to look up the
                // part and to index partSeen.
                if (n.order < 1 || static_cast<std::size_t>(n.order) > job.PartCount()) {
                    return fail(n, "an unknown part");
                }
                const Part& part = job.PartOf(n.order);
                const bool entered = eq(w, part.width) && eq(h, part.height);
                const bool turned = eq(w, part.height) && eq(h, part.width);
                if (!entered && !(turned && part.rotationAllowed)) {
                    return fail(n, "not the part's size");
                }
                if (++partSeen[static_cast<std::size_t>(n.order)] > 1) {
                    return fail(n, "a part twice");
                }
                for (const Flaw& f : kind.flaws) {
                    // The comparisons include the edges, so a part that merely touches a flaw is a
                    // fault. A part that ends at y 400 clears a flaw that starts at 450; one that
                    // ends at 450 does not.
                    if (n.left <= f.right && f.left <= n.right && n.top <= f.bottom &&
                        f.top <= n.bottom) {
                        return fail(n, "a part on a flaw");
                    }
                }
            }
        }
    }
    // The placements are the Part nodes, in their order.
    std::vector<const CutNode*> partNodes;
    for (const CutNode& n : plan.cutTree) {
        if (n.kind == CutNodeKind::Part) {
            partNodes.push_back(&n);
        }
    }
    if (partNodes.size() != plan.placements.size()) {
        return "the placements are not the tree's parts";
    }
    for (std::size_t i = 0; i < partNodes.size(); ++i) {
        const Placement& p = plan.placements[i];
        if (p.order != partNodes[i]->order || p.pane != partNodes[i]->pane ||
            !eq(p.left, partNodes[i]->left) || !eq(p.top, partNodes[i]->top)) {
            return "placement " + std::to_string(i) + " is not the tree's part";
        }
    }
    // Residuals count as scraps here along with waste. Only the numbers are compared, not the
    // positions.
    if (wasteNodes != plan.scraps.size()) {
        return "the scraps are not the tree's waste";
    }
    for (std::size_t i = 1; i < plan.scraps.size(); ++i) {
        if (plan.scraps[i].area < plan.scraps[i - 1].area) {
            return "the scraps are not by ascending area";
        }
    }
    for (const Part& part : job.Parts()) {
        const bool left = std::find(plan.unplaced.begin(), plan.unplaced.end(), part.order) !=
                          plan.unplaced.end();
        // More than one occurrence has already failed, so the count is 0 or 1. The two sides are
        // equal when a part is both placed and listed as unplaced, or neither, and both cases are
        // faults.
        if ((partSeen[static_cast<std::size_t>(part.order)] == 1) == left) {
            return "part " + std::to_string(part.order) + " neither placed nor left out once";
        }
    }
    // The order off the table: each stack by ascending sequence, pane after pane.
    std::map<int, int> lastSequence;
    // Only the last sequence seen is kept for each stack. If part 3 has place 1 and part 1 place
    // 2, the order 3, 1 passes and 1, 3 fails; equal sequences pass.
    for (const CutNode* n : partNodes) {
        const StackPlace place = job.StackOf(n->order);
        if (!place.InStack()) {
            continue;
        }
        const auto found = lastSequence.find(place.stack);
        if (found != lastSequence.end() && place.sequence < found->second) {
            return "part " + std::to_string(n->order) + " comes off before its stack's order";
        }
        lastSequence[place.stack] = place.sequence;
    }
    // The sheets in the stock list's order, each kind's one after another.
    if (rules.stockInOrder) {
        std::size_t kind = 0;
        int usedOfKind = 0;
        for (int pane = 1; pane <= panes; ++pane) {
            // A pane without an entry in paneStock counts as the first kind of the stock list.
            const std::size_t k = pane - 1 < static_cast<int>(plan.paneStock.size())
                                      ? plan.paneStock[static_cast<std::size_t>(pane - 1)]
                                      : 0;
            // A kind may be left only when its whole quantity is used, and an unlimited kind can
            // never be left. With quantities 2 and 5, panes of kinds 0, 0, 1 pass, while 0, 1
            // fails at pane 2 because one sheet of kind 0 remains.
            while (kind < k) {
                const int quantity = job.Stock()[kind].quantity;
                if (quantity == kUnlimited || usedOfKind < quantity) {
                    return "pane " + std::to_string(pane) + " skips sheets of the stock list";
                }
                ++kind;
                usedOfKind = 0;
            }
            if (k < kind) {
                return "pane " + std::to_string(pane) + " goes back in the stock list";
            }
            ++usedOfKind;
        }
    }
    return {};
}

} // namespace lumisect::test
