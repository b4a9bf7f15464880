// lumisect-cli: the optimizer from the command line, with the program's own file rules.
#include "cli/CommandLine.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    // Text mode would turn every "\n" into "\r\n": the output is the same bytes as on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    return lumisect::RunCommandLine(argc, argv, &lumisect::Optimize);
}
