// The rules every CSV file of the program is read by, part lists and stock lists alike: rows
// off a stream (quoted line breaks inside a row, a longest row, a longest file), fields split
// at the header's separator, quotes taken off, header names matched in any case, sizes and
// other numbers with a decimal point (or a decimal comma where semicolons separate the
// fields), yes/no cells, and the message naming the rows that were left out.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumisect::csv {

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
    explicit RowReader(std::istream& in);

    // The next row, or none at the end of the file (or of what is read of it).
    std::optional<RawRow> Next();

    bool StoppedAtLength() const { return m_bStoppedAtLength; }

private:
    std::streambuf* m_buffer;
    std::size_t m_nRead = 0;
    std::size_t m_nextLine = 1;
    bool m_bEnded = false;
    bool m_bStoppedAtLength = false;
};

std::string_view Trimmed(std::string_view text);
// ASCII letters in lower case, every other byte as it stands.
std::string Lowered(std::string_view text);

// The row's fields, each trimmed of the blanks around it, a quoted field's quotes taken off
// and its doubled quotes made single.
std::vector<std::string> SplitFields(std::string_view row, char separator);

bool IsEmptyRow(const std::vector<std::string>& fields);

// The header: the first row that is not empty, a UTF-8 byte order mark before it passed
// over, its separator a semicolon if one stands outside quotes, else a comma. False when the
// file has no such row or the row is too long (tooLong says which).
struct HeaderRow {
    std::vector<std::string> fields;
    char separator = ',';
    bool tooLong = false;
};
bool ReadHeaderRow(RowReader& reader, HeaderRow& header);

inline constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

// The column of each name (lower case) in the header, compared in any case, kNoColumn where
// the header has none; a name given twice means its first column. others gets the names, as
// the file has them, of every other column that has a name.
std::vector<std::size_t> MatchColumns(const std::vector<std::string>& header,
                                      std::span<const std::string_view> names,
                                      std::vector<std::string>& others);

std::string_view FieldAt(const std::vector<std::string>& fields, std::size_t column);

// The decimal marks the numbers of a file were read with.
struct DecimalMarks {
    bool point = false;
    bool comma = false;
};

// A number's field as a plain decimal text with a decimal point (a decimal comma taken where
// semicolons separate the fields): none when it is empty or holds anything but digits, signs,
// exponents and one kind of decimal mark (no hexadecimal, infinity or NaN forms).
std::optional<std::string> DecimalText(std::string_view field, char separator, DecimalMarks& marks);

// A size: a plain decimal number above 0.
std::optional<float> ReadSize(std::string_view field, char separator, DecimalMarks& marks);

// yes/no, true/false or 1/0 in any case; an empty cell is no.
std::optional<bool> ReadYesNo(std::string_view field);

// The file's decimal mark as a writer keeps it: with semicolons a comma unless the numbers
// have decimal points and no decimal commas.
char DecimalMarkOf(char separator, const DecimalMarks& marks);

// A row left out, and why.
struct LeftOutRow {
    std::size_t line = 0;
    std::string_view reason;
};

// "1 row of the file was left out:" or "N rows of the file were left out:", then a line
// "line L: reason" for each row named and "and K more" for the rest; every line ends with a
// line feed. Nothing when no row was left out.
void AppendRowsLeftOut(std::string& message, std::size_t count, std::span<const LeftOutRow> named);
// "The file is longer than 64 MB: the rest of it was not read", with its line feed.
void AppendStoppedAtLength(std::string& message);

} // namespace lumisect::csv
