// A calculation run as the program and the command line start it: a search with its threads,
// its memory limit, the figures it shows while it runs, a stop, and the mode's limits.
#pragma once

#include "optimizer/Search.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace lumisect {

// Seconds after which a fewest-panes run ends with the best plan it has found, when it is
// given neither a time limit nor an iteration limit.
inline constexpr double kFewestPanesTimeLimit = 10;

// What a run is started with.
struct SearchRun {
    SearchMode mode = SearchMode::Exact;
    unsigned threads = 1;
    std::size_t memoryLimit = kDefaultMemoryLimit;
    // Read by the search: once set, it ends as soon as it can (the fewest-panes mode with its
    // best plan so far). nullptr for none.
    const std::atomic<bool>* stopRequest = nullptr;
    // Where the search keeps its live figures; nullptr for none.
    SearchProgress* progress = nullptr;
    // The fewest-panes mode's limits: seconds (0 for the mode's own, unless steps are given)
    // and improvement steps per thread (0 for none), and its seed. The exact search keeps
    // none of them: a time limit of its own is watched around it.
    double timeLimit = 0;
    std::uint64_t iterationLimit = 0;
    std::uint64_t seed = 1;
};

// The search's parameters for the run.
OptimizerParameters SearchRunParameters(const SearchRun& run);

// A whole calculation on the filled job, as Optimize runs it.
using SearchFunction =
    std::function<OptimizerResult(const CuttingJob& job, OptimizerState& state,
                                  SolutionList& solutions, const OptimizerParameters& parameters)>;

// Runs search for the run on this thread. What the search throws (std::bad_alloc when memory
// runs out, std::system_error when a thread cannot start) comes through, every thread it
// started joined.
OptimizerResult RunSearch(const SearchFunction& search, const SearchRun& run, const CuttingJob& job,
                          OptimizerState& state, SolutionList& solutions);

} // namespace lumisect
