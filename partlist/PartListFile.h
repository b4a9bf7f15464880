// The part list file: a header line, the main pane line and one line per part, then the
// part list's stock if it has one, a line per kind (each followed by its flaws), then the
// stacks the parts come off the table in, if some part has one, a line per part in a stack.
//
//   lumisect definition file
//   1000 800
//   250 120.5 0
//   300 300 1
//   stock 3210 2250 12 7.2225e+06 0 15 15 10 10 R-17
//   stock 6000 3210 - 1.926e+07 0 0 0 0 0 Float 4 mm
//   flaw 1200 800 15 10
//   stack 1 0 1
//   stack 2 0 2
//
// The reader accepts CR LF or LF line ends; a line longer than kLongestPartLine is passed over
// without being kept. The writer ends every line with CR LF. Numbers are "%g" texts in the C
// locale.
//
// A stock line is the word "stock" (in any case), a blank and a kind as the stock file writes
// it (see StockLine.h). A list without stock has no such line, so it is written as it always
// was; and since the first item of a stock line is no number, a reader that knows no stock
// passes over these lines as lines that hold no part: an older version of the program opens
// such a file with its main pane and parts, without the stock, and saves it without the stock.
// A flaw line ("flaw" and the flaw as StockLine.h writes it) belongs to the stock line before
// it.
//
// A stack line is the word "stack" (in any case), then three whole numbers of 0 or more: the
// part's order number (its part line's place among the file's part lines, from 1), the stack
// and the part's sequence in it. A list without stacks has no such line; an older version
// passes them over as it passes over the stock lines, and opens the parts without stacks.
#pragma once

#include "optimizer/CuttingJob.h"
#include "partlist/StockLine.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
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
    StackPlace stack = {}; // in no stack unless the file gives one

    friend bool operator==(const PartListEntry& a, const PartListEntry& b) {
        return a.width == b.width && a.height == b.height &&
               a.rotationAllowed == b.rotationAllowed && a.stack.stack == b.stack.stack &&
               a.stack.sequence == b.stack.sequence;
    }
};

// Whether some part of the list is in a stack: only then are stacks written.
bool HasStacks(std::span<const PartListEntry> parts);

// A stack or a sequence as the files write it: a whole number of 0 or more (a '+' before it
// taken), within int; none for anything else.
std::optional<int> ReadStackNumber(std::string_view item);

// Why a stack line was left out.
enum class StackProblem {
    NoSuchPart,  // the order number is not a whole number naming one of the file's parts
    BadStack,    // the stack is not a whole number of 0 or more
    BadSequence, // the same for the sequence
    TwoStacks,   // an earlier line gave the part its stack
    ExtraItems,  // more items after the sequence
};

// The reason as the messages name it: "the stack is not a whole number of 0 or more".
std::string_view StackProblemText(StackProblem problem);

struct StackSkippedLine {
    std::size_t line = 0; // 1-based
    StackProblem problem = StackProblem::NoSuchPart;

    friend bool operator==(const StackSkippedLine&, const StackSkippedLine&) = default;
};

// The stack lines a reader left out: how many, the first few by line.
struct StackLinesLeftOut {
    std::size_t count = 0;
    std::vector<StackSkippedLine> named = {};

    void Add(std::size_t line, StackProblem problem);
};

// What was left out, in the voice of the other readers' messages ("" when nothing was):
//   1 row of the file was left out:
//   line 9: there is no part of that order number
std::string StackLeftOutMessage(const StackLinesLeftOut& leftOut);

struct PartListContent {
    float mainWidth = 0;
    float mainHeight = 0;
    std::vector<PartListEntry> parts; // in file order; order number = index + 1
    // The list's own stock in file order, empty when it has none (then the main pane is the
    // one kind of the job).
    std::vector<StockKind> stock = {};

    friend bool operator==(const PartListContent& a, const PartListContent& b) {
        return a.mainWidth == b.mainWidth && a.mainHeight == b.mainHeight && a.parts == b.parts &&
               SameStockLists(a.stock, b.stock);
    }
};

struct PartListReadResult;

// The stock and stack lines a read left out, by their lines in one message in the voice of the
// other readers' ("" when nothing was):
//   2 rows of the file were left out:
//   line 5: a flaw lies outside its sheet
//   line 9: there is no part of that order number
std::string PartListLeftOutMessage(const PartListReadResult& result);

struct PartListReadResult {
    PartListError error = PartListError::None;
    PartListContent content;
    // The stock lines that were left out (StockLeftOutMessage says which and why).
    StockRowsLeftOut stockLeftOut = {};
    // The stack lines that were left out (StackLeftOutMessage says which and why).
    StackLinesLeftOut stacksLeftOut = {};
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
// longer than kLongestPartLine are skipped; at most kKeptParts parts are read. Stock lines
// give the stock, at most kKeptStockKinds kinds; a stock line whose kind cannot be read (or is
// too long) is left out and named in stockLeftOut by its line number. A stream that
// fails while it is read gives CannotRead, an allocation that fails NoMemory: never the
// parts read so far as if they were the whole list. A flaw line goes with the stock line
// before it; one that cannot be read, or follows no kind that was kept, is left out and named
// in stockLeftOut. A stack line gives its part the stack; one naming a part line that was
// skipped is passed over with that part, one that cannot be read is named in stacksLeftOut.
PartListReadResult ReadPartList(std::istream& in, float previousMainWidth,
                                float previousMainHeight);
PartListReadResult ReadPartListFile(const std::filesystem::path& path, float previousMainWidth,
                                    float previousMainHeight);

// Writes the file text (CR LF line ends, "%g %g" and "%g %g %d", then a stock line for each
// kind of the stock with a flaw line for each of its flaws, then a stack line for each part
// in a stack, in list order).
std::string FormatPartList(const PartListContent& content);

// Writes a part list file. The text goes to a temporary file beside the target, which then
// replaces it, so that a failed save never leaves a truncated file in place of a good one.
PartListError WritePartListFile(const std::filesystem::path& path, const PartListContent& content);
// The same for any text, written as it stands.
PartListError WritePartListText(const std::filesystem::path& path, std::string_view text);

} // namespace lumisect
