// The tip window's balloon regions, its shape on a real popup window, the shadow's
// darkening, the indexed bitmap's drawing through its DIB section, and the background
// fills, all read back from real regions and pixels.
#include "DibCanvas.h"
#include "WindowTestSupport.h"

#include "framework/Gdi.h"
#include "tooltip/Background.h"
#include "tooltip/Balloon.h"
#include "tooltip/IndexedBitmap.h"

#include <ostream>

// RECT lives in the global namespace, where the comparisons look for these.
static bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static void PrintTo(const RECT& rect, std::ostream* out) {
    *out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom
         << ")";
}

namespace {

constexpr unsigned kDefaultStyle = 0x27;
constexpr COLORREF kTooltipYellow = RGB(255, 255, 225);

RECT BoxOf(HRGN hRgn, int* pKind = nullptr) {
    RECT box{};
    const int kind = GetRgnBox(hRgn, &box);
    if (pKind != nullptr) {
        *pKind = kind;
    }
    return box;
}

// A canvas filled with a background colour, read back as COLORREF values.
class CPixelCanvas : public CDibCanvas {
public:
    CPixelCanvas(int nWidth, int nHeight, COLORREF background)
        : CDibCanvas(nWidth, nHeight, nullptr, DibColour(background)) {}

    bool IsReady() const { return IsValid(); }
    COLORREF Pixel(int x, int y) const { return GetPixel(Get(), x, y); }
};

lumisect::BalloonOutline WorkedExampleOutline(unsigned tipStyle) {
    return lumisect::ShapeBalloon({100, 100}, 200, 80, 1024, 768, 3, tipStyle,
                                  lumisect::kBalloonMetrics)
        .outline;
}

// ---- regions

TEST(BalloonRegion, BodyWithRoundCornersAndThePointerRisingToTheCursor) {
    const CRgn balloon = MakeBalloonRgn(WorkedExampleOutline(kDefaultStyle));
    ASSERT_TRUE(balloon);
    // GDI's round-cornered regions leave out the last column and row of the corners they
    // are given, so the body's region, given one pixel more, covers the body (0, 16, 196,
    // 76) exactly. The pointer's tip is a point: its first row of pixels is row 1.
    EXPECT_EQ(BoxOf(balloon.Get()), (RECT{0, 1, 196, 76}));
    struct Probe {
        int x;
        int y;
        bool inside;
    };
    for (const Probe p :
         {Probe{16, 1, true},   // the pointer's tip under the cursor
          Probe{17, 8, true},   // inside the triangle
          Probe{15, 8, false},  // left of its vertical edge
          Probe{26, 8, false},  // right of its slanted edge
          Probe{26, 15, true},  // near the base's right end
          Probe{40, 10, false}, // the band beside the pointer
          Probe{0, 16, false},  // the rounded corners
          Probe{196, 16, false}, Probe{0, 76, false}, Probe{196, 76, false}, Probe{8, 24, true},
          Probe{195, 46, true}, Probe{196, 46, false}, Probe{98, 75, true}, Probe{98, 76, false}}) {
        EXPECT_EQ(PtInRegion(balloon.Get(), p.x, p.y) != FALSE, p.inside)
            << "(" << p.x << ", " << p.y << ")";
    }

    // A plain body (200 x 80 without the shadow) has its corners, and a rectangle region
    // keeps the extra column and row; without a pointer the band above the body stays
    // empty.
    const CRgn plain = MakeBalloonRgn(WorkedExampleOutline(lumisect::kBalloonPointer));
    EXPECT_EQ(BoxOf(plain.Get()), (RECT{0, 1, 201, 81}));
    EXPECT_TRUE(PtInRegion(plain.Get(), 0, 16));
    EXPECT_TRUE(PtInRegion(plain.Get(), 200, 80));
    const CRgn noPointer = MakeBalloonRgn(WorkedExampleOutline(lumisect::kBalloonRoundCorners));
    EXPECT_EQ(BoxOf(noPointer.Get()), (RECT{0, 16, 200, 80}));
    EXPECT_FALSE(PtInRegion(noPointer.Get(), 17, 8));
}

TEST(BalloonRegion, ShadowIsTheBalloonMovedAndDarkensOnlyWhatItCovers) {
    const lumisect::BalloonOutline outline = WorkedExampleOutline(kDefaultStyle);
    const CRgn balloon = MakeBalloonRgn(outline);
    const CRgn shadow = MakeShadowRgn(balloon.Get(), outline);
    ASSERT_TRUE(shadow);
    EXPECT_EQ(BoxOf(shadow.Get()), (RECT{4, 5, 200, 80}));
    EXPECT_TRUE(PtInRegion(shadow.Get(), 21, 8));
    EXPECT_FALSE(PtInRegion(shadow.Get(), 19, 8));

    CPixelCanvas canvas(210, 90, RGB(200, 150, 100));
    ASSERT_TRUE(canvas.IsReady());
    SetROP2(canvas.Get(), R2_XORPEN);
    DrawBalloonShadow(canvas.Get(), shadow.Get(), RGB(128, 128, 128));
    EXPECT_EQ(GetROP2(canvas.Get()), R2_XORPEN);
    // Each covered pixel ANDed with the shadow colour: 200 & 128, 150 & 128, 100 & 128.
    EXPECT_EQ(canvas.Pixel(199, 50), RGB(128, 128, 0));
    EXPECT_EQ(canvas.Pixel(21, 8), RGB(128, 128, 0));
    EXPECT_EQ(canvas.Pixel(200, 50), RGB(200, 150, 100));
    EXPECT_EQ(canvas.Pixel(100, 79), RGB(128, 128, 0));
    EXPECT_EQ(canvas.Pixel(2, 50), RGB(200, 150, 100));
    EXPECT_EQ(canvas.Pixel(205, 50), RGB(200, 150, 100));
    EXPECT_EQ(canvas.Pixel(40, 10), RGB(200, 150, 100));

    // Without a shadow in the outline the shadow region is empty.
    const lumisect::BalloonOutline unshadowed = WorkedExampleOutline(lumisect::kBalloonPointer);
    const CRgn none = MakeShadowRgn(balloon.Get(), unshadowed);
    ASSERT_TRUE(none);
    int kind = 0;
    BoxOf(none.Get(), &kind);
    EXPECT_EQ(kind, NULLREGION);
}

// ---- the window

class BalloonWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        LUMISECT_REQUIRE_DISPLAY();
        m_hWnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0,
                                 0, 0, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (m_hWnd != nullptr) {
            DestroyWindow(m_hWnd);
        }
    }

    RECT WindowRgnBox() const {
        const CRgn region(CreateRectRgn(0, 0, 0, 0));
        EXPECT_NE(GetWindowRgn(m_hWnd, region.Get()), ERROR);
        return BoxOf(region.Get());
    }

    HWND m_hWnd = nullptr;
};

TEST_F(BalloonWindowTest, DefaultTipStandsBelowTheCursorShapedAsBalloonAndShadow) {
    CRgn tip;
    CRgn shadow;
    const lumisect::BalloonPlacement placement =
        PlaceAndShapeBalloon(m_hWnd, POINT{100, 100}, 200, 80, SIZE{1024, 768}, 3, kDefaultStyle,
                             lumisect::kBalloonMetrics, tip, shadow);
    EXPECT_EQ(placement.usedSide, 3u);
    RECT window{};
    GetWindowRect(m_hWnd, &window);
    EXPECT_EQ(window, (RECT{84, 100, 286, 182}));
    EXPECT_TRUE(IsWindowVisible(m_hWnd));
    EXPECT_NE(GetActiveWindow(), m_hWnd);

    EXPECT_EQ(BoxOf(tip.Get()), (RECT{0, 1, 196, 76}));
    EXPECT_EQ(BoxOf(shadow.Get()), (RECT{4, 5, 200, 80}));
    // The window's own region is the union, a copy: the tooltip's regions stay its own.
    EXPECT_EQ(WindowRgnBox(), (RECT{0, 1, 200, 80}));
    EXPECT_EQ(GetObjectType(tip.Get()), DWORD{OBJ_REGION});

    // Shown again without a shadow: the window is the balloon alone, and the regions of the
    // last display are gone.
    const HRGN hOldTip = tip.Get();
    const HRGN hOldShadow = shadow.Get();
    PlaceAndShapeBalloon(m_hWnd, POINT{100, 100}, 200, 80, SIZE{1024, 768}, 3,
                         lumisect::kBalloonPointer, lumisect::kBalloonMetrics, tip, shadow);
    GetWindowRect(m_hWnd, &window);
    EXPECT_EQ(window, (RECT{84, 100, 286, 182}));
    EXPECT_EQ(WindowRgnBox(), (RECT{0, 1, 201, 81}));
    int kind = 0;
    BoxOf(shadow.Get(), &kind);
    EXPECT_EQ(kind, NULLREGION);
    EXPECT_EQ(GetObjectType(hOldTip), 0u);
    EXPECT_EQ(GetObjectType(hOldShadow), 0u);
}

TEST_F(BalloonWindowTest, LeftUpTipEndsItsPointerAtTheCursor) {
    CRgn tip;
    CRgn shadow;
    const lumisect::BalloonPlacement placement =
        PlaceAndShapeBalloon(m_hWnd, POINT{500, 400}, 200, 80, SIZE{1024, 768}, 0, kDefaultStyle,
                             lumisect::kBalloonMetrics, tip, shadow);
    EXPECT_EQ(placement.usedSide, 0u);
    RECT window{};
    GetWindowRect(m_hWnd, &window);
    EXPECT_EQ(window, (RECT{320, 324, 522, 406}));
    // The pointer's tip, (180, 76) in the window, is the cursor; the shadow lies beside it.
    POINT cursor{500, 400};
    ScreenToClient(m_hWnd, &cursor);
    EXPECT_TRUE(PtInRegion(tip.Get(), cursor.x - 1, cursor.y - 2));
    EXPECT_FALSE(PtInRegion(tip.Get(), cursor.x + 1, cursor.y - 2));
}

// ---- the indexed bitmap

TEST(IndexedBitmap, DrawShowsThePaletteColoursWithTheBottomRowStoredFirst) {
    CPixelCanvas canvas(10, 10, RGB(255, 255, 255));
    ASSERT_TRUE(canvas.IsReady());
    CIndexedBitmap picture;
    EXPECT_FALSE(picture.Draw(canvas.Get(), 0, 0));
    ASSERT_NE(picture.Create(3, 2, 8), nullptr);
    for (unsigned i = 0; i < 256; ++i) {
        picture.SetPaletteEntry(i, static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7);
    }
    picture.Fill(0);
    picture.Bits()[0] = 10;     // the bottom row's first pixel
    picture.PutPixel(2, 0, 20); // the top row's last pixel
    ASSERT_TRUE(picture.Draw(canvas.Get(), 1, 2));
    EXPECT_EQ(canvas.Pixel(1, 3), RGB(10, 245, 7));
    EXPECT_EQ(canvas.Pixel(3, 2), RGB(20, 235, 7));
    EXPECT_EQ(canvas.Pixel(1, 2), RGB(0, 255, 7));
    EXPECT_EQ(canvas.Pixel(0, 2), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(4, 2), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(1, 4), RGB(255, 255, 255));

    // Later pixels and palette changes reach the same DIB section.
    const HBITMAP hFirst = picture.GetDibSection();
    ASSERT_NE(hFirst, nullptr);
    picture.PutPixel(0, 0, 30);
    picture.SetPaletteEntry(10, 1, 2, 3);
    ASSERT_TRUE(picture.Draw(canvas.Get(), 1, 2));
    EXPECT_EQ(picture.GetDibSection(), hFirst);
    EXPECT_EQ(canvas.Pixel(1, 2), RGB(30, 225, 7));
    EXPECT_EQ(canvas.Pixel(1, 3), RGB(1, 2, 3));

    // A new size makes a new DIB section; the old one is gone.
    ASSERT_NE(picture.Create(4, 4, 8), nullptr);
    EXPECT_EQ(GetObjectType(hFirst), 0u);
    for (unsigned i = 0; i < 256; ++i) {
        picture.SetPaletteEntry(i, 0, 0, static_cast<BYTE>(i));
    }
    picture.Fill(99);
    ASSERT_TRUE(picture.Draw(canvas.Get(), 6, 6));
    EXPECT_EQ(canvas.Pixel(9, 9), RGB(0, 0, 99));
    const HBITMAP hSecond = picture.GetDibSection();
    picture.Release();
    EXPECT_EQ(GetObjectType(hSecond), 0u);
    EXPECT_FALSE(picture.Draw(canvas.Get(), 0, 0));
}

// ---- backgrounds

TEST(TipBackground, GradientsRunFromTheirFirstColourToNearlyTheLast) {
    const lumisect::BackgroundColours colours =
        BackgroundColoursOf(RGB(0, 64, 255), RGB(0, 255, 0), RGB(255, 0, 0));
    CIndexedBitmap picture;
    CPixelCanvas across(130, 20, RGB(1, 1, 1));
    ASSERT_TRUE(across.IsReady());
    FillBackground(across.Get(), RECT{1, 0, 129, 20}, 1, colours, picture);
    EXPECT_EQ(across.Pixel(1, 10), RGB(0, 64, 255));
    EXPECT_EQ(across.Pixel(65, 10), RGB(127, 32, 127));
    EXPECT_EQ(across.Pixel(128, 10), RGB(251, 1, 3));
    EXPECT_EQ(across.Pixel(0, 10), RGB(1, 1, 1));
    EXPECT_EQ(across.Pixel(129, 10), RGB(1, 1, 1));

    CPixelCanvas down(10, 128, RGB(1, 1, 1));
    Bands(down.Get(), RECT{0, 0, 10, 128}, RGB(0, 0, 0), RGB(255, 255, 255), false);
    EXPECT_EQ(down.Pixel(5, 0), RGB(0, 0, 0));
    EXPECT_EQ(down.Pixel(5, 127), RGB(251, 251, 251));

    // Fill 0 is colour 1 over the rectangle only.
    CPixelCanvas solid(20, 20, RGB(1, 1, 1));
    FillBackground(solid.Get(), RECT{5, 5, 15, 15}, 0, colours, picture);
    EXPECT_EQ(solid.Pixel(5, 5), RGB(0, 64, 255));
    EXPECT_EQ(solid.Pixel(15, 15), RGB(1, 1, 1));
}

TEST(TipBackground, TexturesCoverTheWholeTipInTheirTintedPalette) {
    // With the default colours every palette entry is the tooltip colour, whatever rand()
    // gave each pixel.
    const lumisect::BackgroundColours colours =
        BackgroundColoursOf(kTooltipYellow, kTooltipYellow, kTooltipYellow);
    CIndexedBitmap picture;
    ASSERT_TRUE(PrepareFill(picture, RECT{0, 0, 30, 20}, 9, 2, 5, kTooltipYellow, colours));
    EXPECT_EQ(picture.Width(), 30);
    EXPECT_EQ(picture.Height(), 20);
    CPixelCanvas canvas(40, 30, RGB(1, 1, 1));
    FillBackground(canvas.Get(), RECT{5, 5, 25, 15}, 9, colours, picture);
    EXPECT_EQ(canvas.Pixel(0, 0), kTooltipYellow);
    EXPECT_EQ(canvas.Pixel(29, 19), kTooltipYellow);
    EXPECT_EQ(canvas.Pixel(30, 19), RGB(1, 1, 1));

    // Two colours: the vertical ramp runs from colour 3 at the bottom toward colour 1 at
    // the top.
    const lumisect::BackgroundColours ramp =
        BackgroundColoursOf(RGB(255, 255, 255), RGB(128, 128, 128), RGB(0, 0, 0));
    ASSERT_TRUE(PrepareFill(picture, RECT{0, 0, 30, 100}, 9, 0, 0, RGB(0, 0, 0), ramp));
    CPixelCanvas shades(30, 100, RGB(1, 1, 1));
    FillBackground(shades.Get(), RECT{0, 0, 30, 100}, 9, ramp, picture);
    EXPECT_LT(GetRValue(shades.Pixel(10, 99)), 10);
    EXPECT_GT(GetRValue(shades.Pixel(10, 0)), 240);
}

} // namespace
