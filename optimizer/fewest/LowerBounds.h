// Lower bounds on the number of main panes any guillotine plan of a job needs.
//
// Every bound here is valid for every plan the program can make: the saw width is counted
// conservatively and in doubt two parts count as able to share a pane.
#pragma once

#include "optimizer/CuttingJob.h"

#include <span>

namespace lumisect {

struct PaneLowerBounds {
    // The total area of the parts over the pane's, each part and the pane widened by the saw
    // width to the right and below (the strip a cut takes beside every part), rounded up.
    int continuous = 0;
    // The size of a set of parts no two of which fit on one pane together, in any turn.
    int incompatible = 0;
    // The largest of them: no plan has fewer panes.
    int best = 0;
};

// Whether two parts can lie on one main pane together, each in an allowed turn, side by side
// or one above the other with the saw width between them.
bool CanSharePane(const Part& a, const Part& b, float mainWidth, float mainHeight,
                  float sawWidth);

PaneLowerBounds ComputeLowerBounds(std::span<const Part> parts, float mainWidth, float mainHeight,
                                   float sawWidth);

} // namespace lumisect
