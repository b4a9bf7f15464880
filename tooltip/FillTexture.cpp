/*
 * Computes tip backgrounds as data: lists of coloured rectangles for solid and gradient fills, and
 * palette indices in an 8-bit picture for textures. PrepareFillTexture creates the picture, sets
 * and tints its palette, then writes pixels whose value picks a place between the third colour
 * (0), the second (about 128) and the first (255). The formulas add noise drawn from the caller's
 * random source, so the loop order decides which pixel gets which number. Size limits checked once
 * in PrepareFillTexture keep the divisors in the helpers above zero.
 */
#include "tooltip/FillTexture.h"

#include <algorithm>

namespace lumisect {

namespace {

constexpr int kBandCount = 64;
constexpr int kStrokeCount = 200;
// Beyond this the formulas' products leave 32 bits; no screen has tips that large.
constexpr int kMaxTextureSide = 32767;

// The pixels of the 8-bit picture by column x and row r counted from the bottom, the order
// the rows are stored in. Every value stored is taken modulo 256.
class PixelRows {
public:
    // The pointer and stride are read once, so build this after the picture has been created at 8
    // bits per pixel.
    explicit PixelRows(IndexedBitmapBuffer& picture)
        : m_pBits(picture.Bits()), m_stride(static_cast<std::size_t>(picture.Stride())) {}

    std::uint8_t& At(int x, int r) {
        return m_pBits[static_cast<std::size_t>(r) * m_stride + static_cast<std::size_t>(x)];
    }
    void Set(int x, int r, int value) { At(x, r) = static_cast<std::uint8_t>(value); }
    // Wraps like Set: 250 plus 10 is stored as 4.
    void Add(int x, int r, int value) { Set(x, r, At(x, r) + value); }

private:
    std::uint8_t* m_pBits;
    std::size_t m_stride;
};

// Step 0 gives from and step equal to steps gives to, with the fraction dropped between: Mix(0,
// 255, 32, 64) is 127. Steps must not be 0.
int Mix(int from, int to, int step, int steps) {
    return (from * (steps - step) + to * step) / steps;
}

std::uint32_t MixColour(std::uint32_t from, std::uint32_t to, int step, int steps) {
    return ColourOf(static_cast<std::uint8_t>(Mix(RedOf(from), RedOf(to), step, steps)),
                    static_cast<std::uint8_t>(Mix(GreenOf(from), GreenOf(to), step, steps)),
                    static_cast<std::uint8_t>(Mix(BlueOf(from), BlueOf(to), step, steps)));
}

void AppendBands(std::vector<GradientBand>& bands, const RectEdges& rect, std::uint32_t c1,
                 std::uint32_t c2, bool horizontal) {
    const int start = horizontal ? rect.left : rect.top;
    const int length = horizontal ? rect.right - rect.left : rect.bottom - rect.top;
    for (int i = 0; i < kBandCount; ++i) {
        // In 64 bits: length x 64 does not overflow for any rectangle.
        const int from = start + static_cast<int>(std::int64_t{length} * i / kBandCount);
        const int to = start + static_cast<int>(std::int64_t{length} * (i + 1) / kBandCount);
        // Each band ends where the next begins, so there are no gaps. A length below 64 leaves
        // some bands empty: at length 10 bands 0 to 5 vanish and band 6 covers the first pixel. An
        // empty or reversed rectangle yields no bands.
        if (to <= from) {
            continue;
        }
        GradientBand band;
        band.rect = horizontal ? RectEdges{from, rect.top, to, rect.bottom}
                               : RectEdges{rect.left, from, rect.right, to};
        // The last step is 63 of 64, so c2 is approached but not reached: a channel going from 0
        // to 255 ends at 251.
        band.colour = MixColour(c1, c2, i, kBandCount);
        bands.push_back(band);
    }
}

// The value rand() / K - grain.
class Noise {
public:
    // Keeps a reference to random, which must outlive this object. Each Centred or Raised call
    // uses up one number.
    Noise(int grain, const RandomSource& random)
        : m_grain(grain), m_divisor(NoiseDivisor(grain)), m_random(random) {}
    // A draw of 0 gives -grain, so formulas that start at grain do not fall below 0.
    int Centred() const { return m_random() / m_divisor - m_grain; }
    int Raised() const { return m_random() / m_divisor; }

private:
    int m_grain;
    int m_divisor;
    const RandomSource& m_random;
};

void Curve(PixelRows& pixels, int w, int h, int g, const Noise& noise, unsigned fill) {
    switch (fill) {
    case kFillCurveRows:
        for (int r = 0; r < h; ++r) {
            // Runs from -127 at the bottom row up to at most 127. The factor 128 - g below
            // flattens the curve as the grain grows, to leave room for the noise.
            const int ty = (255 * r) / h - 127;
            for (int x = 0; x < w; ++x) {
                pixels.Set(x, r, 128 + (Cube(ty) * (128 - g)) / 128 + noise.Centred());
            }
        }
        break;
    case kFillCurveColumns:
        // Going column by column fixes the order of the draws; swapping the loops would keep the
        // curve but move the noise.
        for (int x = 0; x < w; ++x) {
            const int tx = (255 * (w - x)) / w - 127;
            for (int r = 0; r < h; ++r) {
                pixels.Set(x, r, 128 + (Cube(tx) * (128 - g)) / 128 + noise.Centred());
            }
        }
        break;
    default: // kFillCurveBoth
        for (int r = 0; r < h; ++r) {
            const int ty = (255 * r) / h - 127;
            for (int x = 0; x < w; ++x) {
                const int tx = (255 * (w - x)) / w - 127;
                int v = 128 + ((Cube(tx) + Cube(ty)) * (128 - g)) / 128;
                // The sum of two cubes can swing twice as far as one, so it is held within g to
                // 255 - g before the noise is added. Without this, values past either end would
                // wrap and show the colour of the opposite end.
                if (v < g) {
                    v = g;
                }
                if (v > 255 - g) {
                    v = 255 - g;
                }
                pixels.Set(x, r, v + noise.Centred());
            }
        }
        break;
    }
}

void Barrel(PixelRows& pixels, int w, int h, int g, const Noise& noise) {
    for (int r = 0; r < h; ++r) {
        const int ty = (255 * r) / h - 127;
        const int v = (Cube(ty) * (64 - g) * 2) / 128 + 128;
        for (int x = 0; x < w; ++x) {
            pixels.Set(x, r, v + noise.Centred());
        }
    }
    // The shaded edges: n pixels wide at the middle row, narrowing along a parabola to
    // nothing at the top and bottom rows.
    const int n = std::min(w / 6, 16);
    // Here h of at least 2 keeps q at 1 or more, and w of at least 6 does the same for n, which
    // divides below.
    const std::int64_t q = (std::int64_t{h} * h) / 4;
    for (int r = 0; r < h; ++r) {
        const std::int64_t d = r - h / 2;
        // n x d x d reaches past 32 bits on the tallest pictures.
        const int b = static_cast<int>((n * d * d) / q) - n + w / 2;
        // Here b is half the width of the unshaded middle. For w 120 and h 100, n is 16: at row 50
        // b is 44, so columns 0 to 15 and 105 to 119 are shaded; at row 0 b is 60 and none are.
        for (int x = 0; x < w; ++x) {
            const int e = x - w / 2;
            if (e > b) {
                // Falls toward g at the right edge: with n 16, the last column gets 8 + g.
                pixels.Set(x, r, ((w - x) * 128) / n + g);
            }
            if (b + e < 0) {
                // The opposite shading: 255 - g at column 0, falling by 128 / n per column.
                pixels.Set(x, r, (255 - g) - (x * 128) / n);
            }
            // Shaded pixels were just overwritten, so this is their one noise value; the others
            // get a second.
            pixels.Add(x, r, noise.Centred());
        }
    }
}

void Strokes(IndexedBitmapBuffer& picture, PixelRows& pixels, int w, int h, int g,
             const Noise& noise, const RandomSource& random) {
    // Needed because the ramps at the end are added to what the picture holds.
    picture.Fill(0);
    // The sides are at most 32767, so none of these divisors is 0. x0 and y0 can pass the
    // picture's last column and row by a little; PutPixel leaves out what falls outside.
    for (int stroke = 0; stroke < kStrokeCount; ++stroke) {
        // Scales a draw of up to 32767 to the width. For w 200 the divisor is 163, so x0 can be as
        // high as 201.
        const int x0 = random() / (32767 / w);
        const int y0 = random() / (32767 / h);
        const int length = random() / (32767 / std::min(w, h));
        // At most 40 for draws up to 32767, which the slope below allows for.
        const auto value = static_cast<std::uint8_t>(random() / 819);
        for (int j = 0; j < length / 2; ++j) {
            if (x0 - j > 0 && y0 + j < h) {
                picture.PutPixel(x0 - j, y0 + j, value);
            }
            if (x0 + j < w && y0 - j > 0) {
                picture.PutPixel(w - x0 + j, y0 - j, value);
            }
        }
    }
    // Each of the two ramps gets half of the range left. With g 20, s is 87, so both ramps and the
    // strongest stroke reach at most 87 + 87 + 40 = 214, leaving 41 for the noise, which starts at
    // 0 here.
    const int s = (215 - 2 * g) / 2;
    for (int r = 0; r < h; ++r) {
        for (int x = 0; x < w; ++x) {
            pixels.Add(x, r, (s * (w - x)) / w + (s * r) / h);
            pixels.Add(x, r, noise.Raised());
        }
    }
}

} // namespace

std::vector<GradientBand> GradientBands(const RectEdges& rect, std::uint32_t c1, std::uint32_t c2,
                                        bool horizontal) {
    std::vector<GradientBand> bands;
    bands.reserve(kBandCount);
    AppendBands(bands, rect, c1, c2, horizontal);
    return bands;
}

std::vector<GradientBand> BackgroundBands(unsigned fill, const RectEdges& rect,
                                          const BackgroundColours& colours) {
    std::vector<GradientBand> bands;
    // Textures have no bands; an empty list tells them apart from a solid fill, which has one.
    if (IsTextureFill(fill)) {
        return bands;
    }
    // The halves share this edge, and an odd pixel goes to the second: a width of 5 splits into 2
    // and 3.
    const int midX = rect.left + (rect.right - rect.left) / 2;
    const int midY = rect.top + (rect.bottom - rect.top) / 2;
    const RectEdges left{rect.left, rect.top, midX, rect.bottom};
    const RectEdges right{midX, rect.top, rect.right, rect.bottom};
    const RectEdges top{rect.left, rect.top, rect.right, midY};
    const RectEdges bottom{rect.left, midY, rect.right, rect.bottom};
    const std::uint32_t c1 = colours.first;
    const std::uint32_t c2 = colours.second;
    const std::uint32_t c3 = colours.third;
    switch (fill) {
    case kFillLinearX:
        AppendBands(bands, rect, c1, c3, true);
        break;
    case kFillLinearY:
        AppendBands(bands, rect, c1, c3, false);
        break;
    case kFillMirrorX:
        AppendBands(bands, left, c1, c3, true);
        // The second half starts at exactly c3, the colour the first half stops one step short of.
        AppendBands(bands, right, c3, c1, true);
        break;
    case kFillMirrorY:
        AppendBands(bands, top, c1, c3, false);
        AppendBands(bands, bottom, c3, c1, false);
        break;
    case kFillThreeX:
        AppendBands(bands, left, c1, c2, true);
        AppendBands(bands, right, c2, c3, true);
        break;
    case kFillThreeY:
        AppendBands(bands, top, c1, c2, false);
        AppendBands(bands, bottom, c2, c3, false);
        break;
    default: // solid, and every number that is not a fill
        bands.push_back(GradientBand{rect, c1});
        break;
    }
    return bands;
}

std::array<std::uint32_t, 256> FillPalette(const BackgroundColours& colours) {
    std::array<std::uint32_t, 256> palette{};
    for (int i = 0; i <= 128; ++i) {
        palette[static_cast<std::size_t>(i)] = MixColour(colours.third, colours.second, i, 128);
    }
    for (int j = 1; j <= 128; ++j) {
        // Starts at entry 128, replacing the value from the first loop with one step toward the
        // first colour, so that j 128 lands on entry 255 with exactly the first colour.
        palette[static_cast<std::size_t>(127 + j)] =
            MixColour(colours.second, colours.first, j, 128);
    }
    return palette;
}

bool PrepareFillTexture(IndexedBitmapBuffer& picture, int width, int height, unsigned fill,
                        unsigned grain, int tintPercent, std::uint32_t tintColour,
                        const BackgroundColours& colours, const RandomSource& random) {
    if (picture.Create(width, height, 8) == nullptr) {
        return false;
    }
    const std::array<std::uint32_t, 256> palette = FillPalette(colours);
    for (unsigned i = 0; i < palette.size(); ++i) {
        picture.SetPaletteEntry(i, RedOf(palette[i]), GreenOf(palette[i]), BlueOf(palette[i]));
    }
    // Has to follow the loop above, since it tints the entries already set.
    picture.Tint(tintColour, tintPercent);

    const int w = width;
    const int h = height;
    // Smaller sizes would make divisors in Barrel 0, and larger ones would do so in Strokes. Such
    // tips get a flat middle colour and still count as success, so the caller has a picture to
    // draw.
    if (w < 6 || h < 2 || w > kMaxTextureSide || h > kMaxTextureSide || !IsTextureFill(fill)) {
        picture.Fill(128);
        return true;
    }
    // Just the low byte counts: a grain of 0x114 acts as 20.
    const int g = static_cast<int>(grain & 0xFFu);
    const Noise noise(g, random);
    PixelRows pixels(picture);
    switch (fill) {
    case kFillGrain:
        for (int r = 0; r < h; ++r) {
            for (int x = 0; x < w; ++x) {
                pixels.Set(x, r, 128 + noise.Centred());
            }
        }
        break;
    case kFillRampXY: {
        // Half the range for each direction. With g 20 on 100 x 100 pixels s is 107, and before
        // noise the values go from 21 at the bottom right to 232 at the top left.
        const int s = (255 - 2 * g) / 2;
        for (int r = 0; r < h; ++r) {
            for (int x = 0; x < w; ++x) {
                pixels.Set(x, r, g + (s * (w - x)) / w + (s * r) / h + noise.Centred());
            }
        }
        break;
    }
    case kFillRampRows: {
        // The whole range goes to one direction: with g 20 and h 100, from 20 at the bottom row to
        // 232 at the top.
        const int s = 255 - 2 * g;
        for (int r = 0; r < h; ++r) {
            for (int x = 0; x < w; ++x) {
                pixels.Set(x, r, g + (s * r) / h + noise.Centred());
            }
        }
        break;
    }
    case kFillRampColumns: {
        const int s = 255 - 2 * g;
        // Column by column for the same draw order as in kFillCurveColumns; values fall from 255 -
        // g at the left.
        for (int x = 0; x < w; ++x) {
            for (int r = 0; r < h; ++r) {
                pixels.Set(x, r, g + (s * (w - x)) / w + noise.Centred());
            }
        }
        break;
    }
    case kFillCurveRows:
    case kFillCurveColumns:
    case kFillCurveBoth:
        Curve(pixels, w, h, g, noise, fill);
        break;
    case kFillBarrel:
        Barrel(pixels, w, h, g, noise);
        break;
    default: // kFillStrokes
        // Takes the picture too, for PutPixel's clipping, and the raw source, because stroke
        // positions and lengths must not be scaled by the grain.
        Strokes(picture, pixels, w, h, g, noise, random);
        break;
    }
    return true;
}

} // namespace lumisect
