// How the program's own text files are read line by line (the part list file, the stock
// file): a header line read no further than it could be the header, then lines of bounded
// length, CR LF or LF line ends.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace lumisect::text {

// The next line without its line feed (or its CR LF), or false at the end of the stream. A
// line longer than kLongestPartLine (its carriage return not counted) is read to its end but
// not kept: it comes back empty, which no number can be read from. Reading character by
// character from the buffer keeps a failure of the stream an exception, where std::getline
// would end the file there as if it had ended. tooLong, where given, tells such a line.
bool ReadBoundedLine(std::streambuf& buffer, std::string& line, bool* tooLong = nullptr);

// Line 1 as far as it could be a header of `longest` characters: false when the stream has no
// first line, or when the line goes on past that and a carriage return, since such a line is
// refused anyway and reading on could take the whole file (or never end, on a device or a
// pipe). The stream's buffer is there to read on from whenever this is true.
bool ReadFirstLine(std::istream& in, std::string& line, std::size_t longest);

// Whether line 1 (its carriage return not counted) is the header, in any case.
bool IsHeaderLine(std::string line, std::string_view header);

} // namespace lumisect::text
