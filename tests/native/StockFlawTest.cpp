// The flaws of a stock kind as the stock file, its CSV form and the part list file carry them.
#include "SameBits.h"
#include "partlist/PartListFile.h"
#include "partlist/StockFile.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace lumisect {

// Defined with the stock file's tests.
void PrintTo(const StockSkippedRow& row, std::ostream* out);

namespace {

using test::SameBits;

// The flaws are given by their edges, left, top, right and bottom, not by width and height as the
// files hold them. Id J and cost 1 appear literally in the expected texts below, as do the
// quantity and trims left at their defaults, so a change here changes those texts too.
StockKind Sheet(float width, float height, std::vector<Flaw> flaws = {}) {
    StockKind kind;
    kind.id = "J";
    kind.width = width;
    kind.height = height;
    kind.cost = 1;
    kind.flaws = std::move(flaws);
    return kind;
}

StockReadResult ReadText(const std::string& text) {
    std::istringstream in(text);
    return ReadStockList(in);
}

StockReadResult ReadCsv(const std::string& text) {
    std::istringstream in(text);
    return ReadStockCsv(in);
}

// Compares flaws and nothing else of a kind; the tests that care about ids, sizes or costs call
// SameStockLists as well.
void ExpectSameFlawBits(const std::vector<StockKind>& actual,
                        const std::vector<StockKind>& expected) {
    // The sizes are asserted before anything is indexed. A failed ASSERT returns from this helper
    // alone, so the calling test goes on with its next check.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        ASSERT_EQ(actual[k].flaws.size(), expected[k].flaws.size()) << "kind " << k;
        for (std::size_t f = 0; f < actual[k].flaws.size(); ++f) {
            const Flaw& a = actual[k].flaws[f];
            const Flaw& e = expected[k].flaws[f];
            // The four edges are judged in one check, so that a single wrong edge prints the whole
            // flaw as it was read.
            EXPECT_TRUE(SameBits(a.left, e.left) && SameBits(a.top, e.top) &&
                        SameBits(a.right, e.right) && SameBits(a.bottom, e.bottom))
                << "kind " << k << " flaw " << f << ": " << a.left << ' ' << a.top << ' ' << a.right
                << ' ' << a.bottom;
        }
    }
}

// Flaws with fractional edges, at the sheet's edges and as large as the sheet.
const std::vector<StockKind> kFlawed = {
    Sheet(6000, 3210, {{1200, 800, 1215, 810}, {0.1f, 0.2f, 0.3f, 3210}, {1e-3f, 0, 5999.99f, 7}}),
    Sheet(3210, 2250), Sheet(100, 100, {{0, 0, 100, 100}})};

// Memory holds edges and the files hold width and height, so each round trip subtracts and then
// adds again. Edges such as 0.1 to 0.3 and 0.001 to 5999.99 are where rounding in either step
// could move the last bit of a right or bottom edge.
TEST(StockFlawTest, EveryFormReadsTheFlawsBackBitForBit) {
    const StockReadResult text = ReadText(FormatStockList(kFlawed));
    ExpectSameFlawBits(text.kinds, kFlawed);
    EXPECT_TRUE(SameStockLists(text.kinds, kFlawed));
    for (const CsvStyle style : {kCommaCsv, kSemicolonCsv}) {
        SCOPED_TRACE(style.separator);
        // The first kind has three flaws, so in the semicolon form its cell contains the separator
        // itself and has to survive quoting, and its fractions are written with decimal commas.
        const StockReadResult csv = ReadCsv(FormatStockCsv(kFlawed, style));
        EXPECT_EQ(csv.leftOut.count, 0u);
        ExpectSameFlawBits(csv.kinds, kFlawed);
        EXPECT_TRUE(SameStockLists(csv.kinds, kFlawed));
    }
    // The third form holds the stock beside a sheet size and a part, so the reader has to tell the
    // stock and flaw lines from the part lines.
    PartListContent list{1000, 1000, {{10, 10, false}}, kFlawed};
    std::istringstream in(FormatPartList(list));
    const PartListReadResult read = ReadPartList(in, 0, 0);
    EXPECT_EQ(read.stockLeftOut.count, 0u);
    ExpectSameFlawBits(read.content.stock, kFlawed);
    EXPECT_TRUE(SameStockLists(read.content.stock, kFlawed));
}

TEST(StockFlawTest, FlawsAreWrittenAfterTheirKindAndOnlyWhereThereAreAny) {
    const std::vector<StockKind> kinds = {Sheet(6000, 3210, {{1200, 800, 1215, 810.5f}}),
                                          Sheet(3210, 2250)};
    // A flaw line holds left, top, width and height: 1215 - 1200 = 15 and 810.5 - 800 = 10.5. It
    // names no kind, so its place straight after the kind's line is what ties the two together.
    EXPECT_EQ(FormatStockList(kinds), "lumisect stock file\r\n"
                                      "6000 3210 - 1 0 0 0 0 0 J\r\n"
                                      "flaw 1200 800 15 10.5\r\n"
                                      "3210 2250 - 1 0 0 0 0 0 J\r\n");
    // One kind with flaws is enough to give the whole file the Flaws column, which leaves the
    // second row with an empty last cell. A lone flaw contains no separator and stays unquoted.
    EXPECT_EQ(FormatStockCsv(kinds, kSemicolonCsv),
              "Id;Width;Height;Quantity;Cost;Offcut;TrimLeft;TrimRight;TrimTop;TrimBottom;Flaws\r\n"
              "J;6000;3210;;1;no;0;0;0;0;1200 800 15 10,5\r\n"
              "J;3210;2250;;1;no;0;0;0;0;\r\n");
    // Here a kind's line starts with the word stock, while the flaw line is the same as in the
    // stock file.
    PartListContent list{1000, 1000, {}, kinds};
    EXPECT_EQ(FormatPartList(list), "lumisect definition file\r\n1000 1000\r\n"
                                    "stock 6000 3210 - 1 0 0 0 0 0 J\r\n"
                                    "flaw 1200 800 15 10.5\r\n"
                                    "stock 3210 2250 - 1 0 0 0 0 0 J\r\n");
    // Two flaws in a semicolon file are quoted, the groups separated by semicolons.
    EXPECT_EQ(
        FormatStockCsv(std::vector{Sheet(10, 10, {{0, 0, 1, 1}, {2, 2, 3, 3}})}, kSemicolonCsv),
        "Id;Width;Height;Quantity;Cost;Offcut;TrimLeft;TrimRight;TrimTop;TrimBottom;Flaws\r\n"
        "J;10;10;;1;no;0;0;0;0;\"0 0 1 1;2 2 1 1\"\r\n");
    // Without flaws, the columns the files had before.
    EXPECT_EQ(FormatStockCsv(std::vector{Sheet(10, 10)}),
              "Id,Width,Height,Quantity,Cost,Offcut,TrimLeft,TrimRight,TrimTop,TrimBottom\r\n"
              "J,10,10,,1,no,0,0,0,0\r\n");
}

TEST(StockFlawTest, BadFlawLinesAreNamedAndTheKindsKept) {
    const StockReadResult read = ReadText("lumisect stock file\n"
                                          "flaw 1 1 1 1\n" // line 2: no kind yet
                                          "100 50 - 1 0 0 0 0 0 A\n"
                                          "FLAW 10 10 5 5\n"   // kept, the word in any case
                                          "flaw 10 10 0 5\n"   // line 5
                                          "flaw 10 10 5 -1\n"  // line 6
                                          "flaw -1 0 5 5\n"    // line 7
                                          "flaw 96 0 5 5\n"    // line 8: past the right edge
                                          "flaw 0 46 5 5\n"    // line 9: past the bottom
                                          "flaw 1 2 3\n"       // line 10
                                          "flaw 1 2 3 x\n"     // line 11
                                          "flaw 1 2 3 4 5\n"   // line 12
                                          "flaw 1 2 3 1e400\n" // line 13
                                          "0 50 - 1 0 0 0 0 0 B\n"
                                          "flaw 1 1 1 1\n"); // line 15: its kind left out
    ASSERT_EQ(read.error, PartListError::None);
    ASSERT_EQ(read.kinds.size(), 1u);
    ExpectSameFlawBits(read.kinds, {Sheet(100, 50, {{10, 10, 15, 15}})});
    EXPECT_EQ(read.leftOut.count, 12u);
    EXPECT_EQ(read.leftOut.named,
              (std::vector<StockSkippedRow>{{2, StockRowProblem::FlawNoKind},
                                            {5, StockRowProblem::FlawNoArea},
                                            {6, StockRowProblem::FlawNoArea},
                                            {7, StockRowProblem::FlawOutside},
                                            {8, StockRowProblem::FlawOutside}}));
    // The rest, one at a time.
    for (const auto& [line, problem] : {std::pair{"flaw 0 46 5 5", StockRowProblem::FlawOutside},
                                        std::pair{"flaw 1 2 3", StockRowProblem::BadFlaw},
                                        std::pair{"flaw 1 2 3 x", StockRowProblem::BadFlaw},
                                        std::pair{"flaw 1 2 3 4 5", StockRowProblem::BadFlaw},
                                        std::pair{"flaw 1 2 3 1e400", StockRowProblem::BadFlaw}}) {
        SCOPED_TRACE(line);
        const StockReadResult one =
            ReadText(std::string("lumisect stock file\n100 50 - 1 0 0 0 0 0\n") + line);
        EXPECT_EQ(one.leftOut.named, (std::vector<StockSkippedRow>{{3, problem}}));
        EXPECT_EQ(one.kinds.size(), 1u);
    }
    // The flaw runs from 99 to 99 + 5 = 104 on a sheet 100 wide. One row takes the singular
    // wording, and the message ends without a line break.
    EXPECT_EQ(StockSkippedMessage(ReadText("lumisect stock file\n100 50 - 1 0 0 0 0 0\n"
                                           "flaw 99 0 5 5\n")),
              "1 row of the file was left out:\nline 3: a flaw lies outside its sheet");
}

// In the CSV form the flaws are a cell of their kind's row, so one bad flaw drops the whole kind,
// unlike a bad line in the stock file.
TEST(StockFlawTest, ACsvRowWithABadFlawIsLeftOut) {
    const StockReadResult read =
        ReadCsv("width;height;flaws\n"
                "100;50;\"10,5 0 1 1; 20 20 2,5 2\"\n" // kept, decimal commas
                "100;50;1 2 3\n"                       // line 3
                "100;50;\"0 0 1 1;90 0 20 1\"\n"       // line 4
                "100;50;0 0 0 1\n"                     // line 5
                "100;50;;\n");                         // kept, no flaws
    ASSERT_EQ(read.error, PartListError::None);
    // 10,5 0 1 1 ends at 10.5 + 1 = 11.5 and 20 20 2,5 2 ends at 22.5 and 22. The space after the
    // semicolon between the groups does no harm, and the empty cell of the last row gives a kind
    // without flaws.
    ExpectSameFlawBits(
        read.kinds, {Sheet(100, 50, {{10.5f, 0, 11.5f, 1}, {20, 20, 22.5f, 22}}), Sheet(100, 50)});
    EXPECT_EQ(read.leftOut.named, (std::vector<StockSkippedRow>{{3, StockRowProblem::BadFlaw},
                                                                {4, StockRowProblem::FlawOutside},
                                                                {5, StockRowProblem::FlawNoArea}}));
    // The heading flaws, in lower case, is recognised as a known column; otherwise it would be
    // listed here.
    EXPECT_TRUE(read.otherColumns.empty());
}

TEST(StockFlawTest, APartListsFlawBelongsToTheStockLineBeforeIt) {
    std::istringstream in("lumisect definition file\n1000 1000\nflaw 0 0 1 1\n10 10 0\n"
                          "stock 100 50 - 1 0 0 0 0 0 A\nflaw 1 1 2 2\nflaw 0 0 200 1\n"
                          "stock 0 50 - 1 0 0 0 0 0 B\nflaw 1 1 2 2\n");
    const PartListReadResult read = ReadPartList(in, 0, 0);
    ASSERT_EQ(read.error, PartListError::None);
    EXPECT_EQ(read.content.parts.size(), 1u);
    ExpectSameFlawBits(read.content.stock, {Sheet(100, 50, {{1, 1, 3, 3}})});
    EXPECT_EQ(read.stockLeftOut.named,
              (std::vector<StockSkippedRow>{{3, StockRowProblem::FlawNoKind},
                                            {7, StockRowProblem::FlawOutside},
                                            {8, StockRowProblem::BadWidth},
                                            {9, StockRowProblem::FlawNoKind}}));
    EXPECT_EQ(PartListLeftOutMessage(read), "4 rows of the file were left out:\n"
                                            "line 3: the flaw follows no kind of stock\n"
                                            "line 7: a flaw lies outside its sheet\n"
                                            "line 8: the width is not a number above 0\n"
                                            "line 9: the flaw follows no kind of stock");
}

TEST(StockFlawTest, FlawsPastTheMostAFileHoldsAreLeftOut) {
    std::string text = "lumisect stock file\n10 10 - 1 0 0 0 0 0\n";
    // The bound is inclusive, so the text has one flaw more than the limit. The flaws are
    // identical, and each still counts: duplicates are not merged.
    for (std::size_t i = 0; i <= kKeptFlaws; ++i) {
        text += "flaw 1 1 1 1\n";
    }
    const StockReadResult read = ReadText(text);
    ASSERT_EQ(read.kinds.size(), 1u);
    EXPECT_EQ(read.kinds[0].flaws.size(), kKeptFlaws);
    // After the heading and the sheet, flaw i stands on line i + 3, so the one too many, with i
    // equal to kKeptFlaws, is on line kKeptFlaws + 3.
    EXPECT_EQ(read.leftOut.named,
              (std::vector<StockSkippedRow>{{kKeptFlaws + 3, StockRowProblem::TooManyFlaws}}));
}

// The check works on a kind in memory, where a flaw can have reversed edges or an infinite one,
// whichever form it came from.
TEST(StockFlawTest, AKindIsCheckedWithItsFlaws) {
    struct Case {
        Flaw flaw;
        StockRowProblem problem;
    };
    // On this 10 x 10 sheet a flaw may reach the edges exactly. Equal edges (5 to 5) and reversed
    // ones (6 down to 5) both count as no area. The infinite bottom also lies past the sheet, yet
    // the answer is BadFlaw, so that the edges are numbers is settled first.
    const Case cases[] = {
        {{0, 0, 10, 10}, StockRowProblem::None},
        {{5, 5, 5, 6}, StockRowProblem::FlawNoArea},
        {{5, 6, 6, 5}, StockRowProblem::FlawNoArea},
        {{-0.5f, 0, 1, 1}, StockRowProblem::FlawOutside},
        {{0, 0, 10.5f, 1}, StockRowProblem::FlawOutside},
        {{0, 0, 1, std::numeric_limits<float>::infinity()}, StockRowProblem::BadFlaw}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.problem));
        EXPECT_EQ(CheckStockKind(Sheet(10, 10, {c.flaw})), c.problem);
    }
}

} // namespace
} // namespace lumisect
