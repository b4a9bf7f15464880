/*
 * Reads, checks and writes one kind of stock or one flaw as text; the CSV reader shares the number
 * rules and the checks. ReadStockLine and ReadFlawText take items off the front of a line with
 * ItemScanner, turn them into numbers through ReadNumber and return the first problem they meet.
 * CheckStockKind and CheckFlaw hold values from elsewhere to the same limits. The writers use
 * ExactNumberText, which tries its texts with the scanners the readers use, so that a finite
 * number comes back with the same bits. Callers number the lines and gather what was refused in
 * StockRowsLeftOut, which StockLeftOutMessage words.
 */
#include "partlist/StockLine.h"

#include "measure/DimensionText.h"
#include "partlist/CsvRows.h"
#include "partlist/PartListCsv.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>
#include <system_error>
#include <type_traits>

namespace lumisect {

// Nine numbers of at most 24 characters, the blanks, a UTF-8 id of four bytes a character at
// most, and the part list file's "stock " before them.
static_assert(kLongestStockId * 4 + 9 * 25 + 6 < kLongestPartLine,
              "every kind's line fits in the longest line a reader takes");

namespace {

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Reads a line's items one after another, each up to the next blank.
class ItemScanner {
public:
    // Keeps a view and no copy: the line must outlive the scanner and the items it gave out.
    explicit ItemScanner(std::string_view line) : m_rest(line) {}

    // The next item, empty at the end of the line.
    std::string_view Next() {
        // At the end of the line each further call gives an empty item again, so a reader need not
        // test for the end: a missing number fails as an unreadable one.
        while (!m_rest.empty() && IsBlank(m_rest.front())) {
            m_rest.remove_prefix(1);
        }
        std::size_t length = 0;
        while (length < m_rest.size() && !IsBlank(m_rest[length])) {
            ++length;
        }
        const std::string_view item = m_rest.substr(0, length);
        m_rest.remove_prefix(length);
        return item;
    }

    // Starts right behind the last item, so it still has the blank that ended that item;
    // ReadStockLine has StockIdText trim it.
    std::string_view Rest() const { return m_rest; }

private:
    std::string_view m_rest;
};

// Looks at the characters only, which keeps out "inf", "nan" and "0x10". A text such as "1-2"
// passes here and fails in ReadNumber, where the scan ends after the 1.
bool IsPlainDecimal(std::string_view item) {
    return !item.empty() && item.find_first_not_of("0123456789.eE+-") == std::string_view::npos;
}

// A float or double that the item is as a whole, finite; none otherwise.
template <class T> std::optional<T> ReadNumber(std::string_view item) {
    if (!IsPlainDecimal(item)) {
        return std::nullopt;
    }
    T value = 0;
    std::size_t length = 0;
    if constexpr (std::is_same_v<T, float>) {
        // A float is scanned as a float and not narrowed from a double, because ExactNumberText
        // tests its texts with this same scan.
        const ScannedNumber<float> scanned = ScanFloat(item);
        value = scanned.value;
        length = scanned.length;
    } else {
        const ScannedNumber<double> scanned = ScanDouble(item);
        value = scanned.value;
        length = scanned.length;
    }
    // The scan must have used the whole item: "12mm" never gets this far, but "1.2.3" does and is
    // refused here.
    if (length != item.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// For widths and heights, where 0 is refused; IsAmount lets 0 pass for costs and trims. A NaN or
// an infinity fails both.
bool IsSize(float value) {
    return std::isfinite(value) && value > 0;
}
bool IsAmount(double value) {
    return std::isfinite(value) && value >= 0;
}

// UTF-8 sequences: every byte that does not continue one starts one.
std::size_t CharacterCount(std::string_view text) {
    // A byte of the form 10xxxxxx continues a character and is not counted: the two bytes C3 A9
    // make one character, since C3 masked with C0 is C0 and A9 masked is 80.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// As the searches see the sheet: written so that a NaN size leaves no area.
bool LeavesArea(const StockKind& kind) {
    const UsableArea area = UsableAreaOf(kind);
    return area.Width() > 0 && area.Height() > 0;
}

// The checks after the values were read, in the order CheckStockKind makes them.
StockRowProblem CheckTrimsAndId(const StockKind& kind) {
    if (!LeavesArea(kind)) {
        return StockRowProblem::NoTrimmedArea;
    }
    if (CharacterCount(kind.id) > kLongestStockId) {
        return StockRowProblem::IdTooLong;
    }
    return StockRowProblem::None;
}

} // namespace

// The views are of literals, so they may be kept for as long as the program runs. The two
// assertions stop the build when a limit changes and the number in its message does not.
std::string_view StockRowProblemText(StockRowProblem problem) {
    static_assert(kLongestStockId == 200, "the message names the longest id");
    static_assert(kKeptFlaws == 65536, "the message names the most flaws");
    switch (problem) {
    case StockRowProblem::None:
        return "";
    case StockRowProblem::TooLong:
        return "the row is too long";
    case StockRowProblem::BadWidth:
        return "the width is not a number above 0";
    case StockRowProblem::BadHeight:
        return "the height is not a number above 0";
    case StockRowProblem::BadQuantity:
        return "the quantity is not a whole number of 0 or more";
    case StockRowProblem::BadCost:
        return "the cost is not a number of 0 or more";
    case StockRowProblem::BadOffcut:
        return "the offcut mark is not yes, no, 1 or 0";
    case StockRowProblem::BadTrimLeft:
        return "the left trim is not a number of 0 or more";
    case StockRowProblem::BadTrimRight:
        return "the right trim is not a number of 0 or more";
    case StockRowProblem::BadTrimTop:
        return "the top trim is not a number of 0 or more";
    case StockRowProblem::BadTrimBottom:
        return "the bottom trim is not a number of 0 or more";
    case StockRowProblem::NoTrimmedArea:
        return "the trims leave no area of the sheet";
    case StockRowProblem::IdTooLong:
        return "the id is longer than 200 characters";
    case StockRowProblem::BadFlaw:
        return "a flaw is not four numbers: left, top, width and height";
    case StockRowProblem::FlawNoArea:
        return "a flaw's width or height is not above 0";
    case StockRowProblem::FlawOutside:
        return "a flaw lies outside its sheet";
    case StockRowProblem::FlawNoKind:
        return "the flaw follows no kind of stock";
    case StockRowProblem::TooManyFlaws:
        return "the file has more than 65536 flaws";
    }
    return "";
}

// Gives the first problem in a fixed order: size, quantity, cost, each trim, the area left, the
// id, then the flaws. A kind that fails in two ways is named for the earlier one.
StockRowProblem CheckStockKind(const StockKind& kind) {
    if (!IsSize(kind.width)) {
        return StockRowProblem::BadWidth;
    }
    if (!IsSize(kind.height)) {
        return StockRowProblem::BadHeight;
    }
    // kUnlimited passes whatever its sign. A quantity of 0 passes too.
    if (kind.quantity < 0 && kind.quantity != kUnlimited) {
        return StockRowProblem::BadQuantity;
    }
    if (!IsAmount(kind.cost)) {
        return StockRowProblem::BadCost;
    }
    const float trims[] = {kind.trims.left, kind.trims.right, kind.trims.top, kind.trims.bottom};
    const StockRowProblem problems[] = {StockRowProblem::BadTrimLeft, StockRowProblem::BadTrimRight,
                                        StockRowProblem::BadTrimTop,
                                        StockRowProblem::BadTrimBottom};
    for (std::size_t i = 0; i < 4; ++i) {
        if (!IsAmount(static_cast<double>(trims[i]))) {
            return problems[i];
        }
    }
    const StockRowProblem problem = CheckTrimsAndId(kind);
    if (problem != StockRowProblem::None) {
        return problem;
    }
    // Limits the flaws of this one kind, and exactly 65536 still pass. The sum over a file's kinds
    // is counted by the reader of the file.
    if (kind.flaws.size() > kKeptFlaws) {
        return StockRowProblem::TooManyFlaws;
    }
    for (const Flaw& flaw : kind.flaws) {
        const StockRowProblem flawProblem = CheckFlaw(flaw, kind);
        if (flawProblem != StockRowProblem::None) {
            return flawProblem;
        }
    }
    return StockRowProblem::None;
}

// Judges the flaw against the whole sheet, not the area inside the trims, so a flaw in a trimmed
// edge is accepted. Touching the sheet's edge is allowed: on a sheet 6000 wide a right edge of
// 6000 passes and 6001 is outside.
StockRowProblem CheckFlaw(const Flaw& flaw, const StockKind& kind) {
    // Comes first because comparisons with a NaN are false, and the test for lying outside would
    // let it through.
    if (!std::isfinite(flaw.left) || !std::isfinite(flaw.top) || !std::isfinite(flaw.right) ||
        !std::isfinite(flaw.bottom)) {
        return StockRowProblem::BadFlaw;
    }
    if (!(flaw.right > flaw.left) || !(flaw.bottom > flaw.top)) {
        return StockRowProblem::FlawNoArea;
    }
    if (flaw.left < 0 || flaw.top < 0 || flaw.right > kind.width || flaw.bottom > kind.height) {
        return StockRowProblem::FlawOutside;
    }
    return StockRowProblem::None;
}

// A flaw is kept by its edges but written by its size: left 1200, top 800, right 1215 and bottom
// 810 give "1200 800 15 10".
std::string FormatFlawText(const Flaw& flaw) {
    // The difference of two floats is exact in a double: read back and added to the edge it
    // gives the other edge again, rounded to the same float.
    const double width = static_cast<double>(flaw.right) - static_cast<double>(flaw.left);
    const double height = static_cast<double>(flaw.bottom) - static_cast<double>(flaw.top);
    return ExactNumberText(flaw.left) + ' ' + ExactNumberText(flaw.top) + ' ' +
           ExactNumberText(width) + ' ' + ExactNumberText(height);
}

// The flaw is filled in before it is judged, so after FlawNoArea or FlawOutside it holds the
// refused values. Callers use it only when the answer is None.
StockRowProblem ReadFlawText(std::string_view text, const StockKind& kind, Flaw& flaw) {
    ItemScanner scanner(text);
    const std::optional<float> left = ReadNumber<float>(scanner.Next());
    const std::optional<float> top = ReadNumber<float>(scanner.Next());
    // Read as doubles because FormatFlawText writes the sizes as differences in double, which can
    // have more digits than a float keeps.
    const std::optional<double> width = ReadNumber<double>(scanner.Next());
    const std::optional<double> height = ReadNumber<double>(scanner.Next());
    // The fifth Next must come back empty, so a line with anything after the height is refused
    // whole.
    if (!left || !top || !width || !height || !scanner.Next().empty()) {
        return StockRowProblem::BadFlaw;
    }
    flaw.left = *left;
    flaw.top = *top;
    // Added in double and rounded once. At left 6000 a width of 0.0001 is lost, as floats there
    // lie about 0.0005 apart: right becomes 6000 again and CheckFlaw finds no area.
    flaw.right = static_cast<float>(static_cast<double>(*left) + *width);
    flaw.bottom = static_cast<float>(static_cast<double>(*top) + *height);
    // A size the float edges cannot tell from 0 is no area either.
    if (!(*width > 0) || !(*height > 0)) {
        return StockRowProblem::FlawNoArea;
    }
    return CheckFlaw(flaw, kind);
}

// Gives what follows the word, as a view into the line: "Flaw 1200 800 15 10" gives "1200 800 15
// 10". No value means that the line is not a flaw line, which differs from an empty rest: "flaw"
// with one blank after it is a flaw line, and ReadFlawText refuses it.
std::optional<std::string_view> FlawLineRest(std::string_view line) {
    constexpr std::string_view kWord = "flaw";
    while (!line.empty() && IsBlank(line.front())) {
        line.remove_prefix(1);
    }
    // The length is tested first so that there is a character behind the word to look at. It must
    // be a blank, which keeps "flawless" from counting as the word.
    if (line.size() <= kWord.size() || !IsBlank(line[kWord.size()]) ||
        csv::Lowered(line.substr(0, kWord.size())) != kWord) {
        return std::nullopt;
    }
    return line.substr(kWord.size() + 1);
}

// Brings an id to the form that fits on one line. Readers and writers both use it, and a second
// pass changes nothing more. Blanks inside stay as they are, and a CR LF inside becomes two.
std::string StockIdText(std::string_view id) {
    std::string text(csv::Trimmed(id));
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    // Trimmed again because a line break at either end may have become a blank only now.
    return std::string(csv::Trimmed(text));
}

// The items must keep the order in which ReadStockLine takes them. The line end and the kind's
// flaws are left to the caller.
std::string FormatStockLine(const StockKind& kind) {
    std::string line;
    const auto item = [&line](const std::string& text) {
        line += text;
        line += ' ';
    };
    item(ExactNumberText(kind.width));
    item(ExactNumberText(kind.height));
    item(kind.quantity == kUnlimited ? std::string("-") : std::to_string(kind.quantity));
    item(ExactNumberText(kind.cost));
    item(kind.offcut ? "1" : "0");
    item(ExactNumberText(kind.trims.left));
    item(ExactNumberText(kind.trims.right));
    item(ExactNumberText(kind.trims.top));
    // Added without the blank that item puts behind a text, so a kind without an id leaves no
    // blank at the end of its line.
    line += ExactNumberText(kind.trims.bottom);
    const std::string id = StockIdText(kind.id);
    if (!id.empty()) {
        line += ' ';
        line += id;
    }
    return line;
}

// Unlike a CSV row, a line has no defaults for its nine numbers: "3210 2250 12" ends before the
// cost and gives BadCost. After a problem the kind is only partly filled.
StockRowProblem ReadStockLine(std::string_view line, StockKind& kind) {
    ItemScanner scanner(line);
    kind = StockKind{};
    const std::optional<float> width = ReadNumber<float>(scanner.Next());
    if (!width || !IsSize(*width)) {
        return StockRowProblem::BadWidth;
    }
    kind.width = *width;
    const std::optional<float> height = ReadNumber<float>(scanner.Next());
    if (!height || !IsSize(*height)) {
        return StockRowProblem::BadHeight;
    }
    kind.height = *height;
    const std::optional<int> quantity = ReadStockQuantity(scanner.Next());
    if (!quantity) {
        return StockRowProblem::BadQuantity;
    }
    kind.quantity = *quantity;
    const std::optional<double> cost = ReadStockCost(scanner.Next());
    if (!cost) {
        return StockRowProblem::BadCost;
    }
    kind.cost = *cost;
    const std::string_view offcutItem = scanner.Next();
    const std::optional<bool> offcut = csv::ReadYesNo(offcutItem);
    // The empty item is tested by itself because ReadYesNo takes an empty text as no, which is
    // right for a CSV cell but would hide a line that ends here.
    if (offcutItem.empty() || !offcut) {
        return StockRowProblem::BadOffcut;
    }
    kind.offcut = *offcut;
    float* const trims[] = {&kind.trims.left, &kind.trims.right, &kind.trims.top,
                            &kind.trims.bottom};
    const StockRowProblem problems[] = {StockRowProblem::BadTrimLeft, StockRowProblem::BadTrimRight,
                                        StockRowProblem::BadTrimTop,
                                        StockRowProblem::BadTrimBottom};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::optional<float> trim = ReadStockLength(scanner.Next());
        if (!trim) {
            return problems[i];
        }
        *trims[i] = *trim;
    }
    // The id is all that is left of the line, so it can hold blanks, as "Float 4 mm" does. It may
    // be missing.
    kind.id = StockIdText(scanner.Rest());
    return CheckTrimsAndId(kind);
}

// Takes "-" for unlimited, or digits with at most one '+' before them; "-5" and "1.5" give none.
// An empty item gives none as well, so a caller that has a default must test for it first.
std::optional<int> ReadStockQuantity(std::string_view item) {
    if (item == "-") {
        return kUnlimited;
    }
    // from_chars takes no plus sign, so it is removed here.
    if (!item.empty() && item.front() == '+') {
        item.remove_prefix(1);
    }
    if (item.empty() || item.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    int quantity = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), quantity);
    // Too many digits for an int is still a whole number, so "99999999999" becomes INT_MAX and is
    // not refused.
    if (ec == std::errc::result_out_of_range) {
        return INT_MAX;
    }
    if (ec != std::errc() || end != item.data() + item.size()) {
        return std::nullopt;
    }
    return quantity;
}

// For the trims: finite and 0 or more. Text that is no number and a number below 0 both give none,
// so the caller names one problem for either.
std::optional<float> ReadStockLength(std::string_view item) {
    const std::optional<float> value = ReadNumber<float>(item);
    return value && IsAmount(static_cast<double>(*value)) ? value : std::nullopt;
}

std::optional<double> ReadStockCost(std::string_view item) {
    const std::optional<double> value = ReadNumber<double>(item);
    return value && IsAmount(*value) ? value : std::nullopt;
}

// Tries 6, 7 and 8 digits and takes the first text that scans back to the same bits; 9 digits are
// enough for every finite float. 0.1f gives "0.1" at once, while 16777216 needs 8, because 6 and 7
// digits give 16777200 and 16777220. Comparing bits and not values keeps the sign of a negative
// zero.
std::string ExactNumberText(float value) {
    for (int digits = 6; digits < 9; ++digits) {
        std::string text = FormatGeneral(static_cast<double>(value), digits);
        if (std::bit_cast<std::uint32_t>(ScanFloat(text).value) ==
            std::bit_cast<std::uint32_t>(value)) {
            return text;
        }
    }
    return FormatGeneral(static_cast<double>(value), 9);
}

// The same with 6 to 16 digits, and 17 as enough for every finite double. 7222500 comes out at
// once as "7.2225e+06"; 1234567 needs 7 digits, since 6 would give 1234570.
std::string ExactNumberText(double value) {
    for (int digits = 6; digits < 17; ++digits) {
        std::string text = FormatGeneral(value, digits);
        if (std::bit_cast<std::uint64_t>(ScanDouble(text).value) ==
            std::bit_cast<std::uint64_t>(value)) {
            return text;
        }
    }
    return FormatGeneral(value, 17);
}

// One sheet that costs nothing, the same cost an offcut gets from an empty CSV cell. Nothing is
// checked here, and the id is taken as it stands; the writers put it through StockIdText.
StockKind NewOffcutStock(std::string id, float width, float height) {
    StockKind kind;
    kind.id = std::move(id);
    kind.width = width;
    kind.height = height;
    kind.quantity = 1;
    kind.cost = 0;
    kind.offcut = true;
    return kind;
}

// The order of the kinds and of their flaws counts, and lists of different length differ. Numbers
// are compared by value, so 0 equals -0, and a kind with a NaN does not even equal itself.
bool SameStockLists(std::span<const StockKind> a, std::span<const StockKind> b) {
    const auto same = [](const StockKind& x, const StockKind& y) {
        const auto sameFlaw = [](const Flaw& f, const Flaw& g) {
            return f.left == g.left && f.top == g.top && f.right == g.right && f.bottom == g.bottom;
        };
        return x.id == y.id && x.width == y.width && x.height == y.height &&
               x.quantity == y.quantity && x.cost == y.cost && x.offcut == y.offcut &&
               x.trims.left == y.trims.left && x.trims.right == y.trims.right &&
               x.trims.top == y.trims.top && x.trims.bottom == y.trims.bottom &&
               std::equal(x.flaws.begin(), x.flaws.end(), y.flaws.begin(), y.flaws.end(), sameFlaw);
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

// Only the first kNamedSkippedRows rows are stored, which bounds the memory for a file full of bad
// rows, but count goes on for the total in the message.
void StockRowsLeftOut::Add(std::size_t line, StockRowProblem problem) {
    if (named.size() < kNamedSkippedRows) {
        named.push_back({line, problem});
    }
    ++count;
}

std::string StockLeftOutMessage(const StockRowsLeftOut& leftOut, bool stoppedAtLength) {
    static_assert(kMaxStockKinds == 32767, "the message names the most kinds");
    std::vector<csv::LeftOutRow> named;
    for (const StockSkippedRow& row : leftOut.named) {
        named.push_back({row.line, StockRowProblemText(row.problem)});
    }
    std::string message;
    csv::AppendRowsLeftOut(message, leftOut.count, named);
    if (leftOut.tooManyKinds) {
        message += "The file has more than 32767 kinds of stock: the others were left out\n";
    }
    if (stoppedAtLength) {
        csv::AppendStoppedAtLength(message);
    }
    // The last line end comes off so that the message ends in text. An empty message means that
    // nothing was left out, and pop_back must not be called on it.
    if (!message.empty()) {
        message.pop_back();
    }
    return message;
}

} // namespace lumisect
