// The staged search: plans a glass cutting table can run, for jobs with a table's rules or
// parts in stacks (CuttingJob::HasTableRules).
//
// A plan is built part by part in exactly the order the parts come off the table: sheet after
// sheet, on each sheet strip after strip (the pieces between two cuts of stage 1), in each
// strip row after row (between two cuts of stage 2), in each row piece after piece (between
// two cuts of stage 3), a piece holding one part and, with a trimming cut, its waste. The next
// part is the first part not yet placed of some stack (parts of the same size and turning that
// are in no stack, or alone in theirs, make one stack), in either orientation, put into a new piece
// of the current row, a new row of the current strip, a new strip, or a new sheet when none of
// these holds any; a strip widens and a row grows when a later piece needs it and the rules on what
// is already there still hold; a part pushed past a flaw leaves waste before it. Every partial plan
// can be closed as it stands: each gap it leaves is either none or a waste of at least the least
// waste.
//
// A beam search: each round keeps, part after part, the partial plans of least waste behind
// the frontier for the area placed (see the guides in StagedSearch.cpp), as many as the
// round's width, a plan that reaches the same frontier with the same parts as a better one
// dropped, and ends in complete plans. The first round (width 1) runs before the threads start and
// always ends, so every run has a plan; then the threads take rounds of doubling width (and, when
// the first cut may run either way, both directions; and two guides) until the time limit, a stop,
// the iteration limit (rounds per thread), or a round that never had to leave a plan out. The best
// plan of every round ends the run: the least cost, the residual of the last sheet free when the
// stock is cut in order.
#pragma once

#include "optimizer/CuttingJob.h"
#include "optimizer/Search.h"

namespace lumisect {

// Leaves one plan in the list, its own cut tree with it, and the parts the stock cannot hold
// in its `unplaced`; none when its parts need more than 255 panes. The result's cost and
// costLowerBound concern the stock's cost, iterations the rounds searched.
OptimizerResult OptimizeStaged(const CuttingJob& job, OptimizerState& state,
                               SolutionList& solutions, const OptimizerParameters& parameters);

} // namespace lumisect
