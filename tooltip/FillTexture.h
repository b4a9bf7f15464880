// The tip backgrounds without a window system: the 64 colour bands of the gradient fills 1
// to 6 and the palettised textures of fills 7 to 15, computed into an IndexedBitmapBuffer
// from a palette through the three background colours and a noise of `grain`.
//
//   IsTextureFill(fill)                          fills 7 to 15
//   GradientBands(rect, c1, c2, horizontal)      the drawn bands of one gradient
//   BackgroundBands(fill, rect, colours)         what fills 0 to 6 (and any number above
//                                                15) paint; nothing for the textures
//   FillPalette(colours)                         the 256 colours, 3 through 2 to 1
//   NoiseDivisor(grain), Cube(t)                 the texture formulas' pieces
//   PrepareFillTexture(picture, w, h, fill, grain, tintPercent, tintColour, colours,
//                      random)                   the whole texture, 8 bits per pixel
//
// The random source gives values 0 to 32767 like the C library's rand(); the program passes
// rand, the tests a seeded generator.
#pragma once

#include "measure/RectEdges.h"
#include "tooltip/IndexedBitmapBuffer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace lumisect {

// Fill numbers (RTF_SOLID 0 ... RTF_STROKES 15); any other number paints like 0.
inline constexpr unsigned kFillSolid = 0;
inline constexpr unsigned kFillLinearX = 1;
inline constexpr unsigned kFillLinearY = 2;
inline constexpr unsigned kFillMirrorX = 3;
inline constexpr unsigned kFillMirrorY = 4;
inline constexpr unsigned kFillThreeX = 5;
inline constexpr unsigned kFillThreeY = 6;
inline constexpr unsigned kFillGrain = 7;
inline constexpr unsigned kFillRampXY = 8;
inline constexpr unsigned kFillRampRows = 9;
inline constexpr unsigned kFillRampColumns = 10;
inline constexpr unsigned kFillCurveRows = 11;
inline constexpr unsigned kFillCurveColumns = 12;
inline constexpr unsigned kFillCurveBoth = 13;
inline constexpr unsigned kFillBarrel = 14;
inline constexpr unsigned kFillStrokes = 15;

constexpr bool IsTextureFill(unsigned fill) {
    return fill >= 7 && fill <= 15;
}

// Background colours 1, 2 and 3 as COLORREF values.
struct BackgroundColours {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::uint32_t third = 0;
};

struct GradientBand {
    RectEdges rect; // right and bottom exclusive, as FillRect takes it
    std::uint32_t colour = 0;
    friend bool operator==(const GradientBand&, const GradientBand&) = default;
};

// The 64 bands from c1 to c2 across rect, left to right (horizontal) or top to bottom: band
// i has per channel (c1 x (64 - i) + c2 x i) / 64 and runs from start + length x i / 64 to
// start + length x (i + 1) / 64 along the gradient, the rectangle's full extent across. Bands
// without width are left out, so a rectangle narrower than 64 pixels has fewer.
std::vector<GradientBand> GradientBands(const RectEdges& rect, std::uint32_t c1, std::uint32_t c2,
                                        bool horizontal);

// What FillBackground paints for the fills that need no picture, in painting order: fill 0
// and every number above 15 give one band of colour 1 over rect; fills 1 to 6 the gradients
// over rect or its halves (split at left + width / 2 or top + height / 2). Empty for the
// textures 7 to 15.
std::vector<GradientBand> BackgroundBands(unsigned fill, const RectEdges& rect,
                                          const BackgroundColours& colours);

// Entries 0 to 128 run from colour 3 to colour 2 in steps of /128, entries 128 to 255 from
// colour 2 to colour 1 (entry 128 is the first step past colour 2, entry 255 colour 1).
std::array<std::uint32_t, 256> FillPalette(const BackgroundColours& colours);

// K of the noise rand() / K - grain: 32767 / max(2 x grain, 1).
constexpr int NoiseDivisor(int grain) {
    return 32767 / (2 * grain > 1 ? 2 * grain : 1);
}

// ((t x t x t) / 128) / 128, each division truncating: -125 to 128 for t in -127 to 128.
constexpr int Cube(int t) {
    return ((t * t * t) / 128) / 128;
}

using RandomSource = std::function<int()>;

// Makes `picture` width x height at 8 bits, its palette FillPalette(colours) tinted
// tintPercent toward tintColour, and its pixels by the formula of `fill` (7 to 15) with
// noise of `grain`, each sum taken modulo 256. Every value is drawn from `random` in the
// order the formulas take them. Pictures narrower than 6 or lower than 2 pixels, on which
// the formulas would divide by zero, pictures beyond 32767 pixels in either direction, and
// fill numbers outside 7 to 15, are filled with the middle index 128 and draw no random
// values. Returns false, with the picture released,
// when it cannot be allocated.
bool PrepareFillTexture(IndexedBitmapBuffer& picture, int width, int height, unsigned fill,
                        unsigned grain, int tintPercent, std::uint32_t tintColour,
                        const BackgroundColours& colours, const RandomSource& random);

} // namespace lumisect
