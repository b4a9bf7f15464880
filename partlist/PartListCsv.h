// Part lists as spreadsheets write them: comma-separated values with a header row.
//
//   Width,Height,Quantity,Rotation
//   250,120.5,2,no
//   300,300,1,yes
//
// The header names the columns in any order and case: width and height, and optionally
// quantity (a whole number of 1 or more, 1 when the column or the cell is missing) and
// rotation (yes/no, true/false or 1/0, no when missing); other columns are passed over. The
// fields are separated by commas or by semicolons, whichever the header uses; with semicolons
// a number may also have a decimal comma ("1250,5"), as spreadsheets in such locales write.
// Fields may be quoted ("a ""b"" c", line breaks inside quotes too); a UTF-8 byte order mark
// is passed over. A row of quantity N is N parts. The main pane is not part of the file.
//
// Two more columns may give the stack a part comes off the table in and its sequence in it:
//
//   Width,Height,Quantity,Rotation,Stack,Sequence
//   250,120.5,2,no,0,1
//   300,300,1,yes,,
//
// each a whole number of 0 or more; a blank Stack cell puts the part in no stack, a blank
// Sequence cell with a Stack is sequence 0. The parts of a row of quantity N all have its
// stack and sequence. The writer writes these columns only when some part is in a stack.
// The writer writes the separator and decimal mark it is given, so that a file saved over the
// one opened keeps them.
#pragma once

#include "partlist/PartListFile.h"

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

namespace lumisect {

// Why a row was left out.
enum class CsvRowProblem {
    TooLong,     // more than kLongestCsvRow characters
    BadWidth,    // the width is missing or not a number above 0
    BadHeight,   // the same for the height
    BadQuantity, // the quantity is not a whole number of 1 or more
    BadRotation, // the rotation is not yes, no, true, false, 1 or 0
    BadStack,    // the stack is not a whole number of 0 or more
    BadSequence, // the same for the sequence
    NoStack,     // a sequence is given without a stack
};

struct CsvSkippedRow {
    std::size_t line = 0; // the 1-based line the row starts on
    CsvRowProblem problem = CsvRowProblem::BadWidth;

    friend bool operator==(const CsvSkippedRow&, const CsvSkippedRow&) = default;
};

// How a file writes its fields: comma-separated with decimal points, or semicolon-separated
// with decimal commas (or points, which a semicolon file may have too).
struct CsvStyle {
    char separator = ',';
    char decimalMark = '.';

    friend bool operator==(const CsvStyle&, const CsvStyle&) = default;
};
inline constexpr CsvStyle kCommaCsv{',', '.'};
inline constexpr CsvStyle kSemicolonCsv{';', ','};

// A row holds at most this many characters; a longer one is skipped without being kept.
inline constexpr std::size_t kLongestCsvRow = 4096;
// The reading stops after this many bytes: a list of 32767 rows is far shorter.
inline constexpr std::size_t kLongestCsvFile = std::size_t{64} << 20;
// The skipped rows named one by one; the rest are only counted.
inline constexpr std::size_t kNamedSkippedRows = 5;

struct CsvReadResult {
    // None; CannotOpen; WrongFormat when no header row names a width and a height column (or
    // the first row is too long to be read); CannotRead or NoMemory when the reading failed.
    PartListError error = PartListError::None;
    bool headerTooLong = false; // WrongFormat: the first row is longer than kLongestCsvRow
    // The parts in file order, each row repeated by its quantity: at most kKeptParts, so
    // that a list past the list's 32767 rows shows as one (the reading stops there).
    std::vector<PartListEntry> parts;
    std::size_t skippedCount = 0;
    std::vector<CsvSkippedRow> skipped; // the first kNamedSkippedRows of them
    bool stoppedAtLength = false;       // the file went on past kLongestCsvFile
    // The header's separator, and with semicolons the decimal mark of the sizes: a comma
    // unless the sizes have decimal points and no decimal commas.
    CsvStyle style;
    // The header's columns that a part list does not keep, by their names as the file has
    // them: every one but width, height, quantity, rotation, stack and sequence (and those
    // named a second time); columns without a name are not counted. Known whenever a header row was
    // read.
    std::vector<std::string> otherColumns;
};

CsvReadResult ReadPartListCsv(std::istream& in);
CsvReadResult ReadPartListCsvFile(const std::filesystem::path& path);
// The otherColumns of a file, from its header row alone; none when it cannot be read.
std::vector<std::string> CsvColumnsNotKept(const std::filesystem::path& path);

// Whether a path names a CSV file: its extension is ".csv" in any case.
bool IsCsvPath(const std::filesystem::path& path);

// The message of a CSV file that has no usable header row.
std::string_view CsvHeaderMessage();
// The message of a read that failed: the header's (or that the first row is too long), or
// the part list file's text of the error.
std::string_view CsvErrorMessage(const CsvReadResult& result);
// The question before a file with columns that Save would lose is overwritten:
// "parts.csv has columns that Lumisect does not keep: Description, Price. Save anyway?"
std::string CsvColumnsLostQuestion(std::string_view fileName, std::span<const std::string> columns);
// The message telling what was left out of the file ("" when nothing was).
std::string CsvSkippedMessage(const CsvReadResult& result);

// The file text: the header "Width,Height,Quantity,Rotation", then one row a part with
// quantity 1 and rotation "yes" or "no"; "%g" numbers, CR LF line ends. The fields are
// separated and the decimals marked as the style says. When some part is in a stack, the
// header goes on with "Stack,Sequence" and each row with its part's (blank for a part in no
// stack).
std::string FormatPartListCsv(std::span<const PartListEntry> parts, CsvStyle style = kCommaCsv);
// Writes it as WritePartListFile writes a part list file: whole, or not at all.
PartListError WritePartListCsvFile(const std::filesystem::path& path,
                                   std::span<const PartListEntry> parts,
                                   CsvStyle style = kCommaCsv);

} // namespace lumisect
