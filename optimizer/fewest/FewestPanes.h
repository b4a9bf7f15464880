// The fewest-panes search: the whole part list at once, anytime.
//
// A first plan comes from greedy guillotine packings in several part orders, shared out among
// the threads; on long lists each packing finds a part's place in a grid of the free
// rectangles by their sides, the place a look at every rectangle would find. A stop or the
// time limit while they are made leaves the best one finished, and the first one always
// finishes, so that there is a plan. Then every thread improves its own copy by ruin and
// recreate: it takes the parts off a few panes, the emptiest most often, and packs them again
// into the free rectangles left and into new panes, keeping the change when the plan gets no
// worse. Half of its steps go to a plan with one pane fewer: the emptiest pane's parts are left
// over, and each step takes parts off the other panes' cut trees and puts those left over in
// the room they leave, until none is left over. Beside them the exact search runs on a thread
// of its own within a budget of nodes, and its best plan, when it ends in time, is one more
// candidate. The plans are the program's own: every part at the top-left corner of a free
// rectangle, the rest split into a right and a lower piece with the saw width lost at each
// cut.
//
// The files beside this one: Packer.h packs, Improve.h and OnePaneFewer.h improve a plan on one
// thread, SharedRun.h is what the threads share; OptimizeFewestPanes drives them: the first
// plan, the threads and the exact search beside them, the limits and the result.
#pragma once

#include "optimizer/CuttingJob.h"
#include "optimizer/Search.h"

namespace lumisect {

// Like Optimize on a job and state that FillJob filled: leaves one plan in the list (none when
// the job needs more than 255 panes), its panes in bestPaneCount, its significant scraps in
// bestScrapCount. A stop or the time limit ends the run with the best plan so far; the result
// says whether the lower bound proves it has the fewest panes possible.
OptimizerResult OptimizeFewestPanes(const CuttingJob& job, OptimizerState& state,
                                    SolutionList& solutions, const OptimizerParameters& parameters);

} // namespace lumisect
