// The least-cost search: the fewest-panes search for a stock of several kinds, limited
// quantities or trimmed sheets.
//
// Each pane is cut from a kind the search chooses. A plan is built pane by pane: for the next
// pane every kind still in stock is filled on trial with the parts left, in the packing's
// order, each at the top-left corner of the free rectangle its rule rates best; the kind whose
// trial costs least per area of glass it holds is taken. Parts lie only inside a sheet's
// usable area (the sheet less its trims), in the sheet's own coordinates. Every thread then
// improves its own copy by ruin and recreate: it takes the parts off one to three panes, the
// dearest per area held most often, puts them into the free rectangles left, and builds new
// panes for the rest, keeping the change when the plan costs no more. Plans rank by the part
// area they place (a stock that runs out leaves parts out), then by cost, then, when new
// offcuts are kept, by the area of the leftovers kept as offcuts (more first) and their count
// (fewer first), then as the staged search ranks plans of as many panes: fewer significant
// scraps, then the larger scraps.
//
// The cost's lower bound, the greatest of: the parts' area with the saw width beside and
// below each, covered by the usable areas of the kinds from the cheapest per area up, each no
// more often than it is in stock; each part's area at the least cost per area of the kinds it
// fits; the cost of the cheapest kind that holds the largest part; and for one unlimited kind
// whole sheets. A plan of every part that meets it is proven optimal.
#pragma once

#include "optimizer/CuttingJob.h"
#include "optimizer/Search.h"

namespace lumisect {

// Like OptimizeFewestPanes, for any stock: leaves one plan in the list (none when its parts
// need more than 255 panes), its panes in bestPaneCount, its significant scraps in
// bestScrapCount, the parts the stock cannot hold in its `unplaced`. The result's lowerBound
// and provenOptimal concern panes for one kind; costLowerBound and cost the stock's cost.
OptimizerResult OptimizeLeastCost(const CuttingJob& job, OptimizerState& state,
                                  SolutionList& solutions, const OptimizerParameters& parameters);

// The least cost any plan of every part of the job can have (see above); 0 without parts.
double CostLowerBound(const CuttingJob& job);

} // namespace lumisect
