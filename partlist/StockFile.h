// Stock lists as files: the program's own stock file, and CSV as spreadsheets write it.
//
// The stock file: a header line, then one kind a line (the grammar of StockLine.h), each
// followed by a line for each of its flaws: the word "flaw" (in any case) and the flaw's
// left, top, width and height. Blank lines are passed over; a UTF-8 byte order mark before
// the header is too. CR LF or LF line ends are read, CR LF written.
//
//   lumisect stock file
//   3210 2250 12 7.2225e+06 0 15 15 10 10 R-17
//   6000 3210 - 1.926e+07 0 0 0 0 0 Float 4 mm
//   flaw 1200 800 15 10
//   flaw 4020 95.5 3 3
//   1200 800 1 0 1 0 0 0 0 O-3
//
// The CSV file follows the part lists' CSV rules (PartListCsv.h: separator, decimal commas,
// quotes, a byte order mark, header names in any order and case, other columns passed over):
//
//   Id,Width,Height,Quantity,Cost,Offcut,TrimLeft,TrimRight,TrimTop,TrimBottom
//   R-17,3210,2250,12,7222500,no,15,15,10,10
//   "Float 4 mm",6000,3210,,,no,,,,
//
// Width and Height are needed, the other columns may be missing. A missing or empty cell
// means: no id, an unlimited quantity ("-" is read as unlimited too), the sheet's area as its
// cost (0 for an offcut), no offcut (yes/no, true/false or 1/0 otherwise), a trim of 0, no
// flaws. A Flaws cell holds the kind's flaws, each its left, top, width and height separated
// by blanks, the flaws separated by semicolons (in a file of semicolons the cell is quoted):
//
//   Id,Width,Height,Quantity,Cost,Offcut,TrimLeft,TrimRight,TrimTop,TrimBottom,Flaws
//   J-1,6000,3210,1,,no,,,,,1200 800 15 10;4020 95.5 3 3
//
// The writer writes every column, an empty quantity for unlimited; the Flaws column only when
// some kind has a flaw, so that a list without flaws is written as it always was. A row holds
// at most kLongestCsvRow characters, which is room for about a hundred flaws: a kind with
// more is kept in the stock file.
//
// In both forms a kind that cannot be read is left out and named by its line
// (StockRowsLeftOut), and the other kinds are read, as the part lists' CSV reader does with
// its rows. A flaw that is not four numbers, has no area or does not lie on its sheet leaves
// out its CSV row, or in the stock file its own line (as does a flaw line after no kind that
// was kept). A file's kinds have at most kKeptFlaws flaws between them. A file holds at most
// kKeptStockKinds kinds: the reading stops at the next one. An id is kept without the blanks at
// either end, a line break in it made a blank.
#pragma once

#include "optimizer/CuttingJob.h"
#include "partlist/PartListCsv.h"
#include "partlist/PartListFile.h"
#include "partlist/StockLine.h"

#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

namespace lumisect {

struct StockReadResult {
    // None; CannotOpen; WrongFormat when line 1 is not the header (the CSV form: when no
    // header row names a width and a height column, or the first row is too long);
    // CannotRead or NoMemory when the reading failed, with no kinds.
    PartListError error = PartListError::None;
    bool fromCsv = false;         // read as CSV
    bool headerTooLong = false;   // CSV, WrongFormat: the first row is longer than kLongestCsvRow
    std::vector<StockKind> kinds; // in file order
    StockRowsLeftOut leftOut;
    bool stoppedAtLength = false; // CSV: the file went on past kLongestCsvFile
    // CSV: the header's separator and decimal mark, and the columns not kept, as the part
    // list's CSV reader tells them.
    CsvStyle style;
    std::vector<std::string> otherColumns;
};

// The stock file.
StockReadResult ReadStockList(std::istream& in);
// The CSV form.
StockReadResult ReadStockCsv(std::istream& in);
// Either, by the path: CSV when its extension is ".csv" in any case.
StockReadResult ReadStockFile(const std::filesystem::path& path);

// The otherColumns of a stock CSV file, from its header row alone (none when it cannot be
// read): what Save would not write back, for CsvColumnsLostQuestion.
std::vector<std::string> StockCsvColumnsNotKept(const std::filesystem::path& path);

// The message of a read that failed: the part list file's text of the error, or for a CSV
// file the CSV reader's message of a header that cannot be used.
std::string_view StockErrorMessage(const StockReadResult& result);
// What was left out of a file that was read ("" when nothing was).
std::string StockSkippedMessage(const StockReadResult& result);

// The file texts: the header, then a line (a row) a kind, its flaws after it (in its Flaws
// cell); CR LF line ends. A kind is written as CheckStockKind would take it; one that it
// refuses does not read back.
std::string FormatStockList(std::span<const StockKind> kinds);
std::string FormatStockCsv(std::span<const StockKind> kinds, CsvStyle style = kCommaCsv);
// Writes the one or the other by the path, as WritePartListFile writes: whole, or not at all.
PartListError WriteStockFile(const std::filesystem::path& path, std::span<const StockKind> kinds,
                             CsvStyle style = kCommaCsv);

} // namespace lumisect
