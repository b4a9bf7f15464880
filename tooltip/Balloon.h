// The tip window's balloon shape: the regions of tooltip/BalloonGeometry.h's outline, the
// window placed and given its shape, and the shadow painted into a device context.
//
//   PlaceAndShapeBalloon(hWnd, cursor, w, h, side, tipStyle, metrics, tipRgn, shadowRgn)
//       places the popup next to the cursor (flipping to stay on the primary screen), shows
//       it without activating it, makes tipRgn (the balloon) and shadowRgn (the balloon
//       moved by the shadow offset, an empty region without a shadow), gives the window
//       their union, and returns the placement with the used side
//   MakeBalloonRgn(outline)              body (round or plain) united with the pointer
//   MakeShadowRgn(tipRgn, outline)       the copy moved by the shadow offset
//   DrawBalloonShadow(hDC, shadowRgn, colour)
//       fills the region with colour under R2_MASKPEN (each pixel ANDed with it)
#pragma once

#include "framework/Gdi.h"
#include "tooltip/BalloonGeometry.h"

#include <windows.h>

// The primary display's size in pixels, its horizontal and vertical resolution.
SIZE PrimaryScreenSize();

// The balloon's region in window client coordinates: the body (a round-cornered rectangle
// with the outline's corner ellipse, or a plain one) united with the pointer triangle (the
// alternate fill rule) when the outline has one. A null region only when GDI fails.
CRgn MakeBalloonRgn(const lumisect::BalloonOutline& outline);

// A copy of tipRgn moved by the outline's shadow offset; an empty region when the outline
// has no shadow.
CRgn MakeShadowRgn(HRGN hTipRgn, const lumisect::BalloonOutline& outline);

// Moves hWnd to its place next to the cursor (screen coordinates) with the size w + 2 by
// h + 2 (w x h is the tip with its shadow when tipStyle has one), shows it without
// activating it, without changing its z-order and without copying old contents, and gives
// it the balloon's shape (without an immediate redraw; the window owns that region). The
// pointer ends at the cursor as converted to the window's client coordinates. tipRgn and
// shadowRgn receive the balloon and the shadow for painting. The screen is the primary
// display, or screen when given.
lumisect::BalloonPlacement PlaceAndShapeBalloon(HWND hWnd, POINT cursor, int w, int h,
                                                unsigned side, unsigned tipStyle,
                                                const lumisect::BalloonMetrics& metrics,
                                                CRgn& tipRgn, CRgn& shadowRgn);
lumisect::BalloonPlacement PlaceAndShapeBalloon(HWND hWnd, POINT cursor, int w, int h, SIZE screen,
                                                unsigned side, unsigned tipStyle,
                                                const lumisect::BalloonMetrics& metrics,
                                                CRgn& tipRgn, CRgn& shadowRgn);

// Darkens what lies under the shadow region: fills it with a solid brush of colour (the
// system's button-shadow colour in the tooltip) under R2_MASKPEN and puts the previous
// raster operation back. A null region draws nothing.
void DrawBalloonShadow(HDC hDC, HRGN hShadowRgn, COLORREF colour);
