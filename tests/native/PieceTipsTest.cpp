// The piece tips' texts from the pieces of a laid-out pane: order and extents as drawn, in
// both display formats.
#include "result/PieceTips.h"
#include "HandJobs.h"
#include "result/PaneLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace lumisect;

const std::string kPartTitle =
    "<b><ct=0x0000FF><al_c>Individual part</b><br><ct=0x00AA00><hr=100%></ct><br>";
const std::string kScrapTitle =
    "<b><ct=0x0000FF><al_c>Unused scrap</b><br><ct=0x00AA00><hr=100%></ct><br>";

// One pane: part 1 upright, part 2 turned (entered 20.5 wide, 7.25 high), one scrap.
std::vector<LayoutPiece> Pieces() {
    const CuttingJob job = test::HandJob(100, 50, {30, 20.5f}, {12, 7.25f});
    Solution solution;
    solution.placements = {Placement{0, 0, 1, 1, 1}, Placement{0, 40, 2, 1, 0}};
    solution.scraps = {Scrap{20.5f, 40, 100, 50, 60 * 29.5, 1}};
    return LayOutPane(job, solution, 1, LayoutScale(job.MainPane().width, job.MainPane().height));
}

TEST(PieceTips, PartsGiveOrderAndTheExtentsAsDrawnScrapsTheirExtents) {
    const std::vector<LayoutPiece> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 3u);
    struct Case {
        std::size_t piece;
        DimensionFormat format;
        std::string expected;
    };
    const Case cases[] = {
        {0, DimensionFormat::Decimal, kPartTitle + "Order=1<br>Width=30<br>Height=12"},
        // Turned: the entered height lies along x and is its Width.
        {1, DimensionFormat::Decimal, kPartTitle + "Order=2<br>Width=7.25<br>Height=20.5"},
        {1, DimensionFormat::Fractional,
         kPartTitle + "Order=2<br>Width=7\" 1/4<br>Height=20\" 1/2"},
        // Whole inches show without a fraction.
        {0, DimensionFormat::Fractional, kPartTitle + "Order=1<br>Width=30\"<br>Height=12\""},
        {2, DimensionFormat::Decimal, kScrapTitle + "Width=60<br>Height=29.5"},
        {2, DimensionFormat::Fractional, kScrapTitle + "Width=60\"<br>Height=29\" 1/2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PieceTipText(pieces[c.piece], c.format), c.expected) << c.piece;
    }
}

// A scrap the job keeps as a new offcut: its id on its piece, "keep" and the id as its label
// whatever else shows, and a tip that says it is kept; a scrap too small to keep stays one.
TEST(PieceTips, AKeptOffcutSaysSoWithItsId) {
    CuttingRules rules;
    rules.keepOffcuts = {40, 40};
    const CuttingJob job({MainPaneStock(100, 50)}, {Part{0, 30, 12, 0}}, rules);
    Solution solution;
    solution.placements = {Placement{0, 0, 1, 1, 1}};
    solution.scraps = {Scrap{12, 0, 30, 50, 18 * 30, 1}, Scrap{0, 30, 100, 50, 70 * 50, 1}};
    const std::vector<LayoutPiece> pieces = LayOutPane(job, solution, 1, LayoutScale(100, 50));
    ASSERT_EQ(pieces.size(), 3u);
    // Drawn from the last scrap to the first: the 70 x 50 (O1), then the 30 x 38, too small.
    EXPECT_EQ(pieces[1].offcutId, "O1");
    EXPECT_EQ(pieces[2].offcutId, "");
    const std::string kOffcutTitle =
        "<b><ct=0x0000FF><al_c>Offcut to keep</b><br><ct=0x00AA00><hr=100%></ct><br>";
    EXPECT_EQ(PieceTipText(pieces[1], DimensionFormat::Decimal),
              kOffcutTitle + "Id=O1<br>Width=70<br>Height=50");
    EXPECT_EQ(PieceTipText(pieces[1], DimensionFormat::Fractional),
              kOffcutTitle + "Id=O1<br>Width=70\"<br>Height=50\"");
    EXPECT_EQ(PieceTipText(pieces[2], DimensionFormat::Decimal),
              kScrapTitle + "Width=30<br>Height=38");
    const LabelOptions none{false, false, DimensionFormat::Decimal};
    const std::vector<PieceLabel> labels = PieceLabels(pieces[1], none);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "keep O1");
    EXPECT_EQ(labels[0].place, LabelPlace::Centre);
    EXPECT_TRUE(PieceLabels(pieces[2], none).empty());
}

// Where the tip answers: the drawn rectangle moved to (20, 20) on the dialog, and never
// less than a pixel each way, so that no tool is left without area (which would make it
// answer over the whole dialog).
TEST(PieceTips, ToolRectangleIsTheDrawnOneMovedAndAtLeastOnePixel) {
    struct Case {
        RectEdges drawn;
        RectEdges tool;
    };
    const Case cases[] = {
        {{0, 0, 30, 12}, {20, 20, 50, 32}},
        {{5, 7, 5, 19}, {25, 27, 26, 39}},   // narrower than a pixel
        {{5, 7, 16, 7}, {25, 27, 36, 28}},   // lower than a pixel
        {{354, 429, 354, 429}, {374, 449, 375, 450}},
    };
    for (const Case& c : cases) {
        LayoutPiece piece;
        piece.rect = c.drawn;
        EXPECT_EQ(PieceToolRect(piece), c.tool) << c.drawn.left << "," << c.drawn.top;
    }

    // Parts of 5 x 5 on a main pane of 10000 x 10000 are a fifth of a pixel on screen.
    const CuttingJob job = test::HandJob(10000, 10000, {5, 5}, {5, 5});
    Solution solution;
    solution.placements = {Placement{0, 0, 1, 1, 1}, Placement{9995, 9995, 2, 1, 1}};
    solution.scraps = {Scrap{0, 5, 10000, 9995, 9995.0 * 9995, 1}};
    for (const LayoutPiece& piece :
         LayOutPane(job, solution, 1, LayoutScale(job.MainPane().width, job.MainPane().height))) {
        const RectEdges tool = PieceToolRect(piece);
        EXPECT_GT(tool.right, tool.left) << piece.index;
        EXPECT_GT(tool.bottom, tool.top) << piece.index;
    }
}

} // namespace
