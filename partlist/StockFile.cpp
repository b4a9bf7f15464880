/*
 * Turns the two file forms of a stock list into one StockReadResult, and a list of kinds back into
 * text. Both public readers go through ReadGuarded, which hands the stream to ReadStockLines or
 * ReadStockRows and replaces a half-filled result with a bare error when something throws. Both
 * loops push a kind only once its row has passed, count the flaws over the whole file, and note a
 * bad row in leftOut before they go on. Writing builds the full text first and then leaves it to
 * WritePartListText. The path alone, not the content, decides between the forms.
 */
#include "partlist/StockFile.h"

#include "partlist/CsvRows.h"
#include "partlist/TextLines.h"

#include <algorithm>
#include <fstream>
#include <istream>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

namespace lumisect {

namespace {

// FormatStockList writes this text and ReadStockLines demands it, so a change here makes the stock
// files already written unreadable.
constexpr std::string_view kStockHeader = "lumisect stock file";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// A result with no kinds or counts in it, for the cases where nothing that was read may be used.
StockReadResult Failed(PartListError error) {
    StockReadResult result;
    result.error = error;
    return result;
}

// Reads the kind lines and hangs each flaw line on the kind before it. A line that cannot be used
// costs only itself; a bad header costs the whole file.
void ReadStockLines(std::istream& in, StockReadResult& result) {
    std::string line;
    if (!text::ReadFirstLine(in, line, kByteOrderMark.size() + kStockHeader.size())) {
        result.error = PartListError::WrongFormat;
        return;
    }
    // Taken off before the comparison, which is made with the bare header.
    if (line.starts_with(kByteOrderMark)) {
        line.erase(0, kByteOrderMark.size());
    }
    if (!text::IsHeaderLine(line, kStockHeader)) {
        result.error = PartListError::WrongFormat;
        return;
    }
    // ReadFirstLine found the stream good and its buffer there.
    std::streambuf& buffer = *in.rdbuf();
    std::size_t lineNumber = 1;
    bool bTooLong = false;
    // A flaw line belongs to the kind line before it, when that kind was kept.
    bool bKindKept = false;
    // Counts the flaws kept in the whole file, not those of one kind; a new kind does not set it
    // back to 0.
    std::size_t flawCount = 0;
    while (text::ReadBoundedLine(buffer, line, &bTooLong)) {
        ++lineNumber;
        if (!bTooLong && IsBlankLine(line)) {
            continue;
        }
        // Flaw lines are taken before the test for a full list, so the flaws of the last kind that
        // fits are still read.
        if (const std::optional<std::string_view> rest = FlawLineRest(line)) {
            Flaw flaw;
            const StockRowProblem problem = !bKindKept ? StockRowProblem::FlawNoKind
                                            : flawCount == kKeptFlaws
                                                ? StockRowProblem::TooManyFlaws
                                                : ReadFlawText(*rest, result.kinds.back(), flaw);
            // bKindKept is left as it was, so one bad flaw line does not cost the kind the flaws
            // after it.
            if (problem != StockRowProblem::None) {
                result.leftOut.Add(lineNumber, problem);
                continue;
            }
            result.kinds.back().flaws.push_back(flaw);
            ++flawCount;
            continue;
        }
        // Cleared before the line is judged, so that whichever way the line is refused, the flaw
        // lines after it find no kind to join.
        bKindKept = false;
        if (result.kinds.size() == kKeptStockKinds) {
            // A list that is full is not read on: what follows could be endless.
            result.leftOut.tooManyKinds = true;
            return;
        }
        if (bTooLong) {
            result.leftOut.Add(lineNumber, StockRowProblem::TooLong);
            continue;
        }
        StockKind kind;
        const StockRowProblem problem = ReadStockLine(line, kind);
        if (problem != StockRowProblem::None) {
            result.leftOut.Add(lineNumber, problem);
            continue;
        }
        result.kinds.push_back(std::move(kind));
        bKindKept = true;
    }
}

// The columns of a stock CSV file, in the order the writer writes them.
enum Column : std::size_t {
    // The four trims must stay together in this order, since ReadStockRow steps through them as
    // kTrimLeft + i. kFlaws must stay last, since FormatStockCsv takes its value, 10, as the
    // number of columns without it. kColumns, 11, counts them all. A new order must be made in
    // both name arrays below as well.
    kId,
    kWidth,
    kHeight,
    kQuantity,
    kCost,
    kOffcut,
    kTrimLeft,
    kTrimRight,
    kTrimTop,
    kTrimBottom,
    kFlaws,
    kColumns
};
// The names as the header row is matched against them, and as the writer writes them.
constexpr std::string_view kColumnKeys[kColumns] = {
    "id",       "width",     "height",  "quantity",   "cost", "offcut",
    "trimleft", "trimright", "trimtop", "trimbottom", "flaws"};
constexpr std::string_view kColumnNames[kColumns] = {
    "Id",       "Width",     "Height",  "Quantity",   "Cost", "Offcut",
    "TrimLeft", "TrimRight", "TrimTop", "TrimBottom", "Flaws"};

// The flaws of a CSV cell: groups of four numbers separated by semicolons, read onto the
// kind; the first problem, or None. flawCount counts the file's flaws so far.
StockRowProblem ReadFlawsCell(std::string_view cell, char separator, csv::DecimalMarks& marks,
                              std::size_t& flawCount, StockKind& kind) {
    // Each pass cuts one group off the front: for "1200 800 15 10;4020 95.5 3 3" end is 14 and 15
    // characters go, the semicolon among them. The last group has no semicolon, so both the end
    // and the cut are held to the cell's size.
    while (!cell.empty()) {
        const std::size_t end = std::min(cell.find(';'), cell.size());
        const std::string_view group = cell.substr(0, end);
        cell.remove_prefix(std::min(end + 1, cell.size()));
        // An empty group, as a semicolon at the end of the cell leaves, is neither a flaw nor an
        // error.
        if (csv::Trimmed(group).empty()) {
            continue;
        }
        // Each number with a decimal point, as the flaw's text has it.
        std::string text;
        std::size_t start = 0;
        while (start < group.size()) {
            // Where two blanks stand together, blank equals start and nothing is added. With
            // decimal commas "95,5" has to become "95.5" here, because ReadFlawText takes no comma
            // in a number.
            const std::size_t blank = std::min(group.find_first_of(" \t", start), group.size());
            if (blank > start) {
                const std::optional<std::string> number =
                    csv::DecimalText(group.substr(start, blank - start), separator, marks);
                if (!number) {
                    return StockRowProblem::BadFlaw;
                }
                text += *number;
                text += ' ';
            }
            start = blank + 1;
        }
        if (flawCount == kKeptFlaws) {
            return StockRowProblem::TooManyFlaws;
        }
        Flaw flaw;
        // The flaw is measured against the kind's size, which ReadStockRow has set and checked by
        // now. The count of numbers is judged here too: three or five of them give BadFlaw.
        const StockRowProblem problem = ReadFlawText(text, kind, flaw);
        if (problem != StockRowProblem::None) {
            return problem;
        }
        kind.flaws.push_back(flaw);
        ++flawCount;
    }
    return StockRowProblem::None;
}

// A kind of a CSV row, or the row's first problem.
StockRowProblem ReadStockRow(const std::vector<std::string>& fields,
                             const std::vector<std::size_t>& columns, char separator,
                             csv::DecimalMarks& marks, std::size_t& flawCount, StockKind& kind) {
    // columns tells for each Column where this file has it, so the order of the file's columns
    // does not matter below. A column the file lacks reads as an empty cell.
    const auto field = [&](Column column) { return csv::FieldAt(fields, columns[column]); };
    // A number's cell as a text with a decimal point: none when it holds no plain number.
    const auto number = [&](Column column) {
        return csv::DecimalText(field(column), separator, marks);
    };
    // On a problem the kind stays half filled, and the caller drops it.
    kind = StockKind{};
    kind.id = StockIdText(field(kId));
    const std::optional<float> width = csv::ReadSize(field(kWidth), separator, marks);
    if (!width) {
        return StockRowProblem::BadWidth;
    }
    kind.width = *width;
    const std::optional<float> height = csv::ReadSize(field(kHeight), separator, marks);
    if (!height) {
        return StockRowProblem::BadHeight;
    }
    kind.height = *height;
    // An empty cell must not reach ReadStockQuantity, which refuses an empty text; the quantity of
    // a new StockKind stands instead.
    if (!field(kQuantity).empty()) {
        const std::optional<int> quantity = ReadStockQuantity(field(kQuantity));
        if (!quantity) {
            return StockRowProblem::BadQuantity;
        }
        kind.quantity = *quantity;
    }
    // Held apart from kind.cost until the offcut mark is known, because the cost of an empty cell
    // depends on it: a sheet of 3210 by 2250 gets 7222500, an offcut of that size 0. A cell that
    // has text but no usable number is refused and does not fall back on the area.
    std::optional<double> cost;
    if (!field(kCost).empty()) {
        const std::optional<std::string> text = number(kCost);
        cost = text ? ReadStockCost(*text) : std::nullopt;
        if (!cost) {
            return StockRowProblem::BadCost;
        }
    }
    const std::optional<bool> offcut = csv::ReadYesNo(field(kOffcut));
    if (!offcut) {
        return StockRowProblem::BadOffcut;
    }
    kind.offcut = *offcut;
    // The sheet's area, so that the least cost is the least glass; an offcut is there anyway.
    kind.cost = cost          ? *cost
                : kind.offcut ? 0
                              : static_cast<double>(kind.width) * static_cast<double>(kind.height);
    // Targets, problems and the columns from kTrimLeft on share one order, so that i picks the
    // matching three.
    float* const trims[] = {&kind.trims.left, &kind.trims.right, &kind.trims.top,
                            &kind.trims.bottom};
    constexpr StockRowProblem problems[] = {
        StockRowProblem::BadTrimLeft, StockRowProblem::BadTrimRight, StockRowProblem::BadTrimTop,
        StockRowProblem::BadTrimBottom};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto column = static_cast<Column>(kTrimLeft + i);
        if (field(column).empty()) {
            continue;
        }
        const std::optional<std::string> text = number(column);
        const std::optional<float> trim = text ? ReadStockLength(*text) : std::nullopt;
        if (!trim) {
            return problems[i];
        }
        *trims[i] = *trim;
    }
    // Run while the kind has no flaws yet, so it judges the sheet alone. What it can still find is
    // trims that leave no area between them, or an id that is too long.
    const StockRowProblem problem = CheckStockKind(kind);
    if (problem != StockRowProblem::None) {
        return problem;
    }
    // Counted on a copy. With 10 flaws so far and a row whose third flaw lies outside, the copy
    // reaches 12 and is dropped with the row, and the next row starts from 10 again.
    std::size_t flawsAfter = flawCount;
    const StockRowProblem flawProblem =
        ReadFlawsCell(field(kFlaws), separator, marks, flawsAfter, kind);
    if (flawProblem != StockRowProblem::None) {
        return flawProblem;
    }
    // A row left out takes none of the file's flaws.
    flawCount = flawsAfter;
    return StockRowProblem::None;
}

void ReadStockRows(std::istream& in, StockReadResult& result) {
    csv::RowReader reader(in);
    csv::HeaderRow header;
    if (!csv::ReadHeaderRow(reader, header)) {
        result.error = PartListError::WrongFormat;
        result.headerTooLong = header.tooLong;
        return;
    }
    const std::vector<std::size_t> columns =
        csv::MatchColumns(header.fields, kColumnKeys, result.otherColumns);
    result.style.separator = header.separator;
    // The other columns have defaults, but a sheet without a size cannot be made, so no row is
    // read at all.
    if (columns[kWidth] == csv::kNoColumn || columns[kHeight] == csv::kNoColumn) {
        result.error = PartListError::WrongFormat;
        return;
    }
    // One object for the whole file: each row's numbers are read with it, and DecimalMarkOf gets
    // it after the last row to settle the style.
    csv::DecimalMarks marks;
    std::size_t flawCount = 0;
    while (const std::optional<csv::RawRow> row = reader.Next()) {
        std::vector<std::string> fields;
        // An overlong row is not split, and its empty fields must not pass for an empty row, which
        // would drop it without a message.
        if (!row->tooLong) {
            fields = csv::SplitFields(row->text, header.separator);
            if (csv::IsEmptyRow(fields)) {
                continue;
            }
        }
        // Asked after the empty rows are passed over, so that empty rows behind a full list do not
        // count as further kinds.
        if (result.kinds.size() == kKeptStockKinds) {
            result.leftOut.tooManyKinds = true;
            break;
        }
        if (row->tooLong) {
            result.leftOut.Add(row->line, StockRowProblem::TooLong);
            continue;
        }
        StockKind kind;
        const StockRowProblem problem =
            ReadStockRow(fields, columns, header.separator, marks, flawCount, kind);
        if (problem != StockRowProblem::None) {
            result.leftOut.Add(row->line, problem);
            continue;
        }
        result.kinds.push_back(std::move(kind));
    }
    result.stoppedAtLength = reader.StoppedAtLength();
    result.style.decimalMark = csv::DecimalMarkOf(header.separator, marks);
}

// Runs one of the two readers and turns whatever it throws into an error value. The handler for
// bad_alloc has to stand first, as the general one would take that exception too.
template <class Read> StockReadResult ReadGuarded(std::istream& in, bool bCsv, Read read) {
    StockReadResult result;
    result.fromCsv = bCsv;
    try {
        read(in, result);
    } catch (const std::bad_alloc&) {
        result = Failed(PartListError::NoMemory);
    } catch (...) {
        // A file stream throws when its read fails: never the kinds read so far as the list.
        result = Failed(PartListError::CannotRead);
    }
    // Failed starts a new result without the mark set above, and StockErrorMessage needs it to
    // choose its text.
    result.fromCsv = bCsv;
    return result;
}

} // namespace

StockReadResult ReadStockList(std::istream& in) {
    return ReadGuarded(in, false, ReadStockLines);
}

StockReadResult ReadStockCsv(std::istream& in) {
    return ReadGuarded(in, true, ReadStockRows);
}

StockReadResult ReadStockFile(const std::filesystem::path& path) {
    const bool bCsv = IsCsvPath(path);
    // Made before the file is touched, so that a folder and a file that does not open give the
    // same answer.
    StockReadResult failed = Failed(PartListError::CannotOpen);
    failed.fromCsv = bCsv;
    // A folder opens as a stream on some systems and then reads as an empty file.
    std::error_code error;
    // With an error code to fill, the test does not throw; where it cannot tell, it says false and
    // the opening below decides.
    if (std::filesystem::is_directory(path, error)) {
        return failed;
    }
    // Opened as binary so that no system changes the line ends before the readers see them.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return failed;
    }
    return bCsv ? ReadStockCsv(in) : ReadStockList(in);
}

std::vector<std::string> StockCsvColumnsNotKept(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    // MatchColumns is called for the names it puts into others; the column places it returns are
    // not needed.
    try {
        csv::RowReader reader(in);
        csv::HeaderRow header;
        std::vector<std::string> others;
        if (csv::ReadHeaderRow(reader, header)) {
            csv::MatchColumns(header.fields, kColumnKeys, others);
        }
        return others;
    } catch (...) {
        // A file that cannot be read has no columns to name.
        return {};
    }
}

std::string_view StockErrorMessage(const StockReadResult& result) {
    if (result.fromCsv && result.error == PartListError::WrongFormat) {
        // CsvErrorMessage takes the part lists' result type, so the error and the header's length
        // mark are carried over into one.
        CsvReadResult csvResult;
        csvResult.error = result.error;
        csvResult.headerTooLong = result.headerTooLong;
        return CsvErrorMessage(csvResult);
    }
    return PartListErrorText(result.error);
}

std::string StockSkippedMessage(const StockReadResult& result) {
    return StockLeftOutMessage(result.leftOut, result.stoppedAtLength);
}

// A kind's flaw lines must come straight after its own line, because the reader gives a flaw to
// the kind line before it.
std::string FormatStockList(std::span<const StockKind> kinds) {
    std::string text(kStockHeader);
    text += "\r\n";
    for (const StockKind& kind : kinds) {
        text += FormatStockLine(kind);
        text += "\r\n";
        for (const Flaw& flaw : kind.flaws) {
            text += "flaw ";
            text += FormatFlawText(flaw);
            text += "\r\n";
        }
    }
    return text;
}

std::string FormatStockCsv(std::span<const StockKind> kinds, CsvStyle style) {
    const char separator = style.separator;
    // A decimal comma only where commas do not separate the fields.
    const char decimalMark = separator == ',' ? '.' : style.decimalMark;
    std::string text;
    // Writes a cell and what ends it, the separator or, after the last cell, the line end. Nothing
    // is quoted here, so a text that may hold the separator goes through quotable.
    const auto field = [&](std::string_view value, bool bLast = false) {
        text += value;
        text += bLast ? std::string_view("\r\n") : std::string_view(&separator, 1);
    };
    // ExactNumberText writes a point, so 95.5 turns into 95,5 when the style has a decimal comma.
    const auto number = [&](auto value, bool bLast = false) {
        std::string written = ExactNumberText(value);
        std::replace(written.begin(), written.end(), '.', decimalMark);
        field(written, bLast);
    };
    // A list without flaws is written as it always was.
    const bool bFlaws = std::any_of(kinds.begin(), kinds.end(),
                                    [](const StockKind& kind) { return !kind.flaws.empty(); });
    // 10 columns without flaws, 11 with them. The rows below must end on the same column as the
    // header row.
    const std::size_t columns = bFlaws ? kColumns : kFlaws;
    for (std::size_t i = 0; i < columns; ++i) {
        field(kColumnNames[i], i + 1 == columns);
    }
    // A text in quotes where it holds a quote or the separator.
    const auto quotable = [&](const std::string& value, bool bLast = false) {
        // The id 5" pane is written as "5"" pane". Line breaks need no test, because StockIdText
        // has made them blanks.
        if (value.find_first_of(std::string{'"', separator}) == std::string::npos) {
            field(value, bLast);
            return;
        }
        std::string quoted = "\"";
        for (const char c : value) {
            quoted += c == '"' ? "\"\"" : std::string(1, c);
        }
        field(quoted + '"', bLast);
    };
    for (const StockKind& kind : kinds) {
        quotable(StockIdText(kind.id));
        number(kind.width);
        number(kind.height);
        // Unlimited is an empty cell here, where the stock file has "-".
        field(kind.quantity == kUnlimited ? std::string() : std::to_string(kind.quantity));
        number(kind.cost);
        field(kind.offcut ? "yes" : "no");
        number(kind.trims.left);
        number(kind.trims.right);
        number(kind.trims.top);
        number(kind.trims.bottom, !bFlaws);
        // Once the column exists each kind writes the cell, even an empty one, because it carries
        // the row's line end. Two flaws bring a semicolon with them, which makes quotable quote
        // the cell in a file separated by semicolons.
        if (bFlaws) {
            std::string flaws;
            for (const Flaw& flaw : kind.flaws) {
                std::string written = FormatFlawText(flaw);
                std::replace(written.begin(), written.end(), '.', decimalMark);
                flaws += flaws.empty() ? "" : ";";
                flaws += written;
            }
            quotable(flaws, true);
        }
    }
    return text;
}

PartListError WriteStockFile(const std::filesystem::path& path, std::span<const StockKind> kinds,
                             CsvStyle style) {
    // The whole text is made before the file is touched. The style matters only for a CSV path.
    return WritePartListText(path, IsCsvPath(path) ? FormatStockCsv(kinds, style)
                                                   : FormatStockList(kinds));
}

} // namespace lumisect
