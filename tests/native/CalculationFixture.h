// A whole calculation as Calculate runs it: fill the job, sort, run the staged search.
#pragma once

#include "optimizer/JobFill.h"
#include "optimizer/Optimizer.h"

#include <atomic>
#include <vector>

namespace lumisect::test {

struct Calculation {
    CuttingJob job;
    OptimizerState state;
    SolutionList solutions;
    OptimizerOutcome outcome = OptimizerOutcome::Completed;
    SearchStatistics statistics;
};

inline Calculation Calculate(float mainWidth, float mainHeight, float sawWidth,
                             const std::vector<PartRow>& rows,
                             std::size_t solutionLimit = kMaxSolutions,
                             const std::atomic<bool>* stopRequest = nullptr) {
    Calculation c;
    c.job.mainWidth = mainWidth;
    c.job.mainHeight = mainHeight;
    FillJob(rows, sawWidth, c.job, c.state);
    Optimizer optimizer(c.job, c.state, c.solutions, stopRequest);
    optimizer.SetSolutionLimit(solutionLimit);
    optimizer.SortPartsByArea();
    c.outcome = optimizer.RunOptimizer();
    c.statistics = optimizer.Statistics();
    return c;
}

// n equal rows.
inline std::vector<PartRow> Rows(std::size_t n, float width, float height, const char* rotation) {
    return std::vector<PartRow>(n, PartRow{width, height, rotation});
}

} // namespace lumisect::test
