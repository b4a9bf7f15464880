// lumisect-cli with the plain oracle search in place of the program's: the same files, options
// and output, for timing the two side by side (tools/bench-oracle). It ignores --threads.
#include "cli/CommandLine.h"
#include "oracle/ReferenceOptimizer.h"

int main(int argc, char** argv) {
    using namespace lumisect;
    return RunCommandLine(argc, argv,
                          [](const CuttingJob& job, OptimizerState& state, SolutionList& solutions,
                             const OptimizerParameters& parameters) {
                              reference::ReferenceOptimizer oracle(job, state, solutions,
                                                                   parameters.stopRequest);
                              oracle.SortPartsByArea();
                              const OptimizerOutcome outcome = oracle.RunOptimizer();
                              return OptimizerResult{outcome, oracle.Statistics()};
                          });
}
