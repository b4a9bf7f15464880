// The tip backgrounds: the palettised picture buffer, the gradient bands of fills 1 to 6 and
// the textures of fills 7 to 15, each texture driven by a scripted or seeded random source
// in place of the C library's rand.
#include "tooltip/FillTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using lumisect::BackgroundColours;
using lumisect::ColourOf;
using lumisect::GradientBand;
using lumisect::IndexedBitmapBuffer;
using lumisect::RectEdges;

// Values 0 to 32767 from a seeded engine, as rand() gives them.
class SeededRandom {
public:
    // std::mt19937 gives the same sequence for a seed on every platform, so expectations that
    // depend on the drawn values hold wherever the tests run.
    explicit SeededRandom(unsigned seed) : m_engine(seed) {}
    int operator()() { return static_cast<int>(m_engine() & 0x7FFFu); }

private:
    std::mt19937 m_engine;
};

// The given values in turn, then `rest` for ever; counts the calls.
struct ScriptedRandom {
    std::vector<int> values;
    int rest = 0;
    // Serves as both the position in values and the number of draws. It keeps rising after the
    // script has run out, so a test can check the total number of draws.
    std::size_t calls = 0;
    // The returned source holds a pointer to this object, so the object must stay alive and in
    // place while the source is in use. Draws made through it show up in calls here.
    lumisect::RandomSource Source() {
        return [this] { return calls < values.size() ? values[calls++] : (++calls, rest); };
    }
};

// A random value whose noise rand() / K - grain is 0.
int QuietValue(int grain) {
    // The product divides back to exactly grain, which the subtraction then cancels. For grain 2
    // the value is 2 x 8191 = 16382, and 16382 / 8191 - 2 = 0. For grain 0 it is 0.
    return grain * lumisect::NoiseDivisor(grain);
}

// The pixel in column x of row r counted from the bottom, the storage order.
int PixelAtRow(const IndexedBitmapBuffer& picture, int x, int r) {
    // Rows are Stride() bytes apart, not Width(), because of their padding. One byte is read per
    // pixel, so this suits 8-bit pictures only.
    return picture.Bits()[static_cast<std::size_t>(r * picture.Stride() + x)];
}

std::uint32_t PaletteColour(const IndexedBitmapBuffer& picture, int index) {
    // A palette entry is four bytes in the order blue, green, red, reserved. The bytes are
    // therefore handed to ColourOf in reverse, and the reserved byte is expected to be 0 on each
    // read.
    const std::uint8_t* entry = picture.Palette() + 4 * index;
    EXPECT_EQ(entry[3], 0);
    return ColourOf(entry[2], entry[1], entry[0]);
}

constexpr std::uint32_t kTooltipYellow = ColourOf(255, 255, 225);

// ---- the picture buffer

struct LayoutCase {
    int width;
    int bits;
    int stride;
    int colours;
};

TEST(IndexedBitmapBuffer, CreateLaysOutHeaderPaletteAndRows) {
    // Rows are rounded up to a multiple of 4 bytes: 33 pixels of 1 bit need 5 bytes and take 8,
    // and 3 pixels of 24 bits need 9 and take 12. Depths up to 8 bits have 2 to the power of bits
    // colours, while the deeper ones have no palette.
    for (const LayoutCase c : {LayoutCase{1, 1, 4, 2},
                               {33, 1, 8, 2},
                               {7, 4, 4, 16},
                               {9, 4, 8, 16},
                               {5, 8, 8, 256},
                               {3, 24, 12, 0},
                               {2, 32, 8, 0},
                               {3, 16, 8, 0}}) {
        SCOPED_TRACE(testing::Message() << c.width << " pixels of " << c.bits << " bits");
        IndexedBitmapBuffer picture;
        ASSERT_NE(picture.Create(c.width, 3, c.bits), nullptr);
        EXPECT_EQ(picture.Stride(), c.stride);
        EXPECT_EQ(picture.ColorCount(), c.colours);
        EXPECT_EQ(picture.ImageSize(), static_cast<std::size_t>(3 * c.stride));
        // The pixels follow the 40-byte header and the 4-byte palette entries directly. At 8 bits
        // that is 40 + 4 x 256 = 1064, and at 24 bits, without a palette, Palette() and Bits()
        // both lie at 40.
        EXPECT_EQ(picture.Bits() - picture.Data(), 40 + 4 * c.colours);
        EXPECT_EQ(picture.Palette() - picture.Data(), 40);
        const lumisect::DibHeader& header = picture.Header();
        EXPECT_EQ(header.size, 40u);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, 3);
        EXPECT_EQ(header.planes, 1);
        EXPECT_EQ(header.bitCount, c.bits);
        EXPECT_EQ(header.compression, 0u);
        EXPECT_EQ(header.sizeImage, static_cast<std::uint32_t>(3 * c.stride));
        // In a DIB header, 0 here means the full palette for the bit depth, which is what
        // ColorCount() reports for the palettised cases.
        EXPECT_EQ(header.clrUsed, 0u);
        EXPECT_EQ(std::memcmp(picture.Data(), &header, 40), 0);
    }
}

TEST(IndexedBitmapBuffer, RefusedSizesAndReleaseLeaveNothing) {
    IndexedBitmapBuffer picture;
    ASSERT_NE(picture.Create(10, 10, 8), nullptr);
    // Each refused Create has released what was there.
    for (const auto& [width, height, bits] :
         {std::tuple{-1, 10, 8}, {10, -1, 8}, {10, 10, 0}, {10, 10, 33}, {65536, 65536, 8}}) {
        // The last case has sides that are each valid, but 65536 x 65536 is 2 to the power of 32
        // bytes, one more than a 32-bit size can hold.
        EXPECT_EQ(picture.Create(width, height, bits), nullptr);
        EXPECT_EQ(picture.Data(), nullptr);
        EXPECT_EQ(picture.Bits(), nullptr);
        EXPECT_EQ(picture.Width(), 0);
        // The buffer is made again so that the next refused size has something to release. After
        // the last case it also gives Release below a live buffer.
        ASSERT_NE(picture.Create(10, 10, 8), nullptr);
    }
    picture.Release();
    EXPECT_EQ(picture.Data(), nullptr);
    EXPECT_EQ(picture.Bits(), nullptr);
    EXPECT_EQ(picture.Width(), 0);
    EXPECT_EQ(picture.Height(), 0);
    EXPECT_EQ(picture.Stride(), 0);
    EXPECT_EQ(picture.ColorCount(), 0);
    // Without a buffer nothing is written anywhere.
    picture.SetPaletteEntry(0, 1, 2, 3);
    // These calls have no expectation after them: what is tested is that they return without
    // touching memory.
    picture.Tint(kTooltipYellow, 50);
    picture.Fill(7);
    picture.PutPixel(0, 0, 7);
}

TEST(IndexedBitmapBuffer, PaletteEntriesStayWithinThePalette) {
    IndexedBitmapBuffer picture;
    ASSERT_NE(picture.Create(8, 2, 4), nullptr);
    // Both 4-bit pixels of each byte become 7. The fill comes before the palette writes so that an
    // entry written past the palette would show up as a changed pixel byte.
    picture.Fill(0x77);
    picture.SetPaletteEntry(3, 10, 20, 30);
    EXPECT_EQ(PaletteColour(picture, 3), ColourOf(10, 20, 30));
    // Index 16 of a 16-colour palette would be the first pixel bytes; 256 + 3 is entry 3.
    picture.SetPaletteEntry(16, 1, 1, 1);
    // Only the low 8 bits of the index count, so 259 becomes 3 and replaces the earlier colour.
    // Index 16 fits in 8 bits and stays out of range.
    picture.SetPaletteEntry(256 + 3, 40, 50, 60);
    EXPECT_EQ(PaletteColour(picture, 3), ColourOf(40, 50, 60));
    for (std::size_t i = 0; i < picture.ImageSize(); ++i) {
        EXPECT_EQ(picture.Bits()[i], 0x77);
    }
}

TEST(IndexedBitmapBuffer, TintMovesEveryEntryTowardTheColour) {
    IndexedBitmapBuffer picture;
    ASSERT_NE(picture.Create(4, 4, 8), nullptr);
    for (unsigned i = 0; i < 256; ++i) {
        picture.SetPaletteEntry(i, static_cast<std::uint8_t>(i), 0, 255);
    }
    // Each channel becomes (95 x old + 5 x new) / 100, rounded down. Entry 0 has blue 255, which
    // gives 95 x 255 / 100 = 242, and entry 255 has red 255, which gives (24225 + 500) / 100 =
    // 247.
    picture.Tint(ColourOf(100, 200, 0), 5);
    EXPECT_EQ(PaletteColour(picture, 0), ColourOf(5, 10, 242));
    EXPECT_EQ(PaletteColour(picture, 255), ColourOf(247, 10, 242));
    // Below 0 changes nothing; above 100 counts as 100.
    picture.Tint(ColourOf(0, 0, 0), -20);
    EXPECT_EQ(PaletteColour(picture, 0), ColourOf(5, 10, 242));
    // A full tint replaces the old colour entirely, so the 256 different entries all end up the
    // same.
    picture.Tint(ColourOf(1, 2, 3), 150);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(PaletteColour(picture, i), ColourOf(1, 2, 3)) << "entry " << i;
    }
}

TEST(IndexedBitmapBuffer, PutPixelCountsRowsFromTheTopAndIgnoresPointsOutside) {
    IndexedBitmapBuffer picture;
    // Five pixels in a stride of 8 leave three padding bytes per row, so a write just outside the
    // width still lands inside the image, where the comparison below can see it.
    ASSERT_NE(picture.Create(5, 3, 8), nullptr);
    picture.Fill(9);
    // The whole image, padding included.
    EXPECT_EQ(picture.Stride(), 8);
    for (std::size_t i = 0; i < picture.ImageSize(); ++i) {
        ASSERT_EQ(picture.Bits()[i], 9);
    }
    const std::vector<std::uint8_t> before(picture.Bits(), picture.Bits() + picture.ImageSize());
    // The top row starts at byte 16, so without a check x = -1 would hit byte 15, the padding of
    // the row below, and x = 5 would hit byte 21, the top row's own padding. The rows -1 and 3
    // would lie outside the image altogether.
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {5, 0}, {0, 3}, {-100, 100}}) {
        picture.PutPixel(x, y, 200);
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), picture.Bits()));

    picture.PutPixel(4, 0, 1); // the top row is stored last
    // With y = 2 in a picture 3 high, the storage row is 3 - 1 - 2 = 0, so this is the first byte
    // of the image.
    picture.PutPixel(0, 2, 2);
    EXPECT_EQ(PixelAtRow(picture, 4, 2), 1);
    EXPECT_EQ(PixelAtRow(picture, 0, 0), 2);

    IndexedBitmapBuffer fourBits;
    ASSERT_NE(fourBits.Create(4, 2, 4), nullptr);
    fourBits.Fill(0);
    fourBits.PutPixel(0, 0, 5);
    // The stride is 4, so byte 4 starts the top row, where pixel (0, 0) would go. It is still 0:
    // PutPixel leaves a 4-bit picture as it is.
    EXPECT_EQ(fourBits.Bits()[4], 0);
}

// ---- gradients

TEST(FillBands, SixtyFourBandsFromTheFirstColourToNearlyTheSecond) {
    const std::uint32_t c1 = ColourOf(0, 64, 255);
    const std::uint32_t c2 = ColourOf(255, 0, 0);
    const std::vector<GradientBand> bands =
        lumisect::GradientBands(RectEdges{10, 5, 138, 25}, c1, c2, true);
    ASSERT_EQ(bands.size(), 64u);
    for (int i = 0; i < 64; ++i) {
        // The width of 128 divides evenly into 64 bands of 2 pixels, and each right edge is the
        // next band's left edge.
        EXPECT_EQ(bands[static_cast<std::size_t>(i)].rect,
                  (RectEdges{10 + 2 * i, 5, 12 + 2 * i, 25}));
    }
    EXPECT_EQ(bands.front().colour, c1);
    // Band i mixes (c1 x (64 - i) + c2 x i) / 64 per channel, rounded down. Halfway, red is 255 x
    // 32 / 64 = 127. In the last band it is 255 x 63 / 64 = 251, so the second colour itself is
    // not reached.
    EXPECT_EQ(bands[32].colour, ColourOf(127, 32, 127));
    EXPECT_EQ(bands.back().colour, ColourOf(251, 1, 3));

    const std::vector<GradientBand> vertical =
        lumisect::GradientBands(RectEdges{3, 0, 7, 640}, c1, c2, false);
    ASSERT_EQ(vertical.size(), 64u);
    // With false as the last argument the bands are stacked from top to bottom, here 640 / 64 = 10
    // rows each, and span the full width.
    EXPECT_EQ(vertical[1].rect, (RectEdges{3, 10, 7, 20}));
    EXPECT_EQ(vertical.back().rect, (RectEdges{3, 630, 7, 640}));
}

TEST(FillBands, NarrowRectanglesSkipTheBandsWithoutWidth) {
    const std::uint32_t c1 = ColourOf(0, 0, 0);
    const std::uint32_t c2 = ColourOf(255, 255, 255);
    const std::vector<GradientBand> bands =
        lumisect::GradientBands(RectEdges{0, 0, 10, 4}, c1, c2, true);
    // Edges lie at 10 x i / 64, rounded down, so a band is kept only where that value steps up.
    // Ten pixels give ten steps.
    ASSERT_EQ(bands.size(), 10u);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(bands[i].rect.left, static_cast<int>(i));
        EXPECT_EQ(bands[i].rect.right, static_cast<int>(i) + 1);
    }
    // The first pixel is band 6's (bands 0 to 5 have no width); the last pixel still has
    // the last band's colour, (c1 + 63 x c2) / 64.
    EXPECT_EQ(bands.front().colour, ColourOf(23, 23, 23));
    EXPECT_EQ(bands.back().colour, ColourOf(251, 251, 251));
    EXPECT_TRUE(lumisect::GradientBands(RectEdges{5, 0, 5, 4}, c1, c2, true).empty());
    // The bottom edge lies above the top edge here. An inverted rectangle yields no bands, just
    // like an empty one.
    EXPECT_TRUE(lumisect::GradientBands(RectEdges{5, 9, 6, 3}, c1, c2, false).empty());
}

TEST(FillBands, FillsPaintTheirHalvesInOrder) {
    const BackgroundColours colours{ColourOf(255, 0, 0), ColourOf(0, 255, 0), ColourOf(0, 0, 255)};
    // The width is 129, so the halves are uneven: 64 pixels on the left and 65 on the right. The
    // height of 100 splits evenly, but into halves with fewer rows than there are bands.
    const RectEdges rect{1, 2, 130, 102};
    for (unsigned fill : {0u, 16u, 99u}) {
        const std::vector<GradientBand> bands = lumisect::BackgroundBands(fill, rect, colours);
        ASSERT_EQ(bands.size(), 1u);
        EXPECT_EQ(bands[0], (GradientBand{rect, colours.first}));
    }
    for (unsigned fill = 7; fill <= 15; ++fill) {
        EXPECT_TRUE(lumisect::BackgroundBands(fill, rect, colours).empty());
    }

    // Mirrored across: 1 to 3 on [1, 65), 3 to 1 on [65, 130).
    const std::vector<GradientBand> mirror = lumisect::BackgroundBands(3, rect, colours);
    // Both halves are at least 64 pixels wide, so none of their 64 bands is dropped.
    ASSERT_EQ(mirror.size(), 128u);
    EXPECT_EQ(mirror[0].rect.left, 1);
    EXPECT_EQ(mirror[0].colour, colours.first);
    EXPECT_EQ(mirror[63].rect.right, 65);
    EXPECT_EQ(mirror[64].rect.left, 65);
    EXPECT_EQ(mirror[64].colour, colours.third);
    EXPECT_EQ(mirror[127].rect.right, 130);

    // Three colours down: 1 to 2 on the top half, 2 to 3 below.
    const std::vector<GradientBand> three = lumisect::BackgroundBands(6, rect, colours);
    // Each half is 50 rows high, so band 0 of each has no height and the first band drawn
    // is band 1.
    ASSERT_EQ(three.size(), 100u);
    EXPECT_EQ(three[0].rect, (RectEdges{1, 2, 130, 3}));
    // Band 1 of 64 is one step from the first colour: red 255 x 63 / 64 = 251 and green 255 / 64 =
    // 3.
    EXPECT_EQ(three[0].colour, ColourOf(251, 3, 0));
    EXPECT_EQ(three[50].rect, (RectEdges{1, 52, 130, 53}));
    EXPECT_EQ(three[50].colour, ColourOf(0, 251, 3));
    EXPECT_EQ(three.back().rect.bottom, 102);
    EXPECT_EQ(three.back().colour, ColourOf(0, 3, 251));
}

TEST(FillBands, WithEqualColoursEveryGradientIsTheSolidFill) {
    const BackgroundColours colours{kTooltipYellow, kTooltipYellow, kTooltipYellow};
    // Both sides are odd and neither is a multiple of 64, so halves and bands come out uneven. The
    // summed area matches only if the rounding neither loses nor repeats a strip.
    const RectEdges rect{0, 0, 151, 77};
    for (unsigned fill = 1; fill <= 6; ++fill) {
        SCOPED_TRACE(testing::Message() << "fill " << fill);
        long long area = 0;
        for (const GradientBand& band : lumisect::BackgroundBands(fill, rect, colours)) {
            EXPECT_EQ(band.colour, kTooltipYellow);
            area += static_cast<long long>(band.rect.right - band.rect.left) *
                    (band.rect.bottom - band.rect.top);
        }
        EXPECT_EQ(area, 151 * 77);
    }
}

// ---- texture pieces

TEST(FillTexture, PaletteRunsFromColourThreeThroughTwoToOne) {
    const BackgroundColours colours{ColourOf(250, 0, 10), ColourOf(0, 200, 0),
                                    ColourOf(10, 20, 250)};
    const std::array<std::uint32_t, 256> palette = lumisect::FillPalette(colours);
    EXPECT_EQ(palette[0], colours.third);
    // Each half of the palette is mixed in steps of 1/128. Entry 64 is midway from colour three to
    // colour two: green is (20 x 64 + 200 x 64) / 128 = 110.
    EXPECT_EQ(palette[64], ColourOf(5, 110, 125));
    // Entry 127 is one step short of colour two and entry 128 one step beyond it, so the pure
    // second colour is in no entry here. Green is 198 in both, not 200.
    EXPECT_EQ(palette[127], ColourOf(0, 198, 1));
    EXPECT_EQ(palette[128], ColourOf(1, 198, 0)); // one step past colour 2
    EXPECT_EQ(palette[255], colours.first);
}

TEST(FillTexture, NoiseDivisorAndCube) {
    EXPECT_EQ(lumisect::NoiseDivisor(0), 32767);
    // The values fit 32767 / (2 x grain), rounded down, so that rand() / K runs from 0 to twice
    // the grain. Grain 0 has the divisor 32767 instead of a division by zero.
    EXPECT_EQ(lumisect::NoiseDivisor(1), 16383);
    EXPECT_EQ(lumisect::NoiseDivisor(2), 8191);
    EXPECT_EQ(lumisect::NoiseDivisor(255), 64);
    // The results match v x v x v / 16384, cut toward zero: -2048383 / 16384 gives -125. Cutting
    // toward zero keeps the curve symmetric, and 40 and -40 give 3 and -3.
    EXPECT_EQ(lumisect::Cube(-127), -125);
    EXPECT_EQ(lumisect::Cube(128), 128);
    EXPECT_EQ(lumisect::Cube(-20), 0); // flat around 0
    EXPECT_EQ(lumisect::Cube(20), 0);
    EXPECT_EQ(lumisect::Cube(40), 3);
    EXPECT_EQ(lumisect::Cube(-40), -3);
}

// ---- textures

TEST(FillTexture, PaletteIsTintedTowardColourOne) {
    const BackgroundColours colours{ColourOf(200, 0, 0), ColourOf(0, 200, 0), ColourOf(0, 0, 200)};
    IndexedBitmapBuffer picture;
    SeededRandom random(1);
    ASSERT_TRUE(
        lumisect::PrepareFillTexture(picture, 30, 20, 7, 2, 5, colours.first, colours, random));
    EXPECT_EQ(picture.BitCount(), 8);
    // Entry 0 starts as colour three, (0, 0, 200). A tint of 5 percent toward (200, 0, 0) adds 10
    // to red and takes 10 from blue. Entry 255 is already colour one and stays put.
    EXPECT_EQ(PaletteColour(picture, 0), ColourOf(10, 0, 190));
    EXPECT_EQ(PaletteColour(picture, 255), ColourOf(200, 0, 0));

    // With the default colours every entry is the one background colour.
    const BackgroundColours same{kTooltipYellow, kTooltipYellow, kTooltipYellow};
    // The noise changes palette indices, not colours, so with equal colours a texture looks like
    // the solid fill whatever was drawn.
    for (unsigned fill = 7; fill <= 15; ++fill) {
        ASSERT_TRUE(lumisect::PrepareFillTexture(picture, 30, 20, fill, 2, 5, kTooltipYellow, same,
                                                 random));
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(PaletteColour(picture, i), kTooltipYellow) << "fill " << fill;
        }
    }
}

TEST(FillTexture, GrainZeroAddsNoiseOnlyForTheLargestValue) {
    IndexedBitmapBuffer picture;
    for (const auto& [value, expected] : {std::pair{0, 128}, {32766, 128}, {32767, 129}}) {
        // An empty script makes each draw return the same value. The quotient value / 32767 is 0
        // up to 32766 and 1 at 32767, which lifts the index from 128 to 129.
        ScriptedRandom random{{}, value};
        ASSERT_TRUE(lumisect::PrepareFillTexture(picture, 20, 10, 7, 0, 5, kTooltipYellow, {},
                                                 random.Source()));
        EXPECT_EQ(random.calls, 200u);
        for (int r = 0; r < 10; ++r) {
            for (int x = 0; x < 20; ++x) {
                ASSERT_EQ(PixelAtRow(picture, x, r), expected) << "rand " << value;
            }
        }
    }
}

TEST(FillTexture, NoiseSpansMinusGrainToGrain) {
    IndexedBitmapBuffer picture;
    // Reaching the top level takes luck: with K = 1638 only draws from 20 x 1638 = 32760 to 32767
    // give +10, 8 values in 32768. Another seed or a smaller picture may miss it and fail the
    // check on high.
    SeededRandom random(7);
    ASSERT_TRUE(
        lumisect::PrepareFillTexture(picture, 100, 50, 7, 10, 5, kTooltipYellow, {}, random));
    int low = 255;
    int high = 0;
    for (int r = 0; r < 50; ++r) {
        for (int x = 0; x < 100; ++x) {
            low = std::min(low, PixelAtRow(picture, x, r));
            high = std::max(high, PixelAtRow(picture, x, r));
        }
    }
    EXPECT_EQ(low, 118);
    EXPECT_EQ(high, 138);
}

TEST(FillTexture, RowRampsTakeNoiseRowByRowAndColumnRampsColumnByColumn) {
    // Grain 1: the second value drawn adds 1, every other one nothing.
    const int quiet = QuietValue(1);
    IndexedBitmapBuffer rows;
    ScriptedRandom rowRandom{{quiet, 32766}, quiet};
    ASSERT_TRUE(
        lumisect::PrepareFillTexture(rows, 8, 4, 9, 1, 5, kTooltipYellow, {}, rowRandom.Source()));
    // 1 + (253 x r) / 4 in each row.
    EXPECT_EQ(PixelAtRow(rows, 0, 0), 1);
    EXPECT_EQ(PixelAtRow(rows, 1, 0), 2);
    EXPECT_EQ(PixelAtRow(rows, 0, 1), 64);
    EXPECT_EQ(PixelAtRow(rows, 7, 3), 190);

    IndexedBitmapBuffer columns;
    ScriptedRandom columnRandom{{quiet, 32766}, quiet};
    ASSERT_TRUE(lumisect::PrepareFillTexture(columns, 8, 4, 10, 1, 5, kTooltipYellow, {},
                                             columnRandom.Source()));
    // 1 + (253 x (8 - x)) / 8 in each column.
    EXPECT_EQ(PixelAtRow(columns, 0, 0), 254);
    EXPECT_EQ(PixelAtRow(columns, 0, 1), 255);
    EXPECT_EQ(PixelAtRow(columns, 1, 0), 222);
    // The ramp falls from left to right: 1 + 253 x 1 / 8 = 32 in the last column, against 254 in
    // the first.
    EXPECT_EQ(PixelAtRow(columns, 7, 3), 32);
}

TEST(FillTexture, VerticalCurveIsFlatInTheMiddle) {
    IndexedBitmapBuffer picture;
    ScriptedRandom random{{}, 0};
    ASSERT_TRUE(lumisect::PrepareFillTexture(picture, 10, 64, 11, 0, 5, kTooltipYellow, {},
                                             random.Source()));
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(PixelAtRow(picture, x, 0), 3); // 128 + Cube(-127)
        EXPECT_EQ(PixelAtRow(picture, x, 32), 128);
        EXPECT_EQ(PixelAtRow(picture, x, 36), 128); // ty = 16: still flat
        // Cube(124) is 1906624 / 16384 = 116, so the top row gets 128 + 116 = 244.
        EXPECT_EQ(PixelAtRow(picture, x, 63), 244); // 128 + Cube(124)
    }
}

TEST(FillTexture, BothCurvesStayBetweenGrainAndItsComplement) {
    for (int grain : {0, 10, 40, 100}) {
        IndexedBitmapBuffer picture;
        // With the noise held at 0, the extremes found below are the limits themselves. They leave
        // room for noise in a byte: for grain 40 the range is 40 to 215, and 215 + 40 = 255.
        ScriptedRandom random{{}, QuietValue(grain)};
        ASSERT_TRUE(lumisect::PrepareFillTexture(picture, 90, 40, 13, static_cast<unsigned>(grain),
                                                 5, kTooltipYellow, {}, random.Source()));
        int low = 255;
        int high = 0;
        for (int r = 0; r < 40; ++r) {
            for (int x = 0; x < 90; ++x) {
                low = std::min(low, PixelAtRow(picture, x, r));
                high = std::max(high, PixelAtRow(picture, x, r));
            }
        }
        // The corners reach past both limits, so the limits themselves are reached.
        EXPECT_EQ(low, grain) << "grain " << grain;
        EXPECT_EQ(high, 255 - grain) << "grain " << grain;
    }
}

TEST(FillTexture, BarrelShadesItsEdgesAtTheMiddleRowOnly) {
    IndexedBitmapBuffer picture;
    ScriptedRandom random{{}, QuietValue(2)};
    ASSERT_TRUE(lumisect::PrepareFillTexture(picture, 120, 40, 14, 2, 5, kTooltipYellow, {},
                                             random.Source()));
    EXPECT_EQ(random.calls, 2u * 120 * 40); // a noise value per pixel in each stage
    // Middle row: n = 16 shaded pixels on each side of the flat curve value 128.
    EXPECT_EQ(PixelAtRow(picture, 0, 20), 253);
    EXPECT_EQ(PixelAtRow(picture, 15, 20), 133);
    EXPECT_EQ(PixelAtRow(picture, 16, 20), 128);
    EXPECT_EQ(PixelAtRow(picture, 104, 20), 128);
    EXPECT_EQ(PixelAtRow(picture, 105, 20), 122);
    EXPECT_EQ(PixelAtRow(picture, 119, 20), 10);
    // Bottom row: no shading, the flattened curve (Cube(-127) x 62 x 2) / 128 + 128.
    for (int x = 0; x < 120; ++x) {
        // Cube(-127) is -125, and -125 x 124 / 128 cuts to -121, which leaves 128 - 121 = 7 in
        // every column.
        EXPECT_EQ(PixelAtRow(picture, x, 0), 7) << "x " << x;
    }
}

TEST(FillTexture, StrokesLieUnderTheDiagonalRamp) {
    constexpr int kWidth = 100;
    constexpr int kHeight = 50;
    // One stroke from (50, 20): length 10 so 5 pixels each way, value 30; the other 199
    // strokes have length 0, and the last noise (rand() / 32767 for grain 0) is 0.
    ScriptedRandom random{{16350, 13100, 6550, 24570}, 0};
    IndexedBitmapBuffer picture;
    ASSERT_TRUE(lumisect::PrepareFillTexture(picture, kWidth, kHeight, 15, 0, 5, kTooltipYellow, {},
                                             random.Source()));
    // Each of the 200 strokes takes four values, even one of length 0, and each pixel then takes
    // one noise value.
    EXPECT_EQ(random.calls, 800u + kWidth * kHeight);

    std::vector<std::pair<int, int>> stroke; // (x, y from the top)
    // The stroke runs from (46, 24) at the lower left to (54, 16) at the upper right. The start
    // point enters the list twice, for j = 0, which does no harm because only membership is
    // tested.
    for (int j = 0; j < 5; ++j) {
        stroke.emplace_back(50 - j, 20 + j);
        stroke.emplace_back(50 + j, 20 - j);
    }
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int r = kHeight - 1 - y;
            // The two quotients are cut separately, and joining them into one division would give
            // other values. At the top left, x = 0 and r = 49, the ramp is 107 + 104 = 211.
            const int ramp = (107 * (kWidth - x)) / kWidth + (107 * r) / kHeight;
            const bool inStroke =
                std::find(stroke.begin(), stroke.end(), std::pair{x, y}) != stroke.end();
            ASSERT_EQ(PixelAtRow(picture, x, r), ramp + (inStroke ? 30 : 0))
                << "x " << x << ", y " << y;
        }
    }
}

TEST(FillTexture, EveryTextureDrawsItsValuesWithinThePicture) {
    // Random strokes start anywhere, past the edges too; the sanitizer build watches the
    // writes. The count of values drawn shows each formula ran over every pixel.
    for (const auto& [width, height] : {std::pair{6, 2}, {37, 11}, {300, 7}}) {
        for (unsigned fill = 7; fill <= 15; ++fill) {
            SCOPED_TRACE(testing::Message() << width << " x " << height << ", fill " << fill);
            std::size_t calls = 0;
            SeededRandom seeded(fill);
            IndexedBitmapBuffer picture;
            ASSERT_TRUE(lumisect::PrepareFillTexture(picture, width, height, fill, 255, 5,
                                                     kTooltipYellow, {}, [&] {
                                                         ++calls;
                                                         return seeded();
                                                     }));
            const auto pixels = static_cast<std::size_t>(width * height);
            // Fill 14 draws noise in two stages, and fill 15 first takes 200 x 4 values for its
            // strokes.
            const std::size_t expected = fill == 14   ? 2 * pixels
                                         : fill == 15 ? 800 + pixels
                                                      : pixels;
            EXPECT_EQ(calls, expected);
        }
    }
}

TEST(FillTexture, PicturesTooSmallForTheFormulasAreTheMiddleColour) {
    // A width of 5 or a height of 1 is enough to skip the formulas, whichever fill is asked for. A
    // picture of 0 x 0 still counts as a success and merely has no bytes to check.
    for (const auto& [width, height] : {std::pair{5, 10}, {10, 1}, {0, 0}}) {
        for (unsigned fill : {3u, 7u, 14u, 15u}) {
            ScriptedRandom random{{}, 1000};
            IndexedBitmapBuffer picture;
            ASSERT_TRUE(lumisect::PrepareFillTexture(picture, width, height, fill, 2, 5,
                                                     kTooltipYellow, {}, random.Source()));
            EXPECT_EQ(random.calls, 0u);
            EXPECT_EQ(picture.Width(), width);
            for (std::size_t i = 0; i < picture.ImageSize(); ++i) {
                ASSERT_EQ(picture.Bits()[i], 128);
            }
        }
    }
    IndexedBitmapBuffer picture;
    ScriptedRandom random{{}, 0};
    // A negative width, unlike a zero one, makes the preparation fail and leaves the picture
    // without a buffer.
    EXPECT_FALSE(lumisect::PrepareFillTexture(picture, -1, 10, 7, 2, 5, kTooltipYellow, {},
                                              random.Source()));
    EXPECT_EQ(picture.Data(), nullptr);
}

} // namespace
