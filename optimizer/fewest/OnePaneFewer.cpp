/*
 * Tries to clear one pane of a layout by many small random changes to the others. StartGoal builds
 * the state, a Goal of cut trees, leftover parts and a history of leftover areas, and has to run
 * before GoalStep, which changes a copy of it and keeps or drops the result. In a step Ruin moves
 * parts from the trees to a list, then PutBack sorts the list and Insert places it. Nodes link to
 * each other by index into one vector, so links outlast its growth while references to nodes do
 * not. ToCutPane and ToPane translate between trees and layout panes.
 */
#include "optimizer/fewest/OnePaneFewer.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

namespace lumisect::fewest {
namespace {

// How many steps back a change is compared with, the most parts a step takes off a pane, and
// the share of steps that pack a pane's other parts again from empty instead of leaving them
// where they are.
constexpr std::size_t kGoalHistory = 2000;
constexpr std::size_t kGoalRemoveMost = 12;
constexpr double kGoalRepackShare = 1.0 / 3;

} // namespace

Goal COnePaneFewer::StartGoal(const Layout& from, CRandom& random) const {
    Goal goal;
    // Among equally empty panes the first is taken, as only a smaller used area replaces it. With
    // no pane or a single one goal.panes stays empty, and GoalStep then answers false.
    std::size_t emptiest = 0;
    for (std::size_t p = 1; p < from.panes.size(); ++p) {
        if (from.panes[p].used < from.panes[emptiest].used) {
            emptiest = p;
        }
    }
    std::vector<Item> items;
    for (std::size_t p = 0; p < from.panes.size(); ++p) {
        if (p == emptiest) {
            for (const Placement& placement : from.panes[p].placed) {
                items.push_back(m_job.ItemOf(placement.order));
            }
        } else {
            // Parts that ToCutPane cannot place join those of the emptiest pane, so none is lost.
            goal.panes.push_back(ToCutPane(from.panes[p], items));
        }
    }
    PutBack(goal.panes, items, goal.leftover, random);
    goal.leftoverArea = Area(goal.leftover);
    // Filled with the first leftover area, so each of the first 2000 steps is measured against the
    // start. It must not be empty, as GoalStep takes the step number modulo its size.
    goal.history.assign(kGoalHistory, goal.leftoverArea);
    return goal;
}

bool COnePaneFewer::GoalStep(Goal& goal, CRandom& random, Layout& layout) const {
    const std::size_t paneCount = goal.panes.size();
    if (paneCount == 0) {
        return false;
    }
    // The step works on copies, so a change that is turned down needs no undoing. The parts left
    // over so far get another try together with those that come off now.
    std::vector<CutPane> panes = goal.panes;
    std::vector<Item> items = goal.leftover;
    // The cap by paneCount keeps the loop below finite: it draws until it has this many different
    // panes, and with one pane a second would never come.
    const std::size_t ruined = std::min<std::size_t>(paneCount, random.Unit() < 0.3 ? 2 : 1);
    std::vector<std::size_t> chosen;
    while (chosen.size() < ruined) {
        const std::size_t p = random.Below(paneCount);
        if (std::find(chosen.begin(), chosen.end(), p) == chosen.end()) {
            chosen.push_back(p);
        }
    }
    std::vector<Item> leftover;
    for (const std::size_t p : chosen) {
        Ruin(panes[p], items, random);
    }
    PutBack(panes, items, leftover, random);
    if (leftover.empty()) {
        // The layout is written only on success. Panes that lost their last part are left out, so
        // the plan can save more than one pane.
        layout.panes.clear();
        for (const CutPane& pane : panes) {
            if (pane.parts > 0) {
                layout.panes.push_back(ToPane(pane));
            }
        }
        return true;
    }
    const double area = Area(leftover);
    // The slot holds the leftover area from as many steps ago as the history is long. With 5 left
    // over now and 9 in the slot, a change leaving 7 is kept although it is worse than now, and
    // the slot becomes 7; one leaving 10 is dropped, and the slot becomes 5.
    double& past = goal.history[goal.step++ % goal.history.size()];
    if (area <= past || area <= goal.leftoverArea) {
        goal.panes = std::move(panes);
        goal.leftover = std::move(leftover);
        goal.leftoverArea = area;
    }
    // Written after the decision, so the slot gets the area of the state that was kept and not
    // that of a dropped change.
    past = goal.leftoverArea;
    return false;
}

// Replays the placements through PutPart, each with the split it was made with, so that Pieces
// cuts the same rectangles again and later parts find theirs.
CutPane COnePaneFewer::ToCutPane(const Pane& pane, std::vector<Item>& leftover) const {
    CutPane cut;
    cut.nodes.push_back(CutNode{Rect{0, 0, m_job.paneWidth, m_job.paneHeight}});
    // The nodes by their corners, in the order they were made, when a look at every node
    // for every part would rate as many as the grid is for.
    std::optional<std::unordered_map<std::uint64_t, std::vector<std::int32_t>>> corners;
    // PutPart adds at most two nodes for a part, so n parts looking through up to about 2n nodes
    // make 2n² looks: 100 parts give 20000 to compare with gridFrom.
    if (2 * pane.placed.size() * pane.placed.size() >= m_job.gridFrom) {
        corners.emplace();
        (*corners)[CornerKey(0, 0)].push_back(0);
    }
    for (std::size_t k = 0; k < pane.placed.size(); ++k) {
        const Placement& placement = pane.placed[k];
        const Item& item = m_job.ItemOf(placement.order);
        // Named copies: the lambda below cannot capture a structured binding in clang 14.
        const PlacedSize size = PlacedSizeOf(item.width, item.height, placement.asEntered != 0);
        const float dx = size.dx;
        const float dy = size.dy;
        // Corners are compared exactly, without a tolerance, so a placement's coordinates must be
        // the very floats that Pieces yields in the replay.
        const auto holds = [&](std::size_t n) {
            const CutNode& node = cut.nodes[n];
            return node.Free() && node.rect.top == placement.top &&
                   node.rect.left == placement.left && dx <= CPacker::Width(node.rect) &&
                   dy <= CPacker::Height(node.rect);
        };
        // The first node that holds it: among all, or on a pane of many parts among those
        // with its corner.
        std::optional<std::size_t> at;
        if (corners) {
            // Nodes that have taken a part stay in their list, and holds passes over them because
            // they are no longer free. An unknown corner gets an empty list, and the part is left
            // over.
            for (const std::int32_t n : (*corners)[CornerKey(placement.top, placement.left)]) {
                if (holds(static_cast<std::size_t>(n))) {
                    at = static_cast<std::size_t>(n);
                    break;
                }
            }
        } else {
            for (std::size_t n = 0; n < cut.nodes.size() && !at; ++n) {
                if (holds(n)) {
                    at = n;
                }
            }
        }
        if (!at) {
            leftover.push_back(item);
            continue;
        }
        // PutPart appends its new nodes, so those from this number on are the ones to enter under
        // their corners. Where the pane has fewer splits than parts, the missing ones count as not
        // vertical first.
        const std::size_t before = cut.nodes.size();
        PutPart(cut, static_cast<std::int32_t>(*at), item, placement.asEntered != 0,
                k < pane.splits.size() && pane.splits[k] != 0);
        if (corners) {
            for (std::size_t n = before; n < cut.nodes.size(); ++n) {
                (*corners)[CornerKey(cut.nodes[n].rect.top, cut.nodes[n].rect.left)].push_back(
                    static_cast<std::int32_t>(n));
            }
        }
    }
    return cut;
}

// The bits of both floats are kept whole, top in the upper 32 and left in the lower, so two
// different corners never share a key.
std::uint64_t COnePaneFewer::CornerKey(float top, float left) {
    return std::uint64_t{std::bit_cast<std::uint32_t>(top + 0.0f)} << 32 |
           std::bit_cast<std::uint32_t>(left + 0.0f);
}

// A stack stands in for recursion. A part comes out before the parts cut from its pieces, which is
// the order a replay needs. Dead nodes are not reached, because the link to a node is cleared when
// it dies.
Pane COnePaneFewer::ToPane(const CutPane& cut) const {
    Pane pane;
    std::vector<std::int32_t> stack{0};
    while (!stack.empty()) {
        const CutNode& node = cut.nodes[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        if (node.Free()) {
            pane.free.push_back(node.rect);
            continue;
        }
        if (node.order != 0) {
            pane.placed.push_back(Placement{node.rect.top, node.rect.left, node.order, 0,
                                            static_cast<std::uint8_t>(node.asEntered ? 1 : 0)});
            // One split for each placement, so the same index in both lists means the same part.
            pane.splits.push_back(static_cast<std::uint8_t>(node.verticalFirst ? 1 : 0));
            pane.used += m_job.ItemOf(node.order).area;
        }
        // Pushed in reverse, so the hole is taken off the stack first, then the piece to the
        // right, then the one below.
        for (auto it = node.child.rbegin(); it != node.child.rend(); ++it) {
            if (*it >= 0) {
                stack.push_back(*it);
            }
        }
    }
    return pane;
}

// The node has to be free. The two pieces go to child 1 and child 2; child 0 stays empty until
// TakeOff puts a hole there.
void COnePaneFewer::PutPart(CutPane& cut, std::int32_t at, const Item& item, bool asEntered,
                            bool verticalFirst) const {
    // A copy, because push_back below may move the nodes. For the same reason the loop reaches the
    // node by its index each time and no longer through the reference.
    const Rect r = cut.nodes[static_cast<std::size_t>(at)].rect;
    const auto [dx, dy] = PlacedSizeOf(item.width, item.height, asEntered);
    Rect pieces[2];
    m_job.packer.Pieces(r, dx, dy, verticalFirst, pieces[0], pieces[1]);
    CutNode& node = cut.nodes[static_cast<std::size_t>(at)];
    node.order = item.order;
    node.asEntered = asEntered;
    node.verticalFirst = verticalFirst;
    for (int k = 0; k < 2; ++k) {
        const Rect& piece = pieces[k];
        // A piece without area gets no node and its link stays -1. A part that fills its rectangle
        // exactly so has no children, and only its order keeps the node from counting as free.
        if (RectangleArea(piece.top, piece.left, piece.right, piece.bottom) > 0) {
            cut.nodes[static_cast<std::size_t>(at)].child[static_cast<std::size_t>(k + 1)] =
                static_cast<std::int32_t>(cut.nodes.size());
            CutNode child{piece};
            child.parent = at;
            cut.nodes.push_back(child);
        }
    }
    ++cut.parts;
}

// The three ways are about equally likely: one third of the calls repack, and the other two thirds
// are split evenly between clearing a rectangle and taking off single parts.
void COnePaneFewer::Ruin(CutPane& cut, std::vector<Item>& items, CRandom& random) const {
    std::vector<std::int32_t> withPart;
    for (std::size_t n = 0; n < cut.nodes.size(); ++n) {
        if (cut.nodes[n].alive && cut.nodes[n].order != 0) {
            withPart.push_back(static_cast<std::int32_t>(n));
        }
    }
    if (withPart.empty()) {
        return;
    }
    if (random.Unit() < kGoalRepackShare) {
        // Some parts off, the others packed again from an empty pane in their order.
        const Pane pane = ToPane(cut);
        const std::size_t count = pane.placed.size();
        const std::size_t removed = 1 + random.Below(std::min<std::size_t>(count, kGoalRemoveMost));
        std::vector<bool> out(count, false);
        // The same part may be drawn twice, so removed is an upper limit: five draws may take off
        // only three parts, but at least one always comes off.
        for (std::size_t k = 0; k < removed; ++k) {
            out[random.Below(count)] = true;
        }
        std::vector<CutPane> rebuilt(1);
        rebuilt[0].nodes.push_back(CutNode{Rect{0, 0, m_job.paneWidth, m_job.paneHeight}});
        std::vector<Item> kept;
        for (std::size_t k = 0; k < count; ++k) {
            (out[k] ? items : kept).push_back(m_job.ItemOf(pane.placed[k].order));
        }
        const PackRule rule = RandomPackRule(random);
        // items also serves as the leftover list here, so kept parts that find no room under the
        // new rule join the removed ones.
        Insert(rebuilt, kept, items, rule);
        cut = std::move(rebuilt[0]);
        return;
    }
    if (random.Unit() < 0.5) {
        // Starts at a random part and climbs with chance one half each time: half the time it
        // stays at that part's rectangle, a quarter of the time it goes one up, an eighth two up,
        // unless the root ends the climb.
        std::int32_t at = withPart[random.Below(withPart.size())];
        while (cut.nodes[static_cast<std::size_t>(at)].parent >= 0 && random.Unit() < 0.5) {
            at = cut.nodes[static_cast<std::size_t>(at)].parent;
        }
        // A rectangle with too many parts leaves the pane as it is for this step, which keeps
        // changes small when the climb ends near the root.
        if (CountParts(cut, at) > kGoalRemoveMost) {
            return;
        }
        ClearBelow(cut, at, items);
        // ClearBelow has already freed the node itself, so merging starts at its parent. For the
        // root that is -1, and Merge does nothing.
        Merge(cut, cut.nodes[static_cast<std::size_t>(at)].parent);
    } else {
        const std::size_t removed =
            1 + random.Below(std::min<std::size_t>(withPart.size(), kGoalRemoveMost));
        for (std::size_t k = 0; k < removed; ++k) {
            const std::int32_t at = withPart[random.Below(withPart.size())];
            // A node may be drawn again after its part has gone, or after Merge has marked it
            // dead; its order is 0 in both cases. The numbers in withPart hold throughout the
            // loop, since only Compact renumbers nodes.
            if (cut.nodes[static_cast<std::size_t>(at)].order != 0) {
                TakeOff(cut, at, items);
            }
        }
    }
    // Dead nodes still cost time in every scan, but renumbering costs time too, so it waits until
    // more than half are dead: with 7 nodes, from the fourth.
    if (cut.dead > cut.nodes.size() / 2) {
        Compact(cut);
    }
}

std::size_t COnePaneFewer::CountParts(const CutPane& cut, std::int32_t at) const {
    const CutNode& node = cut.nodes[static_cast<std::size_t>(at)];
    std::size_t count = node.order != 0 ? 1 : 0;
    for (const std::int32_t c : node.child) {
        if (c >= 0) {
            count += CountParts(cut, c);
        }
    }
    return count;
}

// The node itself stays alive and ends without a part or a child, which is what Free asks for. No
// node is added here, so the references hold through the recursion.
void COnePaneFewer::ClearBelow(CutPane& cut, std::int32_t at, std::vector<Item>& items) const {
    CutNode& node = cut.nodes[static_cast<std::size_t>(at)];
    if (node.order != 0) {
        items.push_back(m_job.ItemOf(node.order));
        node.order = 0;
        --cut.parts;
    }
    for (std::int32_t& c : node.child) {
        if (c >= 0) {
            ClearBelow(cut, c, items);
            cut.nodes[static_cast<std::size_t>(c)].alive = false;
            ++cut.dead;
            c = -1;
        }
    }
}

// Parts in the pieces right of and below this one stay where they are, so its rectangle cannot
// simply be cleared.
void COnePaneFewer::TakeOff(CutPane& cut, std::int32_t at, std::vector<Item>& items) const {
    CutNode& node = cut.nodes[static_cast<std::size_t>(at)];
    const Item& item = m_job.ItemOf(node.order);
    items.push_back(item);
    const auto [dx, dy] = PlacedSizeOf(item.width, item.height, node.asEntered);
    // The hole has just the part's own size: a part 300 wide and 200 high at left 100, top 50
    // leaves 100 to 400 across and 50 to 250 down. The rest of the rectangle comes back only when
    // Merge frees the node whole.
    const Rect hole{node.rect.top, node.rect.left,
                    static_cast<float>(static_cast<double>(node.rect.left) + dx),
                    static_cast<float>(static_cast<double>(node.rect.top) + dy)};
    node.order = 0;
    --cut.parts;
    CutNode free{hole};
    free.parent = at;
    // Slot 0 is empty as long as the node has a part. The number is read before push_back, which
    // makes it that of the new hole.
    cut.nodes[static_cast<std::size_t>(at)].child[0] = static_cast<std::int32_t>(cut.nodes.size());
    cut.nodes.push_back(free);
    Merge(cut, at);
}

// Stops at a node that has a part or a piece still in use. Otherwise the node becomes free, which
// may let its parent merge too, so taking off the last part frees the whole pane.
void COnePaneFewer::Merge(CutPane& cut, std::int32_t at) const {
    while (at >= 0) {
        CutNode& node = cut.nodes[static_cast<std::size_t>(at)];
        if (node.order != 0) {
            return;
        }
        for (const std::int32_t c : node.child) {
            if (c >= 0 && !cut.nodes[static_cast<std::size_t>(c)].Free()) {
                return;
            }
        }
        for (std::int32_t& c : node.child) {
            if (c >= 0) {
                cut.nodes[static_cast<std::size_t>(c)].alive = false;
                ++cut.dead;
                c = -1;
            }
        }
        at = node.parent;
    }
}

// The nodes keep their order, so the root, which is never marked dead, stays at 0, where ToPane
// starts. If node 1 of three is dead, index is 0, -1, 1, and a link to 2 becomes 1.
void COnePaneFewer::Compact(CutPane& cut) {
    std::vector<CutNode> nodes;
    std::vector<std::int32_t> index(cut.nodes.size(), -1);
    for (std::size_t n = 0; n < cut.nodes.size(); ++n) {
        if (cut.nodes[n].alive) {
            index[n] = static_cast<std::int32_t>(nodes.size());
            nodes.push_back(cut.nodes[n]);
        }
    }
    // A second pass, because children come after their parent and have no new number yet when it
    // is copied. Living nodes link only to living ones, so no link turns into -1 here.
    for (CutNode& node : nodes) {
        if (node.parent >= 0) {
            node.parent = index[static_cast<std::size_t>(node.parent)];
        }
        for (std::int32_t& c : node.child) {
            if (c >= 0) {
                c = index[static_cast<std::size_t>(c)];
            }
        }
    }
    cut.nodes = std::move(nodes);
    cut.dead = 0;
}

void COnePaneFewer::PutBack(std::vector<CutPane>& panes, std::vector<Item>& items,
                            std::vector<Item>& leftover, CRandom& random) const {
    // Order, noise of up to 30 % and rule are drawn anew on each call, so the same parts can land
    // elsewhere in a later step.
    const auto key = static_cast<OrderKey>(random.Below(static_cast<std::size_t>(OrderKey::Count)));
    SortItems(items, key, 0.3 * random.Unit(), &random);
    const PackRule rule = RandomPackRule(random);
    Insert(panes, items, leftover, rule);
}

// A part once placed is not moved again here, so the order of the items decides who gets the good
// places.
void COnePaneFewer::Insert(std::vector<CutPane>& panes, const std::vector<Item>& items,
                           std::vector<Item>& leftover, PackRule rule) const {
    // On long lists the free pieces are looked up in a grid (the same as the scan finds),
    // each by its pane and its node's number.
    std::size_t nodes = 0;
    for (const CutPane& pane : panes) {
        nodes += pane.nodes.size();
    }
    std::optional<CFreeGrid> grid;
    // The product is about the number of looks a full scan takes: 50 items over 400 nodes make
    // 20000. Used and dead nodes count as well, since the scan passes over them too.
    if (items.size() * nodes >= m_job.gridFrom) {
        grid.emplace(rule, m_job.shortestSide, m_job.paneWidth, m_job.paneHeight);
        for (std::size_t p = 0; p < panes.size(); ++p) {
            for (std::size_t n = 0; n < panes[p].nodes.size(); ++n) {
                if (panes[p].nodes[n].Free()) {
                    grid->Add(static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(n),
                              panes[p].nodes[n].rect);
                }
            }
        }
    }
    for (const Item& item : items) {
        if (grid) {
            std::uint32_t p = 0;
            std::uint32_t n = 0;
            bool asEntered = true;
            if (!grid->Find(item, p, n, asEntered)) {
                leftover.push_back(item);
                continue;
            }
            CutPane& pane = panes[p];
            // Copied before PutPart may move the nodes. Erase needs the same rectangle that was
            // added, as it finds the cell from its size.
            const Rect r = pane.nodes[n].rect;
            grid->Erase(p, n, r);
            const auto at = static_cast<std::int32_t>(n);
            PutPart(pane, at, item, asEntered,
                    m_job.packer.VerticalFirst(r, item, asEntered, rule));
            // New nodes have higher numbers than the older ones of their pane, so between equal
            // ratings there the grid prefers the older, as the scan does.
            for (const std::int32_t c : pane.nodes[n].child) {
                if (c >= 0) {
                    grid->Add(p, static_cast<std::uint32_t>(c),
                              pane.nodes[static_cast<std::size_t>(c)].rect);
                }
            }
            continue;
        }
        CutPane* bestPane = nullptr;
        std::int32_t bestNode = -1;
        bool bestAsEntered = true;
        double bestScore = std::numeric_limits<double>::max();
        double bestTie = std::numeric_limits<double>::max();
        for (CutPane& pane : panes) {
            for (std::size_t n = 0; n < pane.nodes.size(); ++n) {
                if (!pane.nodes[n].Free()) {
                    continue;
                }
                bool asEntered = true;
                double score = 0;
                double tie = 0;
                // Only a strictly better rating replaces the best, so among equals the lowest pane
                // and then the lowest node wins, the same choice as CFreeGrid::Earlier makes.
                if (CPacker::Rate(pane.nodes[n].rect, item, rule, asEntered, score, tie) &&
                    (score < bestScore || (score == bestScore && tie < bestTie))) {
                    bestPane = &pane;
                    bestNode = static_cast<std::int32_t>(n);
                    bestAsEntered = asEntered;
                    bestScore = score;
                    bestTie = tie;
                }
            }
        }
        if (bestPane == nullptr) {
            leftover.push_back(item);
            continue;
        }
        const Rect r = bestPane->nodes[static_cast<std::size_t>(bestNode)].rect;
        PutPart(*bestPane, bestNode, item, bestAsEntered,
                m_job.packer.VerticalFirst(r, item, bestAsEntered, rule));
    }
}

// Progress is measured by area and not by number, so two small parts left over can count as better
// than one large one.
double COnePaneFewer::Area(const std::vector<Item>& items) {
    double sum = 0;
    for (const Item& item : items) {
        sum += item.area;
    }
    return sum;
}

} // namespace lumisect::fewest
