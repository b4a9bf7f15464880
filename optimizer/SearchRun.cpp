/*
 * Copies a run's settings into search parameters and passes them, with the job, state and list, to
 * the search function the caller supplies.
 */
#include "optimizer/SearchRun.h"

#include "optimizer/TimeLimit.h"

namespace lumisect {

OptimizerParameters SearchRunParameters(const SearchRun& run) {
    OptimizerParameters parameters;
    parameters.threads = run.threads;
    parameters.mode = run.mode;
    parameters.memoryLimit = run.memoryLimit;
    parameters.stopRequest = run.stopRequest;
    parameters.progress = run.progress;
    if (run.mode == SearchMode::FewestPanes) {
        parameters.seed = run.seed;
        parameters.iterationLimit = run.iterationLimit;
        // With both limits at 0 the default of 10 seconds applies; 500 steps and 0 seconds go
        // through CappedTimeLimit instead, so the steps can end the run.
        parameters.timeLimit = run.timeLimit == 0 && run.iterationLimit == 0
                                   ? kFewestPanesTimeLimit
                                   : CappedTimeLimit(run.timeLimit);
    }
    return parameters;
}

OptimizerResult RunSearch(const SearchFunction& search, const SearchRun& run, const CuttingJob& job,
                          OptimizerState& state, SolutionList& solutions) {
    // An empty search throws std::bad_function_call.
    return search(job, state, solutions, SearchRunParameters(run));
}

} // namespace lumisect
