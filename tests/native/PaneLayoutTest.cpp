// The geometry of the layout drawing without a window: the scale, the pixel
// rectangles of a pane's pieces in drawing order, the label texts and where DrawText puts
// them. The expected numbers are worked out by hand in the comments.
#include "result/PaneLayout.h"
#include "HandJobs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace lumisect {

// For readable failures; found by argument-dependent lookup, so it stands in this namespace.
static void PrintTo(const RectEdges& rect, std::ostream* os) {
    *os << "{" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << "}";
}

namespace {

TEST(LayoutScale, AWiderPaneFillsTheWidthATallerOneTheHeight) {
    // 355 / 1000 = 0.355 is below 430 / 800 = 0.5375.
    EXPECT_DOUBLE_EQ(LayoutScale(1000, 800), 355.0 / 1000.0);
    EXPECT_EQ(PaneArea(1000, 800, LayoutScale(1000, 800)), (RectEdges{0, 0, 355, 284}));
    // 430 / 1600 = 0.26875 is below 0.355; 1000 x 0.26875 = 268.75.
    EXPECT_DOUBLE_EQ(LayoutScale(1000, 1600), 430.0 / 1600.0);
    EXPECT_EQ(PaneArea(1000, 1600, LayoutScale(1000, 1600)), (RectEdges{0, 0, 268, 430}));
    // The drawing area's own proportions fill it exactly, at one pixel a unit.
    EXPECT_DOUBLE_EQ(LayoutScale(355, 430), 1.0);
    EXPECT_EQ(PaneArea(355, 430, 1.0), (RectEdges{0, 0, 355, 430}));
}

TEST(LayoutScale, TheFilledSideCanBeAPixelShortAsTheRuleHasIt) {
    // 430 / 3210 in double precision times 3210 is 429.99999999999994, truncated to 429;
    // 2000 x that scale is 267.91...
    const double scale = LayoutScale(2000, 3210);
    EXPECT_DOUBLE_EQ(scale, 430.0 / 3210.0);
    EXPECT_EQ(PaneArea(2000, 3210, scale), (RectEdges{0, 0, 267, 429}));
}

TEST(PixelConversion, TruncatesTowardZero) {
    EXPECT_EQ(ToPixel(100, 0.355), 35);   // 35.5
    EXPECT_EQ(ToPixel(410, 0.355), 145);  // 145.54999999999998
    EXPECT_EQ(ToPixel(250.5, 0.355), 88); // 88.9275
    EXPECT_EQ(ToPixel(0.1, 0.355), 0);
    EXPECT_EQ(ToPixel(2.99, 1), 2);
    EXPECT_EQ(ToPixel(-1.5, 1), -1);
    EXPECT_EQ(ToPixel(std::numeric_limits<double>::quiet_NaN(), 1), 0);
    EXPECT_EQ(ToPixel(1e300, 1), 1000000000);
    EXPECT_EQ(ToPixel(-std::numeric_limits<double>::infinity(), 1), -1000000000);
}

TEST(PixelConversion, AFarEdgeIsTheScaledSumNotTheSumOfScaledEdges) {
    // 1.5 + 1.5 = 3 pixels; trunc(1.5) + trunc(1.5) would be 2.
    EXPECT_EQ(FarEdgeToPixel(1.5f, 1.5f, 1.0), 3);
    // (0.25 + 0.25) x 2 = 1 pixel, against 0 + 0; (410.5 + 101) x 0.5 = 255.75.
    EXPECT_EQ(FarEdgeToPixel(0.25f, 0.25f, 2.0), 1);
    EXPECT_EQ(FarEdgeToPixel(410.5f, 101.0f, 0.5), 255);
    EXPECT_EQ(ToPixel(0.25, 2.0) + ToPixel(0.25, 2.0), 0);
}

TEST(PieceExtents, ATurnedPartLiesWithItsEnteredHeightAlongX) {
    const CuttingJob job = test::HandJob(0, 0, {400, 201}, {300, 101});
    const PieceExtents upright = PlacementExtents(job, Placement{0, 0, 1, 1, 1});
    EXPECT_EQ(upright.horizontal, 400.0f);
    EXPECT_EQ(upright.vertical, 300.0f);
    const PieceExtents turned = PlacementExtents(job, Placement{0, 0, 2, 1, 0});
    EXPECT_EQ(turned.horizontal, 101.0f);
    EXPECT_EQ(turned.vertical, 201.0f);

    const PieceExtents scrap = ScrapExtents(Scrap{211, 410.5f, 511.5f, 250, 0, 1});
    EXPECT_EQ(scrap.horizontal, 101.0f);
    EXPECT_EQ(scrap.vertical, 39.0f);
    // The double difference 0.30000000000000004 rounded to single precision.
    const PieceExtents thin = ScrapExtents(Scrap{0, 0.1f, 0.4f, 1, 0, 1});
    EXPECT_EQ(thin.horizontal,
              static_cast<float>(static_cast<double>(0.4f) - static_cast<double>(0.1f)));
}

// A main pane of 710 x 860 draws at exactly half a pixel a unit.
class PaneLayoutTest : public testing::Test {
protected:
    void SetUp() override {
        m_job = test::HandJob(710, 860, {400, 201, 50}, {300, 101, 30});
        m_solution.placements = {
            {0, 0, 1, 1, 1},      // 400 x 300 at the origin of pane 1
            {0, 0, 3, 2, 1},      // pane 2
            {0, 410.5f, 2, 1, 0}, // turned: 101 wide, 201 high
        };
        // By ascending area, as a plan keeps them.
        m_solution.scraps = {
            {211, 410.5f, 511.5f, 250, 101.0 * 39.0, 1},
            {310, 0, 710, 860, 710.0 * 550.0, 1},
            {40, 0, 710, 860, 710.0 * 820.0, 2},
        };
        ASSERT_DOUBLE_EQ(LayoutScale(710, 860), 0.5);
    }

    CuttingJob m_job;
    Solution m_solution;
};

TEST_F(PaneLayoutTest, PartsInPlacementOrderThenScrapsFromTheLast) {
    const std::vector<LayoutPiece> pieces = LayOutPane(m_job, m_solution, 1, 0.5);
    ASSERT_EQ(pieces.size(), 4u);

    EXPECT_EQ(pieces[0].kind, PieceKind::Part);
    EXPECT_EQ(pieces[0].index, 0u);
    EXPECT_EQ(pieces[0].order, 1);
    EXPECT_EQ(pieces[0].rect, (RectEdges{0, 0, 200, 150}));
    EXPECT_EQ(pieces[0].extents.horizontal, 400.0f);
    EXPECT_EQ(pieces[0].extents.vertical, 300.0f);

    // left trunc(205.25), right trunc((410.5 + 101) x 0.5) = trunc(255.75), bottom 100.5.
    EXPECT_EQ(pieces[1].kind, PieceKind::Part);
    EXPECT_EQ(pieces[1].index, 2u);
    EXPECT_EQ(pieces[1].order, 2);
    EXPECT_EQ(pieces[1].rect, (RectEdges{205, 0, 255, 100}));
    EXPECT_EQ(pieces[1].extents.horizontal, 101.0f);
    EXPECT_EQ(pieces[1].extents.vertical, 201.0f);

    // The larger scrap stands later in the list and is drawn first.
    EXPECT_EQ(pieces[2].kind, PieceKind::Scrap);
    EXPECT_EQ(pieces[2].index, 1u);
    EXPECT_EQ(pieces[2].order, 0);
    EXPECT_EQ(pieces[2].rect, (RectEdges{0, 155, 355, 430}));
    EXPECT_EQ(pieces[2].extents.horizontal, 710.0f);
    EXPECT_EQ(pieces[2].extents.vertical, 550.0f);

    // trunc(205.25), trunc(105.5), trunc(255.75), trunc(125).
    EXPECT_EQ(pieces[3].kind, PieceKind::Scrap);
    EXPECT_EQ(pieces[3].index, 0u);
    EXPECT_EQ(pieces[3].rect, (RectEdges{205, 105, 255, 125}));
    EXPECT_EQ(pieces[3].extents.horizontal, 101.0f);
    EXPECT_EQ(pieces[3].extents.vertical, 39.0f);
}

TEST_F(PaneLayoutTest, OtherPanesRecordsAreLeftOut) {
    const std::vector<LayoutPiece> pieces = LayOutPane(m_job, m_solution, 2, 0.5);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].kind, PieceKind::Part);
    EXPECT_EQ(pieces[0].order, 3);
    EXPECT_EQ(pieces[0].rect, (RectEdges{0, 0, 25, 15}));
    EXPECT_EQ(pieces[1].kind, PieceKind::Scrap);
    EXPECT_EQ(pieces[1].index, 2u);
    EXPECT_EQ(pieces[1].rect, (RectEdges{0, 20, 355, 430}));

    // A pane without records shows only the grey.
    EXPECT_TRUE(LayOutPane(m_job, m_solution, 3, 0.5).empty());
}

TEST(PieceLabels, DimensionsAtTopAndLeftThenTheOrderNumberOfAPart) {
    LayoutPiece part;
    part.kind = PieceKind::Part;
    part.order = 12;
    part.extents = {400, 0.1f};
    LayoutPiece scrap = part;
    scrap.kind = PieceKind::Scrap;
    scrap.order = 0;

    const std::vector<PieceLabel> all = PieceLabels(part, {true, true, DimensionFormat::Decimal});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].text, "400");
    EXPECT_EQ(all[0].place, LabelPlace::TopCentre);
    EXPECT_EQ(all[0].colour, LayoutRgb(192, 192, 192));
    EXPECT_EQ(all[1].text, "0.1"); // the float widened: 0.100000001490116 with six digits
    EXPECT_EQ(all[1].place, LabelPlace::LeftMiddle);
    EXPECT_EQ(all[1].colour, LayoutRgb(192, 192, 192));
    EXPECT_EQ(all[2].text, "12");
    EXPECT_EQ(all[2].place, LabelPlace::Centre);
    EXPECT_EQ(all[2].colour, LayoutRgb(0, 0, 0));

    const std::vector<PieceLabel> orderOnly =
        PieceLabels(part, {true, false, DimensionFormat::Decimal});
    ASSERT_EQ(orderOnly.size(), 1u);
    EXPECT_EQ(orderOnly[0].text, "12");

    // A scrap never shows an order number.
    const std::vector<PieceLabel> scrapLabels =
        PieceLabels(scrap, {true, true, DimensionFormat::Decimal});
    ASSERT_EQ(scrapLabels.size(), 2u);
    EXPECT_EQ(scrapLabels[0].place, LabelPlace::TopCentre);
    EXPECT_EQ(scrapLabels[1].place, LabelPlace::LeftMiddle);
    EXPECT_TRUE(PieceLabels(scrap, {true, false, DimensionFormat::Decimal}).empty());

    // Both boxes off: outlined rectangles only.
    EXPECT_TRUE(PieceLabels(part, {false, false, DimensionFormat::Decimal}).empty());
}

TEST(PieceLabels, TextsInTheCurrentDisplayFormat) {
    EXPECT_EQ(DimensionLabel(1234567.f, DimensionFormat::Decimal), "1.23457e+06");
    EXPECT_EQ(DimensionLabel(250.5f, DimensionFormat::Decimal), "250.5");
    EXPECT_EQ(DimensionLabel(24.5f, DimensionFormat::Fractional), "24\" 1/2");
    // A whole number of inches shows without a fraction.
    EXPECT_EQ(DimensionLabel(12.0f, DimensionFormat::Fractional), "12\"");
    EXPECT_EQ(DimensionLabel(0.1f, DimensionFormat::Fractional), "0\" 3/32");

    LayoutPiece part;
    part.kind = PieceKind::Part;
    part.order = 3;
    part.extents = {30.25f, 12.0f};
    const std::vector<PieceLabel> labels =
        PieceLabels(part, {false, true, DimensionFormat::Fractional});
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "30\" 1/4");
    EXPECT_EQ(labels[1].text, "12\"");
}

TEST(PlaceLabel, WhereDrawTextPutsASingleLine) {
    // 100 x 40 at (10, 20), text 30 x 13: x = (10 + 110 - 30) / 2 = 45,
    // y = 20 + 40 / 2 - 13 / 2 = 34.
    const RectEdges piece{10, 20, 110, 60};
    const LabelBox top = PlaceLabel(piece, LabelPlace::TopCentre, 30, 13);
    EXPECT_EQ(top.text, (RectEdges{45, 20, 75, 33}));
    EXPECT_EQ(top.visible, top.text);
    const LabelBox left = PlaceLabel(piece, LabelPlace::LeftMiddle, 30, 13);
    EXPECT_EQ(left.text, (RectEdges{10, 34, 40, 47}));
    const LabelBox centre = PlaceLabel(piece, LabelPlace::Centre, 30, 13);
    EXPECT_EQ(centre.text, (RectEdges{45, 34, 75, 47}));

    // Odd sizes round toward zero: (10 + 111 - 30) / 2 = 45, 20 + 41 / 2 - 13 / 2 = 34.
    const LabelBox odd = PlaceLabel(RectEdges{10, 20, 111, 61}, LabelPlace::Centre, 30, 13);
    EXPECT_EQ(odd.text, (RectEdges{45, 34, 75, 47}));
}

TEST(PlaceLabel, ALabelLongerThanItsPieceIsCutAtThePiece) {
    // 21 x 10 at the origin, text 50 x 13: x = (0 + 21 - 50) / 2 = -29 / 2 = -14 (toward
    // zero), y = 0 + 10 / 2 - 13 / 2 = -1.
    const RectEdges piece{0, 0, 21, 10};
    const LabelBox top = PlaceLabel(piece, LabelPlace::TopCentre, 50, 13);
    EXPECT_EQ(top.text, (RectEdges{-14, 0, 36, 13}));
    EXPECT_EQ(top.visible, piece);
    const LabelBox centre = PlaceLabel(piece, LabelPlace::Centre, 50, 13);
    EXPECT_EQ(centre.text, (RectEdges{-14, -1, 36, 12}));
    EXPECT_EQ(centre.visible, piece);
    const LabelBox left = PlaceLabel(piece, LabelPlace::LeftMiddle, 50, 13);
    EXPECT_EQ(left.text, (RectEdges{0, -1, 50, 12}));
    EXPECT_EQ(left.visible, piece);

    // A piece narrower than a pixel shows nothing of it.
    const LabelBox none = PlaceLabel(RectEdges{5, 0, 5, 10}, LabelPlace::TopCentre, 8, 13);
    EXPECT_EQ(none.visible.right, none.visible.left);
}

} // namespace
} // namespace lumisect
