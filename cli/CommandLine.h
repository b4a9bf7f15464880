// lumisect-cli's arguments, file reading, progress line and output, around a search that the
// caller supplies (the program's own, or for comparisons a plain one).
#pragma once

#include "optimizer/Optimizer.h"

#include <functional>

namespace lumisect {

// A whole calculation on the filled job, as Optimize runs it: the command line sets the
// threads and, while it watches the run, the progress.
using SearchFunction =
    std::function<OptimizerResult(const CuttingJob& job, OptimizerState& state,
                                  SolutionList& solutions, const OptimizerParameters& parameters)>;

int RunCommandLine(int argc, char** argv, const SearchFunction& search);

} // namespace lumisect
