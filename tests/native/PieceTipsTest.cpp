// The piece tips' texts from the pieces of a laid-out pane: order and extents as drawn, in
// both display formats.
#include "result/PieceTips.h"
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
    CuttingJob job;
    job.mainWidth = 100;
    job.mainHeight = 50;
    job.partWidths = {30, 20.5f};
    job.partHeights = {12, 7.25f};
    Solution solution;
    solution.placements = {Placement{0, 0, 1, 1, 1}, Placement{0, 40, 2, 1, 0}};
    solution.scraps = {Scrap{20.5f, 40, 100, 50, 60 * 29.5, 1}};
    return LayOutPane(job, solution, 1, LayoutScale(job.mainWidth, job.mainHeight));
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

} // namespace
