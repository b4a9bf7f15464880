// The mark-up layout drawn with GDI into a 32-bit DIB section through a memory device
// context: real fonts, pictures from resources (the program's icon, the test bitmap of
// markup/MarkupTest.rc) and an image list, read back pixel by pixel.
#include "DibCanvas.h"
#include "markup/MarkupTestIds.h"
#include "res/resource.h"
#include "tooltip/GdiMarkupCanvas.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

const wchar_t* const kAddTip =
    L"<b><ct=0x0000FF><al_c>Add</b><br><ct=0x00AA00><hr=100%></ct><br>Press this button to "
    L"add a new<br>individual part to the part list !<br><br>Press <b><ct=0xAA0000>Ctrl+A</b>"
    L"</ct> to add the part<br>more times to the list";

class GdiMarkupTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 200;

    GdiMarkupTest() {
        Clear();
        SetBkMode(m_hDC, TRANSPARENT);
        SetTextColor(m_hDC, RGB(0, 0, 0));
        m_font.lfHeight = -16;
        m_font.lfWeight = FW_NORMAL;
        wcscpy(m_font.lfFaceName, L"Arial");
    }
    ~GdiMarkupTest() override {
        if (m_hImageList != nullptr) {
            ImageList_Destroy(m_hImageList);
        }
    }

    void Clear() {
        const RECT all{0, 0, kWidth, kHeight};
        FillRect(m_hDC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }

    SIZE Render(const wchar_t* text, const RECT& rect, bool measure) {
        return RenderMarkupOnDC(m_hDC, rect, text, measure, m_font, m_colours, m_widths,
                                m_heights, m_hImageList, m_named);
    }
    // Measures, then draws into the measured size at (left, top), as the tooltip does.
    SIZE MeasureAndDraw(const wchar_t* text, int left = 0, int top = 0) {
        const SIZE size = Render(text, RECT{left, top, left, top}, true);
        Render(text, RECT{left, top, left + size.cx, top + size.cy}, false);
        GdiFlush();
        return size;
    }

    COLORREF Pixel(int x, int y) const {
        // A DIB pixel is 0x00RRGGBB, the other way round from a COLORREF.
        return DibColour(m_canvas.Pixel(x, y));
    }
    // How many pixels of the box [left, right) x [top, bottom) have the colour.
    int Count(COLORREF colour, int left, int top, int right, int bottom) const {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                count += Pixel(x, y) == colour ? 1 : 0;
            }
        }
        return count;
    }
    int CountNot(COLORREF colour, int left, int top, int right, int bottom) const {
        return (right - left) * (bottom - top) - Count(colour, left, top, right, bottom);
    }

    int BaseHeight() {
        const CFont font(m_font);
        const CSelectObject selected(m_hDC, font.Get());
        TEXTMETRICW metrics{};
        GetTextMetricsW(m_hDC, &metrics);
        return metrics.tmHeight;
    }

    CDibCanvas m_canvas{kWidth, kHeight};
    HDC m_hDC = m_canvas.Get();
    LOGFONTW m_font{};
    lumisect::MarkupColourTable m_colours = DefaultMarkupColoursFromSystem();
    std::vector<unsigned int> m_widths;
    std::vector<unsigned int> m_heights;
    HIMAGELIST m_hImageList = nullptr;
    std::vector<lumisect::NamedImage> m_named;
};

TEST(MarkupFont, ALogFontComesBackWhole) {
    LOGFONTW font{};
    font.lfHeight = -13;
    font.lfWidth = 2;
    font.lfEscapement = 3;
    font.lfOrientation = 4;
    font.lfWeight = FW_BOLD;
    font.lfItalic = TRUE;
    font.lfUnderline = TRUE;
    font.lfStrikeOut = TRUE;
    font.lfCharSet = ANSI_CHARSET;
    font.lfOutPrecision = OUT_TT_PRECIS;
    font.lfClipPrecision = CLIP_LH_ANGLES;
    font.lfQuality = ANTIALIASED_QUALITY;
    font.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
    wcscpy(font.lfFaceName, L"Tahoma");
    const LOGFONTW back = ToLogFont(ToMarkupFont(font));
    EXPECT_EQ(std::memcmp(&back, &font, sizeof font), 0);
    EXPECT_EQ(ToMarkupFont(font).faceName, L"Tahoma");

    // A face name that fills the field without its null is read to the field's end, and
    // written back cut to leave room for one.
    std::fill_n(font.lfFaceName, LF_FACESIZE, L'x');
    EXPECT_EQ(ToMarkupFont(font).faceName, std::wstring(LF_FACESIZE, L'x'));
    const LOGFONTW cut = ToLogFont(ToMarkupFont(font));
    EXPECT_EQ(std::wstring(cut.lfFaceName), std::wstring(LF_FACESIZE - 1, L'x'));
}

TEST_F(GdiMarkupTest, TheDialogTipIsMeasuredAndDrawnWithItsColours) {
    const HGDIOBJ hFontBefore = GetCurrentObject(m_hDC, OBJ_FONT);
    const int h = BaseHeight();
    ASSERT_GT(h, 0);

    const SIZE size = MeasureAndDraw(kAddTip);
    ASSERT_LE(size.cx, kWidth);
    ASSERT_EQ(size.cy, 7 * h);
    ASSERT_EQ(m_widths.size(), 7u);
    EXPECT_EQ(m_heights, std::vector<unsigned int>(7, static_cast<unsigned int>(h)));
    // The rule's line alone is as wide as the widest of the others.
    EXPECT_EQ(m_widths[1], static_cast<unsigned int>(size.cx));
    std::vector<unsigned int> others = m_widths;
    others.erase(others.begin() + 1);
    EXPECT_EQ(*std::max_element(others.begin(), others.end()), m_widths[1]);
    EXPECT_EQ(m_widths[4], 0u);

    // The title is red and centred: no red left or right of its recorded width.
    const int titleLeft = (size.cx - static_cast<int>(m_widths[0])) / 2;
    const int titleRight = titleLeft + static_cast<int>(m_widths[0]);
    EXPECT_GT(Count(RGB(255, 0, 0), titleLeft, 0, titleRight, h), 10);
    EXPECT_EQ(Count(RGB(255, 0, 0), 0, 0, titleLeft, h), 0);
    EXPECT_EQ(Count(RGB(255, 0, 0), titleRight, 0, kWidth, h), 0);
    // The green rule, one pixel high, across the whole width through the middle of line 1.
    const int ruleY = h + h / 2;
    EXPECT_EQ(Count(RGB(0, 170, 0), 0, ruleY, size.cx, ruleY + 1), size.cx);
    EXPECT_EQ(Count(RGB(0, 170, 0), 0, h, kWidth, 2 * h), size.cx);
    // "Ctrl+A" in dark blue on line 5, and nothing of that colour elsewhere.
    EXPECT_GT(Count(RGB(0, 0, 170), 0, 5 * h, size.cx, 6 * h), 10);
    EXPECT_EQ(Count(RGB(0, 0, 170), 0, 0, kWidth, 5 * h), 0);
    // Nothing is drawn outside the measured size.
    EXPECT_EQ(CountNot(kWhite, size.cx, 0, kWidth, kHeight), 0);
    EXPECT_EQ(CountNot(kWhite, 0, size.cy, kWidth, kHeight), 0);

    // The font comes back; the colour of the last "</ct>" and the mode stay.
    EXPECT_EQ(GetCurrentObject(m_hDC, OBJ_FONT), hFontBefore);
    EXPECT_EQ(GetTextColor(m_hDC), m_colours[lumisect::kTextColourSlot]);
    EXPECT_EQ(GetBkMode(m_hDC), TRANSPARENT);
}

TEST_F(GdiMarkupTest, BoldIsWiderThanPlainAndTheOtherStylesKeepTheHeight) {
    const SIZE plain = Render(L"Add a part", RECT{}, true);
    const SIZE bold = Render(L"<b>Add a part", RECT{}, true);
    EXPECT_GT(plain.cx, 0);
    EXPECT_GT(bold.cx, plain.cx);
    EXPECT_EQ(Render(L"<b>Add a part</b>", RECT{}, true).cx, bold.cx);
    EXPECT_EQ(Render(L"<b></b>Add a part", RECT{}, true).cx, plain.cx);
    EXPECT_EQ(Render(L"<i><u><s>Add a part", RECT{}, true).cy, plain.cy);
}

TEST_F(GdiMarkupTest, AnOpaqueBackgroundFillsBehindTheText) {
    const SIZE size = MeasureAndDraw(L"<cb=0x00FFFF>Mark</cb> plain");
    const int h = static_cast<int>(m_heights.at(0));
    const int markWidth = Render(L"Mark", RECT{}, true).cx;
    // Yellow behind "Mark" only; the closing tag set the transparent mode again.
    EXPECT_GT(Count(RGB(255, 255, 0), 0, 0, markWidth, h), markWidth * h / 2);
    EXPECT_EQ(Count(RGB(255, 255, 0), markWidth, 0, size.cx, h), 0);
    EXPECT_EQ(GetBkMode(m_hDC), TRANSPARENT);
    EXPECT_EQ(GetBkColor(m_hDC), m_colours[lumisect::kBackColourSlot]);
}

TEST_F(GdiMarkupTest, AnIconIsDrawnAtTheSizeAskedFor) {
    const int h = BaseHeight();
    const int xWidth = Render(L"x", RECT{}, true).cx;
    const SIZE size = MeasureAndDraw(L"<icon=128 cx=16 cy=16>x");
    EXPECT_EQ(size.cx, 16 + xWidth);
    const int line = std::max(h, 16);
    EXPECT_EQ(size.cy, line);
    // It stands on the bottom of its line.
    EXPECT_GT(CountNot(kWhite, 0, line - 16, 16, line), 16 * 16 / 4);
    EXPECT_EQ(CountNot(kWhite, 0, 0, 16, line - 16), 0);

    Clear();
    const SIZE large = MeasureAndDraw(L"<icon=128 cx=48 cy=48>");
    EXPECT_EQ(large.cx, 48);
    EXPECT_EQ(large.cy, 48);
    EXPECT_GT(CountNot(kWhite, 0, 0, 48, 48), 48 * 48 / 4);

    // No icon of that number, and none at all: no space, nothing drawn.
    Clear();
    EXPECT_EQ(MeasureAndDraw(L"<icon=999><icon=0><icon=65664>").cx, 0);
    EXPECT_EQ(CountNot(kWhite, 0, 0, kWidth, kHeight), 0);
}

TEST_F(GdiMarkupTest, ABitmapIsScaledAndItsMaskColourLeftOut) {
    const int h = BaseHeight();
    ASSERT_GE(h, 4);
    EXPECT_EQ(Render(L"<bmp=201>", RECT{}, true).cx, 4);
    EXPECT_EQ(m_heights.at(0), static_cast<unsigned int>(h));

    // 4 x 2 scaled to 8 x 4 on the bottom of the line: red, then magenta.
    MeasureAndDraw(L"<bmp=201 cx=8 cy=4>");
    EXPECT_EQ(Count(RGB(255, 0, 0), 0, h - 4, 4, h), 16);
    EXPECT_EQ(Count(RGB(255, 0, 255), 4, h - 4, 8, h), 16);
    EXPECT_EQ(CountNot(kWhite, 0, 0, kWidth, h - 4), 0);

    Clear();
    MeasureAndDraw(L"<bmp=201 cx=8 cy=4 mask>");
    EXPECT_EQ(Count(RGB(255, 0, 0), 0, h - 4, 4, h), 16);
    EXPECT_EQ(Count(kWhite, 4, h - 4, 8, h), 16);

    // A named picture of kind 2 with its own mask colour: red is left out.
    Clear();
    m_named = {{L"Sample", IDB_MARKUP_TEST, 2, RGB(255, 0, 0)}};
    MeasureAndDraw(L"<img=sample cx=8 cy=4>");
    EXPECT_EQ(Count(kWhite, 0, h - 4, 4, h), 16);
    EXPECT_EQ(Count(RGB(255, 0, 255), 4, h - 4, 8, h), 16);

    Clear();
    EXPECT_EQ(MeasureAndDraw(L"<bmp=202><bmp=0><img=none>").cx, 0);
    EXPECT_EQ(CountNot(kWhite, 0, 0, kWidth, kHeight), 0);
}

TEST_F(GdiMarkupTest, ImageListPicturesHangFromTheTopOfTheirLine) {
    EXPECT_EQ(Render(L"<ilst=0>", RECT{}, true).cx, 0); // no image list
    m_hImageList = ImageList_Create(10, 10, ILC_COLOR32 | ILC_MASK, 1, 0);
    ASSERT_NE(m_hImageList, nullptr);
    {
        const CMemoryDC paint;
        CBitmap blue(CreateBitmap(10, 10, 1, 32, nullptr));
        {
            const CSelectObject selected(paint.Get(), blue.Get());
            const CBrush brush(RGB(0, 0, 255));
            const RECT all{0, 0, 10, 10};
            FillRect(paint.Get(), &all, brush.Get());
        }
        ASSERT_EQ(ImageList_Add(m_hImageList, blue.Get(), nullptr), 0);
    }
    // A tall icon makes the line 48 high; the image-list picture is at its top.
    const SIZE size = MeasureAndDraw(L"<ilst=0><icon=128 cx=48 cy=48><ilst=1>");
    EXPECT_EQ(size.cx, 58);
    EXPECT_EQ(size.cy, 48);
    EXPECT_EQ(Count(RGB(0, 0, 255), 0, 0, 10, 10), 100);
    EXPECT_EQ(Count(RGB(0, 0, 255), 0, 10, 10, 48), 0);
}

// Remembers every font the canvas made, to ask afterwards whether each is gone.
class CFontRecordingCanvas : public CGdiMarkupCanvas {
public:
    CFontRecordingCanvas(HDC hDC, HIMAGELIST imageList)
        : CGdiMarkupCanvas(hDC, imageList), m_hDC(hDC) {}
    void UseFont(const lumisect::MarkupFont& font) override {
        CGdiMarkupCanvas::UseFont(font);
        m_fonts.push_back(GetCurrentObject(m_hDC, OBJ_FONT));
    }
    HDC m_hDC;
    std::vector<HGDIOBJ> m_fonts;
};

TEST_F(GdiMarkupTest, EveryFontItMakesIsDeletedAndTheFirstOneSelectedAgain) {
    const HGDIOBJ hFontBefore = GetCurrentObject(m_hDC, OBJ_FONT);
    const lumisect::MarkupFont base = ToMarkupFont(m_font);
    const lumisect::MarkupContext context{base, m_colours, m_widths, m_heights, m_named};
    for (const bool measure : {true, false}) {
        CFontRecordingCanvas canvas(m_hDC, nullptr);
        lumisect::RenderMarkup(canvas, context, lumisect::RectEdges{0, 0, 200, 100},
                               L"<b>a<i>b</b><u>c<s>d</i></u></s>e", measure);
        ASSERT_EQ(canvas.m_fonts.size(), 9u);
        EXPECT_EQ(GetCurrentObject(m_hDC, OBJ_FONT), hFontBefore);
        for (const HGDIOBJ hFont : canvas.m_fonts) {
            EXPECT_EQ(GetObjectType(hFont), 0u);
        }
    }
}

// Makes brushes until no more can be made (or a hundred thousand), deletes them and says how
// many there were.
int FreeGdiHandles() {
    std::vector<HBRUSH> brushes;
    while (brushes.size() < 100000) {
        const HBRUSH hBrush = CreateSolidBrush(RGB(1, 2, 3));
        if (hBrush == nullptr) {
            break;
        }
        brushes.push_back(hBrush);
    }
    for (const HBRUSH hBrush : brushes) {
        DeleteObject(hBrush);
    }
    return static_cast<int>(brushes.size());
}

TEST_F(GdiMarkupTest, RepeatedLayoutsLeaveNoObjectBehind) {
    m_hImageList = ImageList_Create(8, 8, ILC_COLOR32 | ILC_MASK, 1, 0);
    ImageList_SetImageCount(m_hImageList, 1);
    m_named = {{L"Sample", IDB_MARKUP_TEST, 2, RGB(255, 0, 0)}};
    const wchar_t* const text =
        L"<b><i><u><s>All</b></i></u></s><hr=20><hr=50%><br><cb=0xFF>x</cb><icon=128 cx=16 "
        L"cy=16><bmp=201 cx=8 cy=8><bmp=201 mask><img=sample><ilst=0>";
    MeasureAndDraw(text);
    const HANDLE hProcess = GetCurrentProcess();
    const DWORD nBefore = GetGuiResources(hProcess, GR_GDIOBJECTS);
    const DWORD nUserBefore = GetGuiResources(hProcess, GR_USEROBJECTS);
    // wine counts no objects (GetGuiResources returns 0 there), but its handle table is
    // finite: the number of objects that can still be made counts the live ones exactly.
    const int nFreeBefore = nBefore == 0 ? FreeGdiHandles() : 0;
    for (int i = 0; i < 200; ++i) {
        MeasureAndDraw(text);
    }
    if (nBefore != 0) {
        EXPECT_EQ(GetGuiResources(hProcess, GR_GDIOBJECTS), nBefore);
        EXPECT_EQ(GetGuiResources(hProcess, GR_USEROBJECTS), nUserBefore);
    } else {
        EXPECT_GT(nFreeBefore, 1000);
        EXPECT_EQ(FreeGdiHandles(), nFreeBefore);
    }
}

} // namespace
