#include "partlist/StockFile.h"
#include "FailingStream.h"
#include "SameBits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <new>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace lumisect {

// GoogleTest finds PrintTo by the namespace of its argument, so this must stand in lumisect
// itself; inside the unnamed namespace below it would not be found and failures would show raw
// bytes. Numbers appear with the stream's usual six digits, so two kinds that differ in the last
// bit can print alike. Flaws are not printed.
void PrintTo(const StockKind& kind, std::ostream* out) {
    *out << '{' << '"' << kind.id << "\" " << kind.width << " x " << kind.height << " q"
         << kind.quantity << " c" << kind.cost << (kind.offcut ? " offcut" : "") << " trims "
         << kind.trims.left << ' ' << kind.trims.right << ' ' << kind.trims.top << ' '
         << kind.trims.bottom << '}';
}

// Outside the unnamed namespace for the same lookup reason; it makes a mismatch in a list of
// skipped rows readable as line and reason.
void PrintTo(const StockSkippedRow& row, std::ostream* out) {
    *out << "{line " << row.line << ", " << StockRowProblemText(row.problem) << '}';
}

namespace {

namespace fs = std::filesystem;
using test::SameBits;

// The cost is passed as given and not worked out from the size, so tests of the area default spell
// out the product, such as 3210 x 2250 = 7222500. Flaws stay as StockKind creates them.
StockKind Kind(std::string id, float width, float height, int quantity, double cost,
               bool offcut = false, EdgeTrims trims = {}) {
    StockKind kind;
    kind.id = std::move(id);
    kind.width = width;
    kind.height = height;
    kind.quantity = quantity;
    kind.cost = cost;
    kind.offcut = offcut;
    kind.trims = trims;
    return kind;
}

// Every value bit for bit, so that -0 and 0 or a last-bit difference count.
bool SameKindBits(const StockKind& a, const StockKind& b) {
    // Flaws are not compared one by one: both lists must be empty, so a kind that has a flaw does
    // not even equal itself here.
    return a.id == b.id && SameBits(a.width, b.width) && SameBits(a.height, b.height) &&
           a.quantity == b.quantity && SameBits(a.cost, b.cost) && a.offcut == b.offcut &&
           SameBits(a.trims.left, b.trims.left) && SameBits(a.trims.right, b.trims.right) &&
           SameBits(a.trims.top, b.trims.top) && SameBits(a.trims.bottom, b.trims.bottom) &&
           a.flaws.empty() && b.flaws.empty();
}

// An ASSERT leaves only the function it stands in, so after a size mismatch this helper returns
// but the calling test goes on. It also has to return void for ASSERT to compile.
void ExpectSameKinds(const std::vector<StockKind>& actual, const std::vector<StockKind>& expected) {
    // Must be fatal, since the loop below indexes expected by the size of actual.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_TRUE(SameKindBits(actual[i], expected[i]))
            << "kind " << i << ": " << testing::PrintToString(actual[i]) << " is not "
            << testing::PrintToString(expected[i]);
    }
}

// Takes the whole file as text, header included, so the reader is tested without touching the
// disk.
StockReadResult ReadText(const std::string& text) {
    std::istringstream in(text);
    return ReadStockList(in);
}

StockReadResult ReadCsv(const std::string& text) {
    std::istringstream in(text);
    return ReadStockCsv(in);
}

const std::string kHeader = "lumisect stock file\n";

// ---------------------------------------------------------------------------------------------
// Round trips

struct ListCase {
    // Serves only as the label that PrintTo shows for the parameter; it has no part in the checks.
    const char* name;
    std::vector<StockKind> kinds;
};

// May stay in the unnamed namespace because ListCase is declared there too. It prints the label in
// place of the whole list.
void PrintTo(const ListCase& c, std::ostream* out) {
    *out << c.name;
}

// Carries no state; it exists so that one set of lists drives both the text and the CSV round
// trip.
class StockRoundTripTest : public testing::TestWithParam<ListCase> {};

TEST_P(StockRoundTripTest, TheStockFileReadsBackBitForBit) {
    const StockReadResult result = ReadText(FormatStockList(GetParam().kinds));
    ASSERT_EQ(result.error, PartListError::None);
    // The message is streamed in so that a failure tells which row was dropped and why.
    EXPECT_EQ(result.leftOut.count, 0u) << StockSkippedMessage(result);
    ExpectSameKinds(result.kinds, GetParam().kinds);
}

TEST_P(StockRoundTripTest, TheCsvFileReadsBackBitForBitInEachStyle) {
    // The third style pairs the semicolon with a decimal point, so a reader that took every
    // semicolon file to have decimal commas would fail here.
    for (const CsvStyle style : {kCommaCsv, kSemicolonCsv, CsvStyle{';', '.'}}) {
        const StockReadResult result = ReadCsv(FormatStockCsv(GetParam().kinds, style));
        ASSERT_EQ(result.error, PartListError::None);
        EXPECT_EQ(result.leftOut.count, 0u) << StockSkippedMessage(result);
        // The writer's own column names must all be known to the reader, or a saved file would be
        // reported as having foreign columns.
        EXPECT_TRUE(result.otherColumns.empty());
        // Only the separator is compared. A list without fractions, such as Empty, gives the file
        // nothing from which the decimal sign could be told.
        EXPECT_EQ(result.style.separator, style.separator);
        ExpectSameKinds(result.kinds, GetParam().kinds);
    }
}

// The numbers sit at the edges of their types. 16777217 is 2^24 + 1, which a float cannot hold and
// stores as 16777216; 1.17549435e-38 is the smallest normal float; -0 differs from 0 only in its
// sign bit, which the comparison sees. A quantity of 0, an empty id and an empty list are valid
// too.
INSTANTIATE_TEST_SUITE_P(
    Lists, StockRoundTripTest,
    testing::Values(
        ListCase{"Empty", {}},
        ListCase{"GlaziersRack",
                 {Kind("R-17", 3210, 2250, 12, 7222500, false, {15, 15, 10, 10}),
                  Kind("Float 4 mm", 6000, 3210, kUnlimited, 19260000),
                  Kind("", 2440, 3660, 0, 8930400)}},
        // Letters of any script, quotes, separators of both CSV styles, blanks inside.
        ListCase{"IdsWithSpacesAndLetters",
                 {Kind("Verre feuilleté 44.2  Ø", 1000, 800, 3, 800000),
                  Kind("Стекло 6 мм; \"закалённое\", 2", 1200, 900, kUnlimited, 1),
                  Kind("\xE5\xA4\xA7\xE6\x9D\xBF \xF0\x9F\x94\xB2", 500, 500, 1, 0, true)}},
        // The new offcuts of a plan: one sheet each, no cost.
        ListCase{"NewOffcuts",
                 {NewOffcutStock("O-1", 812.5F, 400), NewOffcutStock("O-2", 1200, 650.25F)}},
        // Values that six digits do not hold: the writer takes as many as it needs.
        ListCase{"AwkwardNumbers",
                 {Kind("seven digits", 1234.567F, 0.1F, INT_MAX, 1.0 / 3, false,
                       {0.0001F, 1e-7F, 0.0123456F, 1e-9F}),
                  Kind("nine digits", 3.4e38F, 1.17549435e-38F, 1, 0x1.fffffffffffffp+1000, true,
                       {16777217.F, -0.F, 0, 0}),
                  Kind("area cost", 3210.5F, 2250.25F, 7, 3210.5 * 2250.25)}}));

// Pins the exact bytes, which the round trips cannot do: they would still pass if writer and
// reader changed together.
TEST(StockFileFormatTest, WritesOneLineAKindAfterTheHeader) {
    const std::vector<StockKind> kinds = {
        Kind("R-17", 3210, 2250, 12, 7222500, false, {15, 15, 10, 10}),
        Kind("Float 4 mm", 6000, 3210, kUnlimited, 19260000),
        Kind("", 1234.567F, 800, 1, 1.0 / 3, true)};
    // The id comes last because it may hold blanks, and an empty one leaves no blank at the line's
    // end. Unlimited is a dash. The cost 7222500 becomes 7.2225e+06, since five digits give it
    // back exactly, while a third takes sixteen.
    EXPECT_EQ(FormatStockList(kinds), "lumisect stock file\r\n"
                                      "3210 2250 12 7.2225e+06 0 15 15 10 10 R-17\r\n"
                                      "6000 3210 - 1.926e+07 0 0 0 0 0 Float 4 mm\r\n"
                                      "1234.567 800 1 0.3333333333333333 1 0 0 0 0\r\n");
    // CSV puts the id first, leaves the quantity cell empty for unlimited and writes the offcut
    // mark as yes or no instead of 1 or 0.
    EXPECT_EQ(FormatStockCsv(kinds),
              "Id,Width,Height,Quantity,Cost,Offcut,TrimLeft,TrimRight,TrimTop,TrimBottom\r\n"
              "R-17,3210,2250,12,7.2225e+06,no,15,15,10,10\r\n"
              "Float 4 mm,6000,3210,,1.926e+07,no,0,0,0,0\r\n"
              ",1234.567,800,1,0.3333333333333333,yes,0,0,0,0\r\n");
    // The id holds both the separator and quotes, so it is wrapped in quotes and its own are
    // doubled. The decimal comma needs no quoting because the separator is a semicolon.
    EXPECT_EQ(FormatStockCsv(std::vector{Kind("a;b \"c\"", 2.5F, 1, 1, 2.5)}, kSemicolonCsv),
              "Id;Width;Height;Quantity;Cost;Offcut;TrimLeft;TrimRight;TrimTop;TrimBottom\r\n"
              "\"a;b \"\"c\"\"\";2,5;1;1;2,5;no;0;0;0;0\r\n");
}

// ---------------------------------------------------------------------------------------------
// Reading what people write

struct ReadCase {
    const char* name;
    // The complete input, with its header or first row, because the text and the CSV suites share
    // this struct and start their files differently.
    std::string text;
    std::vector<StockKind> kinds;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class StockTextReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(StockTextReadTest, ReadsTheKinds) {
    const StockReadResult result = ReadText(GetParam().text);
    ASSERT_EQ(result.error, PartListError::None);
    // A row wrongly skipped would also shorten the list, but checking this first puts the reader's
    // own reason in the output.
    EXPECT_EQ(result.leftOut.count, 0u) << StockSkippedMessage(result);
    ExpectSameKinds(result.kinds, GetParam().kinds);
}

// Blanks and tabs both separate fields, and a line of blanks alone is no row. In the id the outer
// blanks are cut, so the one after R-17 goes, while the double blank inside "two  blanks" stays. A
// whole number too large for int is not an error but is held to INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    Files, StockTextReadTest,
    testing::Values(
        ReadCase{"LfBlankLinesAndTabs",
                 kHeader + "\n3210\t2250 12  7222500 0 15 15 10 10\tR-17 \n   \n"
                           "6000 3210 - 19260000 0 0 0 0 0\n",
                 {Kind("R-17", 3210, 2250, 12, 7222500, false, {15, 15, 10, 10}),
                  Kind("", 6000, 3210, kUnlimited, 19260000)}},
        ReadCase{"ByteOrderMarkAndCapitalHeader",
                 "\xEF\xBB\xBFLumisect Stock File\r\n100 50 +3 5e3 yes 1e0 0 0 0 two  blanks\r\n",
                 {Kind("two  blanks", 100, 50, 3, 5000, true, {1, 0, 0, 0})}},
        ReadCase{"QuantityBeyondInt",
                 kHeader + "100 50 99999999999999999999 0 no 0 0 0 0\n",
                 {Kind("", 100, 50, INT_MAX, 0)}}));

// Each bad line of a stock file is left out with its line and reason; the kinds around it
// are read.
struct BadLineCase {
    // Goes in without a line end; the test adds one, and for the part list also the word stock in
    // front.
    std::string line;
    StockRowProblem problem;
};

void PrintTo(const BadLineCase& c, std::ostream* out) {
    *out << '"' << c.line << '"';
}

class StockBadLineTest : public testing::TestWithParam<BadLineCase> {};

// Stands before and after the bad line, so that both the rows already read and the reader's
// recovery are checked. It is also the content of the failing streams further down.
const StockKind kGood = Kind("ok", 100, 100, 1, 10000);

TEST_P(StockBadLineTest, IsLeftOutAndNamedByLine) {
    const std::string good = FormatStockLine(kGood) + "\n";
    const StockReadResult text = ReadText(kHeader + good + "\n" + GetParam().line + "\r\n" + good);
    ASSERT_EQ(text.error, PartListError::None);
    ExpectSameKinds(text.kinds, {kGood, kGood});
    EXPECT_EQ(text.leftOut.count, 1u);
    EXPECT_EQ(text.leftOut.named, (std::vector<StockSkippedRow>{{4, GetParam().problem}}));
    // One row takes the singular wording, "1 row" and "was"; the plural is checked in the tests
    // with seven and eight rows.
    EXPECT_EQ(StockSkippedMessage(text), "1 row of the file was left out:\nline 4: " +
                                             std::string(StockRowProblemText(GetParam().problem)));
    // The same line in a part list file's stock section.
    std::istringstream in("lumisect definition file\n1000 800\n10 10 1\nstock " + GetParam().line +
                          "\nSTOCK\t" + good);
    const PartListReadResult parts = ReadPartList(in, 0, 0);
    ASSERT_EQ(parts.error, PartListError::None);
    EXPECT_EQ(parts.content.parts, (std::vector<PartListEntry>{{10, 10, true}}));
    // Just one good kind is expected here, as this text holds only the one after the bad line.
    ExpectSameKinds(parts.content.stock, {kGood});
    // A line too long is passed over there as every such line of a part list file is.
    const std::vector<StockSkippedRow> named =
        GetParam().problem == StockRowProblem::TooLong
            ? std::vector<StockSkippedRow>{}
            : std::vector<StockSkippedRow>{{4, GetParam().problem}};
    EXPECT_EQ(parts.stockLeftOut.named, named);
}

// One character more than the 200 that the IdTooLong message allows.
const std::string kLongId(201, 'x');

// Fields are judged from left to right, and a missing field counts as a bad one: "3210" fails at
// the height. 1e39 is beyond the largest float, about 3.4e38. Trims that use up the sheet exactly,
// 50 + 50 of 100, leave no area. With 0.5 and 0.49999997 of 1 the sum rounds to 1 as a float, so
// nothing is left either. "10R-17" shows that the last trim must end before the id begins.
INSTANTIATE_TEST_SUITE_P(
    Lines, StockBadLineTest,
    testing::Values(BadLineCase{"0 2250 1 0 0 0 0 0 0", StockRowProblem::BadWidth},
                    BadLineCase{"-5 2250 1 0 0 0 0 0 0", StockRowProblem::BadWidth},
                    BadLineCase{"wide 2250 1 0 0 0 0 0 0", StockRowProblem::BadWidth},
                    BadLineCase{"1e39 2250 1 0 0 0 0 0 0", StockRowProblem::BadWidth},
                    BadLineCase{"0x10 2250 1 0 0 0 0 0 0", StockRowProblem::BadWidth},
                    BadLineCase{"3210,5 2250 1 0 0 0 0 0 0", StockRowProblem::BadWidth},
                    BadLineCase{"3210 nan 1 0 0 0 0 0 0", StockRowProblem::BadHeight},
                    BadLineCase{"3210", StockRowProblem::BadHeight},
                    BadLineCase{"3210 2250 -1 0 0 0 0 0 0", StockRowProblem::BadQuantity},
                    BadLineCase{"3210 2250 1.5 0 0 0 0 0 0", StockRowProblem::BadQuantity},
                    BadLineCase{"3210 2250 many 0 0 0 0 0 0", StockRowProblem::BadQuantity},
                    BadLineCase{"3210 2250 1 -3 0 0 0 0 0", StockRowProblem::BadCost},
                    BadLineCase{"3210 2250 1 cheap 0 0 0 0 0", StockRowProblem::BadCost},
                    BadLineCase{"3210 2250 1", StockRowProblem::BadCost},
                    BadLineCase{"3210 2250 1 0 2 0 0 0 0", StockRowProblem::BadOffcut},
                    BadLineCase{"3210 2250 1 0", StockRowProblem::BadOffcut},
                    BadLineCase{"3210 2250 1 0 0 -1 0 0 0", StockRowProblem::BadTrimLeft},
                    BadLineCase{"3210 2250 1 0 0 0 x 0 0", StockRowProblem::BadTrimRight},
                    BadLineCase{"3210 2250 1 0 0 0 0 inf 0", StockRowProblem::BadTrimTop},
                    BadLineCase{"3210 2250 1 0 0 0 0 0", StockRowProblem::BadTrimBottom},
                    BadLineCase{"3210 2250 1 0 0 0 0 0 10R-17", StockRowProblem::BadTrimBottom},
                    BadLineCase{"100 100 1 0 0 50 50 0 0", StockRowProblem::NoTrimmedArea},
                    BadLineCase{"100 100 1 0 0 0 0 60 41", StockRowProblem::NoTrimmedArea},
                    // Left in double, but not in the floats the searches take the sheet in.
                    BadLineCase{"1 1 1 0 0 0.5 0.49999997 0 0", StockRowProblem::NoTrimmedArea},
                    BadLineCase{"100 100 1 0 0 0 0 0 0 " + kLongId, StockRowProblem::IdTooLong},
                    BadLineCase{std::string(kLongestPartLine + 1, '1'), StockRowProblem::TooLong}));

// A plain TEST can share the suite name with the TEST_P above, because the instantiated tests run
// under Files/StockTextReadTest.
TEST(StockTextReadTest, AnIdOfTheLongestLengthCountsCharactersNotBytes) {
    std::string id;
    for (std::size_t i = 0; i < kLongestStockId; ++i) {
        id += "\xC3\xA9"; // é, two bytes
    }
    // The id is 200 characters but 400 bytes, so a limit counted in bytes would leave this row
    // out.
    const StockReadResult result = ReadText(kHeader + "100 100 1 0 0 0 0 0 0 " + id + "\n");
    ASSERT_EQ(result.kinds.size(), 1u);
    EXPECT_EQ(result.kinds[0].id, id);
    // One more character makes 201, which the check refuses even though the size, quantity and
    // cost are valid.
    EXPECT_EQ(CheckStockKind(Kind(id + "e", 1, 1, 1, 1)), StockRowProblem::IdTooLong);
}

TEST(StockTextReadTest, RefusesAnotherHeader) {
    // Besides an empty file and another file's header, this covers near misses: one blank after
    // the header, or more words behind it, is refused, although capitals are accepted. Two of the
    // texts hold a valid row, which must not be read without the right header.
    for (const char* text :
         {"", "lumisect definition file\n100 100 1 0 0 0 0 0 0\n", "lumisect stock file \n",
          "100 100 1 0 0 0 0 0 0\n", "lumisect stock file and more than a header\n"}) {
        const StockReadResult result = ReadText(text);
        EXPECT_EQ(result.error, PartListError::WrongFormat) << text;
        EXPECT_TRUE(result.kinds.empty());
        EXPECT_EQ(StockErrorMessage(result), "The sofware doesn't rcognize the file's format");
    }
}

TEST(StockTextReadTest, StopsAfterTheMostKindsAListHolds) {
    std::string text = kHeader;
    // Runs to the limit inclusive, so it writes one row too many: K-0 to K-32767 are 32768 rows,
    // and the last one kept is K-32766.
    for (std::size_t i = 0; i <= kKeptStockKinds; ++i) {
        text += "100 100 1 0 0 0 0 0 0 K-" + std::to_string(i) + "\n";
    }
    const StockReadResult result = ReadText(text);
    ASSERT_EQ(result.kinds.size(), kKeptStockKinds);
    EXPECT_EQ(result.kinds.back().id, "K-32766");
    EXPECT_TRUE(result.leftOut.tooManyKinds);
    // The message has no count of rows, because kinds past the limit are reported by the flag and
    // not as bad rows.
    EXPECT_EQ(StockSkippedMessage(result),
              "The file has more than 32767 kinds of stock: the others were left out");
}

TEST(StockMessageTest, NamesTheFirstRowsLeftOutAndCountsTheRest) {
    std::string text = kHeader;
    for (int i = 0; i < 7; ++i) {
        text += "100 100 1 0 0 0 0 0 " + std::string(i % 2 == 0 ? "-1" : "x") + "\n";
    }
    const StockReadResult result = ReadText(text);
    EXPECT_TRUE(result.kinds.empty());
    // The count goes on after the named rows stop: five are named, and 7 - 5 gives the "2 more" of
    // the last line.
    EXPECT_EQ(result.leftOut.count, 7u);
    EXPECT_EQ(StockSkippedMessage(result), "7 rows of the file were left out:\n"
                                           "line 2: the bottom trim is not a number of 0 or more\n"
                                           "line 3: the bottom trim is not a number of 0 or more\n"
                                           "line 4: the bottom trim is not a number of 0 or more\n"
                                           "line 5: the bottom trim is not a number of 0 or more\n"
                                           "line 6: the bottom trim is not a number of 0 or more\n"
                                           "and 2 more");
    // With nothing left out the message is empty, so a caller can take an empty text to mean that
    // there is nothing to report.
    EXPECT_EQ(StockSkippedMessage(ReadText(kHeader)), "");
}

TEST(StockMessageTest, EveryProblemHasItsReason) {
    // Written out by hand, so a new StockRowProblem must be added here to be checked; the loop
    // walks this table and not the enum. The flaw reasons are tested for their wording alone. None
    // has an empty text.
    const std::pair<StockRowProblem, const char*> texts[] = {
        {StockRowProblem::TooLong, "the row is too long"},
        {StockRowProblem::BadWidth, "the width is not a number above 0"},
        {StockRowProblem::BadHeight, "the height is not a number above 0"},
        {StockRowProblem::BadQuantity, "the quantity is not a whole number of 0 or more"},
        {StockRowProblem::BadCost, "the cost is not a number of 0 or more"},
        {StockRowProblem::BadOffcut, "the offcut mark is not yes, no, 1 or 0"},
        {StockRowProblem::BadTrimLeft, "the left trim is not a number of 0 or more"},
        {StockRowProblem::BadTrimRight, "the right trim is not a number of 0 or more"},
        {StockRowProblem::BadTrimTop, "the top trim is not a number of 0 or more"},
        {StockRowProblem::BadTrimBottom, "the bottom trim is not a number of 0 or more"},
        {StockRowProblem::NoTrimmedArea, "the trims leave no area of the sheet"},
        {StockRowProblem::IdTooLong, "the id is longer than 200 characters"},
        {StockRowProblem::BadFlaw, "a flaw is not four numbers: left, top, width and height"},
        {StockRowProblem::FlawNoArea, "a flaw's width or height is not above 0"},
        {StockRowProblem::FlawOutside, "a flaw lies outside its sheet"},
        {StockRowProblem::FlawNoKind, "the flaw follows no kind of stock"},
        {StockRowProblem::TooManyFlaws, "the file has more than 65536 flaws"},
        {StockRowProblem::None, ""}};
    for (const auto& [problem, text] : texts) {
        EXPECT_EQ(StockRowProblemText(problem), text);
    }
}

// ---------------------------------------------------------------------------------------------
// CSV

class StockCsvReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(StockCsvReadTest, ReadsTheKinds) {
    const StockReadResult result = ReadCsv(GetParam().text);
    ASSERT_EQ(result.error, PartListError::None);
    EXPECT_EQ(result.leftOut.count, 0u) << StockSkippedMessage(result);
    ExpectSameKinds(result.kinds, GetParam().kinds);
}

// An absent column acts like an empty cell. A given cost wins over the default, as in O-2, which
// is an offcut yet keeps its 25. Column names match in either case, and when one appears twice the
// first is taken, so "second id" is ignored. With semicolons 3210,5 reads as 3210.5, which the
// text form refuses.
INSTANTIATE_TEST_SUITE_P(
    Files, StockCsvReadTest,
    testing::Values(
        // Empty cells: unlimited, the area as the cost (0 for an offcut), no offcut, no trims.
        ReadCase{
            "Defaults", "width,height\n3210,2250\n", {Kind("", 3210, 2250, kUnlimited, 7222500)}},
        ReadCase{"DashForUnlimited",
                 "width;height;quantity\n3210;2250;-\n",
                 {Kind("", 3210, 2250, kUnlimited, 7222500)}},
        ReadCase{"BlankCells",
                 "Id,Width,Height,Quantity,Cost,Offcut,TrimLeft,TrimRight,TrimTop,TrimBottom\n"
                 "Jumbo,6000,3210,,,,,,,\n"
                 "O-1,800,600,1,,yes,,,,\n"
                 "O-2,800,600,1,25,1,,5,,\n",
                 {Kind("Jumbo", 6000, 3210, kUnlimited, 19260000),
                  Kind("O-1", 800, 600, 1, 0, true),
                  Kind("O-2", 800, 600, 1, 25, true, {0, 5, 0, 0})}},
        ReadCase{"AnyOrderCaseAndOtherColumns",
                 "\xEF\xBB\xBF"
                 "TRIMTOP,Note,height,WIDTH,offcut,id,Id\r\n"
                 "10,thin,2250,3210,No,\"R-17, rack 2\",second id\r\n",
                 {Kind("R-17, rack 2", 3210, 2250, kUnlimited, 7222500, false, {0, 0, 10, 0})}},
        ReadCase{"SemicolonsWithDecimalCommas",
                 "Id;Width;Height;Quantity;Cost;Offcut;TrimLeft\n"
                 "\"A 1\";3210,5;2250;2;12,25;false;1,5\n",
                 {Kind("A 1", 3210.5F, 2250, 2, 12.25, false, {1.5F, 0, 0, 0})}}));

TEST(StockCsvReadTest, LeavesOutBadRowsByLine) {
    const StockReadResult result = ReadCsv("Id,Width,Height,Quantity,Cost,Offcut,TrimTop\n"
                                           "a,0,100,,,,\n"
                                           "b,100,,,,,\n"
                                           "c,100,100,-2,,,\n"
                                           "d,100,100,lots,,,\n"
                                           "\n"
                                           "e,100,100,,-1,,\n"
                                           "f,100,100,,,maybe,\n"
                                           "g,100,100,,,,-1\n"
                                           "h,100,100,,,,100\n"
                                           "i,100,100,3,,,99.5\n");
    ASSERT_EQ(result.error, PartListError::None);
    // A trim of 99.5 leaves half a unit, which is enough. The default cost is that of the full
    // sheet, 100 x 100 = 10000, and is not lowered by the trim.
    ExpectSameKinds(result.kinds, {Kind("i", 100, 100, 3, 10000, false, {0, 0, 99.5F, 0})});
    EXPECT_EQ(result.leftOut.count, 8u);
    EXPECT_EQ(StockSkippedMessage(result),
              "8 rows of the file were left out:\n"
              "line 2: the width is not a number above 0\n"
              "line 3: the height is not a number above 0\n"
              "line 4: the quantity is not a whole number of 0 or more\n"
              "line 5: the quantity is not a whole number of 0 or more\n"
              "line 7: the cost is not a number of 0 or more\n"
              "and 3 more");
    const std::vector<StockSkippedRow> rest(result.leftOut.named.begin(),
                                            result.leftOut.named.end());
    // Rows f, g and h are counted but not named, so their reasons are not seen here; the next test
    // covers them.
    EXPECT_EQ(rest.size(), kNamedSkippedRows);
}

// Puts each bad row in a file of its own, where it is the first one left out and so is named with
// its reason.
TEST(StockCsvReadTest, TheLastRowsProblems) {
    const std::string longId = "\"" + std::string(kLongestStockId + 1, 'x') + "\"";
    // The first pair has its type written out because the braced ones after it have none to deduce
    // it from. The last row is over the length limit and also has too long an id: the length of
    // the row must be the reason given.
    for (const auto& [row, problem] :
         {std::pair<std::string, StockRowProblem>{"100,100,,,maybe,", StockRowProblem::BadOffcut},
          {"100,100,,,,-1", StockRowProblem::BadTrimTop},
          {"100,100,,,,100", StockRowProblem::NoTrimmedArea},
          {"100,100,,,,," + longId, StockRowProblem::IdTooLong},
          {"100,100,,,,," + std::string(kLongestCsvRow, 'x'), StockRowProblem::TooLong}}) {
        const StockReadResult result =
            ReadCsv("Width,Height,Quantity,Cost,Offcut,TrimTop,Id\n" + row + "\n");
        EXPECT_TRUE(result.kinds.empty()) << row.substr(0, 40);
        // The failure text shows just the first 40 characters, as the last row is thousands long.
        EXPECT_EQ(result.leftOut.named, (std::vector<StockSkippedRow>{{2, problem}}))
            << row.substr(0, 40);
    }
}

// A CSV file needs both size columns; here Height is absent, and the valid cells below do not
// help.
TEST(StockCsvReadTest, RefusesAFileWithoutWidthAndHeightColumns) {
    const StockReadResult result = ReadCsv("Id,Width,Quantity\nR-1,100,2\n");
    EXPECT_EQ(result.error, PartListError::WrongFormat);
    // WrongFormat stands for three different messages in these tests, so StockErrorMessage has to
    // look at more of the result than the error code.
    EXPECT_EQ(StockErrorMessage(result),
              "The file's first row must name its Width and Height columns");
    const StockReadResult tooLong = ReadCsv(std::string(kLongestCsvRow + 1, 'w') + "\n");
    EXPECT_EQ(tooLong.error, PartListError::WrongFormat);
    EXPECT_EQ(StockErrorMessage(tooLong),
              "The file's first row is too long: a row may have at most 4096 characters");
}

// ---------------------------------------------------------------------------------------------
// The part list file's stock section

TEST(PartListStockTest, AListWithoutStockIsWrittenAsBefore) {
    // The content gets no stock, and the text must then have no stock line at all.
    const PartListContent content{1000, 800, {{250, 120.5F, false}, {300, 300, true}}};
    EXPECT_EQ(FormatPartList(content),
              "lumisect definition file\r\n1000 800\r\n250 120.5 0\r\n300 300 1\r\n");
}

TEST(PartListStockTest, TheStockFollowsThePartsAndReadsBack) {
    PartListContent content{1000, 800, {{250, 120.5F, false}}};
    content.stock = {Kind("R-17", 3210, 2250, 12, 7222500, false, {15, 15, 10, 10}),
                     Kind("Floß 4 mm", 6000, 3210, kUnlimited, 19260000)};
    const std::string text = FormatPartList(content);
    // After the word stock comes the same line that a stock file would hold, with the id last and
    // a dash for unlimited.
    EXPECT_EQ(text, "lumisect definition file\r\n1000 800\r\n250 120.5 0\r\n"
                    "stock 3210 2250 12 7.2225e+06 0 15 15 10 10 R-17\r\n"
                    "stock 6000 3210 - 1.926e+07 0 0 0 0 0 Floß 4 mm\r\n");
    std::istringstream in(text);
    const PartListReadResult result = ReadPartList(in, 0, 0);
    ASSERT_EQ(result.error, PartListError::None);
    EXPECT_EQ(result.content, content);
    ExpectSameKinds(result.content.stock, content.stock);
    EXPECT_EQ(result.stockLeftOut.count, 0u);
    // A different stock makes a different content.
    PartListContent other = content;
    // Changes one trim of the second kind and nothing else, so the comparison below fails if
    // equality leaves out the stock or its trims.
    other.stock[1].trims.top = 1;
    EXPECT_FALSE(other == content);
}

TEST(PartListStockTest, StockLinesPastTheMostKindsAreLeftOutAndThePartsKept) {
    std::string text = "lumisect definition file\n1000 800\n";
    for (std::size_t i = 0; i <= kKeptStockKinds; ++i) {
        text += "stock 100 100 1 0 0 0 0 0 0\n";
    }
    // A part after the stock lines, so the reader must go on past the limit and not stop there as
    // it may in a stock file.
    text += "20 30 0\n";
    std::istringstream in(text);
    const PartListReadResult result = ReadPartList(in, 0, 0);
    EXPECT_EQ(result.content.stock.size(), kKeptStockKinds);
    EXPECT_TRUE(result.stockLeftOut.tooManyKinds);
    EXPECT_EQ(result.content.parts, (std::vector<PartListEntry>{{20, 30, false}}));
}

TEST(PartListStockTest, TheFilesTheProgramWroteBeforeOpenWithoutStock) {
    std::size_t read = 0;
    // Throws if the folder cannot be opened, so a wrong path fails the test at once.
    for (const fs::directory_entry& entry : fs::directory_iterator(LUMISECT_FIXTURES)) {
        if (entry.path().extension() != ".txt") {
            continue;
        }
        const PartListReadResult result = ReadPartListFile(entry.path(), 640, 480);
        if (result.error != PartListError::None) {
            continue; // not a part list file
        }
        ++read;
        EXPECT_TRUE(result.content.stock.empty()) << entry.path();
        EXPECT_EQ(result.stockLeftOut.count, 0u) << entry.path();
    }
    // Files that do not read as part lists are passed over, so without this count the test would
    // pass having checked nothing.
    EXPECT_GT(read, 10u);
}

// ---------------------------------------------------------------------------------------------
// Files

class StockFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The test's name and the clock together give a folder of its own to each test, also when
        // several run at once or an earlier run left its folder behind.
        const auto tag = std::chrono::steady_clock::now().time_since_epoch().count();
        m_folder = fs::temp_directory_path() /
                   ("lumisect-stock-" +
                    std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    "-" + std::to_string(tag));
        fs::create_directories(m_folder);
    }

    void TearDown() override {
        std::error_code error;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test. It runs after a failed ASSERT too.
        fs::remove_all(m_folder, error);
    }

    fs::path m_folder;
};

TEST_F(StockFileTest, WritesAndReadsBothFormsByTheExtension) {
    const std::vector<StockKind> kinds = {
        Kind("R-17", 3210, 2250, 12, 7222500, false, {15, 15, 10, 10}),
        NewOffcutStock("O-1 (plan 1, pane 2)", 812.5F, 400)};
    for (const char* name : {"stock.txt", "stock.CSV"}) {
        const fs::path path = m_folder / name;
        // The style is given only to the writer. ReadStockFile gets just the path and has to find
        // out from the file that it uses semicolons and decimal commas, as in 812,5.
        ASSERT_EQ(WriteStockFile(path, kinds, kSemicolonCsv), PartListError::None);
        const StockReadResult result = ReadStockFile(path);
        ASSERT_EQ(result.error, PartListError::None) << name;
        EXPECT_EQ(result.fromCsv, IsCsvPath(path));
        ExpectSameKinds(result.kinds, kinds);
    }
}

TEST_F(StockFileTest, NamesTheColumnsASaveWouldNotWriteBack) {
    const fs::path path = m_folder / "stock.csv";
    {
        // Binary mode keeps the line ends as written on every platform. The block closes the
        // stream, so the text is on disk before it is read.
        std::ofstream out(path, std::ios::binary);
        out << "Note,width,HEIGHT,TrimTop,Price,,trimtop\n1,100,100,0,5,,0\n";
    }
    // The names come in file order and in their own spelling. The second trimtop is listed because
    // TrimTop already took that column, and the column without a name is not listed.
    EXPECT_EQ(StockCsvColumnsNotKept(path), (std::vector<std::string>{"Note", "Price", "trimtop"}));
    // An absent file gives an empty list and no error, so saving to a new path has nothing to warn
    // about.
    EXPECT_TRUE(StockCsvColumnsNotKept(m_folder / "absent.csv").empty());
    EXPECT_EQ(ReadStockFile(path).otherColumns, StockCsvColumnsNotKept(path));
}

TEST_F(StockFileTest, AFileThatCannotBeReadIsAnErrorAndNoShorterList) {
    EXPECT_EQ(ReadStockFile(m_folder / "absent.txt").error, PartListError::CannotOpen);
    EXPECT_EQ(ReadStockFile(m_folder / "absent.csv").error, PartListError::CannotOpen);
    // Some systems open a folder as a stream and fail only at the first read, but the answer must
    // be CannotOpen there as well.
    EXPECT_EQ(ReadStockFile(m_folder).error, PartListError::CannotOpen);
    EXPECT_EQ(StockErrorMessage(ReadStockFile(m_folder)), "Cannot Open file");
    // A missing parent folder is not created; the write reports CannotSave.
    EXPECT_EQ(WriteStockFile(m_folder / "missing" / "stock.txt", {}), PartListError::CannotSave);

    const std::string good = FormatStockList(std::vector{kGood, kGood});
    for (const bool bCsv : {false, true}) {
        const std::string text = bCsv ? FormatStockCsv(std::vector{kGood, kGood}) : good;
        // The type of exception decides the expected error: a failure of the stream gives
        // CannotRead, bad_alloc gives NoMemory. By default an istream swallows what its buffer
        // throws and sets badbit, so a reader that looked only at the stream's state could not
        // tell the two apart.
        test::FailingStreamBuf<std::ios_base::failure> failing(text);
        std::istream failingIn(&failing);
        const StockReadResult failed = bCsv ? ReadStockCsv(failingIn) : ReadStockList(failingIn);
        EXPECT_EQ(failed.error, PartListError::CannotRead);
        // Must be empty although the text holds two good kinds, so that a list cut short cannot be
        // taken for the whole and saved over the file.
        EXPECT_TRUE(failed.kinds.empty());
        EXPECT_EQ(StockErrorMessage(failed), "Cannot Read file");

        test::FailingStreamBuf<std::bad_alloc> noMemory(text);
        std::istream noMemoryIn(&noMemory);
        const StockReadResult full = bCsv ? ReadStockCsv(noMemoryIn) : ReadStockList(noMemoryIn);
        EXPECT_EQ(full.error, PartListError::NoMemory);
        EXPECT_TRUE(full.kinds.empty());
    }
}

} // namespace
} // namespace lumisect
