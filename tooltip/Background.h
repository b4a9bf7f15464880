// The tip backgrounds on a device context: fill 0 (and any number above 15) solid in
// background colour 1, fills 1 to 6 as gradient bands, fills 7 to 15 as the texture that
// PrepareFill computed into the tooltip's 8-bit picture (tooltip/FillTexture.h has the
// formulas).
//
//   BackgroundColoursOf(colour1, colour2, colour3)
//   Bands(hDC, rect, c1, c2, horizontal)          one gradient of 64 bands
//   FillBackground(hDC, rect, fill, colours, picture)
//   PrepareFill(picture, rect, fill, grain, tintPercent, color1, colours)
#pragma once

#include "tooltip/FillTexture.h"
#include "tooltip/IndexedBitmap.h"

#include <windows.h>

inline lumisect::BackgroundColours BackgroundColoursOf(COLORREF colour1, COLORREF colour2,
                                                       COLORREF colour3) {
    return {static_cast<std::uint32_t>(colour1), static_cast<std::uint32_t>(colour2),
            static_cast<std::uint32_t>(colour3)};
}

// Fills every band of the gradient from c1 to c2 over rect (left to right when horizontal,
// else top to bottom) with a solid brush of its colour.
void Bands(HDC hDC, const RECT& rect, COLORREF c1, COLORREF c2, bool horizontal);

// Paints the background of fill over rect, the tip's body: the solid colour or the
// gradients; for the textures, picture drawn at (0, 0), the whole window area of the tip
// (the caller's clipping to the balloon limits it).
void FillBackground(HDC hDC, const RECT& rect, unsigned fill,
                    const lumisect::BackgroundColours& colours, CIndexedBitmap& picture);

// Computes the texture of fill (7 to 15) for a tip of rect's size into picture with the C
// library's rand: 8 bits per pixel, the palette through the three colours tinted
// tintPercent toward color1. False when the picture cannot be allocated.
bool PrepareFill(CIndexedBitmap& picture, const RECT& rect, unsigned fill, unsigned grain,
                 int tintPercent, COLORREF color1, const lumisect::BackgroundColours& colours);
