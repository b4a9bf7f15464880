// The stacks parts come off the table in, as the part list file and the CSV file carry them,
// and as the list's rows hand them to a save and to the job.
#include "partlist/PartListCells.h"
#include "partlist/PartListCsv.h"
#include "partlist/PartListFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace lumisect {

// Defined with the part list file's tests.
void PrintTo(const PartListEntry& part, std::ostream* out);

// GoogleTest finds a PrintTo by the namespace of the type it prints, so this one stands outside
// the unnamed namespace. The problem is printed as its enum number, since a scoped or plain enum
// goes through the cast alike.
void PrintTo(const StackSkippedLine& line, std::ostream* out) {
    *out << "{line " << line.line << ", problem " << static_cast<int>(line.problem) << '}';
}
// Only declared here, so the test program must link a definition of it.
void PrintTo(const CsvSkippedRow& row, std::ostream* out);

namespace {

// Reads from memory, so the reader gets the line ends just as a test spells them: the tests pass
// both \r\n and bare \n.
PartListReadResult ReadList(const std::string& text) {
    std::istringstream in(text);
    return ReadPartList(in, 1000, 1000);
}

CsvReadResult ReadCsv(const std::string& text) {
    std::istringstream in(text);
    return ReadPartListCsv(in);
}

// Makes an unrotated part that is in a stack. Stack 0 at sequence 0 is a real place, so InStack(w,
// h, 0, 0) is not equal to an entry whose stack is left out, such as {300, 300, true}.
PartListEntry InStack(float width, float height, int stack, int sequence) {
    return {width, height, false, {stack, sequence}};
}

const std::string kHeader = "lumisect definition file\r\n";

TEST(PartListStackFileTest, StacksFollowTheStockAndReadBack) {
    PartListContent content{
        1000, 800, {InStack(250, 120.5f, 3, 2), {300, 300, true}, InStack(100, 50, 0, 0)}};
    // With a stock line in the list, the expected text also fixes the order of the sections:
    // parts, then stock, then stacks.
    content.stock.push_back(MainPaneStock(1000, 800));
    const std::string text = FormatPartList(content);
    // A stack line holds the part's order number counted from 1, its stack and its sequence. The
    // second part has no stack and gets no line, yet it still counts, so the third part is written
    // as "stack 3 0 0" and not as "stack 2 0 0".
    EXPECT_EQ(text, kHeader + "1000 800\r\n250 120.5 0\r\n300 300 1\r\n100 50 0\r\n"
                              "stock 1000 800 - 800000 0 0 0 0 0\r\n"
                              "stack 1 3 2\r\nstack 3 0 0\r\n");
    const PartListReadResult read = ReadList(text);
    ASSERT_EQ(read.error, PartListError::None);
    EXPECT_EQ(read.content, content);
    EXPECT_EQ(read.stacksLeftOut.count, 0u);
}

TEST(PartListStackFileTest, AListWithoutStacksHasNoStackLine) {
    const PartListContent content{1000, 800, {{250, 120.5f, false}, {300, 300, true}}};
    EXPECT_EQ(FormatPartList(content), kHeader + "1000 800\r\n250 120.5 0\r\n300 300 1\r\n");
}

TEST(PartListStackFileTest, StackLinesNameThePartLinesWhereverTheyStand) {
    // The second part line does not fit the main pane: its stack goes with it, and the third
    // keeps the stack its line number gives. A line with no numbers is no part line.
    const PartListReadResult read =
        ReadList("lumisect definition file\n1000 1000\nSTACK 3 7 1\n100 100 0\n2000 1 0\n"
                 "no part\n200 200 1\nstack 2 5 5\n\tStack 1 +4 9\n");
    ASSERT_EQ(read.error, PartListError::None);
    // The part lines count 1 for 100 x 100, 2 for 2000 x 1 and 3 for 200 x 200. "STACK 3 7 1"
    // comes before them all and still reaches the 200 x 200, which is second in the list by then.
    // Matching by place in the finished list would lose it.
    EXPECT_EQ(read.content.parts,
              (std::vector<PartListEntry>{InStack(100, 100, 4, 9), {200, 200, true, {7, 1}}}));
    EXPECT_EQ(read.stacksLeftOut.count, 0u);
}

TEST(PartListStackFileTest, BadStackLinesAreNamedAndThePartsKept) {
    const PartListReadResult read =
        ReadList("lumisect definition file\n1000 1000\n100 100 0\n200 200 0\n"
                 "stack 0 1 1\n"           // line 5
                 "stack 3 1 1\n"           // line 6: there are two part lines
                 "stack 1 -1 0\n"          // line 7
                 "stack 1 1.5 0\n"         // line 8
                 "stack 1 1 x\n"           // line 9
                 "stack 1 1\n"             // line 10
                 "stack 1 1 1 1\n"         // line 11
                 "stack 2 1 99999999999\n" // line 12: past any int
                 "stack 1 2 3\n"
                 "stack 1 4 4\n"); // line 14: part 1 has its stack
    ASSERT_EQ(read.error, PartListError::None);
    EXPECT_EQ(read.content.parts,
              (std::vector<PartListEntry>{InStack(100, 100, 2, 3), {200, 200, false}}));
    EXPECT_EQ(read.stacksLeftOut.count, 9u);
    EXPECT_EQ(read.stacksLeftOut.named,
              (std::vector<StackSkippedLine>{{5, StackProblem::NoSuchPart},
                                             {6, StackProblem::NoSuchPart},
                                             {7, StackProblem::BadStack},
                                             {8, StackProblem::BadStack},
                                             {9, StackProblem::BadSequence}}));
    EXPECT_EQ(StackLeftOutMessage(read.stacksLeftOut),
              "9 rows of the file were left out:\n"
              "line 5: there is no part of that order number\n"
              "line 6: there is no part of that order number\n"
              "line 7: the stack is not a whole number of 0 or more\n"
              "line 8: the stack is not a whole number of 0 or more\n"
              "line 9: the sequence is not a whole number of 0 or more\n"
              "and 4 more");
    // The rest, one at a time, for their reasons.
    for (const auto& [line, problem] :
         {std::pair{"stack 1 1", StackProblem::BadSequence},
          std::pair{"stack 1 1 1 1", StackProblem::ExtraItems},
          std::pair{"stack 2 1 99999999999", StackProblem::BadSequence}}) {
        SCOPED_TRACE(line);
        const PartListReadResult one =
            ReadList(std::string("lumisect definition file\n1000 1000\n1 1 0\n2 2 0\n") + line);
        EXPECT_EQ(one.stacksLeftOut.named, (std::vector<StackSkippedLine>{{5, problem}}));
    }
    // The first stack is 0 at sequence 0, so this also shows that a part in stack 0 counts as
    // having one. A check for a nonzero stack would let the second line through.
    const PartListReadResult twice =
        ReadList("lumisect definition file\n1000 1000\n1 1 0\nstack 1 0 0\nstack 1 0 1\n");
    EXPECT_EQ(twice.stacksLeftOut.named,
              (std::vector<StackSkippedLine>{{5, StackProblem::TwoStacks}}));
    EXPECT_EQ(twice.content.parts, (std::vector<PartListEntry>{InStack(1, 1, 0, 0)}));
}

TEST(PartListStackFileTest, OneMessageNamesTheStockAndStackLinesLeftOutInTheirOrder) {
    const PartListReadResult read =
        ReadList("lumisect definition file\n1000 1000\n1 1 0\nstack 2 0 0\nstock x\n"
                 "stack 1 0 0\nstack 1 0 1\n");
    EXPECT_EQ(PartListLeftOutMessage(read), "3 rows of the file were left out:\n"
                                            "line 4: there is no part of that order number\n"
                                            "line 5: the width is not a number above 0\n"
                                            "line 7: the part has a stack already");
    // With nothing left out the message is empty, without even a heading.
    EXPECT_EQ(PartListLeftOutMessage(ReadList("lumisect definition file\n1 1\n1 1 0\n")), "");
}

// The name becomes part of the GoogleTest test name, so it must be unique and made of letters,
// digits or underscores.
struct CsvStackCase {
    const char* name;
    std::string text;
    std::vector<PartListEntry> parts;
    std::vector<CsvSkippedRow> skipped = {};
};

void PrintTo(const CsvStackCase& c, std::ostream* out) {
    *out << c.name;
}

// The cases run under the suite name Files/CsvStackTest. The plain TESTs below share the name
// CsvStackTest but do not use this fixture, so a filter on one form does not pick the other.
class CsvStackTest : public testing::TestWithParam<CsvStackCase> {};

TEST_P(CsvStackTest, ReadsTheStacksAndNamesTheRowsLeftOut) {
    const CsvStackCase& c = GetParam();
    const CsvReadResult result = ReadCsv(c.text);
    // A row left out is no error of the file: the read succeeds and the good rows are kept.
    ASSERT_EQ(result.error, PartListError::None);
    EXPECT_EQ(result.parts, c.parts);
    EXPECT_EQ(result.skipped, c.skipped);
    // Stack and Sequence are kept: a save loses neither.
    EXPECT_TRUE(result.otherColumns.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, CsvStackTest,
    testing::Values(
        // Each part of a row's quantity is in the row's stack, at the row's sequence.
        CsvStackCase{"StacksWithQuantities",
                     "Width,Height,Quantity,Stack,Sequence\n250,120,2,3,1\n300,300,1,,\n"
                     "10,10,1,0,\n",
                     {InStack(250, 120, 3, 1),
                      InStack(250, 120, 3, 1),
                      {300, 300, false},
                      InStack(10, 10, 0, 0)}},
        CsvStackCase{"ColumnsInAnyOrderAndCase",
                     "SEQUENCE;height;Stack;width\n4;120,5;+2;250\n",
                     {InStack(250, 120.5f, 2, 4)}},
        CsvStackCase{"BadStacks",
                     "width,height,stack,sequence\n"
                     "1,1,-1,0\n"  // line 2
                     "1,1,1.5,0\n" // line 3
                     "1,1,a,0\n"   // line 4
                     "1,1,1,-2\n"  // line 5
                     "1,1,,3\n"    // line 6: a sequence in no stack
                     "5,5,1,2\n",
                     {InStack(5, 5, 1, 2)},
                     {{2, CsvRowProblem::BadStack},
                      {3, CsvRowProblem::BadStack},
                      {4, CsvRowProblem::BadStack},
                      {5, CsvRowProblem::BadSequence},
                      {6, CsvRowProblem::NoStack}}}),
    [](const testing::TestParamInfo<CsvStackCase>& param) { return param.param.name; });

TEST(CsvStackTest, TheReasonsOfARowLeftOut) {
    const CsvReadResult result = ReadCsv("width,height,stack,sequence\n1,1,x,\n1,1,,1\n1,1,1,y\n");
    EXPECT_EQ(CsvSkippedMessage(result), "3 rows of the file were left out:\n"
                                         "line 2: the stack is not a whole number of 0 or more\n"
                                         "line 3: the sequence has no stack\n"
                                         "line 4: the sequence is not a whole number of 0 or more");
}

TEST(CsvStackTest, TheStackColumnsAreWrittenOnlyForAListWithStacks) {
    const std::vector<PartListEntry> stacked = {InStack(250, 120.5f, 3, 2), {300, 300, true}};
    const std::string text = FormatPartListCsv(stacked, kSemicolonCsv);
    // One part in a stack is enough to bring in both columns. The other part gets empty cells, not
    // zeros, because a 0 would read back as stack 0.
    EXPECT_EQ(text, "Width;Height;Quantity;Rotation;Stack;Sequence\r\n250;120,5;1;no;3;2\r\n"
                    "300;300;1;yes;;\r\n");
    // The reader is not told the separator, so it has to find the semicolons and decimal commas
    // from the text itself.
    EXPECT_EQ(ReadCsv(text).parts, stacked);
    EXPECT_EQ(FormatPartListCsv(std::vector<PartListEntry>{{300, 300, true}}),
              "Width,Height,Quantity,Rotation\r\n300,300,1,yes\r\n");
}

TEST(PartRowStackTest, TheListsRowsCarryTheirStacksToTheJobAndToASave) {
    const std::vector<PartCells> cells = {{"250", "120", "No", {4, 1}}, {"300", "300", "Yes"}};
    const std::vector<PartRow> rows = ReadPartRows(cells, DimensionFormat::Decimal);
    // This has to stop the test on failure, as the lines below index both rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].stack.stack, 4);
    EXPECT_EQ(rows[0].stack.sequence, 1);
    EXPECT_FALSE(rows[1].stack.InStack());
    EXPECT_EQ(PartListOfRows(1000, 1000, rows).parts,
              (std::vector<PartListEntry>{InStack(250, 120, 4, 1), {300, 300, true}}));
    // The format governs how sizes are shown. The stack must come through as the same numbers in
    // fractional format too.
    const ShownPartList shown =
        ShowPartList({1000, 1000, {InStack(250, 120, 4, 1)}}, DimensionFormat::Fractional);
    ASSERT_EQ(shown.rows.size(), 1u);
    EXPECT_EQ(shown.rows[0].stack.stack, 4);
    EXPECT_EQ(shown.rows[0].stack.sequence, 1);
}

} // namespace
} // namespace lumisect
