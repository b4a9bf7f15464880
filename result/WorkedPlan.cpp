/*
 * Derives a plan's pane count, cut trees and figures once, at construction, and then looks up
 * single panes by 1-based number.
 */
#include "result/WorkedPlan.h"

#include <cstddef>

namespace lumisect {

// Members initialise in declaration order, so the struct must keep plan before panes, panes before
// trees and trees before figures.
WorkedPlan::WorkedPlan(const CuttingJob& ofJob, const Solution& worked, DimensionFormat shownIn)
    : job(ofJob), plan(worked), format(shownIn), panes(PanesOfPlan(plan)),
      trees(CutTreesOfPlan(job, plan, panes)), figures(FiguresOfPlan(job, plan, trees)) {}

const PaneCutTree* WorkedPlan::TreeOfPane(int nPane) const {
    if (nPane < 1 || static_cast<std::size_t>(nPane) > trees.size()) {
        return nullptr;
    }
    return &trees[static_cast<std::size_t>(nPane - 1)];
}

const YieldFigures* WorkedPlan::FiguresOfPane(int nPane) const {
    if (nPane < 1 || static_cast<std::size_t>(nPane) > figures.panes.size()) {
        return nullptr;
    }
    return &figures.panes[static_cast<std::size_t>(nPane - 1)];
}

} // namespace lumisect
