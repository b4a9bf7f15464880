#include "optimizer/Search.h"

#include "optimizer/exact/Optimizer.h"
#include "optimizer/fewest/FewestPanes.h"
#include "optimizer/fewest/LeastCost.h"
#include "optimizer/staged/StagedSearch.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace lumisect {
namespace {

// A job of one trimmed kind as the searches of an untrimmed pane take it: the sheet's usable
// area as its one kind, untrimmed.
CuttingJob UsableAreaJob(const CuttingJob& job) {
    const UsableArea area = UsableAreaOf(job.MainPane());
    StockKind usable = job.MainPane();
    usable.width = area.Width();
    usable.height = area.Height();
    usable.trims = {};
    return CuttingJob({usable}, std::vector<Part>(job.Parts().begin(), job.Parts().end()),
                      job.Rules());
}

double PartArea(const Part& part) {
    return static_cast<double>(part.width) * static_cast<double>(part.height);
}

// The fewest-panes search on the usable area of one unlimited, trimmed kind as its pane: its
// plan moves onto the sheet by the trims, and its cost is its panes' cost.
OptimizerResult FewestPanesWithinTrims(const CuttingJob& job, OptimizerState& state,
                                       SolutionList& solutions,
                                       const OptimizerParameters& parameters) {
    const UsableArea area = UsableAreaOf(job.MainPane());
    const CuttingJob untrimmed = UsableAreaJob(job);
    OptimizerResult result = OptimizeFewestPanes(untrimmed, state, solutions, parameters);
    for (Solution& plan : solutions) {
        MoveOntoSheet(plan, area.left, area.top);
    }
    if (!solutions.empty()) {
        result.cost = PlanCost(job, solutions.front());
    }
    result.costLowerBound = result.lowerBound * job.MainPane().cost;
    return result;
}

} // namespace

OptimizerResult Optimize(const CuttingJob& job, OptimizerState& state, SolutionList& solutions,
                         const OptimizerParameters& parameters) {
    // A cutting table's rules or stacks take the staged search, whatever the mode.
    if (job.HasTableRules()) {
        return OptimizeStaged(job, state, solutions, parameters);
    }
    // One unlimited kind costs least in the fewest panes; any other stock takes the least-cost
    // search.
    if (parameters.mode == SearchMode::FewestPanes && job.HasOneUnlimitedKind()) {
        if (!job.HasTrims()) {
            return OptimizeFewestPanes(job, state, solutions, parameters);
        }
        return FewestPanesWithinTrims(job, state, solutions, parameters);
    }
    if (!job.HasOneUnlimitedKind()) {
        return OptimizeLeastCost(job, state, solutions, parameters);
    }
    if (!job.HasTrims()) {
        return OptimizeExact(job, state, solutions, parameters);
    }
    // The staged search knows an untrimmed pane only: it solves the usable area as its pane,
    // and its plans move onto the sheet by the trims.
    const UsableArea area = UsableAreaOf(job.MainPane());
    const CuttingJob untrimmed = UsableAreaJob(job);
    const OptimizerResult result = OptimizeExact(untrimmed, state, solutions, parameters);
    // A stopped run leaves the list as it was: those plans are on their sheets already.
    if (result.outcome == OptimizerOutcome::Completed) {
        for (Solution& plan : solutions) {
            MoveOntoSheet(plan, area.left, area.top);
        }
    }
    return result;
}

void MoveOntoSheet(Solution& plan, float dx, float dy) {
    for (Placement& p : plan.placements) {
        p.left += dx;
        p.top += dy;
    }
    for (Scrap& s : plan.scraps) {
        s.left += dx;
        s.right += dx;
        s.top += dy;
        s.bottom += dy;
        s.area = RectangleArea(s.top, s.left, s.right, s.bottom);
    }
    // The edges' rounding may move an area by a step: the list stays by ascending area.
    std::stable_sort(plan.scraps.begin(), plan.scraps.end(),
                     [](const Scrap& a, const Scrap& b) { return a.area < b.area; });
}

void SortPartsByArea(OptimizerState& state) {
    // A bubble sort that swaps only on a strictly greater area, so parts of equal area keep
    // their list order; std::stable_sort gives the same order without the quadratic passes.
    std::vector<Part>& parts = state.allParts;
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Part& a, const Part& b) { return PartArea(a) > PartArea(b); });
}

std::string PlansCappedText(std::size_t plansKept, std::size_t memoryLimit) {
    char limit[32];
    if (memoryLimit >= (std::size_t{1} << 20)) {
        std::snprintf(limit, sizeof limit, "%zu MB", memoryLimit >> 20);
    } else {
        std::snprintf(limit, sizeof limit, "%zu KB", memoryLimit >> 10);
    }
    return "Only the first " + std::to_string(plansKept) +
           " of the equally good plans are kept: more would take more than " + limit +
           " of memory.";
}

unsigned HardwareThreads() {
    return std::max(1u, std::thread::hardware_concurrency());
}

void ClearSolutions(SolutionList& solutions) {
    solutions.clear();
}

} // namespace lumisect
