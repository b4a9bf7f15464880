#include "optimizer/Search.h"

#include "optimizer/exact/Optimizer.h"
#include "optimizer/fewest/FewestPanes.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace lumisect {
namespace {

double PartArea(const Part& part) {
    return static_cast<double>(part.width) * static_cast<double>(part.height);
}

} // namespace

OptimizerResult Optimize(const CuttingJob& job, OptimizerState& state, SolutionList& solutions,
                         const OptimizerParameters& parameters) {
    if (parameters.mode == SearchMode::FewestPanes) {
        return OptimizeFewestPanes(job, state, solutions, parameters);
    }
    return OptimizeExact(job, state, solutions, parameters);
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
