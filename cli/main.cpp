// lumisect-cli: the optimizer from the command line, with the program's own file rules.
#include "cli/CommandLine.h"

int main(int argc, char** argv) {
    return lumisect::RunCommandLine(argc, argv, &lumisect::Optimize);
}
