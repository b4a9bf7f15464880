#include "partlist/TextLines.h"

#include "partlist/PartListFile.h"

#include <istream>

namespace lumisect::text {

namespace {

void StripCarriageReturn(std::string& line) {
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
}

} // namespace

bool ReadBoundedLine(std::streambuf& buffer, std::string& line, bool* tooLong) {
    constexpr auto kEof = std::char_traits<char>::eof();
    line.clear();
    bool bAny = false;
    bool bTooLong = false;
    for (;;) {
        const int c = buffer.sbumpc();
        if (c == kEof) {
            break;
        }
        bAny = true;
        if (c == '\n') {
            break;
        }
        if (bTooLong) {
            continue;
        }
        if (line.size() == kLongestPartLine + 1) {
            // Longer than a line and its carriage return: what was kept is dropped.
            bTooLong = true;
            line.clear();
            continue;
        }
        line.push_back(static_cast<char>(c));
    }
    if (!bTooLong) {
        StripCarriageReturn(line);
        if (line.size() > kLongestPartLine) {
            bTooLong = true;
            line.clear();
        }
    }
    if (tooLong != nullptr) {
        *tooLong = bTooLong;
    }
    return bAny;
}

bool ReadFirstLine(std::istream& in, std::string& line, std::size_t longest) {
    const std::size_t kept = longest + 1;
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr || !in.good()) {
        in.setstate(std::ios::failbit);
        return false;
    }
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(line.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
            return !line.empty();
        }
        if (c == '\n') {
            return true;
        }
        if (line.size() == kept) {
            return false;
        }
        line.push_back(static_cast<char>(c));
    }
}

bool IsHeaderLine(std::string line, std::string_view header) {
    StripCarriageReturn(line);
    for (char& c : line) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return line == header;
}

} // namespace lumisect::text
