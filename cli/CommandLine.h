// lumisect-cli's arguments, file reading, progress line and output, around a search that the
// caller supplies (the program's own, or for comparisons a plain one).
#pragma once

#include "optimizer/Optimizer.h"

#include <functional>

namespace lumisect {

struct SearchControl {
    unsigned threads = 1;
    const std::atomic<bool>* stopRequest = nullptr;
    SearchProgress* progress = nullptr;
};

// Sorts the filled job's parts and runs the staged search on it.
using SearchFunction = std::function<OptimizerOutcome(
    const CuttingJob& job, OptimizerState& state, SolutionList& solutions, const SearchControl&)>;

int RunCommandLine(int argc, char** argv, const SearchFunction& search);

} // namespace lumisect
