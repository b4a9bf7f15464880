/*
 * Checks how part lists are read from CSV text, written as CSV and described in messages when
 * something goes wrong. Texts in memory go through Read into a CsvReadResult, whose error, parts,
 * skipped rows, style and other columns are then compared with what the test expects. Stream
 * buffers stand in for input that never ends or fails halfway, and one test uses real files in a
 * temporary folder. The write tests feed the formatted text back to the reader, so a change to one
 * side that the other does not follow shows up here.
 */
#include "partlist/PartListCsv.h"
#include "FailingStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ios>
#include <new>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace lumisect {

// Defined with the part list file's tests.
void PrintTo(const PartListEntry& part, std::ostream* out);

// Stands in lumisect itself, not in the unnamed namespace, because GoogleTest finds PrintTo
// through the namespace of the argument's type. The problem is printed as its enumerator's number.
void PrintTo(const CsvSkippedRow& row, std::ostream* out) {
    *out << "{line " << row.line << ", problem " << static_cast<int>(row.problem) << '}';
}

namespace {

namespace fs = std::filesystem;

CsvReadResult Read(const std::string& text) {
    std::istringstream in(text);
    return ReadPartListCsv(in);
}

// Builds the list expected from one row with a large quantity, since the reader gives a part once
// for each piece.
std::vector<PartListEntry> Repeated(std::size_t count, PartListEntry part) {
    return std::vector<PartListEntry>(count, part);
}

// One file text and what reading it must give. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct CsvCase {
    const char* name;
    std::string text;
    // Quantities are already expanded here: a row with quantity 2 stands as two equal entries.
    std::vector<PartListEntry> parts;
    // Defaults to none, so a case whose rows are all read can leave it out.
    std::vector<CsvSkippedRow> skipped = {};
};

void PrintTo(const CsvCase& c, std::ostream* out) { *out << c.name; }

// The instantiation below gives this suite the prefix "Files/", so the plain tests that also use
// the name CsvReadTest form a separate suite and take no parameter.
class CsvReadTest : public testing::TestWithParam<CsvCase> {};

// The error is asserted first, because comparing parts and rows says little once the file was
// refused. A bad row is not an error: it goes into skipped, and reading goes on.
TEST_P(CsvReadTest, ReadsThePartsAndNamesTheRowsLeftOut) {
    const CsvCase& c = GetParam();
    const CsvReadResult result = Read(c.text);
    ASSERT_EQ(result.error, PartListError::None);
    EXPECT_EQ(result.parts, c.parts);
    EXPECT_EQ(result.skipped, c.skipped);
    // The count is a field of its own beside the list. These cases have at most five bad rows, and
    // for them the two must agree.
    EXPECT_EQ(result.skippedCount, c.skipped.size());
    EXPECT_FALSE(result.stoppedAtLength);
}

// 120.5 has an exact float value, so the parts read can be compared with == and need no tolerance.
constexpr PartListEntry kUpright{250, 120.5f, false};
constexpr PartListEntry kTurnable{300, 300, true};

INSTANTIATE_TEST_SUITE_P(
    Files, CsvReadTest,
    testing::Values(
        CsvCase{"Commas",
                "width,height,quantity,rotation\n250,120.5,1,no\n300,300,2,yes\n",
                {kUpright, kTurnable, kTurnable}},
        CsvCase{"SemicolonsWithDecimalCommas",
                "Width;Height;Quantity;Rotation\r\n250;120,5;1;No\r\n300,0;300;1;Yes\r\n",
                {kUpright, kTurnable}},
        CsvCase{"SemicolonsWithDecimalPoints",
                "width;height\n250;120.5\n", {kUpright}},
        // With commas separating the fields a decimal comma splits the number in two.
        CsvCase{"CommasWithQuotedDecimalComma",
                "width,height\n250,\"120,5\"\n",
                {},
                {{2, CsvRowProblem::BadHeight}}},
        CsvCase{"QuotedFields",
                "\"Width\",\"Height\",\"Note\",\"Rotation\"\n"
                "\"250\",\"120.5\",\"a \"\"thin\"\", pane\",\"no\"\n"
                "300,300,\"two\nlines\",TRUE\n"
                "300 , 300 ,,1\n",
                {kUpright, kTurnable, kTurnable}},
        CsvCase{"ByteOrderMark", "\xEF\xBB\xBFwidth,height\n250,120.5\n", {kUpright}},
        CsvCase{"OptionalColumnsMissing", "height,width\n120.5,250\n", {kUpright}},
        CsvCase{"ColumnsInAnotherOrderAmongOthers",
                "Name,ROTATION,Quantity,Height,Width\nA,1,1,300,300\nB,false,,120.5,250\n",
                {kTurnable, kUpright}},
        CsvCase{"EmptyCellsTakeTheDefaults", "width,height,quantity,rotation\n250,120.5,,\n",
                {kUpright}},
        CsvCase{"BlankLinesPassedOver", "\n\nwidth,height\n\n250,120.5\n,\n", {kUpright}},
        CsvCase{"BadRows",
                "width,height,quantity,rotation\n"
                "x,1,1,no\n"         // line 2
                "250,120.5,1,no\n"   // kept
                "1,0,1,no\n"         // line 4
                "1,-2,1,no\n"        // line 5
                "1,1,1.5,no\n"       // line 6
                "1,1,1,maybe\n",     // line 7
                {kUpright},
                {{2, CsvRowProblem::BadWidth},
                 {4, CsvRowProblem::BadHeight},
                 {5, CsvRowProblem::BadHeight},
                 {6, CsvRowProblem::BadQuantity},
                 {7, CsvRowProblem::BadRotation}}},
        // Only plain decimal numbers, as a spreadsheet writes them.
        CsvCase{"NumbersInOtherForms",
                "width,height\ninf,1\n0x10,1\nnan,1\n1e40,1\n2.5e2,1\n",
                {{250, 1, false}},
                {{2, CsvRowProblem::BadWidth},
                 {3, CsvRowProblem::BadWidth},
                 {4, CsvRowProblem::BadWidth},
                 {5, CsvRowProblem::BadWidth}}},
        CsvCase{"QuantityOfZeroOrLess",
                "width,height,quantity\n250,120.5,0\n250,120.5,-1\n300,300,1\n",
                {{300, 300, false}},
                {{2, CsvRowProblem::BadQuantity}, {3, CsvRowProblem::BadQuantity}}},
        // A row's line is where it starts: the quoted line break counts on.
        CsvCase{"LineNumbersCountQuotedLineBreaks",
                "width,height,note\n1,1,\"a\nb\nc\"\nbad,1,x\n",
                {{1, 1, false}},
                {{5, CsvRowProblem::BadWidth}}},
        CsvCase{"HeaderOnly", "width,height\r\n", {}}),
    [](const testing::TestParamInfo<CsvCase>& param) { return param.param.name; });

// Both size columns must be named in the first row that is not blank. One of them alone, a row of
// data, or a near miss such as "wide" makes the whole file WrongFormat instead of giving skipped
// rows.
TEST(CsvReadTest, RefusesAFileWithoutAWidthAndHeightHeader) {
    for (const std::string text :
         {"", "\n\n", "\xEF\xBB\xBF", "width\n1\n", "250,120.5\n", "lumisect definition file\n",
          "wide,height\n1,1\n"}) {
        SCOPED_TRACE(text);
        const CsvReadResult result = Read(text);
        EXPECT_EQ(result.error, PartListError::WrongFormat);
        EXPECT_TRUE(result.parts.empty());
    }
}

// The last check fixes kKeptParts at 32768: a quantity of 32767 gives kKeptParts - 1 parts. The
// one extra entry is what lets a caller tell a list that is too long from one that is exactly
// full.
TEST(CsvReadTest, ExpandsQuantitiesUpToOneRowPastAFullList) {
    // A quantity that would pass the list's rows stops the reading there, however large, and
    // nothing after it is read.
    for (const std::string quantity : {"32768", "40000", "99999999999999999999999"}) {
        SCOPED_TRACE(quantity);
        const CsvReadResult result =
            Read("width,height,quantity\n1,2," + quantity + "\nbad,1,1\n");
        EXPECT_EQ(result.parts, Repeated(kKeptParts, {1, 2, false}));
        // The row after the large quantity has a bad width, so a count of 0 shows that reading
        // stopped before it.
        EXPECT_EQ(result.skippedCount, 0u);
    }
    // Quantities adding up past it.
    const CsvReadResult summed = Read("width,height,quantity\n1,2,32000\n3,4,1000\n");
    ASSERT_EQ(summed.parts.size(), kKeptParts);
    // 32000 and 1000 make 33000, so the second row is cut off after 768 of its pieces, and the
    // last entry kept is still one of them.
    EXPECT_EQ(summed.parts.back(), (PartListEntry{3, 4, false}));
    // Exactly a full list is not past it.
    EXPECT_EQ(Read("width,height,quantity\n1,2,32767\n").parts.size(), kKeptParts - 1);
}

// The long row passes the limit by the four characters of "1,1,". The row after it must still be
// read, which shows that skipping goes to the line's end and does not take the tail for a new row.
TEST(CsvReadTest, SkipsARowTooLongWithoutKeepingIt) {
    const std::string longRow = "1,1," + std::string(kLongestCsvRow, 'x') + "\n";
    const CsvReadResult result = Read("width,height,note\n" + longRow + "2,2,\n");
    EXPECT_EQ(result.parts, (std::vector<PartListEntry>{{2, 2, false}}));
    EXPECT_EQ(result.skipped, (std::vector<CsvSkippedRow>{{2, CsvRowProblem::TooLong}}));
    // An unclosed quote makes the rest of the file one row: too long, not a part.
    const CsvReadResult unclosed =
        Read("width,height,note\n1,1,\"" + std::string(kLongestCsvRow, '\n'));
    EXPECT_TRUE(unclosed.parts.empty());
    EXPECT_EQ(unclosed.skippedCount, 1u);
}

// A header, then bad rows without end, as a device might give: the reading must end by itself.
class EndlessRows : public std::streambuf {
public:
    // The get area leaves out the terminating zero of the array, hence the - 1. The member arrays
    // are filled before the constructor body runs, so pointing into them here is in order.
    EndlessRows() { setg(m_header, m_header, m_header + sizeof m_header - 1); }

protected:
    // Called each time the reader has used up the get area. It offers the same six characters
    // again and never returns eof, so nothing in the stream itself can end the reading.
    int_type underflow() override {
        setg(m_row, m_row, m_row + sizeof m_row - 1);
        return traits_type::to_int_type(m_row[0]);
    }

private:
    char m_header[16] = "width,height,q\n";
    char m_row[7] = "x,1,1\n";
};

// No row here gives a part, so the limit on parts is never reached and only the limit on the
// file's length can stop the reader.
TEST(CsvReadTest, StopsReadingAnEndlessStream) {
    EndlessRows rows;
    std::istream in(&rows);
    const CsvReadResult result = ReadPartListCsv(in);
    EXPECT_EQ(result.error, PartListError::None);
    EXPECT_TRUE(result.parts.empty());
    EXPECT_TRUE(result.stoppedAtLength);
    // The header takes 15 characters and each row 6. Integer division drops a last row that the
    // limit cuts in two: such a row must not be counted as skipped.
    EXPECT_EQ(result.skippedCount, (kLongestCsvFile - 15) / 6);
    EXPECT_NE(CsvSkippedMessage(result).find("The file is longer than 64 MB"), std::string::npos);
}

TEST(CsvMessageTest, TellsHowManyRowsWereLeftOutAndWhy) {
    EXPECT_EQ(CsvSkippedMessage(Read("width,height\n1,1\n")), "");
    EXPECT_EQ(CsvSkippedMessage(Read("width,height\n1,x\n")),
              "1 row of the file was left out:\nline 2: the height is not a number above 0");
    std::string text = "width,height,quantity,rotation\n";
    for (int i = 0; i < 7; ++i) {
        text += i == 1 ? "1,1,0,no\n" : i == 2 ? "1,1,1,perhaps\n" : "-1,1,1,no\n";
    }
    EXPECT_EQ(CsvSkippedMessage(Read(text)),
              "7 rows of the file were left out:\n"
              "line 2: the width is not a number above 0\n"
              "line 3: the quantity is not a whole number of 1 or more\n"
              "line 4: the rotation is not yes or no\n"
              "line 5: the width is not a number above 0\n"
              "line 6: the width is not a number above 0\n"
              "and 2 more");
}

// The third part is written in exponent form, 1e+06, so the reader has to go on accepting
// exponents or large sizes would not survive a save.
TEST(CsvWriteTest, WritesOneRowAPartThatReadsBack) {
    const std::vector<PartListEntry> parts = {kUpright, kTurnable, {1e6f, 0.125f, false}};
    const std::string text = FormatPartListCsv(parts);
    EXPECT_EQ(text, "Width,Height,Quantity,Rotation\r\n250,120.5,1,no\r\n300,300,1,yes\r\n"
                    "1e+06,0.125,1,no\r\n");
    const CsvReadResult again = Read(text);
    EXPECT_EQ(again.error, PartListError::None);
    EXPECT_EQ(again.parts, parts);
}

TEST(CsvWriteTest, WritesTheSeparatorAndDecimalMarkItIsGivenAndReadsThemBack) {
    const std::vector<PartListEntry> parts = {{1250.5f, 800, true}, {600, 0.125f, false}};
    struct Case {
        CsvStyle style;
        std::string text;
    };
    const Case cases[] = {
        {kCommaCsv, "Width,Height,Quantity,Rotation\r\n1250.5,800,1,yes\r\n600,0.125,1,no\r\n"},
        {kSemicolonCsv, "Width;Height;Quantity;Rotation\r\n1250,5;800;1;yes\r\n600;0,125;1;no\r\n"},
        {{';', '.'}, "Width;Height;Quantity;Rotation\r\n1250.5;800;1;yes\r\n600;0.125;1;no\r\n"},
        // Commas that separate the fields never mark decimals too.
        {{',', ','}, "Width,Height,Quantity,Rotation\r\n1250.5,800,1,yes\r\n600,0.125,1,no\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatPartListCsv(parts, c.style), c.text);
        const CsvReadResult again = Read(c.text);
        EXPECT_EQ(again.error, PartListError::None);
        EXPECT_EQ(again.parts, parts);
        // A comma separator forces the decimal point, so the style {',', ','} comes back as
        // kCommaCsv. The semicolon styles come back as given, because 1250,5 or 1250.5 in the text
        // shows which mark is used.
        EXPECT_EQ(again.style, c.style.separator == ',' ? kCommaCsv : c.style);
        EXPECT_TRUE(again.otherColumns.empty());
    }
}

// The separator comes from the header and the decimal mark from the numbers. In the fourth case a
// point in one row and a comma in the next give the comma. In the fifth the second "width" counts
// as another column, since the first already supplies the size, and the column without a name is
// not listed.
TEST(CsvReadTest, TellsTheFilesStyleAndTheColumnsItDoesNotKeep) {
    struct Case {
        std::string text;
        CsvStyle style;
        std::vector<std::string> others;
    };
    const Case cases[] = {
        {"Width;Height;Description\n1250,5;800;door\n", kSemicolonCsv, {"Description"}},
        {"Width;Height\n1250.5;800\n", {';', '.'}, {}},
        // Whole numbers only: a semicolon file's own mark is the comma.
        {"width;height\n1250;800\n", kSemicolonCsv, {}},
        {"width;height\n1250.5;800\n12,5;10\n", kSemicolonCsv, {}},
        {"\"Note\",Width,,Height,Quantity,width,Price\n1,2,3,4,5,6,7\n",
         kCommaCsv,
         {"Note", "width", "Price"}},
        // A header without the sizes still names its columns, all of which Save would lose.
        {"Name;Price\nx;1\n", {';', '.'}, {"Name", "Price"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CsvReadResult result = Read(c.text);
        EXPECT_EQ(result.style.separator, c.style.separator);
        // A file refused for its header has no sizes to take a mark from, so the mark given in the
        // last case is not compared.
        if (result.error == PartListError::None) {
            EXPECT_EQ(result.style.decimalMark, c.style.decimalMark);
        }
        EXPECT_EQ(result.otherColumns, c.others);
    }
    EXPECT_EQ(CsvColumnsLostQuestion("parts.csv", std::vector<std::string>{"Description"}),
              "parts.csv has columns that Lumisect does not keep: Description. Save anyway?");
    EXPECT_EQ(CsvColumnsLostQuestion("a b.csv", std::vector<std::string>{"Note", "Price"}),
              "a b.csv has columns that Lumisect does not keep: Note, Price. Save anyway?");
}

// "Width,Height," is 13 characters, so 13 less of the filler makes a row of exactly
// kLongestCsvRow. One character more sets headerTooLong, which gives the error a text of its own
// in place of the general header message.
TEST(CsvReadTest, AFirstRowTooLongIsSaidToBeSo) {
    // The row names its sizes, but reads no further than any other row.
    const CsvReadResult result =
        Read("Width,Height," + std::string(kLongestCsvRow, 'x') + "\n1,1,\n");
    EXPECT_EQ(result.error, PartListError::WrongFormat);
    EXPECT_TRUE(result.headerTooLong);
    EXPECT_EQ(CsvErrorMessage(result),
              "The file's first row is too long: a row may have at most 4096 characters");
    // The longest row that is not too long is read.
    const std::string longest = "Width,Height," + std::string(kLongestCsvRow - 13, 'x');
    EXPECT_EQ(Read(longest + "\n1,1,\n").parts, (std::vector<PartListEntry>{{1, 1, false}}));
    // Its line break may be CR LF, as the program writes it: the CR is no character of the row.
    EXPECT_EQ(Read(longest + "\r\n1,1,\r\n").parts, (std::vector<PartListEntry>{{1, 1, false}}));
    EXPECT_TRUE(Read(longest + "x\r\n1,1,\r\n").headerTooLong);
    EXPECT_TRUE(Read(longest + "\rx\r\n1,1,\r\n").headerTooLong) << "a CR inside the row counts";
    EXPECT_EQ(CsvErrorMessage(Read("Width\n1\n")), CsvHeaderMessage());
    EXPECT_EQ(CsvErrorMessage(ReadPartListCsvFile("/no/such/folder/parts.csv")),
              "Cannot Open file");
}

using test::FailingStreamBuf;

// An istream's own read functions catch what the buffer throws and just set badbit, which is
// easily taken for the end of the file. The first text already holds the complete part 1,1 before
// it fails, and even that part must not be returned, or a cut list could pass for the whole one.
TEST(CsvReadTest, AFailedReadIsAnErrorAndNoShorterList) {
    for (const std::string text : {"Width,Height\n1,1\n2,", "Wid"}) {
        SCOPED_TRACE(text);
        FailingStreamBuf<std::bad_alloc> noMemory(text);
        std::istream first(&noMemory);
        const CsvReadResult memory = ReadPartListCsv(first);
        EXPECT_EQ(memory.error, PartListError::NoMemory);
        EXPECT_TRUE(memory.parts.empty());
        EXPECT_EQ(CsvErrorMessage(memory), "There is not enough memory to read the file");
        FailingStreamBuf<std::ios_base::failure> failing(text);
        std::istream second(&failing);
        const CsvReadResult read = ReadPartListCsv(second);
        EXPECT_EQ(read.error, PartListError::CannotRead);
        EXPECT_TRUE(read.parts.empty());
    }
}

TEST(CsvFileTest, WritesAndReadsAFileAndTellsCsvPaths) {
    const fs::path folder = fs::temp_directory_path() /
                            ("lumisect-csv-" + std::to_string(::testing::UnitTest::GetInstance()
                                                                  ->random_seed()));
    fs::create_directories(folder);
    // The extension is in capitals to show that case does not matter to IsCsvPath. The name "csv"
    // further down has no dot and so no extension at all.
    const fs::path path = folder / "parts.CSV";
    EXPECT_TRUE(IsCsvPath(path));
    EXPECT_FALSE(IsCsvPath(folder / "parts.txt"));
    EXPECT_FALSE(IsCsvPath(folder / "csv"));
    const std::vector<PartListEntry> parts = {kUpright, kTurnable};
    ASSERT_EQ(WritePartListCsvFile(path, parts), PartListError::None);
    EXPECT_EQ(ReadPartListCsvFile(path).parts, parts);
    EXPECT_EQ(ReadPartListCsvFile(folder / "missing.csv").error, PartListError::CannotOpen);
    // On Linux a file stream may open a folder and fail only on the first read, yet the reader
    // must report CannotOpen here too.
    EXPECT_EQ(ReadPartListCsvFile(folder).error, PartListError::CannotOpen);
    // The columns a save would lose, from the header row alone.
    std::ofstream(folder / "sheet.csv", std::ios::binary) << "Width;Height;Description\n1;2;door\n";
    // The unnamed ofstream above is destroyed at the end of its statement, so the text is flushed
    // and the file closed before it is read.
    EXPECT_EQ(CsvColumnsNotKept(folder / "sheet.csv"), std::vector<std::string>{"Description"});
    EXPECT_TRUE(CsvColumnsNotKept(path).empty());
    // A file that cannot be opened gives an empty list, not an error, so an empty answer does not
    // show that the file exists or can be read.
    EXPECT_TRUE(CsvColumnsNotKept(folder / "missing.csv").empty());
    EXPECT_TRUE(CsvColumnsNotKept(folder).empty());
    fs::remove_all(folder);
}

} // namespace
} // namespace lumisect
