// lumisect-cli: the optimizer from the command line, with the program's own file rules.
#include "cli/CommandLine.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    // Text mode would turn every "\n" into "\r\n": the output is the same bytes as on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The progress line ends in an erase-to-end-of-line sequence, which a console shows as
    // text unless told otherwise.
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(error, &mode)) {
        SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
#endif
    return lumisect::RunCommandLine(argc, argv, &lumisect::Optimize);
}
