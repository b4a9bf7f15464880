// Where a tip stands next to the cursor and the outline of its balloon: the default tip,
// the flips at every screen edge, the last resort for tips larger than the screen, the
// shadow's move on left sides and the outline without pointer, corners or shadow.
#include "tooltip/BalloonGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using lumisect::BalloonOutline;
using lumisect::BalloonPlacement;
using lumisect::kBalloonMetrics;
using lumisect::RectEdges;
using lumisect::TipPoint;
using lumisect::TipSpan;

constexpr unsigned kPointer = lumisect::kBalloonPointer;
constexpr unsigned kShadow = lumisect::kBalloonShadow;
constexpr unsigned kRound = lumisect::kBalloonRoundCorners;
constexpr unsigned kDefaultStyle = 0x27; // pointer, shadow, round corners, icon centred
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

TEST(BalloonGeometry, DefaultTipStandsBelowTheCursorWithItsPointerRisingToIt) {
    const lumisect::BalloonShape shape = lumisect::ShapeBalloon(
        {100, 100}, 200, 80, kScreenWidth, kScreenHeight, 3, kDefaultStyle, kBalloonMetrics);
    const BalloonPlacement& placement = shape.placement;
    EXPECT_EQ(placement.usedSide, 3u);
    EXPECT_EQ(placement.window, (RectEdges{84, 100, 286, 182}));
    EXPECT_EQ(placement.windowWidth, 202);
    EXPECT_EQ(placement.windowHeight, 82);
    EXPECT_EQ(placement.bodyWidth, 196);
    EXPECT_EQ(placement.bodyHeight, 76);

    const BalloonOutline& outline = shape.outline;
    EXPECT_EQ(outline.body, (RectEdges{0, 16, 196, 76}));
    EXPECT_EQ(outline.bodyRegion, (RectEdges{0, 16, 197, 77}));
    EXPECT_TRUE(outline.roundCorners);
    EXPECT_EQ(outline.ellipseWidth, 16);
    EXPECT_EQ(outline.ellipseHeight, 16);
    ASSERT_TRUE(outline.hasPointer);
    // From the cursor straight down the cursor's column to the body's top edge at y = 16.
    EXPECT_EQ(outline.pointer[0], (TipPoint{16, 0}));
    EXPECT_EQ(outline.pointer[1], (TipPoint{16, 16}));
    EXPECT_EQ(outline.pointer[2], (TipPoint{28, 16}));
    EXPECT_TRUE(outline.hasShadow);
    EXPECT_EQ(outline.shadowDx, 4);
    EXPECT_EQ(outline.shadowDy, 4);
}

struct PlacementCase {
    const char* name;
    TipPoint cursor;
    int width;
    int height;
    unsigned side;
    unsigned style;
    unsigned usedSide;
    RectEdges window;
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name << ": cursor " << c.cursor.x << ", " << c.cursor.y << ", tip " << c.width
         << " x " << c.height << ", side " << c.side;
}

class BalloonPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(BalloonPlacementTest, StandsOnTheScreen) {
    const PlacementCase& c = GetParam();
    const BalloonPlacement placement = lumisect::PlaceBalloon(
        c.cursor, c.width, c.height, kScreenWidth, kScreenHeight, c.side, c.style, kBalloonMetrics);
    EXPECT_EQ(placement.usedSide, c.usedSide);
    EXPECT_EQ(placement.window, c.window);
    EXPECT_EQ(placement.windowWidth, c.width + 2);
    EXPECT_EQ(placement.windowHeight, c.height + 2);
}

// Sizes 200 x 80 unless the case is about the size; window edges are left, top, left + w + 2
// and top + h + 2.
INSTANTIATE_TEST_SUITE_P(
    Sides, BalloonPlacementTest,
    ::testing::Values(
        // Within 16 pixels of the left edge a right side starts at the edge.
        PlacementCase{"NearLeftEdge", {10, 100}, 200, 80, 3, kDefaultStyle, 3, {0, 100, 202, 182}},
        PlacementCase{
            "AtPointerDistance", {16, 100}, 200, 80, 3, kDefaultStyle, 3, {0, 100, 202, 182}},
        // Right side off the right edge: left of the cursor, moved by the shadow offset.
        PlacementCase{
            "NearRightEdge", {1000, 100}, 200, 80, 3, kDefaultStyle, 2, {820, 104, 1022, 186}},
        PlacementCase{
            "NearRightEdgeNoShadow", {1000, 100}, 200, 80, 3, kPointer, 2, {816, 100, 1018, 182}},
        // Right side that just fits: its right edge on the screen's.
        PlacementCase{
            "RightEdgeExactly", {840, 100}, 200, 80, 3, kPointer, 3, {824, 100, 1026, 182}},
        // Down side off the bottom edge: above the cursor.
        PlacementCase{
            "NearBottomEdge", {100, 700}, 200, 80, 3, kDefaultStyle, 1, {84, 620, 286, 702}},
        PlacementCase{
            "BottomRightCorner", {1000, 700}, 200, 80, 3, kDefaultStyle, 0, {820, 624, 1022, 706}},
        // Up side off the top edge: below the cursor.
        PlacementCase{"NearTopEdge", {500, 50}, 200, 80, 1, kDefaultStyle, 3, {484, 50, 686, 132}},
        // Left side off the left edge: right of the cursor, no shadow move any more.
        PlacementCase{
            "LeftSideNearLeftEdge", {100, 400}, 200, 80, 0, kDefaultStyle, 1, {84, 320, 286, 402}},
        PlacementCase{
            "LeftSideAtRightEdge", {1020, 400}, 200, 80, 2, kPointer, 2, {824, 400, 1026, 482}},
        // Left and up: moved by the shadow offset so the pointer ends at the cursor.
        PlacementCase{
            "LeftUpWithShadow", {500, 400}, 200, 80, 0, kDefaultStyle, 0, {320, 324, 522, 406}},
        // Larger than the screen: at its left or top edge, on the side last tried.
        PlacementCase{"WiderThanScreen", {500, 100}, 1100, 80, 3, kPointer, 2, {0, 100, 1102, 182}},
        PlacementCase{"WiderThanScreenWithShadow",
                      {500, 100},
                      1100,
                      80,
                      3,
                      kDefaultStyle,
                      2,
                      {4, 104, 1106, 186}},
        PlacementCase{"HigherThanScreen", {100, 100}, 200, 800, 3, kPointer, 1, {84, 0, 286, 802}}),
    [](const ::testing::TestParamInfo<PlacementCase>& param) { return param.param.name; });

TEST(BalloonGeometry, FitsExactlyUpToTheScreenEdges) {
    const auto& m = kBalloonMetrics;
    EXPECT_EQ(lumisect::FitHorizontally(3, 100, 924 + 16, kScreenWidth, m), (TipSpan{84, 1024}));
    EXPECT_FALSE(lumisect::FitHorizontally(3, 100, 924 + 17, kScreenWidth, m).has_value());
    // A left side's right edge is held at the screen's right edge.
    EXPECT_EQ(lumisect::FitHorizontally(2, 1020, 200, kScreenWidth, m), (TipSpan{824, 1024}));
    EXPECT_FALSE(lumisect::FitHorizontally(0, 100, 117, kScreenWidth, m).has_value());
    EXPECT_EQ(lumisect::FitVertically(1, 80, 80, kScreenHeight), (TipSpan{0, 80}));
    EXPECT_FALSE(lumisect::FitVertically(0, 79, 80, kScreenHeight).has_value());
    EXPECT_EQ(lumisect::FitVertically(3, 688, 80, kScreenHeight), (TipSpan{688, 768}));
    EXPECT_FALSE(lumisect::FitVertically(2, 689, 80, kScreenHeight).has_value());
}

TEST(BalloonGeometry, LeftUpPointerEndsAtTheCursorAfterTheShadowMove) {
    const lumisect::BalloonShape shape = lumisect::ShapeBalloon(
        {500, 400}, 200, 80, kScreenWidth, kScreenHeight, 0, kDefaultStyle, kBalloonMetrics);
    const BalloonOutline& outline = shape.outline;
    // The body stands above the pointer's band; the pointer's vertical edge lies on the
    // cursor's column, its base going left.
    EXPECT_EQ(outline.body, (RectEdges{0, 0, 196, 60}));
    EXPECT_EQ(outline.pointer[0], (TipPoint{180, 76}));
    EXPECT_EQ(outline.pointer[1], (TipPoint{180, 60}));
    EXPECT_EQ(outline.pointer[2], (TipPoint{168, 60}));
    EXPECT_EQ(shape.placement.window.left + outline.pointer[0].x, 500);
    EXPECT_EQ(shape.placement.window.top + outline.pointer[0].y, 400);
}

TEST(BalloonGeometry, PlainBalloonWithoutPointerKeepsThePointersBand) {
    const lumisect::BalloonShape shape = lumisect::ShapeBalloon(
        {100, 100}, 200, 80, kScreenWidth, kScreenHeight, 3, 0, kBalloonMetrics);
    // No shadow: the window is the tip plus 2 pixels and the body is the whole tip.
    EXPECT_EQ(shape.placement.window, (RectEdges{84, 100, 286, 182}));
    EXPECT_EQ(shape.placement.bodyWidth, 200);
    EXPECT_EQ(shape.placement.bodyHeight, 80);
    EXPECT_EQ(shape.outline.body, (RectEdges{0, 16, 200, 80}));
    EXPECT_EQ(shape.outline.bodyRegion, (RectEdges{0, 16, 201, 81}));
    EXPECT_FALSE(shape.outline.roundCorners);
    EXPECT_FALSE(shape.outline.hasPointer);
    EXPECT_FALSE(shape.outline.hasShadow);
}

TEST(BalloonGeometry, PlainMetricsGiveARectangleWithADegeneratePointer) {
    const lumisect::BalloonShape shape =
        lumisect::ShapeBalloon({100, 100}, 50, 20, kScreenWidth, kScreenHeight, 3,
                               kPointer | kShadow | kRound, lumisect::kPlainMetrics);
    EXPECT_EQ(shape.placement.window, (RectEdges{100, 100, 152, 122}));
    EXPECT_EQ(shape.outline.body, (RectEdges{0, 0, 50, 20}));
    EXPECT_EQ(shape.outline.ellipseWidth, 0);
    EXPECT_EQ(shape.outline.pointer[1], shape.outline.pointer[2]);
}

} // namespace
