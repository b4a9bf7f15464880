// A whole calculation as Calculate runs it: fill the job, sort, run the staged search.
#pragma once

#include "optimizer/JobFill.h"
#include "optimizer/Search.h"

#include <atomic>
#include <vector>

namespace lumisect::test {

// Runs one cutting calculation from part rows to plans and keeps what it produced, so that a test
// can look at the job, the search state and the plans together. FillJob writes the job and the
// state first; Optimize then reads that job, works on the same state and fills the list of plans.
// The shorter Calculate packs a solution limit and a stop flag into parameters and hands over to
// the other.
struct Calculation {
    CuttingJob job;
    OptimizerState state;
    SolutionList solutions;
    OptimizerOutcome outcome = OptimizerOutcome::Completed;
    SearchStatistics statistics;
    bool plansCappedByMemory = false;
};

inline Calculation Calculate(float mainWidth, float mainHeight, float sawWidth,
                             const std::vector<PartRow>& rows, OptimizerParameters parameters) {
    Calculation c;
    FillJob(rows, JobSettings{mainWidth, mainHeight, {sawWidth}}, c.job, c.state);
    // The state and the plans are filled in place in c; the outcome, the statistics and the memory
    // flag come back in the result and are copied over below.
    const OptimizerResult result = Optimize(c.job, c.state, c.solutions, parameters);
    c.outcome = result.outcome;
    c.statistics = result.statistics;
    c.plansCappedByMemory = result.plansCappedByMemory;
    return c;
}

// A call that gives no parameters lands here. The stop flag is passed on as a pointer, so it must
// live until the search returns.
inline Calculation Calculate(float mainWidth, float mainHeight, float sawWidth,
                             const std::vector<PartRow>& rows,
                             std::size_t solutionLimit = kMaxSolutions,
                             const std::atomic<bool>* stopRequest = nullptr) {
    OptimizerParameters parameters;
    parameters.solutionLimit = solutionLimit;
    parameters.stopRequest = stopRequest;
    return Calculate(mainWidth, mainHeight, sawWidth, rows, parameters);
}

// n equal rows.
inline std::vector<PartRow> Rows(std::size_t n, float width, float height, bool rotationAllowed) {
    return std::vector<PartRow>(n, PartRow{width, height, rotationAllowed});
}

// res/example.txt, the example part list, calculated with saw width 0.
inline Calculation ExampleCalculation() {
    return Calculate(3210, 2250, 0,
                     {{1250, 900, true},
                      {1250, 900, true},
                      {980, 640, true},
                      {980, 640, true},
                      {980, 640, true},
                      {760, 1450, false},
                      {760, 1450, false},
                      {1100, 500, true},
                      {1100, 500, true},
                      {596, 412.5f, true},
                      {596, 412.5f, true},
                      {450, 450, false}});
}

} // namespace lumisect::test
