/*
 * Pulls logical rows off a stream buffer, cuts them into trimmed fields and turns single fields
 * into sizes, decimal texts and flags. The header has to be read first, with ReadHeaderRow: it
 * settles the separator that SplitFields and the number readers need for the later rows of the
 * same RowReader. MatchColumns then gives the column numbers that FieldAt looks up. A DecimalMarks
 * kept across the rows gathers which marks were met, and DecimalMarkOf boils them down to one mark
 * for writing.
 */
#include "partlist/CsvRows.h"

#include "measure/DimensionText.h"
#include "partlist/PartListCsv.h"

#include <algorithm>
#include <cmath>
#include <istream>

namespace lumisect::csv {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The header's separator: a semicolon if one stands outside quotes, else a comma.
char SeparatorOf(std::string_view header) {
    bool bQuoted = false;
    for (const char c : header) {
        // Quotes switch the state on and off, so the header "a;b",c is split at commas: its one
        // semicolon stands inside quotes.
        if (c == '"') {
            bQuoted = !bQuoted;
        } else if (c == ';' && !bQuoted) {
            return ';';
        }
    }
    return ',';
}

} // namespace

// A stream that failed to open has no buffer here, and Next then gives no rows. Next reads the
// buffer directly, so an exception from a failed read reaches the caller instead of becoming a
// state flag of the stream.
RowReader::RowReader(std::istream& in) : m_buffer(in.good() ? in.rdbuf() : nullptr) {}

std::optional<RawRow> RowReader::Next() {
    if (m_buffer == nullptr || m_bEnded) {
        return std::nullopt;
    }
    RawRow row;
    row.line = m_nextLine;
    bool bQuoted = false;
    bool bAny = false;
    // A CR just past a full row: the row still fits when its line ends right after it.
    bool bReturnPastFull = false;
    for (;;) {
        // The limit is tested before a byte is taken, and sgetc only peeks at the next one: a file
        // of exactly kLongestCsvFile bytes is read whole and not reported as cut.
        if (m_nRead == kLongestCsvFile) {
            m_bEnded = true;
            m_bStoppedAtLength = m_buffer->sgetc() != std::char_traits<char>::eof();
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
        // The line feed that ends a row has left the loop before this test, so whatever comes here
        // after the extra CR belongs to the row and makes it too long. The rest of such a row is
        // still consumed, and the next call starts at the following row.
        if (bReturnPastFull) {
            row.tooLong = true;
        }
        if (row.text.size() < kLongestCsvRow) {
            row.text.push_back(static_cast<char>(c));
        } else if (c == '\r' && !row.tooLong) {
            bReturnPastFull = true;
        } else {
            row.tooLong = true;
        }
    }
    // Tells the end of the stream from an empty line: a lone line feed comes back as a row with
    // empty text, while nothing at all after the last line feed is no row.
    if (!bAny) {
        return std::nullopt;
    }
    if (!row.text.empty() && row.text.back() == '\r') {
        row.text.pop_back();
    }
    return row;
}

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
                    // A doubled quote is one character of the text: "3"" pipe" becomes 3" pipe.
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
        // Trimming comes after the quotes are off, so blanks just inside the quotes go as well.
        fields.emplace_back(Trimmed(field));
        // A separator at the very end leaves one more empty field: "a," gives two fields, and an
        // empty row gives one.
        if (i >= row.size()) {
            return fields;
        }
        ++i; // the separator
    }
}

bool IsEmptyRow(const std::vector<std::string>& fields) {
    return std::all_of(fields.begin(), fields.end(),
                       [](const std::string& field) { return field.empty(); });
}

bool ReadHeaderRow(RowReader& reader, HeaderRow& header) {
    bool bFirst = true;
    for (;;) {
        std::optional<RawRow> row = reader.Next();
        if (!row || row->tooLong) {
            header.tooLong = row.has_value();
            return false;
        }
        // Left in place, the mark would stick to the first column's name and keep it from
        // matching, or keep a quote before that name from opening the field.
        if (bFirst && row->text.starts_with(kByteOrderMark)) {
            row->text.erase(0, kByteOrderMark.size());
        }
        bFirst = false;
        header.separator = SeparatorOf(row->text);
        header.fields = SplitFields(row->text, header.separator);
        if (!IsEmptyRow(header.fields)) {
            return true;
        }
    }
}

std::vector<std::size_t> MatchColumns(const std::vector<std::string>& header,
                                      std::span<const std::string_view> names,
                                      std::vector<std::string>& others) {
    std::vector<std::size_t> columns(names.size(), kNoColumn);
    others.clear();
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string name = Lowered(header[i]);
        const auto known = std::find(names.begin(), names.end(), name);
        std::size_t* column = known != names.end()
                                  ? &columns[static_cast<std::size_t>(known - names.begin())]
                                  : nullptr;
        // A repeated name finds its slot taken and goes to others like an unknown one. With the
        // names width and height, the header Height,Width,Note gives columns 1 and 0, and others
        // holds Note.
        if (column != nullptr && *column == kNoColumn) {
            *column = i;
        } else if (!name.empty()) {
            others.push_back(header[i]);
        }
    }
    return columns;
}

std::string_view FieldAt(const std::vector<std::string>& fields, std::size_t column) {
    // kNoColumn is the largest size_t, so this one test covers both a column the header lacks and
    // a row too short to reach it. The view points into fields and ends with them.
    return column < fields.size() ? std::string_view(fields[column]) : std::string_view();
}

std::optional<std::string> DecimalText(std::string_view field, char separator,
                                       DecimalMarks& marks) {
    std::string text(field);
    // A text with a point keeps its commas, so 1.234,5 fails the character check below instead of
    // being read as some other number.
    if (text.find('.') != std::string::npos) {
        marks.point = true;
    } else if (separator == ';' && text.find(',') != std::string::npos) {
        std::replace(text.begin(), text.end(), ',', '.');
        marks.comma = true;
    }
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos) {
        return std::nullopt;
    }
    return text;
}

std::optional<float> ReadSize(std::string_view field, char separator, DecimalMarks& marks) {
    const std::optional<std::string> text = DecimalText(field, separator, marks);
    if (!text) {
        return std::nullopt;
    }
    const ScannedNumber<float> scanned = ScanFloat(*text);
    // The character check lets texts such as 1-2 through, so the scan must also have taken the
    // whole length. Written as !(value > 0), the last test refuses NaN along with 0 and less.
    if (scanned.length != text->size() || !std::isfinite(scanned.value) || !(scanned.value > 0)) {
        return std::nullopt;
    }
    return scanned.value;
}

std::optional<bool> ReadYesNo(std::string_view field) {
    const std::string text = Lowered(field);
    if (text.empty() || text == "no" || text == "false" || text == "0") {
        return false;
    }
    if (text == "yes" || text == "true" || text == "1") {
        return true;
    }
    return std::nullopt;
}

char DecimalMarkOf(char separator, const DecimalMarks& marks) {
    return separator == ';' && !(marks.point && !marks.comma) ? ',' : '.';
}

void AppendRowsLeftOut(std::string& message, std::size_t count, std::span<const LeftOutRow> named) {
    if (count == 0) {
        return;
    }
    message += count == 1 ? "1 row of the file was left out:\n"
                          : std::to_string(count) + " rows of the file were left out:\n";
    for (const LeftOutRow& row : named) {
        message += "line " + std::to_string(row.line) + ": ";
        message += row.reason;
        message += '\n';
    }
    // count covers every row left out, named just those the caller kept: 25 rows with 20 named end
    // in "and 5 more".
    if (count > named.size()) {
        message += "and " + std::to_string(count - named.size()) + " more\n";
    }
}

void AppendStoppedAtLength(std::string& message) {
    message += "The file is longer than " + std::to_string(kLongestCsvFile >> 20) +
               " MB: the rest of it was not read\n";
}

} // namespace lumisect::csv
