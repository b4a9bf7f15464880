/*
 * Turns the texts of the stock dialog into stock kinds and flaws and back, without touching a
 * window. A reader fills its output only on success and returns a StockEntryCheck whose empty
 * message means accepted; otherwise it names the field at fault. Blank fields have meanings that
 * reading and showing must share: no quantity is unlimited, and no cost is the default cost. Flaws
 * are read and checked apart from the rest of a kind, since they need its sheet size. The last two
 * functions judge a whole stock and word the message for parts that found no place.
 */
#include "app/StockEntry.h"

#include "partlist/CsvRows.h"

#include "measure/DimensionText.h"
#include "partlist/StockLine.h"

#include <optional>
#include <string_view>

namespace lumisect {

namespace {

using csv::Trimmed;

// Widened before multiplying, because a float holds whole numbers exactly only up to 16777216:
// 4097 x 4097 is 16785409, which a float would round to 16785408.
double SheetArea(const StockKind& kind) {
    return static_cast<double>(kind.width) * static_cast<double>(kind.height);
}

// The cost of a kind whose cost field is blank: its area, or 0 for an offcut. A sheet of 2000 x
// 1000 costs 2000000.
double DefaultCost(const StockKind& kind) {
    return kind.offcut ? 0 : SheetArea(kind);
}

// Builds the refusal from the problem's text, which must begin with a small ASCII letter for the
// capital to come out right. It must not be empty either, since callers take an empty message as
// acceptance.
StockEntryCheck Refused(StockEntryField field, StockRowProblem problem) {
    std::string text(StockRowProblemText(problem));
    // "the width is not ..." -> "The width of the stock kind is not ..."
    const auto is = text.find(" is ");
    // Some texts have no " is " and take the insertion before " leave " instead; a text with
    // neither stays as it is but for the capital.
    const auto are = text.find(" leave ");
    const auto cut = is != std::string::npos ? is : are;
    if (cut != std::string::npos) {
        text.insert(cut, " of the stock kind");
    }
    if (!text.empty()) {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return {field, text};
}

} // namespace

// Reads the fields in order and stops at the first bad one. The values gather in a local kind, so
// the caller's kind is untouched by a refusal; on success it is replaced whole, and its flaws must
// be set afterwards.
StockEntryCheck ReadStockEntry(const StockEntryTexts& texts, StockKind& kind) {
    StockKind read;
    read.id = StockIdText(texts.id);
    const std::optional<float> width = ReadStockLength(Trimmed(texts.width));
    // Written as a negated comparison so that a value that is not a number is refused as well as
    // 0.
    if (!width || !(*width > 0)) {
        return Refused(StockEntryField::Width, StockRowProblem::BadWidth);
    }
    read.width = *width;
    const std::optional<float> height = ReadStockLength(Trimmed(texts.height));
    if (!height || !(*height > 0)) {
        return Refused(StockEntryField::Height, StockRowProblem::BadHeight);
    }
    read.height = *height;
    const std::string_view quantity = Trimmed(texts.quantity);
    if (quantity.empty()) {
        read.quantity = kUnlimited;
    } else {
        const std::optional<int> number = ReadStockQuantity(quantity);
        if (!number) {
            return Refused(StockEntryField::Quantity, StockRowProblem::BadQuantity);
        }
        read.quantity = *number;
    }
    // Must come before the cost, as must the width and height: the default cost is worked out from
    // all three.
    read.offcut = texts.offcut;
    const std::string_view cost = Trimmed(texts.cost);
    if (cost.empty()) {
        read.cost = DefaultCost(read);
    } else {
        const std::optional<double> number = ReadStockCost(cost);
        if (!number) {
            return Refused(StockEntryField::Cost, StockRowProblem::BadCost);
        }
        read.cost = *number;
    }
    struct TrimField {
        const std::string* text;
        float* target;
        StockEntryField field;
        StockRowProblem problem;
    };
    // The targets point into the local kind, so the table must not be used after that kind is
    // moved out.
    const TrimField trims[] = {
        {&texts.trimLeft, &read.trims.left, StockEntryField::TrimLeft,
         StockRowProblem::BadTrimLeft},
        {&texts.trimRight, &read.trims.right, StockEntryField::TrimRight,
         StockRowProblem::BadTrimRight},
        {&texts.trimTop, &read.trims.top, StockEntryField::TrimTop, StockRowProblem::BadTrimTop},
        {&texts.trimBottom, &read.trims.bottom, StockEntryField::TrimBottom,
         StockRowProblem::BadTrimBottom},
    };
    for (const TrimField& trim : trims) {
        const std::string_view text = Trimmed(*trim.text);
        // A blank trim is no error; the edge keeps the value a new kind starts with.
        if (text.empty()) {
            continue;
        }
        const std::optional<float> value = ReadStockLength(text);
        if (!value) {
            return Refused(trim.field, trim.problem);
        }
        *trim.target = *value;
    }
    // These checks need the whole kind. When the trims leave no area the fault lies in all of them
    // together, so the first trim field stands for them; problems without a field of their own go
    // to the width.
    const StockRowProblem problem = CheckStockKind(read);
    if (problem == StockRowProblem::NoTrimmedArea) {
        return Refused(StockEntryField::TrimLeft, problem);
    }
    if (problem == StockRowProblem::IdTooLong) {
        return Refused(StockEntryField::Id, problem);
    }
    if (problem != StockRowProblem::None) {
        return Refused(StockEntryField::Width, problem);
    }
    kind = std::move(read);
    return {};
}

// The reverse of ReadStockEntry: unlimited quantity, default cost and trims of 0 are shown as
// blank fields.
StockEntryTexts StockEntryOf(const StockKind& kind) {
    StockEntryTexts texts;
    texts.id = kind.id;
    texts.width = ExactNumberText(kind.width);
    texts.height = ExactNumberText(kind.height);
    texts.quantity = kind.quantity == kUnlimited ? std::string() : std::to_string(kind.quantity);
    // Leaving a default cost blank lets it follow later edits: when a 2000 x 1000 sheet is changed
    // to 1000 x 1000 and read again, the cost becomes 1000000 instead of staying at 2000000.
    texts.cost = kind.cost == DefaultCost(kind) ? std::string() : ExactNumberText(kind.cost);
    texts.offcut = kind.offcut;
    const auto trim = [](float value) {
        return value == 0 ? std::string() : ExactNumberText(value);
    };
    texts.trimLeft = trim(kind.trims.left);
    texts.trimRight = trim(kind.trims.right);
    texts.trimTop = trim(kind.trims.top);
    texts.trimBottom = trim(kind.trims.bottom);
    return texts;
}

// The cells of a list row, in column order. The trims share one cell as left, right, top, bottom,
// so 10 on the left and 5 on top reads "10 0 5 0"; the word "none" appears only when all four are
// 0.
std::array<std::string, kStockColumnCount> StockCells(const StockKind& kind) {
    const EdgeTrims& t = kind.trims;
    const bool bTrimmed = t.left != 0 || t.right != 0 || t.top != 0 || t.bottom != 0;
    return {kind.id,
            ExactNumberText(kind.width),
            ExactNumberText(kind.height),
            kind.quantity == kUnlimited ? std::string("unlimited") : std::to_string(kind.quantity),
            FormatPlain(kind.cost, 10),
            kind.offcut ? std::string("Yes") : std::string("No"),
            bTrimmed ? ExactNumberText(t.left) + " " + ExactNumberText(t.right) + " " +
                           ExactNumberText(t.top) + " " + ExactNumberText(t.bottom)
                     : std::string("none")};
}

StockEntryCheck ReadFlawEntry(const FlawEntryTexts& texts, const StockKind& sheet, Flaw& flaw) {
    struct Field {
        const std::string& text;
        StockEntryField field;
        const char* message;
    };
    const Field fields[] = {
        {texts.left, StockEntryField::FlawLeft,
         "The left edge of the flaw is not a number of 0 or more"},
        {texts.top, StockEntryField::FlawTop,
         "The top edge of the flaw is not a number of 0 or more"},
        {texts.width, StockEntryField::FlawWidth, "The width of the flaw is not a number above 0"},
        {texts.height, StockEntryField::FlawHeight,
         "The height of the flaw is not a number above 0"},
    };
    // Each number is checked alone first, so that the message can name its field; the texts are
    // then joined into one line, such as "100 200 50 40 ", for ReadFlawText to check against the
    // sheet.
    std::string line;
    for (const Field& field : fields) {
        const std::string_view text = Trimmed(field.text);
        if (!ReadStockLength(text)) {
            return {field.field, field.message};
        }
        line += std::string(text) + " ";
    }
    Flaw read;
    switch (ReadFlawText(line, sheet, read)) {
    case StockRowProblem::None:
        flaw = read;
        return {};
    case StockRowProblem::FlawNoArea:
        // The flaw holds edges, not sizes. If its right edge lies beyond its left one, the width
        // is fine and the height is at fault; otherwise the width is named, also when both are 0.
        return read.right > read.left ? StockEntryCheck{fields[3].field, fields[3].message}
                                      : StockEntryCheck{fields[2].field, fields[2].message};
    case StockRowProblem::FlawOutside:
        return {StockEntryField::FlawLeft, "The flaw lies outside the sheet of the stock kind"};
    default:
        break;
    }
    return {StockEntryField::FlawLeft, "The flaw is not four numbers: left, top, width and height"};
}

// Splits the flaw's text at its blanks, so the list shows the numbers as FormatFlawText writes
// them. Once the text is used up, the start stays at its end and the remaining cells come out
// empty.
std::array<std::string, 4> FlawCells(const Flaw& flaw) {
    std::array<std::string, 4> cells;
    const std::string text = FormatFlawText(flaw);
    std::size_t at = 0;
    for (std::string& cell : cells) {
        const std::size_t blank = text.find(' ', at);
        cell = text.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
        at = blank == std::string::npos ? text.size() : blank + 1;
    }
    return cells;
}

// Reports the first flaw that fails against the kind's current size, counted from 1 as a user
// would: index 0 is "Flaw 1".
StockEntryCheck CheckKindFlaws(const StockKind& kind) {
    for (std::size_t i = 0; i < kind.flaws.size(); ++i) {
        if (CheckFlaw(kind.flaws[i], kind) != StockRowProblem::None) {
            return {StockEntryField::Flaws,
                    "Flaw " + std::to_string(i + 1) + " of the stock kind lies outside its sheet"};
        }
    }
    return {};
}

// True when there is more than one kind, or when the single kind is limited in number or has
// flaws. An empty stock gives false, and the size test keeps front() from being called on it.
bool StockNeedsLeastCost(std::span<const StockKind> stock) {
    return stock.size() > 1 || (stock.size() == 1 && (stock.front().quantity != kUnlimited ||
                                                      !stock.front().flaws.empty()));
}

// Names at most 20 parts and counts the rest: 3 parts read "1, 2 and 3", while 25 parts give the
// first 20 and then "and 5 more".
std::string UnplacedPartsText(std::span<const std::int16_t> orders) {
    constexpr std::size_t kNamed = 20;
    const std::size_t count = orders.size();
    std::string text = "The stock is not enough for every part: ";
    text += count == 1 ? "1 part could not be placed (part "
                       : std::to_string(count) + " parts could not be placed (parts ";
    const std::size_t named = count < kNamed ? count : kNamed;
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0) {
            // The "and" goes before the last name only when all parts are named; otherwise it is
            // kept for the "more" part that follows.
            text += i + 1 == named && named == count ? " and " : ", ";
        }
        text += std::to_string(orders[i]);
    }
    if (named < count) {
        text += " and " + std::to_string(count - named) + " more";
    }
    text += "). Add stock and calculate again to place them.";
    return text;
}

} // namespace lumisect
