// lumisect-cli's arguments, file reading, progress line and output, around a search that the
// caller supplies (see SearchFunction): the program's own, or for comparisons a plain one.
#pragma once

#include "optimizer/SearchRun.h"

namespace lumisect {

int RunCommandLine(int argc, char** argv, const SearchFunction& search);

} // namespace lumisect
