// The fewest-panes search's improvement of a plan on one thread.
//
// Each step is either a step of the search for one pane fewer (see OnePaneFewer.h) or a ruin
// and recreate: it takes the parts off a few panes, the emptiest most often, and packs them again
// into the free rectangles left and into new panes, keeping the change when the plan gets no
// worse. The thread keeps the plan after each step that made it better.
#pragma once

#include "optimizer/fewest/OnePaneFewer.h"
#include "optimizer/fewest/Packer.h"
#include "optimizer/fewest/SharedRun.h"

#include <cstdint>
#include <vector>

namespace lumisect::fewest {

// One thread's improvements: the plan after each step that made it better.
struct Improvement {
    std::uint64_t step = 0;
    double seconds = 0;
    Solution solution;
};

class CImprover {
public:
    explicit CImprover(const PackingJob& job) : m_job(job), m_onePaneFewer(job) {}

    // One thread's steps from the first plan, until its iteration limit, the step at which a
    // thread reached the lower bound, a stop or the time limit.
    std::vector<Improvement> Improve(const Layout& first, std::uint64_t seed, SharedRun& run) const;

    // Adds new panes one at a time until every item is on one: each the fullest of a few
    // greedy fillings of an empty pane, the items in a randomised order and rule (the first
    // try by descending area), the items that do not fit left for the next pane. false when a
    // stop or the time limit of the run given ended it before every item was on a pane.
    bool FillPanes(Layout& layout, std::vector<Item> items, int tries, CRandom& random,
                   SharedRun* run = nullptr) const;

private:
    // Takes the parts off the emptiest pane (most often) or a random one and a few more, and
    // packs them again, in a randomised order, into what is left and new panes. A stop or the
    // time limit of the run may end it before every part is on a pane again.
    Layout Recreate(const Layout& current, CRandom& random, SharedRun& run) const;
    static double EmptiestUse(const Layout& layout);

    const PackingJob& m_job;
    COnePaneFewer m_onePaneFewer;
};

} // namespace lumisect::fewest
