// Where a tip window stands and what shape it has, without a window: the placement next to
// the cursor with the flips that keep it on the screen, the body rectangle, the pointer
// triangle and the shadow offset. tooltip/Balloon.h turns the result into regions and a
// window position.
//
//   PlaceBalloon(cursor, width, height, screen, side, tipStyle, metrics)
//       -> window rectangle (screen), window size (width + 2, height + 2), used side,
//          body size (the tip size less the shadow offsets when there is a shadow)
//   BalloonOutlineOf(bodyWidth, bodyHeight, pointerTip, usedSide, tipStyle, metrics)
//       -> body rectangle, the rectangle its region is made from, the pointer triangle
//          (pointerTip in the window's client coordinates), corner ellipse, shadow offset
//   ShapeBalloon(...) -> both, the outline made with the cursor in window coordinates
//
// Tip sizes are those the tooltip measures: the shadow offsets are included when the style
// has a shadow. Metrics are the tooltip's eleven: 0, 1 corner ellipse, 2, 3 margins, 4, 5
// shadow offset, 6 pointer base width, 7 pointer height, 8 pointer distance from the body's
// side edge, 9, 10 frame size.
#pragma once

#include "measure/RectEdges.h"

#include <array>
#include <optional>

namespace lumisect {

// The bits of a tip style that shape the balloon (RTT_POINTER, RTT_SHADOW and
// RTT_ROUND_CORNERS of the tooltip window).
inline constexpr unsigned kBalloonPointer = 0x001;
inline constexpr unsigned kBalloonShadow = 0x002;
inline constexpr unsigned kBalloonRoundCorners = 0x004;

// Sides of the cursor (RTP_LEFT_UP 0, RTP_RIGHT_UP 1, RTP_LEFT_DOWN 2, RTP_RIGHT_DOWN 3).
// Left sides put the body left of the cursor, up sides above it.
constexpr bool IsLeftSide(unsigned side) {
    return side == 0 || side == 2;
}
constexpr bool IsUpSide(unsigned side) {
    return side == 0 || side == 1;
}
// 0 <-> 1 and 2 <-> 3; 0 <-> 2 and 1 <-> 3.
constexpr unsigned FlipHorizontally(unsigned side) {
    return side ^ 1u;
}
constexpr unsigned FlipVertically(unsigned side) {
    return side ^ 2u;
}

using BalloonMetrics = std::array<int, 11>;
// The tooltip's balloon metrics and its plain ones.
inline constexpr BalloonMetrics kBalloonMetrics{16, 16, 12, 12, 4, 4, 12, 16, 16, 1, 1};
inline constexpr BalloonMetrics kPlainMetrics{0, 0, 3, 1, 0, 0, 0, 0, 0, 1, 1};

struct TipPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TipPoint&, const TipPoint&) = default;
};

// One edge pair along an axis: [start, end).
struct TipSpan {
    int start = 0;
    int end = 0;
    friend bool operator==(const TipSpan&, const TipSpan&) = default;
};

// Left and right of a tip `width` wide on side `side` of the cursor column, on a screen
// `screenWidth` wide: left sides end metrics[8] right of the cursor (or at the screen's
// right edge), right sides start metrics[8] left of it (or at 0). Nothing when that leaves
// the screen.
std::optional<TipSpan> FitHorizontally(unsigned side, int cursorX, int width, int screenWidth,
                                       const BalloonMetrics& metrics);
// Top and bottom of a tip `height` high: up sides end at the cursor row, down sides start
// there. Nothing when that leaves the screen.
std::optional<TipSpan> FitVertically(unsigned side, int cursorY, int height, int screenHeight);

struct BalloonPlacement {
    // The window in screen coordinates, right and bottom exclusive: its top-left corner and
    // the size width + 2 by height + 2.
    RectEdges window;
    int windowWidth = 0;
    int windowHeight = 0;
    // The side after the flips; the tooltip keeps it as its used side.
    unsigned usedSide = 0;
    // The balloon without its shadow: width and height less metrics[4] and [5] with a
    // shadow, the tip size without.
    int bodyWidth = 0;
    int bodyHeight = 0;
};

// The placement of a tip of width x height for the cursor (screen coordinates) on a screen
// of screenWidth x screenHeight. The side flips horizontally when it does not fit and, when
// the other side does not fit either, the tip stands at the screen's left edge (left 0);
// likewise vertically, with the top edge as the last resort. With a shadow on a left side
// the window moves right and down by the shadow offset, so the pointer still ends at the
// cursor.
BalloonPlacement PlaceBalloon(TipPoint cursor, int width, int height, int screenWidth,
                              int screenHeight, unsigned side, unsigned tipStyle,
                              const BalloonMetrics& metrics);

struct BalloonOutline {
    // The body without the band reserved for the pointer (metrics[7] above it for down
    // sides, below it for up sides, kept whether or not a pointer is drawn).
    RectEdges body;
    // The corners the body's region is made from: body's, with right and bottom one pixel
    // further, as CreateRoundRectRgn and CreateRectRgn take them.
    RectEdges bodyRegion;
    bool roundCorners = false;
    int ellipseWidth = 0;
    int ellipseHeight = 0;
    // The triangle: the pointer's tip, then the two ends of its base on the body's edge.
    // Only with hasPointer.
    bool hasPointer = false;
    std::array<TipPoint, 3> pointer{};
    // The shadow is the balloon moved by (shadowDx, shadowDy). Only with hasShadow.
    bool hasShadow = false;
    int shadowDx = 0;
    int shadowDy = 0;
};

// The balloon outline for a body of bodyWidth x bodyHeight (from (0, 0)) whose pointer ends
// at pointerTip (window client coordinates), on usedSide: right sides have the pointer's
// vertical edge metrics[8] from the body's left edge and its base going right by
// metrics[6]; left sides have it metrics[8] from the right edge, the base going left.
BalloonOutline BalloonOutlineOf(int bodyWidth, int bodyHeight, TipPoint pointerTip,
                                unsigned usedSide, unsigned tipStyle,
                                const BalloonMetrics& metrics);

struct BalloonShape {
    BalloonPlacement placement;
    BalloonOutline outline;
};

// PlaceBalloon, then the outline with the cursor in the placed window's coordinates.
BalloonShape ShapeBalloon(TipPoint cursor, int width, int height, int screenWidth, int screenHeight,
                          unsigned side, unsigned tipStyle, const BalloonMetrics& metrics);

} // namespace lumisect
