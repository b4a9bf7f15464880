// The part list file: a header line, the main pane line and one line per part.
//
//   lumisect definition file
//   1000 800
//   250 120.5 0
//   300 300 1
//
// The reader accepts CR LF or LF line ends; a line longer than kLongestPartLine is passed over
// without being kept. The writer ends every line with CR LF. Numbers are "%g" texts in the C
// locale.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace lumisect {

enum class PartListError {
    None,
    CannotOpen,  // the file to read cannot be opened
    WrongFormat, // line 1 is not the header
    CannotSave,  // the file to write cannot be created or written
    CannotRead,  // the file opened, but reading it failed before its end
    NoMemory,    // there was not enough memory to read the file
};

// The exact text the program shows for a failure ("" for None).
std::string_view PartListErrorText(PartListError error);

struct PartListEntry {
    float width = 0;
    float height = 0;
    bool rotationAllowed = false;

    friend bool operator==(const PartListEntry&, const PartListEntry&) = default;
};

struct PartListContent {
    float mainWidth = 0;
    float mainHeight = 0;
    std::vector<PartListEntry> parts; // in file order; order number = index + 1

    friend bool operator==(const PartListContent&, const PartListContent&) = default;
};

struct PartListReadResult {
    PartListError error = PartListError::None;
    PartListContent content;
};

// The most parts a read keeps: one more than a list can hold, which is enough to tell a list
// that is too long. The reading ends there.
inline constexpr std::size_t kKeptParts = 32768;

// The longest line 2 or part line that is read, without its line end: far more than any main
// pane or part needs. A longer line counts as one whose numbers cannot be read.
inline constexpr std::size_t kLongestPartLine = 4096;

// Reads a part list. A line 1 longer than the header and a carriage return is refused
// without reading it to its end. Line 2 is scanned into the main pane; a number that cannot
// be read (or is not finite) leaves the previous value given here. Part lines that lack their
// two numbers, do not fit the main pane, have a size of 0 or less (or not finite), or are
// longer than kLongestPartLine are skipped; at most kKeptParts parts are read. A stream that
// fails while it is read gives CannotRead, an allocation that fails NoMemory: never the
// parts read so far as if they were the whole list.
PartListReadResult ReadPartList(std::istream& in, float previousMainWidth,
                                float previousMainHeight);
PartListReadResult ReadPartListFile(const std::filesystem::path& path, float previousMainWidth,
                                    float previousMainHeight);

// Writes the file text (CR LF line ends, "%g %g" and "%g %g %d").
std::string FormatPartList(const PartListContent& content);

// Writes a part list file. The text goes to a temporary file beside the target, which then
// replaces it, so that a failed save never leaves a truncated file in place of a good one.
PartListError WritePartListFile(const std::filesystem::path& path,
                                const PartListContent& content);
// The same for any text, written as it stands.
PartListError WritePartListText(const std::filesystem::path& path, std::string_view text);

} // namespace lumisect
