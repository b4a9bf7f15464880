#include "partlist/PartListCsv.h"

#include "measure/DimensionText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <istream>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

namespace lumisect {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One logical row of the file: the characters up to a line feed outside quotes, at most
// kLongestCsvRow of them kept.
struct RawRow {
    std::string text;
    std::size_t line = 0; // where it starts
    bool tooLong = false;
};

// Reads rows off a stream, never more than kLongestCsvFile bytes in all.
class RowReader {
public:
    explicit RowReader(std::istream& in) : m_buffer(in.good() ? in.rdbuf() : nullptr) {}

    // The next row, or none at the end of the file (or of what is read of it).
    std::optional<RawRow> Next() {
        if (m_buffer == nullptr || m_bEnded) {
            return std::nullopt;
        }
        RawRow row;
        row.line = m_nextLine;
        bool bQuoted = false;
        bool bAny = false;
        for (;;) {
            if (m_nRead == kLongestCsvFile) {
                m_bEnded = true;
                m_bStoppedAtLength =
                    m_buffer->sgetc() != std::char_traits<char>::eof();
                if (m_bStoppedAtLength) {
                    // A row cut short could read as another part: it is not read at all.
                    return std::nullopt;
                }
                break;
            }
            const int c = m_buffer->sbumpc();
            if (c == std::char_traits<char>::eof()) {
                m_bEnded = true;
                break;
            }
            ++m_nRead;
            bAny = true;
            if (c == '\n') {
                ++m_nextLine;
                if (!bQuoted) {
                    break;
                }
            }
            if (c == '"') {
                // An escaped quote ("") turns the state twice: it stays as it was.
                bQuoted = !bQuoted;
            }
            if (row.text.size() < kLongestCsvRow) {
                row.text.push_back(static_cast<char>(c));
            } else {
                row.tooLong = true;
            }
        }
        if (!bAny) {
            return std::nullopt;
        }
        if (!row.text.empty() && row.text.back() == '\r') {
            row.text.pop_back();
        }
        return row;
    }

    bool StoppedAtLength() const { return m_bStoppedAtLength; }

private:
    std::streambuf* m_buffer;
    std::size_t m_nRead = 0;
    std::size_t m_nextLine = 1;
    bool m_bEnded = false;
    bool m_bStoppedAtLength = false;
};

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

// The row's fields, each trimmed of the blanks around it, a quoted field's quotes taken off
// and its doubled quotes made single.
std::vector<std::string> SplitFields(std::string_view row, char separator) {
    std::vector<std::string> fields;
    std::string field;
    std::size_t i = 0;
    for (;;) {
        field.clear();
        while (i < row.size() && IsBlank(row[i])) {
            ++i;
        }
        if (i < row.size() && row[i] == '"') {
            ++i;
            for (; i < row.size(); ++i) {
                if (row[i] == '"') {
                    if (i + 1 < row.size() && row[i + 1] == '"') {
                        field.push_back('"');
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    field.push_back(row[i]);
                }
            }
        }
        // Unquoted text, or whatever follows a closing quote before the separator.
        for (; i < row.size() && row[i] != separator; ++i) {
            field.push_back(row[i]);
        }
        fields.emplace_back(Trimmed(field));
        if (i >= row.size()) {
            return fields;
        }
        ++i; // the separator
    }
}

// The header's separator: a semicolon if one stands outside quotes, else a comma.
char SeparatorOf(std::string_view header) {
    bool bQuoted = false;
    for (const char c : header) {
        if (c == '"') {
            bQuoted = !bQuoted;
        } else if (c == ';' && !bQuoted) {
            return ';';
        }
    }
    return ',';
}

bool IsEmptyRow(const std::vector<std::string>& fields) {
    return std::all_of(fields.begin(), fields.end(),
                       [](const std::string& field) { return field.empty(); });
}

constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

struct Columns {
    std::size_t width = kNoColumn;
    std::size_t height = kNoColumn;
    std::size_t quantity = kNoColumn;
    std::size_t rotation = kNoColumn;
};

// The columns read, and the names of the others.
Columns ColumnsOf(const std::vector<std::string>& header, std::vector<std::string>& others) {
    Columns columns;
    others.clear();
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string name = Lowered(header[i]);
        // A name given twice means its first column.
        std::size_t* column = name == "width"      ? &columns.width
                              : name == "height"   ? &columns.height
                              : name == "quantity" ? &columns.quantity
                              : name == "rotation" ? &columns.rotation
                                                   : nullptr;
        if (column != nullptr && *column == kNoColumn) {
            *column = i;
        } else if (!name.empty()) {
            others.push_back(header[i]);
        }
    }
    return columns;
}

std::string_view FieldAt(const std::vector<std::string>& fields, std::size_t column) {
    return column < fields.size() ? std::string_view(fields[column]) : std::string_view();
}

// The decimal marks the sizes of a file were read with.
struct DecimalMarks {
    bool point = false;
    bool comma = false;
};

// A size: a plain decimal number above 0 (no hexadecimal, infinity or NaN forms), with a
// decimal comma too where semicolons separate the fields.
std::optional<float> ReadSize(std::string_view field, char separator, DecimalMarks& marks) {
    std::string text(field);
    if (text.find('.') != std::string::npos) {
        marks.point = true;
    } else if (separator == ';' && text.find(',') != std::string::npos) {
        std::replace(text.begin(), text.end(), ',', '.');
        marks.comma = true;
    }
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos) {
        return std::nullopt;
    }
    const ScannedNumber<float> scanned = ScanFloat(text);
    if (scanned.length != text.size() || !std::isfinite(scanned.value) || !(scanned.value > 0)) {
        return std::nullopt;
    }
    return scanned.value;
}

// A quantity: a whole number of 1 or more, 1 for an empty cell. One beyond any count is
// held as the largest count, which is past any list anyway.
std::optional<std::uint64_t> ReadQuantity(std::string_view field) {
    if (field.empty()) {
        return 1;
    }
    if (field.front() == '+') {
        field.remove_prefix(1);
    }
    if (field.empty() || field.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::uint64_t quantity = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), quantity);
    if (ec == std::errc::result_out_of_range) {
        return UINT64_MAX;
    }
    if (ec != std::errc() || end != field.data() + field.size() || quantity == 0) {
        return std::nullopt;
    }
    return quantity;
}

std::optional<bool> ReadRotation(std::string_view field) {
    const std::string text = Lowered(field);
    if (text.empty() || text == "no" || text == "false" || text == "0") {
        return false;
    }
    if (text == "yes" || text == "true" || text == "1") {
        return true;
    }
    return std::nullopt;
}

std::string_view ProblemText(CsvRowProblem problem) {
    switch (problem) {
    case CsvRowProblem::TooLong:
        return "the row is too long";
    case CsvRowProblem::BadWidth:
        return "the width is not a number above 0";
    case CsvRowProblem::BadHeight:
        return "the height is not a number above 0";
    case CsvRowProblem::BadQuantity:
        return "the quantity is not a whole number of 1 or more";
    case CsvRowProblem::BadRotation:
        return "the rotation is not yes or no";
    }
    return "";
}

} // namespace

namespace {

// The header row, and unless headerOnly the rows after it.
void ReadRows(RowReader& reader, CsvReadResult& result, bool headerOnly) {

    // The header: the first row that is not empty.
    std::optional<RawRow> row;
    bool bFirst = true;
    char separator = ',';
    std::vector<std::string> fields;
    for (;;) {
        row = reader.Next();
        if (!row || row->tooLong) {
            result.error = PartListError::WrongFormat;
            result.headerTooLong = row.has_value();
            return;
        }
        if (bFirst && row->text.starts_with(kByteOrderMark)) {
            row->text.erase(0, kByteOrderMark.size());
        }
        bFirst = false;
        separator = SeparatorOf(row->text);
        fields = SplitFields(row->text, separator);
        if (!IsEmptyRow(fields)) {
            break;
        }
    }
    const Columns columns = ColumnsOf(fields, result.otherColumns);
    result.style.separator = separator;
    if (columns.width == kNoColumn || columns.height == kNoColumn) {
        result.error = PartListError::WrongFormat;
        return;
    }
    if (headerOnly) {
        return;
    }
    DecimalMarks marks;

    const auto skip = [&](std::size_t line, CsvRowProblem problem) {
        if (result.skipped.size() < kNamedSkippedRows) {
            result.skipped.push_back({line, problem});
        }
        ++result.skippedCount;
    };
    // A list past kKeptParts is too long already: what follows is never used, nor read.
    while (result.parts.size() < kKeptParts && (row = reader.Next())) {
        if (row->tooLong) {
            skip(row->line, CsvRowProblem::TooLong);
            continue;
        }
        fields = SplitFields(row->text, separator);
        if (IsEmptyRow(fields)) {
            continue;
        }
        const std::optional<float> width =
            ReadSize(FieldAt(fields, columns.width), separator, marks);
        if (!width) {
            skip(row->line, CsvRowProblem::BadWidth);
            continue;
        }
        const std::optional<float> height =
            ReadSize(FieldAt(fields, columns.height), separator, marks);
        if (!height) {
            skip(row->line, CsvRowProblem::BadHeight);
            continue;
        }
        const std::optional<std::uint64_t> quantity =
            ReadQuantity(FieldAt(fields, columns.quantity));
        if (!quantity) {
            skip(row->line, CsvRowProblem::BadQuantity);
            continue;
        }
        const std::optional<bool> rotation = ReadRotation(FieldAt(fields, columns.rotation));
        if (!rotation) {
            skip(row->line, CsvRowProblem::BadRotation);
            continue;
        }
        const std::size_t room = kKeptParts - result.parts.size();
        const auto copies = static_cast<std::size_t>(std::min<std::uint64_t>(*quantity, room));
        result.parts.insert(result.parts.end(), copies, PartListEntry{*width, *height, *rotation});
    }
    result.stoppedAtLength = reader.StoppedAtLength();
    result.style.decimalMark = separator == ';' && !(marks.point && !marks.comma) ? ',' : '.';
}

} // namespace

CsvReadResult ReadPartListCsv(std::istream& in) {
    CsvReadResult result;
    try {
        RowReader reader(in);
        ReadRows(reader, result, false);
    } catch (const std::bad_alloc&) {
        return {PartListError::NoMemory, false, {}, 0, {}, false, {}, {}};
    } catch (...) {
        // A file stream throws when its read fails: never the rows read so far as the file.
        return {PartListError::CannotRead, false, {}, 0, {}, false, {}, {}};
    }
    return result;
}

CsvReadResult ReadPartListCsvFile(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return {PartListError::CannotOpen, false, {}, 0, {}, false, {}, {}};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {PartListError::CannotOpen, false, {}, 0, {}, false, {}, {}};
    }
    return ReadPartListCsv(in);
}

std::vector<std::string> CsvColumnsNotKept(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    CsvReadResult result;
    try {
        RowReader reader(in);
        ReadRows(reader, result, true);
    } catch (...) {
        // A file that cannot be read has no columns to name.
        return {};
    }
    return result.otherColumns;
}

bool IsCsvPath(const std::filesystem::path& path) {
    const std::filesystem::path extension = path.extension();
    return Lowered(extension.string()) == ".csv";
}

std::string_view CsvHeaderMessage() {
    return "The file's first row must name its Width and Height columns";
}

std::string_view CsvErrorMessage(const CsvReadResult& result) {
    static_assert(kLongestCsvRow == 4096, "the message names the longest row");
    if (result.error != PartListError::WrongFormat) {
        return PartListErrorText(result.error);
    }
    return result.headerTooLong ? "The file's first row is too long: a row may have at most 4096 "
                                  "characters"
                                : CsvHeaderMessage();
}

std::string CsvColumnsLostQuestion(std::string_view fileName,
                                   std::span<const std::string> columns) {
    std::string question(fileName);
    question += " has columns that Lumisect does not keep: ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        question += i == 0 ? "" : ", ";
        question += columns[i];
    }
    question += ". Save anyway?";
    return question;
}

std::string CsvSkippedMessage(const CsvReadResult& result) {
    std::string message;
    if (result.skippedCount > 0) {
        message = result.skippedCount == 1
                      ? "1 row of the file was left out:\n"
                      : std::to_string(result.skippedCount) + " rows of the file were left out:\n";
        for (const CsvSkippedRow& skipped : result.skipped) {
            message += "line " + std::to_string(skipped.line) + ": ";
            message += ProblemText(skipped.problem);
            message += '\n';
        }
        if (result.skippedCount > result.skipped.size()) {
            message += "and " + std::to_string(result.skippedCount - result.skipped.size()) +
                       " more\n";
        }
    }
    if (result.stoppedAtLength) {
        message += "The file is longer than " + std::to_string(kLongestCsvFile >> 20) +
                   " MB: the rest of it was not read\n";
    }
    if (!message.empty()) {
        message.pop_back();
    }
    return message;
}

std::string FormatPartListCsv(std::span<const PartListEntry> parts, CsvStyle style) {
    const char separator = style.separator;
    // A decimal comma only where commas do not separate the fields.
    const char decimalMark = separator == ',' ? '.' : style.decimalMark;
    const auto number = [decimalMark](float value) {
        std::string text = FormatDecimal(value);
        std::replace(text.begin(), text.end(), '.', decimalMark);
        return text;
    };
    std::string text;
    for (const char* name : {"Width", "Height", "Quantity", "Rotation"}) {
        if (!text.empty()) {
            text += separator;
        }
        text += name;
    }
    text += "\r\n";
    for (const PartListEntry& part : parts) {
        text += number(part.width);
        text += separator;
        text += number(part.height);
        text += separator;
        text += '1';
        text += separator;
        text += part.rotationAllowed ? "yes\r\n" : "no\r\n";
    }
    return text;
}

PartListError WritePartListCsvFile(const std::filesystem::path& path,
                                   std::span<const PartListEntry> parts, CsvStyle style) {
    return WritePartListText(path, FormatPartListCsv(parts, style));
}

} // namespace lumisect
