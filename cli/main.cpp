// lumisect-cli: the optimizer from the command line, with the program's own file rules.
#include "cli/CommandLine.h"

int main(int argc, char** argv) {
    using namespace lumisect;
    return RunCommandLine(argc, argv,
                          [](const CuttingJob& job, OptimizerState& state, SolutionList& solutions,
                             const SearchControl& control) {
                              Optimizer optimizer(job, state, solutions, control.stopRequest);
                              optimizer.SetThreadCount(control.threads);
                              optimizer.SetProgress(control.progress);
                              optimizer.SortPartsByArea();
                              return optimizer.RunOptimizer();
                          });
}
