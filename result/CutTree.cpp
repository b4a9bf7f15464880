#include "result/CutTree.h"

#include "result/PaneLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <utility>

namespace lumisect {

namespace {

// A part or a scrap of the pane, the pieces the cuts must free exactly.
struct Item {
    CutRect rect;
    CutPieceKind kind = CutPieceKind::Part;
    std::size_t index = 0;
};

std::string FaultText(const char* what, const CutRect& r) {
    char text[200];
    std::snprintf(text, sizeof text, "%s x from %g to %g, y from %g to %g", what, r.left, r.right,
                  r.top, r.bottom);
    return text;
}

class TreeBuilder {
public:
    TreeBuilder(const std::vector<Item>& items, const CutRules& rules, int pane)
        : m_items(items), m_rules(rules), m_dTolerance(rules.Tolerance()) {
        m_tree.pane = pane;
        for (const Item& item : items) {
            m_rects.push_back(item.rect);
        }
    }

    PaneCutTree Build(const CutRect& paneRect, CutDirection first) {
        m_tree.pieces.push_back(CutPiece{paneRect, CutPieceKind::Piece, 0, 0, 0, {}});
        std::vector<std::size_t> inside;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            const CutRect& r = m_items[i].rect;
            if (!m_rules.Inside(r, paneRect)) {
                Fail(FaultText("A piece lies outside the pane:", r));
                return std::move(m_tree);
            }
            inside.push_back(i);
        }
        CutThrough(0, inside, 1, first);
        return std::move(m_tree);
    }

private:
    void Fail(std::string text) {
        if (m_tree.cuttable) {
            m_tree.cuttable = false;
            m_tree.fault = std::move(text);
        }
    }

    // Makes the cuts of one piece as one level, then cuts the pieces they free, each in turn.
    void CutThrough(std::size_t pieceIndex, const std::vector<std::size_t>& inside, int level,
                    CutDirection d) {
        if (!m_tree.cuttable) {
            return;
        }
        const CutRect piece = m_tree.pieces[pieceIndex].rect;
        if (inside.empty()) {
            m_tree.pieces[pieceIndex].kind = CutPieceKind::Waste;
            return;
        }
        if (inside.size() == 1 && m_rules.Same(m_items[inside[0]].rect, piece)) {
            m_tree.pieces[pieceIndex].kind = m_items[inside[0]].kind;
            m_tree.pieces[pieceIndex].index = m_items[inside[0]].index;
            return;
        }
        std::vector<double> positions = m_rules.CutsThrough(piece, m_rects, inside, d);
        if (positions.empty()) {
            // Below level 1 the pieces of a level are always cut the other way: a cut the
            // same way through a piece would have gone through the piece it came from. Plans
            // with leftovers narrower than a saw cut in odd places are the exception.
            d = Across(d);
            positions = m_rules.CutsThrough(piece, m_rects, inside, d);
        }
        if (positions.empty()) {
            Fail(FaultText("No through cut separates the pieces inside", piece));
            return;
        }

        // The strips between the cuts; a strip the saw takes up entirely frees nothing.
        const double high = FarEdge(piece, d);
        struct Strip {
            double from = 0;
            double to = 0;
            int freedBy = 0;
        };
        std::vector<Strip> strips;
        const int firstNumber = static_cast<int>(m_tree.cuts.size()) + 1;
        double from = NearEdge(piece, d);
        for (std::size_t k = 0; k < positions.size(); ++k) {
            strips.push_back({from, positions[k], firstNumber + static_cast<int>(k)});
            from = m_rules.KerfEnd(positions[k], high);
        }
        strips.push_back({from, high, firstNumber + static_cast<int>(positions.size()) - 1});

        for (std::size_t k = 0; k < positions.size(); ++k) {
            Cut cut;
            cut.number = firstNumber + static_cast<int>(k);
            cut.level = level;
            cut.direction = d;
            cut.position = positions[k];
            cut.start = d == CutDirection::Vertical ? piece.top : piece.left;
            cut.end = d == CutDirection::Vertical ? piece.bottom : piece.right;
            cut.length = cut.end - cut.start;
            cut.piece = pieceIndex;
            m_tree.pieces[pieceIndex].cuts.push_back(cut.number);
            m_tree.cuts.push_back(std::move(cut));
        }
        m_tree.levels = std::max(m_tree.levels, level);

        std::vector<std::pair<std::size_t, std::vector<std::size_t>>> children;
        std::size_t assigned = 0;
        for (const Strip& s : strips) {
            std::vector<std::size_t> within;
            for (std::size_t i : inside) {
                const CutRect& r = m_items[i].rect;
                if (NearEdge(r, d) >= s.from - m_dTolerance &&
                    FarEdge(r, d) <= s.to + m_dTolerance) {
                    within.push_back(i);
                }
            }
            assigned += within.size();
            if (s.to - s.from <= m_dTolerance && !within.empty()) {
                Fail(FaultText("A saw cut runs through a piece inside", piece));
                return;
            }
            // What holds nothing and is no wider than the saw is lost to it: a plan leaves
            // such a strip beside a part whose neighbour was cut off along a longer line.
            if (within.empty() && m_rules.LostToSaw(s.to - s.from)) {
                continue;
            }
            CutRect rect = piece;
            if (d == CutDirection::Vertical) {
                rect.left = s.from;
                rect.right = s.to;
            } else {
                rect.top = s.from;
                rect.bottom = s.to;
            }
            const std::size_t childIndex = m_tree.pieces.size();
            m_tree.pieces.push_back(CutPiece{rect, CutPieceKind::Piece, 0, level, s.freedBy, {}});
            m_tree.cuts[static_cast<std::size_t>(s.freedBy - 1)].freed.push_back(childIndex);
            children.emplace_back(childIndex, std::move(within));
        }
        if (assigned != inside.size()) {
            Fail(FaultText("Pieces overlap a saw cut inside", piece));
            return;
        }
        for (auto& [childIndex, within] : children) {
            CutThrough(childIndex, within, level + 1, Across(d));
        }
    }

    const std::vector<Item>& m_items;
    std::vector<CutRect> m_rects; // the items' rectangles, as the rules read them
    const CutRules& m_rules;
    double m_dTolerance;
    PaneCutTree m_tree;
};

// The tree of a plan that carries its own cuts (Solution::cutTree), as it stands: each node a
// piece, the cuts between the children of a node the cuts of the stage of their depth. The
// pieces and cuts are numbered as TreeBuilder numbers them.
class OwnTreeReader {
public:
    OwnTreeReader(const Solution& plan, const CutRules& rules, std::span<const CutNode> nodes)
        : m_plan(plan), m_rules(rules), m_nodes(nodes), m_children(nodes.size()) {
        std::vector<std::size_t> path;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            path.resize(std::min<std::size_t>(nodes[i].depth, path.size()));
            if (!path.empty()) {
                m_children[path.back()].push_back(i);
            }
            path.push_back(i);
        }
    }

    PaneCutTree Read(int pane) {
        m_tree.pane = pane;
        m_tree.pieces.push_back(Leaf(m_nodes[Through(0)], 0, 0));
        CutChildren(Through(0), 0);
        return std::move(m_tree);
    }

private:
    CutPiece Leaf(const CutNode& node, int level, int freedBy) const {
        CutPiece piece{{node.left, node.top, node.right, node.bottom},
                       CutPieceKind::Piece,
                       0,
                       level,
                       freedBy,
                       {}};
        if (node.kind == CutNodeKind::Part) {
            for (std::size_t k = 0; k < m_plan.placements.size(); ++k) {
                const Placement& p = m_plan.placements[k];
                if (p.pane == node.pane && p.order == node.order) {
                    piece.kind = CutPieceKind::Part;
                    piece.index = k;
                }
            }
        } else if (node.kind != CutNodeKind::Piece) {
            // Waste and the residual are the plan's scraps; one that is none is waste.
            piece.kind = CutPieceKind::Waste;
            for (std::size_t k = 0; k < m_plan.scraps.size(); ++k) {
                const Scrap& s = m_plan.scraps[k];
                if (s.pane == node.pane &&
                    m_rules.Same(piece.rect, {s.left, s.top, s.right, s.bottom})) {
                    piece.kind = CutPieceKind::Scrap;
                    piece.index = k;
                    break;
                }
            }
        }
        return piece;
    }

    // The node a node is the same piece as: a stage that makes no cut leaves one child alone,
    // the same piece again, down to the stage that cuts it or to what it is.
    std::size_t Through(std::size_t node) const {
        while (m_children[node].size() == 1) {
            node = m_children[node].front();
        }
        return node;
    }

    // The cuts between the children of node `node` (piece `pieceIndex`), then each child's.
    void CutChildren(std::size_t node, std::size_t pieceIndex) {
        const std::vector<std::size_t>& children = m_children[node];
        if (children.size() < 2) {
            return;
        }
        const CutRect parent = m_tree.pieces[pieceIndex].rect;
        const CutNode& first = m_nodes[children.front()];
        const CutDirection d =
            m_rules.Meet(first.top, parent.top) && m_rules.Meet(first.bottom, parent.bottom)
                ? CutDirection::Vertical
                : CutDirection::Horizontal;
        const int level = first.depth;
        const int firstNumber = static_cast<int>(m_tree.cuts.size()) + 1;
        for (std::size_t k = 0; k + 1 < children.size(); ++k) {
            const CutNode& child = m_nodes[children[k]];
            Cut cut;
            cut.number = firstNumber + static_cast<int>(k);
            cut.level = level;
            cut.direction = d;
            cut.position = d == CutDirection::Vertical ? child.right : child.bottom;
            cut.start = d == CutDirection::Vertical ? parent.top : parent.left;
            cut.end = d == CutDirection::Vertical ? parent.bottom : parent.right;
            cut.length = cut.end - cut.start;
            cut.piece = pieceIndex;
            m_tree.pieces[pieceIndex].cuts.push_back(cut.number);
            m_tree.cuts.push_back(std::move(cut));
        }
        m_tree.levels = std::max(m_tree.levels, level);
        std::vector<std::size_t> freed;
        for (std::size_t k = 0; k < children.size(); ++k) {
            // The last piece comes free with the last cut, as every other with the cut after it.
            const int freedBy = firstNumber + static_cast<int>(std::min(k, children.size() - 2));
            const std::size_t childIndex = m_tree.pieces.size();
            m_tree.pieces.push_back(Leaf(m_nodes[Through(children[k])], level, freedBy));
            m_tree.cuts[static_cast<std::size_t>(freedBy - 1)].freed.push_back(childIndex);
            freed.push_back(childIndex);
        }
        for (std::size_t k = 0; k < children.size(); ++k) {
            CutChildren(Through(children[k]), freed[k]);
        }
    }

    const Solution& m_plan;
    const CutRules& m_rules;
    std::span<const CutNode> m_nodes;
    std::vector<std::vector<std::size_t>> m_children;
    PaneCutTree m_tree;
};

} // namespace

PaneCutTree CutTreeOfPane(const CuttingJob& job, const Solution& plan, int pane) {
    const CutRules rules(job, job.StockOfPane(plan, pane));
    if (job.HasTableRules()) {
        const auto begin = std::find_if(plan.cutTree.begin(), plan.cutTree.end(),
                                        [&](const CutNode& n) { return n.pane == pane; });
        const auto end = std::find_if(begin, plan.cutTree.end(),
                                      [&](const CutNode& n) { return n.pane != pane; });
        if (begin != end && begin->depth == 0) {
            const std::span<const CutNode> nodes(&*begin, static_cast<std::size_t>(end - begin));
            return OwnTreeReader(plan, rules, nodes).Read(pane);
        }
    }
    std::vector<Item> items;
    for (std::size_t i = 0; i < plan.placements.size(); ++i) {
        const Placement& p = plan.placements[i];
        if (p.pane != pane) {
            continue;
        }
        const PieceExtents extents = PlacementExtents(job, p);
        const CutRect rect{p.left, p.top, static_cast<double>(p.left) + extents.horizontal,
                           static_cast<double>(p.top) + extents.vertical};
        items.push_back({rect, CutPieceKind::Part, i});
    }
    for (std::size_t i = 0; i < plan.scraps.size(); ++i) {
        const Scrap& s = plan.scraps[i];
        const CutRect rect{s.left, s.top, s.right, s.bottom};
        if (s.pane == pane && !rules.NoPiece(rect)) {
            items.push_back({rect, CutPieceKind::Scrap, i});
        }
    }
    const CutRect paneRect = rules.Pane();

    // A tree that leaves a piece holding nothing wider than the saw frees less than the plan
    // does: the plan's own cuts lost that strip to the saw along another line (a kerf that runs
    // off the pane's edge, say). Such a tree comes only after every tree without one.
    const auto leavesWaste = [](const PaneCutTree& tree) {
        return std::any_of(tree.pieces.begin(), tree.pieces.end(),
                           [](const CutPiece& piece) { return piece.kind == CutPieceKind::Waste; });
    };
    PaneCutTree best;
    bool haveBest = false;
    for (CutDirection first : {CutDirection::Vertical, CutDirection::Horizontal}) {
        PaneCutTree tree = TreeBuilder(items, rules, pane).Build(paneRect, first);
        const bool better =
            !haveBest || (tree.cuttable && !best.cuttable) ||
            (tree.cuttable == best.cuttable &&
             (leavesWaste(tree) != leavesWaste(best)
                  ? !leavesWaste(tree)
                  : (tree.levels < best.levels ||
                     (tree.levels == best.levels && tree.cuts.size() < best.cuts.size()))));
        if (better) {
            best = std::move(tree);
            haveBest = true;
        }
    }
    return best;
}

std::vector<PaneCutTree> CutTreesOfPlan(const CuttingJob& job, const Solution& plan,
                                        int paneCount) {
    std::vector<PaneCutTree> trees;
    for (int pane = 1; pane <= paneCount; ++pane) {
        trees.push_back(CutTreeOfPane(job, plan, pane));
    }
    return trees;
}

} // namespace lumisect
