/*
 * Paints a tip's background in one of two ways: textures are computed ahead by PrepareFill into
 * the caller's picture and only copied out by FillBackground, while other fills are worked out as
 * coloured bands at each paint.
 */
#include "tooltip/Background.h"

#include "framework/Gdi.h"
#include "measure/RectEdgesGdi.h"

#include <cstdlib>

namespace {

void FillBands(HDC hDC, const std::vector<lumisect::GradientBand>& bands) {
    for (const lumisect::GradientBand& band : bands) {
        const CBrush brush(ToColorRef(band.colour));
        const RECT rect = ToRect(band.rect);
        // FillRect leaves out the right and bottom edges, so bands that share an edge do not
        // overlap.
        FillRect(hDC, &rect, brush.Get());
    }
}

} // namespace

void Bands(HDC hDC, const RECT& rect, COLORREF c1, COLORREF c2, bool horizontal) {
    FillBands(hDC, lumisect::GradientBands(ToRectEdges(rect), static_cast<std::uint32_t>(c1),
                                           static_cast<std::uint32_t>(c2), horizontal));
}

void FillBackground(HDC hDC, const RECT& rect, unsigned fill,
                    const lumisect::BackgroundColours& colours, CIndexedBitmap& picture) {
    // The picture already holds its tinted palette, so rect and colours go unused here.
    if (lumisect::IsTextureFill(fill)) {
        picture.Draw(hDC, 0, 0);
        return;
    }
    FillBands(hDC, lumisect::BackgroundBands(fill, ToRectEdges(rect), colours));
}

bool PrepareFill(CIndexedBitmap& picture, const RECT& rect, unsigned fill, unsigned grain,
                 int tintPercent, COLORREF color1, const lumisect::BackgroundColours& colours) {
    // Draws on the C library's shared sequence, so srand and other rand calls change the texture.
    static const lumisect::RandomSource kPlatformRandom = [] { return std::rand(); };
    // Only the rectangle's size counts: (5, 5, 25, 15) asks for 20 x 10.
    return lumisect::PrepareFillTexture(
        picture, rect.right - rect.left, rect.bottom - rect.top, fill, grain, tintPercent,
        static_cast<std::uint32_t>(color1), colours, kPlatformRandom);
}
