/*
 * Computes where a tip window stands and the shape of its balloon, in plain integers without a
 * window. PlaceBalloon tries the wanted side, flips each axis on its own when the tip does not
 * fit, and reports the side it ended on. BalloonOutlineOf must get that used side and the body
 * size from the placement, not the requested ones, or the pointer would sit on the wrong edge.
 * ShapeBalloon chains the two and converts the cursor in between.
 */
#include "tooltip/BalloonGeometry.h"

#include <algorithm>

namespace lumisect {

std::optional<TipSpan> FitHorizontally(unsigned side, int cursorX, int width, int screenWidth,
                                       const BalloonMetrics& metrics) {
    const int pointerDistance = metrics[8];
    TipSpan span;
    if (IsLeftSide(side)) {
        // With metrics[8] 16, cursor 500 and width 200 the span is 316 to 516. The cap at the
        // screen's right edge keeps a left side usable near that edge, where the pointer distance
        // alone would push it out.
        span.end = std::min(cursorX + pointerDistance, screenWidth);
        span.start = span.end - width;
    } else {
        span.start = cursorX < pointerDistance ? 0 : cursorX - pointerDistance;
        span.end = span.start + width;
    }
    // The edge near the cursor was limited above, so what fails here is normally the far one: the
    // start of a left side or the end of a right side.
    if (span.start >= 0 && span.end <= screenWidth) {
        return span;
    }
    return std::nullopt;
}

std::optional<TipSpan> FitVertically(unsigned side, int cursorY, int height, int screenHeight) {
    const TipSpan span =
        IsUpSide(side) ? TipSpan{cursorY - height, cursorY} : TipSpan{cursorY, cursorY + height};
    if (span.start >= 0 && span.end <= screenHeight) {
        return span;
    }
    return std::nullopt;
}

BalloonPlacement PlaceBalloon(TipPoint cursor, int width, int height, int screenWidth,
                              int screenHeight, unsigned side, unsigned tipStyle,
                              const BalloonMetrics& metrics) {
    BalloonPlacement placement;
    unsigned used = side;
    // This start value is the last resort: it stays when neither side fits, and the used side then
    // remains the flipped one. Example: side 0, width 300, cursor 200 and pointer distance 16 give
    // a start of -84, so side 1 is tried and spans 184 to 484.
    TipSpan horizontal{0, width};
    if (auto fit = FitHorizontally(used, cursor.x, width, screenWidth, metrics)) {
        horizontal = *fit;
    } else {
        used = FlipHorizontally(used);
        if (auto flipped = FitHorizontally(used, cursor.x, width, screenWidth, metrics)) {
            horizontal = *flipped;
        }
    }
    TipSpan vertical{0, height};
    if (auto fit = FitVertically(used, cursor.y, height, screenHeight)) {
        vertical = *fit;
    } else {
        // Flips the other bit of the side, so a horizontal flip made above is kept.
        used = FlipVertically(used);
        if (auto flipped = FitVertically(used, cursor.y, height, screenHeight)) {
            vertical = *flipped;
        }
    }

    const bool shadow = (tipStyle & kBalloonShadow) != 0;
    int left = horizontal.start;
    int top = vertical.start;
    // A left side's pointer stands metrics[8] from the body's right edge, which ends that far
    // right of the cursor; the shadow takes the right-most metrics[4] of the window, so the
    // window moves by the shadow offset to bring the pointer back to the cursor.
    if (shadow && IsLeftSide(used)) {
        // Traced with kBalloonMetrics, width 204 and cursor x 500: the span is 312 to 516 and left
        // becomes 316. The body is 200 wide, its pointer edge is at 200 - 16 = 184, and the cursor
        // in the window is 500 - 316 = 184 as well.
        left += metrics[4];
        top += metrics[5];
    }
    placement.usedSide = used;
    // The body's region ends one pixel past the body and the shadow adds its offset, together
    // width + 1, so the extra two pixels keep the right edge from being cut off.
    placement.windowWidth = width + 2;
    placement.windowHeight = height + 2;
    placement.window = {left, top, left + placement.windowWidth, top + placement.windowHeight};
    placement.bodyWidth = shadow ? width - metrics[4] : width;
    placement.bodyHeight = shadow ? height - metrics[5] : height;
    return placement;
}

BalloonOutline BalloonOutlineOf(int bodyWidth, int bodyHeight, TipPoint pointerTip,
                                unsigned usedSide, unsigned tipStyle,
                                const BalloonMetrics& metrics) {
    BalloonOutline outline;
    outline.body = {0, 0, bodyWidth, bodyHeight};
    // The body edge that faces the cursor, where the pointer's base lies. For a body height of 100
    // and metrics[7] 16 it is 84 on up sides and 16 on down sides.
    int baseLine = 0;
    if (IsUpSide(usedSide)) {
        outline.body.bottom -= metrics[7];
        baseLine = outline.body.bottom;
    } else {
        outline.body.top += metrics[7];
        baseLine = outline.body.top;
    }
    outline.bodyRegion = {outline.body.left, outline.body.top, outline.body.right + 1,
                          outline.body.bottom + 1};
    outline.roundCorners = (tipStyle & kBalloonRoundCorners) != 0;
    if (outline.roundCorners) {
        outline.ellipseWidth = metrics[0];
        outline.ellipseHeight = metrics[1];
    }
    outline.hasPointer = (tipStyle & kBalloonPointer) != 0;
    if (outline.hasPointer) {
        // The base depends on the body alone while the tip follows the cursor, so the triangle
        // leans when the span was limited at a screen edge. On a right side with cursor x 10 the
        // window starts at 0, the tip is at 10 and the base runs from 16 to 28.
        int x1 = 0;
        int x2 = 0;
        if (IsLeftSide(usedSide)) {
            x1 = outline.body.right - metrics[8];
            x2 = x1 - metrics[6];
        } else {
            x1 = outline.body.left + metrics[8];
            x2 = x1 + metrics[6];
        }
        outline.pointer = {pointerTip, TipPoint{x1, baseLine}, TipPoint{x2, baseLine}};
    }
    outline.hasShadow = (tipStyle & kBalloonShadow) != 0;
    if (outline.hasShadow) {
        outline.shadowDx = metrics[4];
        outline.shadowDy = metrics[5];
    }
    return outline;
}

BalloonShape ShapeBalloon(TipPoint cursor, int width, int height, int screenWidth, int screenHeight,
                          unsigned side, unsigned tipStyle, const BalloonMetrics& metrics) {
    BalloonShape shape;
    shape.placement =
        PlaceBalloon(cursor, width, height, screenWidth, screenHeight, side, tipStyle, metrics);
    // Matches ScreenToClient as long as the window's client area begins at its top-left corner.
    const TipPoint inWindow{cursor.x - shape.placement.window.left,
                            cursor.y - shape.placement.window.top};
    shape.outline = BalloonOutlineOf(shape.placement.bodyWidth, shape.placement.bodyHeight,
                                     inWindow, shape.placement.usedSide, tipStyle, metrics);
    return shape;
}

} // namespace lumisect
