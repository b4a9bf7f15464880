// The fewest-panes search's steps towards a plan with one pane fewer.
//
// The emptiest pane's parts are left over, and the other panes are kept as the trees of their
// cuts, so that parts can come off them and give their room back. Each step takes a few parts
// off one or two panes (the parts cut out of some rectangle, or a few alone, or some while the
// others are packed again) and puts those left over where they fit best, keeping the change
// when it leaves no more over than some steps before, until none is left over.
#pragma once

#include "optimizer/fewest/Packer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumisect::fewest {

// A pane of the search for one pane fewer, kept as the tree of its cuts so that parts can come
// off it and give their room back. A node is a rectangle of the cuts: free, or a part at its
// top left with the pieces right of and below it, or the hole a part left with those pieces.
struct CutNode {
    Rect rect;
    std::int32_t parent = -1;
    // The hole a part that came off left, the piece right of the part, the piece below it.
    std::array<std::int32_t, 3> child{-1, -1, -1};
    std::int16_t order = 0; // the part at the top left; 0 for none
    bool asEntered = true;
    bool verticalFirst = false;
    bool alive = true;
    bool Free() const {
        return alive && order == 0 && child[0] < 0 && child[1] < 0 && child[2] < 0;
    }
};

struct CutPane {
    std::vector<CutNode> nodes; // the whole pane first
    std::size_t parts = 0;
    std::size_t dead = 0;
};

// The search for a plan with one pane fewer: the parts on that many panes, the rest left over.
struct Goal {
    std::vector<CutPane> panes;
    std::vector<Item> leftover;
    double leftoverArea = 0;
    // Late acceptance: a change is kept when it leaves no more over than some steps ago.
    std::vector<double> history;
    std::size_t step = 0;
};

class COnePaneFewer {
public:
    explicit COnePaneFewer(const PackingJob& job) : m_job(job) {}

    // The parts off the emptiest pane are left over, and as many as fit go on the others.
    Goal StartGoal(const Layout& from, CRandom& random) const;

    // One step towards a plan with every part on the goal's panes: a few parts off one or two
    // panes, each with the parts cut out of its rectangle or alone, then the parts left over
    // put where they fit best. True when none is left over; the plan is then in layout.
    bool GoalStep(Goal& goal, CRandom& random, Layout& layout) const;

private:
    // The pane's cuts rebuilt from its parts in the order they went in, each at the top left
    // of a free rectangle; a part that is not (which no packing here makes) is left over.
    CutPane ToCutPane(const Pane& pane, std::vector<Item>& leftover) const;
    // The top-left corner of a rectangle as one key (-0 as 0, as the two compare equal).
    static std::uint64_t CornerKey(float top, float left);
    // The pane as the plan has it: its parts from the top of the tree down, its free pieces.
    Pane ToPane(const CutPane& cut) const;
    void PutPart(CutPane& cut, std::int32_t at, const Item& item, bool asEntered,
                 bool verticalFirst) const;
    // Takes parts off the pane: a few, the others packed again from an empty pane; or all those
    // cut out of the rectangle of a part or of one the part lies in, which is free again; or a
    // few parts alone, each leaving its hole, which merges with free pieces beside it.
    void Ruin(CutPane& cut, std::vector<Item>& items, CRandom& random) const;
    std::size_t CountParts(const CutPane& cut, std::int32_t at) const;
    // The node becomes free, the parts in it go to items.
    void ClearBelow(CutPane& cut, std::int32_t at, std::vector<Item>& items) const;
    // The part at the node comes off; its place is a free hole under the node.
    void TakeOff(CutPane& cut, std::int32_t at, std::vector<Item>& items) const;
    // From the node up: a node without a part whose pieces are all free becomes free whole.
    void Merge(CutPane& cut, std::int32_t at) const;
    // The tree without its dead nodes, in the same shape.
    static void Compact(CutPane& cut);
    // Puts the items, in a randomised order and rule, where they fit best on the panes; the
    // ones that fit nowhere go to leftover.
    void PutBack(std::vector<CutPane>& panes, std::vector<Item>& items, std::vector<Item>& leftover,
                 CRandom& random) const;
    // Puts the items in their order where the rule fits them best on the panes; the ones that
    // fit nowhere go to leftover.
    void Insert(std::vector<CutPane>& panes, const std::vector<Item>& items,
                std::vector<Item>& leftover, PackRule rule) const;
    static double Area(const std::vector<Item>& items);

    const PackingJob& m_job;
};

} // namespace lumisect::fewest
