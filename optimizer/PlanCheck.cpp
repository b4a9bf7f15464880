/*
 * Verifies a finished cutting plan against its job and returns the first fault met, with a message
 * that describes it, or a default result when none is met. CheckPlan goes from bookkeeping to
 * geometry: pane numbers, stock kinds, part orders and scrap figures come first, because the later
 * steps use those values as indexes. It then lays out each pane's parts and scraps as rectangles
 * and tests them under that pane's CutRules. For a job without table rules, CutIntoExactly has to
 * find through cuts that yield exactly those rectangles. For a job with them, CheckOwnCutTree
 * reads the plan's own preorder node list instead, pane by pane, and holds its shape, contents,
 * table rules, stack order and sheet order to the job.
 */
#include "optimizer/PlanCheck.h"

#include "optimizer/ThroughCuts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace lumisect {
namespace {

// Edges are compared, and the cuts of a pane found, by the pane's cutting rules
// (ThroughCuts.h), which the cut tree keeps too: with their one tolerance, and nothing else
// rounded or allowed.

std::string Number(double value) {
    // The %g format keeps six significant digits, so 1234567 prints as 1.23457e+06 and two unequal
    // values can read alike in a message. Only messages use this text; the tests compare the
    // values themselves.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string Describe(const CutRect& r) {
    return "x " + Number(r.left) + " to " + Number(r.right) + ", y " + Number(r.top) + " to " +
           Number(r.bottom);
}

// A part or a scrap on one pane.
struct Piece {
    // Parts and scraps share one type so that the same position and overlap tests run over both.
    // The order field tells them apart, which works because CheckPlan refuses part orders below 1
    // before it makes a Piece.
    CutRect rect;
    int order = 0;         // the part's order number; 0 for a scrap
    std::size_t scrap = 0; // the scrap's index in the plan's list
    std::string Name() const {
        return order != 0 ? "part " + std::to_string(order)
                          : "scrap " + std::to_string(scrap + 1) + " (" + Describe(rect) + ")";
    }
};

PlanCheck Fault(PlanFault fault, std::string reason) {
    return PlanCheck{fault, std::move(reason)};
}

// The fault of a pane that cannot be cut into exactly its pieces, told with their names.
PlanCheck PaneFault(int pane, const CutVerdict& verdict, const std::vector<Piece>& pieces) {
    // The verdict's piece index is used before the switch, so it must point into the list whatever
    // the fault is, while the other index is read only for the saw fault. Both count in the list
    // of rectangles given to CutIntoExactly, so the pieces passed here must have that same order
    // and length.
    const std::string prefix = "pane " + std::to_string(pane) + ": ";
    const std::string region = Describe(verdict.region);
    const std::string piece = pieces[verdict.piece].Name();
    switch (verdict.fault) {
    case CutFault::None:
        break;
    case CutFault::CloserThanTheSaw:
        return Fault(PlanFault::SawMissing, prefix + "less than the saw width between " + piece +
                                                " and " + pieces[verdict.other].Name());
    case CutFault::NoThroughCut:
        return Fault(PlanFault::NotGuillotine, prefix + "the pieces in " + region + " (" +
                                                   std::to_string(verdict.count) +
                                                   " of them) cannot be divided by a through cut");
    case CutFault::LeftoverBeyond:
        return Fault(PlanFault::ScrapMissing,
                     prefix + "the cuts leave " + region + " beyond " + piece +
                         ", wider than the saw, and it is not listed as a scrap");
    case CutFault::LeftoverBefore:
        return Fault(PlanFault::ScrapMissing, prefix + "the cuts leave " + region + " before " +
                                                  piece + ", and it is not listed as a scrap");
    case CutFault::LeftoverAround:
        return Fault(PlanFault::ScrapMissing, prefix + "the cuts leave " + region +
                                                  ", larger than " + piece +
                                                  " in it, and the rest is not listed");
    }
    return {};
}

} // namespace

// Each step returns at its first fault, so a later step may rely on what the earlier ones
// established. Moving a step up can turn a reported fault into an index out of range: the stock of
// a pane is looked up only after the kinds are checked, and a part only after its order number is.
PlanCheck CheckPlan(const CuttingJob& job, const Solution& plan) {
    const std::size_t partCount = job.PartCount();

    // Pane numbers: 1 to the last pane with a part, each with a part.
    int lastPane = 0;
    // The highest pane number in use stands for the number of panes. Without placements it stays
    // 0, the loops over panes do not run, and a scrap on whatever pane is a fault.
    for (const Placement& p : plan.placements) {
        lastPane = std::max(lastPane, static_cast<int>(p.pane));
    }
    // One slot more than there are panes lets the pane number itself be the index; slot 0 stays
    // unused, since pane 0 is refused below.
    std::vector<bool> paneHasPart(static_cast<std::size_t>(lastPane) + 1, false);
    for (const Placement& p : plan.placements) {
        if (p.pane == 0) {
            return Fault(PlanFault::PaneNumber,
                         "part " + std::to_string(p.order) + " is on pane 0");
        }
        paneHasPart[p.pane] = true;
    }
    // Gaps are refused because the rest of the check takes lastPane as the count of panes. With
    // parts on panes 1 and 3 only, lastPane is 3 and pane 2 is reported.
    for (int pane = 1; pane <= lastPane; ++pane) {
        if (!paneHasPart[static_cast<std::size_t>(pane)]) {
            return Fault(PlanFault::PaneNumber, "pane " + std::to_string(pane) +
                                                    " holds no part, though pane " +
                                                    std::to_string(lastPane) + " does");
        }
    }
    // A scrap cannot open a pane of its own: lastPane was taken from the placements alone, and by
    // now each pane from 1 up to it is known to hold a part.
    for (std::size_t k = 0; k < plan.scraps.size(); ++k) {
        const int pane = plan.scraps[k].pane;
        if (pane == 0 || pane > lastPane) {
            return Fault(PlanFault::PaneNumber, "scrap " + std::to_string(k + 1) + " is on pane " +
                                                    std::to_string(pane) + ", which holds no part");
        }
    }

    // The panes' kinds: one for every pane or none, each a kind of the job, none cut more
    // often than there are sheets of it.
    if (!plan.paneStock.empty() && plan.paneStock.size() != static_cast<std::size_t>(lastPane)) {
        return Fault(PlanFault::UnknownStock, "the plan names the stock of " +
                                                  std::to_string(plan.paneStock.size()) +
                                                  " panes, and it has " + std::to_string(lastPane));
    }
    // Counts the sheets used of each kind. The entries of paneStock are indexes from 0, while the
    // messages number panes and kinds from 1, hence the added ones.
    std::vector<int> sheetsCut(job.Stock().size(), 0);
    for (std::size_t p = 0; p < plan.paneStock.size(); ++p) {
        if (plan.paneStock[p] >= job.Stock().size()) {
            return Fault(PlanFault::UnknownStock,
                         "pane " + std::to_string(p + 1) + " is cut from stock kind " +
                             std::to_string(plan.paneStock[p] + 1) + ", and the job has " +
                             std::to_string(job.Stock().size()));
        }
        ++sheetsCut[plan.paneStock[p]];
    }
    // A plan that names no kinds has all its panes charged to the first kind, so that kind's
    // quantity still limits them.
    if (plan.paneStock.empty()) {
        sheetsCut[0] = lastPane;
    }
    for (std::size_t k = 0; k < sheetsCut.size(); ++k) {
        const StockKind& kind = job.Stock()[k];
        // An unlimited kind is exempt by its marker value, which must be ruled out before the
        // comparison, as it is not a count of sheets.
        if (kind.quantity != kUnlimited && sheetsCut[k] > kind.quantity) {
            const std::string name = kind.id.empty() ? "" : " (" + kind.id + ")";
            return Fault(PlanFault::StockExceeded, "stock kind " + std::to_string(k + 1) + name +
                                                       " is cut " + std::to_string(sheetsCut[k]) +
                                                       " times, and there are " +
                                                       std::to_string(kind.quantity));
        }
    }

    // Every part once, turned only where it may turn.
    std::vector<int> placed(partCount, 0);
    // The two lists are gathered separately and compared afterwards, so that a part in both, a
    // part in neither and a part repeated within one list each get a fault of their own.
    std::vector<bool> leftOut(partCount, false);
    for (const std::int16_t order : plan.unplaced) {
        // The range is tested before the order number becomes an index: numbers run from 1 to
        // partCount, and the index is one less, so part 1 uses slot 0.
        if (order < 1 || static_cast<std::size_t>(order) > partCount) {
            return Fault(PlanFault::UnknownPart, "the plan leaves out part " +
                                                     std::to_string(order) +
                                                     ", which the job does not have");
        }
        const auto index = static_cast<std::size_t>(order - 1);
        if (leftOut[index]) {
            return Fault(PlanFault::UnplacedTwice,
                         "part " + std::to_string(order) + " is listed as left out more than once");
        }
        leftOut[index] = true;
    }
    for (const Placement& p : plan.placements) {
        if (p.order < 1 || static_cast<std::size_t>(p.order) > partCount) {
            return Fault(PlanFault::UnknownPart, "pane " + std::to_string(p.pane) +
                                                     ": the job has no part " +
                                                     std::to_string(p.order));
        }
        const auto index = static_cast<std::size_t>(p.order - 1);
        // The second placement of a part is reported as soon as it is met, so after this loop each
        // count is 0 or 1.
        if (++placed[index] == 2) {
            return Fault(PlanFault::PartTwice,
                         "part " + std::to_string(p.order) + " is placed more than once");
        }
        // PartOf is asked only about an order number that passed the range test above.
        if (p.asEntered == 0 && job.PartOf(p.order).rotationAllowed == 0) {
            return Fault(PlanFault::TurnedNotAllowed, "pane " + std::to_string(p.pane) + ": part " +
                                                          std::to_string(p.order) +
                                                          " is turned, though it may not turn");
        }
    }
    // With repeats already refused, these two tests leave exactly one case for each part: placed
    // once, or listed once as left out. If a part is in neither list, it is reported as missing.
    for (std::size_t k = 0; k < partCount; ++k) {
        if (placed[k] != 0 && leftOut[k]) {
            return Fault(PlanFault::PlacedAndUnplaced,
                         "part " + std::to_string(k + 1) + " is placed and listed as left out");
        }
        if (placed[k] == 0 && !leftOut[k]) {
            return Fault(PlanFault::PartMissing,
                         "part " + std::to_string(k + 1) + " is not placed");
        }
    }

    // Each scrap's own figures, and the list by ascending area. The area is the model's own
    // product of the float edges in double, so it must be that exactly.
    for (std::size_t k = 0; k < plan.scraps.size(); ++k) {
        const Scrap& s = plan.scraps[k];
        const std::string name = "scrap " + std::to_string(k + 1);
        const bool finite = std::isfinite(s.top) && std::isfinite(s.left) &&
                            std::isfinite(s.right) && std::isfinite(s.bottom);
        // The comparisons are written as negated "greater than", so equal edges fail as well as
        // reversed ones. The finite test is still needed, since a right edge at infinity would
        // pass as greater than the left.
        if (!finite || !(s.right > s.left) || !(s.bottom > s.top)) {
            return Fault(PlanFault::ScrapNotPositive,
                         "pane " + std::to_string(s.pane) + ": " + name + " (" +
                             Describe({s.left, s.top, s.right, s.bottom}) +
                             ") has no positive area");
        }
        // There is no tolerance here, so the stored area has to come from the same RectangleArea
        // computation on the same edges. An area that is not a number fails too, because it is
        // unequal to everything.
        if (s.area != RectangleArea(s.top, s.left, s.right, s.bottom)) {
            return Fault(PlanFault::ScrapArea,
                         "pane " + std::to_string(s.pane) + ": " + name + " gives its area as " +
                             Number(s.area) + ", its edges make " +
                             Number(RectangleArea(s.top, s.left, s.right, s.bottom)));
        }
        // Equal areas may follow each other; only a drop is a fault. For areas 5, 5, 3 the third
        // scrap is reported against the second, and k in the message is the previous scrap's
        // number counted from 1.
        if (k > 0 && s.area < plan.scraps[k - 1].area) {
            return Fault(PlanFault::ScrapsNotSorted, name + " is smaller than scrap " +
                                                         std::to_string(k) +
                                                         ": the scraps are not by ascending area");
        }
    }

    // Pane by pane: inside, apart, clear of flaws, and cut by through cuts (those of the plan's
    // own cut tree when the job has a table's rules).
    const bool ownTree = job.HasTableRules();
    for (int pane = 1; pane <= lastPane; ++pane) {
        // The rules are built anew for each pane, since its stock kind can differ from the last
        // one's.
        const CutRules rules(job, job.StockOfPane(plan, pane));
        const CutRect paneRect = rules.Pane();
        const CutRect sheetRect = rules.Sheet();
        std::vector<Piece> pieces;
        for (const Placement& p : plan.placements) {
            if (p.pane != pane) {
                continue;
            }
            // The near edge is widened to double before the size is added, so the far edge is not
            // rounded to a narrower type before it is compared.
            const PlacedSize size = PlacedSizeOf(job, p);
            pieces.push_back(Piece{{p.left, p.top, static_cast<double>(p.left) + size.dx,
                                    static_cast<double>(p.top) + size.dy},
                                   p.order,
                                   0});
        }
        // The index k is kept as the scrap's place in the whole plan, not on this pane, so the
        // number in a message matches the plan's list.
        for (std::size_t k = 0; k < plan.scraps.size(); ++k) {
            const Scrap& s = plan.scraps[k];
            if (s.pane == pane) {
                pieces.push_back(Piece{{s.left, s.top, s.right, s.bottom}, 0, k});
            }
        }
        const std::string prefix = "pane " + std::to_string(pane) + ": ";
        for (const Piece& piece : pieces) {
            const CutRect& r = piece.rect;
            // The whole sheet is tested before the usable area, so that a piece off the glass is
            // told apart from one that is on the sheet but over its trimmed edge. Reversed edges
            // are refused here as well, because the overlap and flaw tests below take left to
            // right and top to bottom as given.
            if (!rules.Inside(r, sheetRect) || r.right < r.left || r.bottom < r.top) {
                return Fault(PlanFault::OutsidePane, prefix + piece.Name() + " (" + Describe(r) +
                                                         ") is not inside the main pane");
            }
            if (!rules.Inside(r, paneRect)) {
                return Fault(PlanFault::InTrim, prefix + piece.Name() + " (" + Describe(r) +
                                                    ") lies over the sheet's trimmed edge");
            }
        }
        // Each pair is tested once, scraps included, so a scrap that lies over a part or over
        // another scrap is a fault like two overlapping parts.
        for (std::size_t a = 0; a < pieces.size(); ++a) {
            for (std::size_t b = a + 1; b < pieces.size(); ++b) {
                if (!rules.Apart(pieces[a].rect, pieces[b].rect)) {
                    return Fault(PlanFault::Overlap,
                                 prefix + pieces[a].Name() + " overlaps " + pieces[b].Name());
                }
            }
        }
        // Scraps may cover flaws; only parts are held clear of them. The comparison is inclusive
        // and without tolerance: for a flaw from x 100 to 110, a part that ends at 100 touches it
        // when they also meet in y, while one that ends at 99.5 does not.
        for (const Flaw& flaw : job.StockOfPane(plan, pane).flaws) {
            const CutRect f{flaw.left, flaw.top, flaw.right, flaw.bottom};
            for (const Piece& piece : pieces) {
                const CutRect& r = piece.rect;
                // Edges that meet touch: a part may not even touch a flaw.
                if (piece.order != 0 && r.left <= f.right && f.left <= r.right &&
                    r.top <= f.bottom && f.top <= r.bottom) {
                    return Fault(PlanFault::OnFlaw, prefix + piece.Name() + " (" + Describe(r) +
                                                        ") covers or touches the flaw at " +
                                                        Describe(f));
                }
            }
        }
        // The plan's own tree states how the pane is cut, so no cuts are searched for here. That
        // tree is checked after the loop, once the geometry of all the panes has passed.
        if (ownTree) {
            continue;
        }
        // Scraps that the rules count as no piece are dropped before the rectangles are copied.
        // The verdict's indexes refer to the rectangles but are used on the pieces, so both lists
        // must match entry for entry. Parts are kept whatever their size, and each pane has one,
        // so the list is not empty.
        std::erase_if(pieces, [&](const Piece& piece) {
            return piece.order == 0 && rules.NoPiece(piece.rect);
        });
        std::vector<CutRect> rects;
        for (const Piece& piece : pieces) {
            rects.push_back(piece.rect);
        }
        if (const CutVerdict verdict = CutIntoExactly(rules, rects); !verdict.Cuttable()) {
            return PaneFault(pane, verdict, pieces);
        }
    }
    if (ownTree) {
        return CheckOwnCutTree(job, plan);
    }
    return {};
}

namespace {

const char* AxisName(CutDirection d) {
    return d == CutDirection::Vertical ? "x" : "y";
}

// Extent of a rectangle along the axis the cuts of direction d divide.
double Extent(const CutRect& r, CutDirection d) {
    // For a rectangle at x 0 to 100, y 0 to 50 this is 100 for vertical cuts, which divide x, and
    // 50 for horizontal ones.
    return FarEdge(r, d) - NearEdge(r, d);
}

CutRect RectOf(const CutNode& node) {
    return {node.left, node.top, node.right, node.bottom};
}

// "the piece at x 0 to 100, y 0 to 50 (depth 2)"
std::string NodeName(const CutNode& node) {
    return std::string("the ") + CutNodeKindName(node.kind) + " at " + Describe(RectOf(node)) +
           " (depth " + std::to_string(node.depth) + ")";
}

// The nodes of one pane, with each node's parent and children, read from the preorder list.
struct PaneNodes {
    // A view into the plan's cutTree, not a copy, so the plan must outlive it. The other fields
    // are filled by CheckShape, and CheckTableRules can be run only after that has passed.
    std::span<const CutNode> nodes;
    std::vector<std::size_t> parent;                // index of the parent; the root its own
    std::vector<std::vector<std::size_t>> children; // in the order they are listed
    CutDirection first = CutDirection::Vertical;    // the direction of the pane's stage 1
    bool cut = false;                               // whether any piece is cut in two or more
};

// The direction of the cuts at depth `depth` (stage depth) of a pane whose first stage runs d.
CutDirection DirectionAt(CutDirection first, int depth) {
    // Directions alternate: with a vertical first stage, depths 1 and 3 are cut vertically and
    // depth 2 horizontally. The mapping is its own inverse, so given the direction at some depth
    // it also returns the direction of stage 1.
    return depth % 2 == 1 ? first : Across(first);
}

// The shape of one pane's tree: depths, kinds with or without children, and the children of
// every piece side by side, the saw width apart, covering it.
PlanCheck CheckShape(const CutRules& rules, int pane, PaneNodes& tree) {
    // The steps build on each other: the areas and the root are checked first, then the links are
    // made from the depths, then the stage direction is found from the links, and only then can
    // the children be measured against their parent. The node list must hold at least one node,
    // which the caller makes sure of by finding the pane's first node before it makes the view.
    const std::string prefix = "pane " + std::to_string(pane) + ": ";
    const std::span<const CutNode> nodes = tree.nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const CutNode& node = nodes[i];
        const bool finite = std::isfinite(node.left) && std::isfinite(node.top) &&
                            std::isfinite(node.right) && std::isfinite(node.bottom);
        if (!finite || rules.NoPiece(RectOf(node))) {
            return Fault(PlanFault::CutTreeShape, prefix + "the cut tree's node " +
                                                      std::to_string(i + 1) + " (" +
                                                      Describe(RectOf(node)) + ") has no area");
        }
    }
    if (nodes.front().depth != 0) {
        return Fault(PlanFault::CutTreeShape, prefix + "the cut tree does not begin with the "
                                                       "pane's root at depth 0");
    }
    // The root is the usable area without the trimmed edges, so trimming does not appear as a cut
    // in the tree, and stage 1 begins inside it.
    if (!rules.Same(RectOf(nodes.front()), rules.Pane())) {
        return Fault(PlanFault::CutTreeShape,
                     prefix + "the cut tree's root (" + Describe(RectOf(nodes.front())) +
                         ") is not the sheet's usable area (" + Describe(rules.Pane()) + ")");
    }
    tree.parent.assign(nodes.size(), 0);
    tree.children.assign(nodes.size(), {});
    // The open path turns a list of depths into parent links. For depths 0, 1, 2, 2, 1 the nodes
    // get the parents: node 1 the root, nodes 2 and 3 node 1, node 4 the root again.
    std::vector<std::size_t> path{0}; // the open nodes from the root down
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        const int depth = nodes[i].depth;
        // A node may go at most one level below the one before it, since the path then holds
        // exactly its ancestors. Depth 3 right after depth 1 finds a path of two nodes and is
        // refused, and a second depth 0 would be another root.
        if (depth == 0 || depth > static_cast<int>(path.size())) {
            return Fault(PlanFault::CutTreeShape,
                         prefix + NodeName(nodes[i]) + " follows a node at depth " +
                             std::to_string(nodes[i - 1].depth) +
                             ": the tree is not listed depth first from one root");
        }
        // Cutting the path to the node's depth closes the branches that ended, so the last entry
        // left is the parent. The depth test above keeps this from growing the path.
        path.resize(static_cast<std::size_t>(depth));
        tree.parent[i] = path.back();
        tree.children[path.back()].push_back(i);
        path.push_back(i);
    }
    // The direction of every stage follows from the first piece cut in two or more: a stage
    // that makes no cut (one child alone) runs either way.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const std::vector<std::size_t>& children = tree.children[i];
        if (children.size() < 2) {
            continue;
        }
        const CutNode& first = nodes[children.front()];
        // A vertical cut leaves the full height, so a child that keeps its parent's top and bottom
        // was cut vertically. Anything else is taken as horizontal without further proof; the loop
        // below compares every child's edges with that direction and reports the tree if they do
        // not fit.
        const CutDirection d =
            rules.Meet(first.top, nodes[i].top) && rules.Meet(first.bottom, nodes[i].bottom)
                ? CutDirection::Vertical
                : CutDirection::Horizontal;
        // Converts the direction found at the child's depth into that of stage 1. If the first
        // real cut is vertical and its children are at depth 2, stage 1 runs horizontally.
        tree.first = DirectionAt(d, first.depth);
        tree.cut = true;
        break;
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const CutNode& node = nodes[i];
        const std::vector<std::size_t>& children = tree.children[i];
        // Only nodes of kind Piece stand between the root and the final pieces, so parts, waste
        // and residuals must be leaves, and a Piece must not be one.
        if (node.kind != CutNodeKind::Piece) {
            if (!children.empty()) {
                return Fault(PlanFault::CutTreeShape,
                             prefix + NodeName(node) + " is cut further, and only a piece is");
            }
            continue;
        }
        // A piece may be one child alone, the same piece, where a stage makes no cut: a sheet
        // that is one strip wide, a strip that is one piece high.
        if (children.empty()) {
            return Fault(PlanFault::CutTreeShape,
                         prefix + NodeName(node) + " is a piece that is not cut further");
        }
        const CutDirection d = DirectionAt(tree.first, node.depth + 1);
        const CutDirection across = Across(d);
        const CutRect parent = RectOf(node);
        // Walks along the cut axis and keeps where the next child must begin. For a parent at x 0
        // to 100 and a saw of 4, children at 0 to 48 and 52 to 100 fit: 0 is expected first, then
        // 48 + 4 = 52, and the last one ends at 100. A lone child has to meet all four edges of
        // its parent.
        double expected = NearEdge(parent, d);
        for (const std::size_t c : children) {
            const CutRect child = RectOf(nodes[c]);
            if (!rules.Meet(NearEdge(child, across), NearEdge(parent, across)) ||
                !rules.Meet(FarEdge(child, across), FarEdge(parent, across)) ||
                !rules.Meet(NearEdge(child, d), expected)) {
                return Fault(PlanFault::CutTreeShape,
                             prefix + "the pieces cut from " + NodeName(node) +
                                 " do not lie side by side along " + AxisName(d) +
                                 ", the saw width apart, as a cut of stage " +
                                 std::to_string(node.depth + 1) +
                                 " makes them: " + NodeName(nodes[c]));
            }
            // The next start is taken from the child's listed edge, not from the expected one, so
            // small deviations within the tolerance do not add up over a row of children.
            expected = FarEdge(child, d) + rules.Saw();
        }
        // The loop checks only where children begin, so a strip left over at the end shows up
        // here. Such a rest has to be a node of its own.
        if (!rules.Meet(FarEdge(RectOf(nodes[children.back()]), d), FarEdge(parent, d))) {
            return Fault(PlanFault::CutTreeShape,
                         prefix + "the pieces cut from " + NodeName(node) +
                             " do not reach its far " +
                             (d == CutDirection::Vertical ? "right" : "bottom") + " edge");
        }
    }
    return {};
}

// The pane's part nodes are its placements and its waste and residual nodes its scraps, one
// to one.
PlanCheck CheckNodesArePieces(const CuttingJob& job, const Solution& plan, const CutRules& rules,
                              int pane, std::span<const CutNode> nodes) {
    const std::string prefix = "pane " + std::to_string(pane) + ": ";
    // These lists hold indexes of what the tree still has to account for on this pane. Each
    // matching node strikes one out, so a part or scrap can be claimed only once, and what is left
    // at the end has no node.
    std::vector<std::size_t> placements;
    for (std::size_t k = 0; k < plan.placements.size(); ++k) {
        if (plan.placements[k].pane == pane) {
            placements.push_back(k);
        }
    }
    std::vector<std::size_t> scraps;
    for (std::size_t k = 0; k < plan.scraps.size(); ++k) {
        if (plan.scraps[k].pane == pane) {
            scraps.push_back(k);
        }
    }
    for (const CutNode& node : nodes) {
        if (node.kind == CutNodeKind::Part) {
            // Parts are matched by order number and then compared by position, so a part that the
            // tree frees at another place gets its own message. Scraps have no number and can be
            // matched only by their rectangle.
            const auto found =
                std::find_if(placements.begin(), placements.end(),
                             [&](std::size_t k) { return plan.placements[k].order == node.order; });
            if (found == placements.end()) {
                return Fault(PlanFault::CutTreeParts,
                             prefix + NodeName(node) + " is part " + std::to_string(node.order) +
                                 ", which the plan does not place on this pane, or not once");
            }
            const Placement& p = plan.placements[*found];
            const PlacedSize size = PlacedSizeOf(job, p);
            const CutRect placed{p.left, p.top, static_cast<double>(p.left) + size.dx,
                                 static_cast<double>(p.top) + size.dy};
            if (!rules.Same(RectOf(node), placed)) {
                return Fault(PlanFault::CutTreeParts,
                             prefix + NodeName(node) + " is part " + std::to_string(node.order) +
                                 ", which the plan places at " + Describe(placed));
            }
            // Without this removal a second node for the same part would match again; now it finds
            // nothing and is reported.
            placements.erase(found);
        } else if (node.kind == CutNodeKind::Waste || node.kind == CutNodeKind::Residual) {
            const auto found = std::find_if(scraps.begin(), scraps.end(), [&](std::size_t k) {
                const Scrap& s = plan.scraps[k];
                return rules.Same(RectOf(node), {s.left, s.top, s.right, s.bottom});
            });
            if (found == scraps.end()) {
                return Fault(PlanFault::CutTreeScraps,
                             prefix + NodeName(node) + " is not one of the plan's scraps");
            }
            scraps.erase(found);
        }
    }
    // Every node has matched by now, so an index still listed means that the plan has a piece the
    // tree does not produce. The first one in the plan's order is named.
    if (!placements.empty()) {
        return Fault(PlanFault::CutTreeParts,
                     prefix + "part " + std::to_string(plan.placements[placements.front()].order) +
                         " is placed, and the cut tree does not free it");
    }
    if (!scraps.empty()) {
        const Scrap& s = plan.scraps[scraps.front()];
        return Fault(PlanFault::CutTreeScraps, prefix + "scrap " +
                                                   std::to_string(scraps.front() + 1) + " (" +
                                                   Describe({s.left, s.top, s.right, s.bottom}) +
                                                   ") is no waste or residual of the cut tree");
    }
    return {};
}

// The table's rules on one pane's tree.
PlanCheck CheckTableRules(const TableRules& table, const CutRules& rules, int pane, bool lastPane,
                          const PaneNodes& tree) {
    // Limits in the table that are 0 are switched off, and every length is compared with the
    // tolerance in the plan's favour: a strip fails only if it is below the minimum minus the
    // tolerance or above the maximum plus it.
    const std::string prefix = "pane " + std::to_string(pane) + ": ";
    const std::span<const CutNode> nodes = tree.nodes;
    const double tolerance = rules.Tolerance();
    const auto number = [](float value) { return Number(static_cast<double>(value)); };
    // A pane on which nothing is cut in two has no first direction to compare. Its stored
    // direction is only the default, so the rule is skipped there.
    if (table.firstCut != FirstCut::Any && tree.cut) {
        const CutDirection wanted = table.firstCut == FirstCut::Vertical ? CutDirection::Vertical
                                                                         : CutDirection::Horizontal;
        if (tree.first != wanted) {
            return Fault(
                PlanFault::FirstCutDirection,
                prefix + "the first stage cuts " +
                    (tree.first == CutDirection::Vertical ? "vertically" : "horizontally") +
                    ", and the rules have it cut " +
                    (wanted == CutDirection::Vertical ? "vertically" : "horizontally"));
        }
    }
    // The root is left out because no cut frees it. For every other node the depth is the number
    // of the stage that frees it.
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        const CutNode& node = nodes[i];
        const CutRect rect = RectOf(node);
        const int depth = node.depth;
        const CutDirection d = DirectionAt(tree.first, depth);
        if (table.stages > 0 && depth > table.stages) {
            const CutNode& parent = nodes[tree.parent[i]];
            // With 3 stages and a trimming cut allowed, depth 4 goes on to the test of the
            // trimming cut and depth 5 is refused; without the trimming cut, depth 4 is refused
            // already.
            if (!table.trimCut || depth > table.stages + 1) {
                return Fault(PlanFault::TooManyStages,
                             prefix + NodeName(node) + " is freed by a cut of stage " +
                                 std::to_string(depth) + ", and the table cuts at most " +
                                 std::to_string(table.stages) + " stages" +
                                 (table.trimCut ? " and a trimming cut" : ""));
            }
            // The node is judged together with its siblings, as the rule concerns what the whole
            // trimming cut yields: one part and one waste in either order, or one part alone where
            // the part fills the piece and nothing is cut off.
            const std::vector<std::size_t>& pair = tree.children[tree.parent[i]];
            const bool onePartOneWaste =
                (pair.size() == 1 && nodes[pair[0]].kind == CutNodeKind::Part) ||
                (pair.size() == 2 && ((nodes[pair[0]].kind == CutNodeKind::Part &&
                                       nodes[pair[1]].kind == CutNodeKind::Waste) ||
                                      (nodes[pair[0]].kind == CutNodeKind::Waste &&
                                       nodes[pair[1]].kind == CutNodeKind::Part)));
            if (!onePartOneWaste) {
                return Fault(PlanFault::TrimCut, prefix + "the trimming cut of " +
                                                     NodeName(parent) + " makes " +
                                                     std::to_string(pair.size()) +
                                                     " pieces that are not one part and one waste");
            }
        }
        if (depth == 1) {
            const double width = Extent(rect, d);
            // A strip that holds no part, waste or the residual, is exempt from the least width.
            if (table.stripMin > 0 && node.kind != CutNodeKind::Waste &&
                node.kind != CutNodeKind::Residual &&
                width < static_cast<double>(table.stripMin) - tolerance) {
                return Fault(PlanFault::StripTooNarrow,
                             prefix + "strip at " + AxisName(d) + " " + Number(NearEdge(rect, d)) +
                                 " is " + Number(width) +
                                 " wide, less than the least strip width " +
                                 number(table.stripMin));
            }
            // Waste is exempt from the least width but not from the largest one, while a residual
            // is exempt from both.
            if (table.stripMax > 0 && node.kind != CutNodeKind::Residual &&
                width > static_cast<double>(table.stripMax) + tolerance) {
                return Fault(PlanFault::StripTooWide,
                             prefix + "strip at " + AxisName(d) + " " + Number(NearEdge(rect, d)) +
                                 " is " + Number(width) +
                                 " wide, more than the largest strip width " +
                                 number(table.stripMax));
            }
        }
        // The extent of a depth-2 node along its cut axis is the distance between the stage-2 cuts
        // on its two sides. Waste is exempt here, and is held to its own least size below.
        if (depth == 2 && table.minCutDistance > 0 && node.kind != CutNodeKind::Waste) {
            const double distance = Extent(rect, d);
            if (distance < static_cast<double>(table.minCutDistance) - tolerance) {
                return Fault(PlanFault::CutsTooClose,
                             prefix + "the stage-2 cuts at " + AxisName(d) + " " +
                                 Number(NearEdge(rect, d)) + " and " + Number(FarEdge(rect, d)) +
                                 " are " + Number(distance) +
                                 " apart, less than the least distance between stage-2 cuts " +
                                 number(table.minCutDistance));
            }
        }
        // The shorter side decides, at whatever depth the waste lies: with a least waste of 20, a
        // piece of 300 x 8 fails although it is long enough one way.
        if (node.kind == CutNodeKind::Waste && table.minWaste > 0 &&
            std::min(rect.Width(), rect.Height()) <
                static_cast<double>(table.minWaste) - tolerance) {
            return Fault(PlanFault::WasteTooSmall,
                         prefix + "waste at " + Describe(rect) + " is " + Number(rect.Width()) +
                             " x " + Number(rect.Height()) + ", less than the least waste " +
                             number(table.minWaste));
        }
        if (node.kind == CutNodeKind::Residual) {
            // A residual must be the last child of the root on the last pane, so a plan can have
            // at most one. The depth is tested first, which also ensures that the root has a child
            // to look at.
            const bool lastOfRoot = depth == 1 && tree.children[0].back() == i;
            if (!lastPane || !lastOfRoot) {
                return Fault(PlanFault::ResidualPlace,
                             prefix + NodeName(node) +
                                 (lastPane ? " is not beyond the sheet's last stage-1 cut"
                                           : " is on a sheet before the last: only the last "
                                             "sheet has a residual"));
            }
        }
    }
    return {};
}

// The panes' kinds in the stock's order: each kind's sheets one after the other, then the next.
PlanCheck CheckSheetOrder(const CuttingJob& job, const Solution& plan, int panes) {
    // Replays the stock as a queue: kind is the one that must be cut next and used is how many of
    // its sheets are gone. A later kind may begin only when the one before it is used up.
    std::size_t kind = 0;
    int used = 0;
    for (int pane = 1; pane <= panes; ++pane) {
        // A loop rather than a single step, so that kinds with no sheets are passed over. With
        // quantities 2, 0 and 5, panes 1 and 2 take the first kind and pane 3 goes straight to the
        // third. An unlimited kind is not left again, so the kinds after it cannot be used.
        while (kind < job.Stock().size() && job.Stock()[kind].quantity != kUnlimited &&
               used >= job.Stock()[kind].quantity) {
            ++kind;
            used = 0;
        }
        // The kind's index is recovered from its address. This works only while StockOfPane
        // returns a reference to an element of the same array that Stock gives out; a copy would
        // make the subtraction meaningless.
        const std::size_t cut =
            static_cast<std::size_t>(&job.StockOfPane(plan, pane) - job.Stock().data());
        if (cut != kind) {
            const auto name = [&](std::size_t k) {
                const std::string& id = job.Stock()[k].id;
                return "stock kind " + std::to_string(k + 1) + (id.empty() ? "" : " (" + id + ")");
            };
            return Fault(PlanFault::SheetOrder,
                         "pane " + std::to_string(pane) + " is cut from " + name(cut) +
                             ", and the next sheet in the stock's order is of " +
                             (kind < job.Stock().size() ? name(kind) : std::string("no kind")));
        }
        ++used;
    }
    return {};
}

} // namespace

// Takes the node list as consecutive runs, one for each pane from 1 up, and moves begin from run
// to run. Within a pane the shape is checked before the table's rules, which need the links and
// directions found there. Stack order is followed across the panes and sheet order is judged last,
// after every tree has passed.
PlanCheck CheckOwnCutTree(const CuttingJob& job, const Solution& plan) {
    const int panes = PanesOfPlan(plan);
    if (plan.cutTree.empty()) {
        return Fault(
            PlanFault::CutTreeMissing,
            "the job has a cutting table's rules, and the plan has no cut tree of its own");
    }
    const TableRules& table = job.Table();
    // Where each stack is: the sequence of the last of its parts that came off.
    std::map<int, std::pair<int, int>> stackAt;
    std::size_t begin = 0;
    for (int pane = 1; pane <= panes; ++pane) {
        // Because the pane's first node must be right here, the run found below has at least one
        // node, and CheckShape may look at the first without asking.
        if (begin >= plan.cutTree.size() || plan.cutTree[begin].pane != pane) {
            return Fault(PlanFault::CutTreeShape,
                         "pane " + std::to_string(pane) +
                             " has no cut tree: the nodes are not listed pane by pane from 1");
        }
        std::size_t end = begin;
        while (end < plan.cutTree.size() && plan.cutTree[end].pane == pane) {
            ++end;
        }
        const CutRules rules(job, job.StockOfPane(plan, pane));
        PaneNodes tree;
        tree.nodes = std::span<const CutNode>(plan.cutTree).subspan(begin, end - begin);
        // Both checks run before the loop looks at either result, so CheckNodesArePieces must not
        // depend on a sound shape; it reads only the flat node list. The shape's verdict comes
        // first and is the one returned if both fail. CheckShape also fills the tree that
        // CheckTableRules uses next.
        for (const PlanCheck& verdict : {CheckShape(rules, pane, tree),
                                         CheckNodesArePieces(job, plan, rules, pane, tree.nodes)}) {
            if (!verdict.Sound()) {
                return verdict;
            }
        }
        if (PlanCheck verdict = CheckTableRules(table, rules, pane, pane == panes, tree);
            !verdict.Sound()) {
            return verdict;
        }
        // The nodes are in preorder, and that is taken as the order in which the parts come off
        // the table.
        for (const CutNode& node : tree.nodes) {
            if (node.kind != CutNodeKind::Part) {
                continue;
            }
            const StackPlace place = job.StackOf(node.order);
            if (!place.InStack()) {
                continue;
            }
            // The first part met of a stack only sets its starting point. Later ones find the
            // entry in place, and the stored sequence is left for the comparison.
            const auto [it, first] = stackAt.try_emplace(place.stack, place.sequence, node.order);
            if (!first) {
                // Sequences may skip numbers or repeat, but not fall: 1, 3, 3 passes, while 1, 3,
                // 2 is reported at the last part, with the part of sequence 3 named as the one
                // before it.
                if (place.sequence < it->second.first) {
                    return Fault(PlanFault::StackOrder,
                                 "pane " + std::to_string(pane) + ": part " +
                                     std::to_string(node.order) + " (stack " +
                                     std::to_string(place.stack) + ", sequence " +
                                     std::to_string(place.sequence) + ") comes off after part " +
                                     std::to_string(it->second.second) + " (sequence " +
                                     std::to_string(it->second.first) + ")");
                }
                it->second = {place.sequence, node.order};
            }
        }
        begin = end;
    }
    // Every pane has taken its run by now, so a node still unread belongs to none of them and the
    // list must end here.
    if (begin != plan.cutTree.size()) {
        return Fault(PlanFault::CutTreeShape, "the cut tree has nodes on pane " +
                                                  std::to_string(plan.cutTree[begin].pane) +
                                                  ", which holds no part");
    }
    // The order of the sheets is checked only when the table asks for it; otherwise the kinds may
    // be mixed freely within their quantities.
    if (table.stockInOrder) {
        return CheckSheetOrder(job, plan, panes);
    }
    return {};
}

} // namespace lumisect
