// One kind of stock as a line of text, the way the stock file and the part list file's stock
// section write it, and the checks every stock reader makes of a kind:
//
//   3210 2250 12 7.2225e+06 0 15 15 10 10 R-17
//
// width, height, quantity ("-" for unlimited), cost, offcut (1 or 0; yes/no and true/false
// are read too), the trims at the left, right, top and bottom edge, then a blank and the id:
// the rest of the line, which may be empty and may hold blanks and any UTF-8 letters (kept as
// the bytes they are). The items before the id are separated by blanks (spaces or tabs). A
// size, trim or cost is a plain decimal number, in exponent form too (no hexadecimal, infinity
// or NaN forms); a quantity is a whole number. The writer gives each number the fewest
// significant digits, six at least ("%g"), that read back to the same float (the cost:
// double), so a list written and read again is the same list bit for bit.
//
// A flaw of a kind is four numbers: its left and top edge in the sheet's own coordinates (trims
// included), its width and its height:
//
//   1200 800 15 10
//
// A flaw lies on the sheet (it may touch the sheet's edges) and has an area. Its width and
// height are written as the exact difference of its edges, so that a flaw written and read
// again has the same edges bit for bit.
#pragma once

#include "optimizer/CuttingJob.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumisect {

// The most kinds a read keeps: as many as a stock list may hold (kMaxStockKinds). The
// reading ends at the next kind.
inline constexpr std::size_t kKeptStockKinds = static_cast<std::size_t>(kMaxStockKinds);

// An id has at most this many characters (UTF-8 sequences), so that every kind's line fits
// in the longest line a reader takes.
inline constexpr std::size_t kLongestStockId = 200;

// Why a kind was left out of a list, in the order the reader checks.
enum class StockRowProblem {
    None,
    TooLong,       // the line or row is longer than a reader takes
    BadWidth,      // missing, not a number, or not above 0
    BadHeight,     // the same for the height
    BadQuantity,   // not a whole number of 0 or more (nor unlimited)
    BadCost,       // not a number of 0 or more
    BadOffcut,     // not yes, no, 1 or 0
    BadTrimLeft,   // not a number of 0 or more
    BadTrimRight,  // the same
    BadTrimTop,    // the same
    BadTrimBottom, // the same
    NoTrimmedArea, // the usable area within the trims has no width or no height
    IdTooLong,     // more than kLongestStockId characters
    BadFlaw,       // a flaw that is not four plain numbers
    FlawNoArea,    // a flaw whose width or height is not above 0
    FlawOutside,   // a flaw that does not lie on its sheet
    FlawNoKind,    // a flaw line after no kind that was read
    TooManyFlaws,  // a flaw past the kKeptFlaws of a file
};

// The most flaws a file's kinds have between them, and a kind at most: far more than a sheet
// of glass shows, and bounded so that a file of endless flaw lines takes bounded memory. A
// flaw past them is left out.
inline constexpr std::size_t kKeptFlaws = 65536;

// The reason as the messages name it: "the width is not a number above 0".
std::string_view StockRowProblemText(StockRowProblem problem);

// A kind's values checked as the readers check them, the first problem found (or None):
// sizes above 0, a quantity of 0 or more or kUnlimited, a cost and trims of 0 or more (all
// finite), trims that leave an area (the kind's UsableAreaOf wider and higher than 0), an id
// of at most kLongestStockId characters, flaws that CheckFlaw takes.
StockRowProblem CheckStockKind(const StockKind& kind);

// A flaw's problem on a sheet of the kind (or None): FlawNoArea, FlawOutside, or BadFlaw for a
// flaw edge that is not finite.
StockRowProblem CheckFlaw(const Flaw& flaw, const StockKind& kind);

// The flaw's four numbers, separated by blanks.
std::string FormatFlawText(const Flaw& flaw);

// A flaw read from its four numbers (the items separated by blanks or tabs, a CSV cell's
// numbers with decimal points) and checked as CheckFlaw checks it for a sheet of the kind;
// anything after the fourth number is BadFlaw.
StockRowProblem ReadFlawText(std::string_view text, const StockKind& kind, Flaw& flaw);

// The rest of a flaw line of a file, after the word "flaw" (in any case) and a blank; none
// for every other line.
std::optional<std::string_view> FlawLineRest(std::string_view line);

// An id as the lists hold it: without blanks at either end, each line break (CR or LF) a
// blank, since a kind is one line of a file.
std::string StockIdText(std::string_view id);

// The line of a kind without its line end (the id as StockIdText gives it).
std::string FormatStockLine(const StockKind& kind);

// A line of a kind read back: the kind, or the first problem of the line. An id is taken as
// StockIdText gives it; the flaws stay empty (they have lines of their own).
StockRowProblem ReadStockLine(std::string_view line, StockKind& kind);

// The items of a kind read from their texts (a CSV cell's with a decimal point): a quantity
// ("-" for kUnlimited, or a whole number of 0 or more; one beyond the range of int is held as
// the largest), a length or a cost (a plain decimal number of 0 or more, finite). None when
// the text is none of these.
std::optional<int> ReadStockQuantity(std::string_view item);
std::optional<float> ReadStockLength(std::string_view item);
std::optional<double> ReadStockCost(std::string_view item);

// The fewest significant digits, six at least, that read back to the same value.
std::string ExactNumberText(float value);
std::string ExactNumberText(double value);

// A leftover piece of a plan kept as stock: an offcut, one sheet, cost 0, untrimmed.
StockKind NewOffcutStock(std::string id, float width, float height);

// Two lists with the same kinds in the same order (the values compared as numbers).
bool SameStockLists(std::span<const StockKind> a, std::span<const StockKind> b);

// A kind left out of a file, by the 1-based line its row starts on.
struct StockSkippedRow {
    std::size_t line = 0;
    StockRowProblem problem = StockRowProblem::None;

    friend bool operator==(const StockSkippedRow&, const StockSkippedRow&) = default;
};

// The kinds a reader left out: how many, the first kNamedSkippedRows by line, and whether
// the file held more kinds than a list can.
struct StockRowsLeftOut {
    std::size_t count = 0;
    std::vector<StockSkippedRow> named = {};
    bool tooManyKinds = false;

    void Add(std::size_t line, StockRowProblem problem);
};

// What was left out, a line each, in the voice of the CSV part lists' message ("" when
// nothing was):
//   2 rows of the file were left out:
//   line 3: the width is not a number above 0
//   line 7: the trims leave no area of the sheet
//   The file has more than 32767 kinds of stock: the others were left out
// stoppedAtLength adds the line of a CSV file read only to its longest length.
std::string StockLeftOutMessage(const StockRowsLeftOut& leftOut, bool stoppedAtLength = false);

} // namespace lumisect
