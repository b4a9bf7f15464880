// The tooltip mark-up laid out on a fake canvas: every character advances 6 pixels in a
// plain font and 8 in a bold one (weight 600 or more), a text is as high as its font's
// height (16 for the base font), the average character width is 6, so a tab stop comes
// every 24 pixels. The canvas records what it is asked to do, one line per call.
#include "tooltip/Markup.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace lumisect {
namespace {

constexpr MarkupColour kTipText = 0x111111;
constexpr MarkupColour kTipBack = 0x222222;

std::string Hex(MarkupColour colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(colour));
    return text;
}

std::string Ascii(std::wstring_view text) {
    std::string ascii;
    for (const wchar_t c : text) {
        ascii += static_cast<char>(c);
    }
    return ascii;
}

class FakeCanvas : public MarkupCanvas {
public:
    std::vector<std::string> calls;
    MarkupFont font;
    int fontsMade = 0;
    bool restored = false;

    // Pictures that exist: icon 5 is 32 x 32, bitmap 7 is 20 x 10 (each scaled to a cx or
    // cy asked for), the image list holds 3 images of 16 x 16.
    static constexpr int kImageListCount = 3;

    void UseFont(const MarkupFont& made) override {
        font = made;
        ++fontsMade;
        restored = false;
        std::string call = "font " + std::to_string(made.weight);
        call += made.italic ? " i" : "";
        call += made.underline ? " u" : "";
        call += made.strikeOut ? " s" : "";
        calls.push_back(call);
    }
    void RestoreFont() override {
        restored = true;
        calls.push_back("restore");
    }
    MarkupFontMetrics FontMetrics() override { return {font.height, 6}; }

    MarkupSize MeasureText(std::wstring_view text) override {
        return {static_cast<int>(text.size()) * (font.weight >= 600 ? 8 : 6), font.height};
    }
    void PaintText(int x, int y, std::wstring_view text) override {
        calls.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + Ascii(text));
    }

    void SetTextColour(MarkupColour colour) override { calls.push_back("colour " + Hex(colour)); }
    void SetBackColour(MarkupColour colour) override { calls.push_back("back " + Hex(colour)); }
    void SetBackOpaque(bool opaque) override { calls.push_back(opaque ? "opaque" : "transparent"); }

    void PaintRule(int x1, int x2, int y) override {
        calls.push_back("rule " + std::to_string(x1) + "-" + std::to_string(x2) + " @" +
                        std::to_string(y));
    }

    MarkupSize ImageSize(const MarkupImage& image) override {
        switch (image.source) {
        case MarkupImageSource::Icon:
            if (image.number == 5) {
                return {image.cx != 0 ? image.cx : 32, image.cy != 0 ? image.cy : 32};
            }
            return {};
        case MarkupImageSource::Bitmap:
            if (image.number == 7) {
                return {image.cx != 0 ? image.cx : 20, image.cy != 0 ? image.cy : 10};
            }
            return {};
        case MarkupImageSource::ImageList:
            return image.number < kImageListCount ? MarkupSize{16, 16} : MarkupSize{};
        }
        return {};
    }
    void PaintImage(const MarkupImage& image, int x, int y, MarkupSize size) override {
        const char* source = image.source == MarkupImageSource::Icon     ? "icon"
                             : image.source == MarkupImageSource::Bitmap ? "bmp"
                                                                         : "ilst";
        std::string call = std::string("image ") + source + " " + std::to_string(image.number) +
                           " " + std::to_string(size.cx) + "x" + std::to_string(size.cy) + " @" +
                           std::to_string(x) + "," + std::to_string(y);
        if (image.masked) {
            call += " mask " + Hex(image.maskColour);
        }
        calls.push_back(call);
    }
};

// A tooltip's members and a canvas, with both passes over one text.
class MarkupTest : public ::testing::Test {
protected:
    MarkupTest() {
        baseFont.height = 16;
        baseFont.weight = 400;
        baseFont.faceName = L"Tip Sans";
    }

    MarkupSize Measure(std::wstring_view text, RectEdges rect = {}) {
        return RenderMarkup(canvas, Context(), rect, text, true);
    }
    // Measures, forgets the measuring calls, then draws.
    MarkupSize Draw(std::wstring_view text, RectEdges rect) {
        Measure(text, rect);
        canvas.calls.clear();
        return RenderMarkup(canvas, Context(), rect, text, false);
    }
    MarkupContext Context() {
        return MarkupContext{baseFont, colours, lineWidths, lineHeights, namedImages};
    }
    // The calls that begin with one of the prefixes, in order.
    std::vector<std::string> Calls(std::initializer_list<std::string_view> prefixes) const {
        std::vector<std::string> matching;
        for (const std::string& call : canvas.calls) {
            for (const std::string_view prefix : prefixes) {
                if (std::string_view(call).substr(0, prefix.size()) == prefix) {
                    matching.push_back(call);
                    break;
                }
            }
        }
        return matching;
    }

    MarkupFont baseFont;
    MarkupColourTable colours = DefaultMarkupColours(kTipText, kTipBack, 0x333333);
    std::vector<unsigned int> lineWidths;
    std::vector<unsigned int> lineHeights;
    std::vector<NamedImage> namedImages;
    FakeCanvas canvas;
};

using Lines = std::vector<unsigned int>;

TEST(MarkupColours, TheDefaultTableTakesTheSystemColoursInTheirSlots) {
    const MarkupColourTable table = DefaultMarkupColours(0xA1, 0xB2, 0xC3);
    EXPECT_EQ(table[0], 0x000000u);
    EXPECT_EQ(table[1], 0x800000u);
    EXPECT_EQ(table[11], 0x0000FFu);
    EXPECT_EQ(table[15], 0xFFFFFFu);
    EXPECT_EQ(table[kTextColourSlot], 0xA1u);
    EXPECT_EQ(table[kBackColourSlot], 0xB2u);
    EXPECT_EQ(table[kBackColour2Slot], 0xB2u);
    EXPECT_EQ(table[kBackColour3Slot], 0xB2u);
    EXPECT_EQ(table[21], 0xEE0000u);
    EXPECT_EQ(table[22], 0x8B1A55u);
    EXPECT_EQ(table[23], 0x0000FFu);
    EXPECT_EQ(table[kShadowColourSlot], 0xC3u);
    EXPECT_EQ(table[kBorderColourSlot], 0xA1u);
}

// The measure pass over one text: its size and the line tables it leaves.
struct MeasureCase {
    const wchar_t* text;
    MarkupSize size;
    Lines widths;
    Lines heights;
};

// The text as the test's name, its control characters written as escapes.
void PrintTo(const MeasureCase& c, std::ostream* out) {
    if (*c.text == L'\0') {
        *out << "(empty)";
    }
    for (const wchar_t* p = c.text; *p != L'\0'; ++p) {
        switch (*p) {
        case L'\t':
            *out << "\\t";
            break;
        case L'\n':
            *out << "\\n";
            break;
        case L'\r':
            *out << "\\r";
            break;
        default:
            *out << static_cast<char>(*p);
        }
    }
}

class MarkupMeasureTest : public MarkupTest, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(MarkupMeasureTest, GivesTheSizeAndTheLineTables) {
    const MeasureCase& c = GetParam();
    lineWidths = {99, 99, 99};
    lineHeights = {99};
    EXPECT_EQ(Measure(c.text, RectEdges{7, 9, 7, 9}), c.size) << Ascii(c.text);
    EXPECT_EQ(lineWidths, c.widths);
    EXPECT_EQ(lineHeights, c.heights);
}

const MeasureCase kMeasureCases[] = {
    // Nothing at all: no lines.
    {L"", {0, 0}, {}, {}},
    {L"Hello", {30, 16}, {30}, {16}},
    // A closing br: a second, empty line of the base height.
    {L"Hi<br>", {12, 32}, {12, 0}, {16, 16}},
    {L"Hi</br>x", {12, 32}, {12, 6}, {16, 16}},
    // "<<" is one "<", a "<" at the end is itself; "=" and ">" are ordinary.
    {L"a<<b", {18, 16}, {18}, {16}},
    {L"ab<", {18, 16}, {18}, {16}},
    {L"<<<", {12, 16}, {12}, {16}},
    {L"a=b>c", {30, 16}, {30}, {16}},
    // Carriage returns are not there, not even between the two "<" or inside a tag.
    {L"a\r\nb\r", {6, 32}, {6, 6}, {16, 16}},
    {L"<\r<x", {12, 16}, {12}, {16}},
    {L"<\rb\r>ab</B>c", {22, 16}, {22}, {16}},
    // Upper-case B opens bold, a lower-case closing b ends it.
    {L"<B>ab</b>c", {22, 16}, {22}, {16}},
    // Two bold tags, one closing: plain again.
    {L"<b><b>a</b>a", {14, 16}, {14}, {16}},
    // br n makes one entry that counts n times; 0 counts as 1.
    {L"ab<br=3>c", {12, 64}, {12, 6}, {16, 16}},
    {L"ab<br=0>c", {12, 32}, {12, 6}, {16, 16}},
    {L"a<br = 2 >b", {6, 48}, {6, 6}, {16, 16}},
    // Tab stops every 24 pixels from the left edge.
    {L"\tb", {30, 16}, {30}, {16}},
    {L"a\tb", {30, 16}, {30}, {16}},
    {L"aaaa\tb", {54, 16}, {54}, {16}},
    {L"<hr=25>\tb", {54, 16}, {54}, {16}},
    {L"<t=0>b", {30, 16}, {30}, {16}},
    {L"<t=2>b", {54, 16}, {54}, {16}},
    {L"a<t=2>", {48, 16}, {48}, {16}},
    // A newline puts the next run on a new line.
    {L"ab\ncd\n", {12, 48}, {12, 12, 0}, {16, 16, 16}},
    // Rules: 100 pixels by default, decimal, hexadecimal and octal values read up to
    // the first character that cannot continue them.
    {L"<hr>", {100, 16}, {100}, {16}},
    {L"<hr=0x10>", {16, 16}, {16}, {16}},
    {L"<hr=0X1f>", {31, 16}, {31}, {16}},
    {L"<hr=017>", {15, 16}, {15}, {16}},
    {L"<hr=08>", {0, 16}, {0}, {16}},
    {L"<hr=0x>", {0, 16}, {0}, {16}},
    {L"<hr=12px>", {12, 16}, {12}, {16}},
    {L"<hr=px12>", {0, 16}, {0}, {16}},
    {L"<hr=>", {0, 16}, {0}, {16}},
    {L"<hr=-5>", {0, 16}, {0}, {16}},
    // Tabs, newlines and further "=" inside a value are dropped.
    {L"<hr=1=6>", {16, 16}, {16}, {16}},
    {L"<hr=1\t6>", {16, 16}, {16}, {16}},
    // A value ends at a space; what follows up to ">" is passed over.
    {L"<hr=16 20>", {16, 16}, {16}, {16}},
    // Percent rules add to the line's width only after the widest line is known.
    {L"<hr=100%><br>abcdef", {36, 32}, {36, 36}, {16, 16}},
    {L"ab<hr=50%>", {12, 16}, {18}, {16}},
    {L"<hr=50%><hr=25%>abcd", {24, 16}, {42}, {16}},
    // Alignment does not count when measuring.
    {L"<al_c>ab<br><al_r>abcd", {24, 32}, {12, 24}, {16, 16}},
    // Unknown tags are passed over.
    {L"<foo=3 bar>ab<  >c<>", {18, 16}, {18}, {16}},
    // An unterminated tag and a tag ended by a tab (which it uses up) still end the
    // text's last line; a tab inside the name is part of the name.
    {L"ab<b", {12, 16}, {12}, {16}},
    {L"<b x\tab", {16, 16}, {16}, {16}},
    {L"<br x\nab", {12, 32}, {0, 12}, {16, 16}},
    {L"<b\tx>ab", {12, 16}, {12}, {16}},
    // Pictures make their line as high as they are.
    {L"a<icon=5>b", {44, 32}, {44}, {32}},
    {L"<bmp=7 cx=4 cy=40><br>a", {6, 56}, {4, 6}, {40, 16}},
    {L"<ilst=2>", {16, 16}, {16}, {16}},
    // Pictures that are not there take no space.
    {L"<icon=0>a<icon=6><bmp>a<bmp=8><ilst=3><img=none><img>", {12, 16}, {12}, {16}},
};

INSTANTIATE_TEST_SUITE_P(Markup, MarkupMeasureTest, ::testing::ValuesIn(kMeasureCases));

TEST_F(MarkupTest, TheDialogTipIsMeasuredAndDrawnCentred) {
    const wchar_t* const tip =
        L"<b><ct=0x0000FF><al_c>Add</b><br><ct=0x00AA00><hr=100%></ct><br>Press this "
        L"button to add a new<br>individual part to the part list !<br><br>Press "
        L"<b><ct=0xAA0000>Ctrl+A</b></ct> to add the part<br>more times to the list";
    // Line 3 is the widest, 34 x 6; the rule's line is given its width; line 5 is
    // "Press " 36 + "Ctrl+A" bold 48 + " to add the part" 96.
    EXPECT_EQ(Measure(tip), (MarkupSize{204, 112}));
    EXPECT_EQ(lineWidths, (Lines{24, 204, 180, 204, 0, 180, 132}));
    EXPECT_EQ(lineHeights, (Lines(7, 16)));
    EXPECT_TRUE(canvas.restored);

    // Centred in 204 pixels from x 10: (204 - 24) / 2 = 90 for the title, 12 for the
    // lines of 180, 36 for the last; the rule runs over the whole width through the middle
    // of its line.
    EXPECT_EQ(Draw(tip, RectEdges{10, 20, 214, 132}), (MarkupSize{0, 112}));
    const std::vector<std::string> expected{
        "font 400",
        "font 800",
        "colour 0000ff",
        "text 100,20 Add",
        "font 400",
        "colour 00aa00",
        "rule 10-214 @44",
        "colour 111111",
        "text 22,52 Press this button to add a new",
        "text 10,68 individual part to the part list !",
        "text 22,100 Press ",
        "font 800",
        "colour aa0000",
        "text 58,100 Ctrl+A",
        "font 400",
        "colour 111111",
        "text 106,100  to add the part",
        "text 46,116 more times to the list",
        "restore",
    };
    EXPECT_EQ(canvas.calls, expected);
    // The draw pass leaves the tables as it found them.
    EXPECT_EQ(lineWidths, (Lines{24, 204, 180, 204, 0, 180, 132}));
}

TEST_F(MarkupTest, RunsAreDrawnWithTheirLessThanSignsAndMovedByTabsAndNewlines) {
    Draw(L"a<<b\tc\r\nd<", RectEdges{3, 5, 100, 37});
    EXPECT_EQ(Calls({"text"}),
              (std::vector<std::string>{"text 3,5 a<b", "text 27,5 c", "text 3,21 d<"}));
}

TEST_F(MarkupTest, AnEmptyTextMakesNoFontAndDrawsNothing) {
    EXPECT_EQ(Draw(L"", RectEdges{0, 0, 100, 100}), (MarkupSize{0, 0}));
    EXPECT_TRUE(canvas.calls.empty());
    EXPECT_EQ(canvas.fontsMade, 0);
}

TEST_F(MarkupTest, AlignmentIsTakenAtTheFirstRunOrPictureOfALineAndStays) {
    // Line 0: centred "ab" (12 of 100); the al_r after it applies from line 1 on. Line 2
    // starts with a tab and a rule, which do not place it; its picture does, on the right.
    Draw(L"<al_c>ab<al_r>cd<br>abcd<br><t><hr=6><ilst=0><br><al>x", RectEdges{0, 0, 100, 80});
    const std::vector<std::string> expected{
        "text 38,0 ab",
        "text 50,0 cd",
        "text 76,16 abcd",
        "rule 24-30 @40",
        "image ilst 0 16x16 @54,32",
        "text 0,48 x",
    };
    EXPECT_EQ(Calls({"text", "rule", "image"}), expected);
}

TEST_F(MarkupTest, ALineWiderThanTheRectangleStartsAtItsLeftEdge) {
    // "abc<hr=100%>" is recorded 18 + 18 = 36 wide, wider than the 18 pixels it is drawn in.
    Draw(L"<al_c>abc<hr=100%>", RectEdges{5, 0, 23, 16});
    EXPECT_EQ(Calls({"text"}), (std::vector<std::string>{"text 5,0 abc"}));
    EXPECT_EQ(Calls({"rule"}), (std::vector<std::string>{"rule 23-41 @8"}));
    Draw(L"<al_r>abc<hr=100%>", RectEdges{5, 0, 23, 16});
    EXPECT_EQ(Calls({"text"}), (std::vector<std::string>{"text 5,0 abc"}));
}

TEST_F(MarkupTest, APercentRuleIsItsShareOfTheDrawingWidthRounded) {
    // 50% of 200 is 100; 33% of 201 is 66.33, 66; 50% of 201 is 100.5, 101.
    Draw(L"<hr=50%><br><hr=33%><br>x<hr=50%>", RectEdges{0, 0, 200, 48});
    EXPECT_EQ(Calls({"rule"}),
              (std::vector<std::string>{"rule 0-100 @8", "rule 0-66 @24", "rule 6-106 @40"}));
    Draw(L"<hr=50%>", RectEdges{0, 0, 201, 16});
    EXPECT_EQ(Calls({"rule"}), (std::vector<std::string>{"rule 0-101 @8"}));
}

TEST_F(MarkupTest, ColourTagsSetColoursAndTheBackgroundMode) {
    struct Case {
        const wchar_t* text;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {L"<cti=11>", {"colour 0000ff"}},
        {L"<cti=40><cti=26>", {}},
        {L"<cti>", {"colour 111111"}},
        {L"<ct=0x0000FF></ct>", {"colour 0000ff", "colour 111111"}},
        {L"<ct=0x0000FF></ct=0x00AA00>", {"colour 0000ff", "colour 00aa00"}},
        {L"<ct>", {"colour 111111"}},
        {L"<cb>", {"back 222222", "opaque"}},
        {L"<cb=0x00FFFF></cb>", {"back 00ffff", "opaque", "back 222222", "transparent"}},
        {L"</cb=0x00FFFF>", {"back 00ffff", "transparent"}},
        {L"<cbi=9></cbi=15>", {"back 00ff00", "opaque", "back ffffff", "transparent"}},
        {L"<cbi=26></cbi=100>", {}},
        {L"<cbi>", {"back 222222", "opaque"}},
        {L"<CT=0x10>", {"colour 000010"}},
    };
    for (const Case& c : cases) {
        for (const bool measure : {true, false}) {
            canvas.calls.clear();
            RenderMarkup(canvas, Context(), RectEdges{0, 0, 50, 50}, c.text, measure);
            EXPECT_EQ(Calls({"colour", "back", "opaque", "transparent"}), c.calls)
                << Ascii(c.text) << (measure ? " measured" : " drawn");
        }
    }
}

TEST_F(MarkupTest, BoldDoublesTheBaseWeightUpTo900) {
    struct Case {
        int base;
        int bold;
    };
    for (const Case c : {Case{400, 800}, Case{700, 900}, Case{0, 0}, Case{450, 900}}) {
        baseFont.weight = c.base;
        canvas.calls.clear();
        Measure(L"<b>a</b>");
        const std::string base = "font " + std::to_string(c.base);
        const std::string bold = "font " + std::to_string(c.bold);
        // Weight 0 stays 0, and a font that does not change is not made again.
        const std::vector<std::string> expected =
            c.bold == c.base ? std::vector<std::string>{base, "restore"}
                             : std::vector<std::string>{base, bold, base, "restore"};
        EXPECT_EQ(canvas.calls, expected) << c.base;
    }
}

TEST_F(MarkupTest, StyleTagsAreSwitchesAndMakeAFontOnlyWhenTheStyleChanges) {
    Measure(L"<i><u><S>a<i></u></I></s></i>a");
    EXPECT_EQ(canvas.calls,
              (std::vector<std::string>{"font 400", "font 400 i", "font 400 i u", "font 400 i u s",
                                        "font 400 i s", "font 400 s", "font 400", "restore"}));
    // The copy of the base font keeps everything else.
    EXPECT_EQ(canvas.font, baseFont);
}

TEST_F(MarkupTest, RunsAndPicturesStandOnTheBottomOfTheirLineImageListPicturesHang) {
    // Line 0 is 32 high from the icon; the text sits 32 - 16 lower, the bitmap (20 x 10)
    // 22 lower, the image-list picture at the top.
    Draw(L"ab<icon=5><bmp=7><ilst=1>", RectEdges{0, 0, 100, 32});
    EXPECT_EQ(canvas.calls,
              (std::vector<std::string>{"font 400", "text 0,16 ab", "image icon 5 32x32 @12,0",
                                        "image bmp 7 20x10 @44,22", "image ilst 1 16x16 @64,0",
                                        "restore"}));
}

TEST_F(MarkupTest, PictureAttributesAreReadWithinTheirLimits) {
    struct Case {
        const wchar_t* text;
        const char* image; // the call, or nullptr for none
    };
    const Case cases[] = {
        {L"<icon=5 cx=16 cy=8>", "image icon 5 16x8 @0,8"},
        {L"<icon=5 CY=8 Cx=16>", "image icon 5 16x8 @0,8"},
        {L"<icon=5 cx = 16>", "image icon 5 16x32 @0,0"},
        {L"<icon cx=16=5>", nullptr},
        // icon examines two attributes: an unknown one without a value counts.
        {L"<icon=5 foo cx=16 cy=8>", "image icon 5 16x32 @0,0"},
        // An unknown attribute with a value ends them; mask is unknown to icon.
        {L"<icon=5 foo=1 cx=16>", "image icon 5 32x32 @0,0"},
        {L"<icon=5 mask cx=16>", "image icon 5 16x32 @0,0"},
        // bmp examines three, mask among them; a mask without a value is magenta.
        {L"<bmp=7 cx=4 cy=6 mask>", "image bmp 7 4x6 @0,10 mask ff00ff"},
        {L"<bmp=7 mask=0x00FF00 cy=6>", "image bmp 7 20x6 @0,10 mask 00ff00"},
        {L"<bmp=7 a b c mask>", "image bmp 7 20x10 @0,6"},
        {L"<bmp=7 cx=1 cy=2 mask cx=3>", "image bmp 7 1x2 @0,14 mask ff00ff"},
        {L"<ilst=2 cx=40>", "image ilst 2 16x16 @0,0"},
    };
    for (const Case& c : cases) {
        Draw(c.text, RectEdges{0, 0, 100, 100});
        const std::vector<std::string> images = Calls({"image"});
        if (c.image == nullptr) {
            EXPECT_TRUE(images.empty()) << Ascii(c.text);
        } else {
            EXPECT_EQ(images, (std::vector<std::string>{c.image})) << Ascii(c.text);
        }
    }
}

TEST_F(MarkupTest, NamedPicturesAreFoundIgnoringCaseAndDrawnByTheirKind) {
    namedImages = {
        {L"Logo", 5, 0, 0},    {L"photo", 7, 1, 0}, {L"Cut", 7, 2, 0x00FF00},
        {L"nothing", 0, 0, 0}, {L"odd", 5, 3, 0},
    };
    Draw(L"<img=LOGO cx=8 cy=8><img=Photo><img=cut cy=4><img=nothing><img=odd><img=log>",
         RectEdges{0, 0, 100, 100});
    EXPECT_EQ(Calls({"image"}),
              (std::vector<std::string>{"image icon 5 8x8 @0,8", "image bmp 7 20x10 @8,6",
                                        "image bmp 7 20x4 @28,12 mask 00ff00"}));
    EXPECT_EQ(lineWidths, (Lines{48}));
}

TEST_F(MarkupTest, APictureThatIsNotThereStillPlacesItsLine) {
    // The right alignment is taken at the missing icon, so the text after it is placed
    // from x 100 - 12 on the same line.
    Draw(L"<al_r><icon=9>ab", RectEdges{0, 0, 100, 16});
    EXPECT_EQ(Calls({"text"}), (std::vector<std::string>{"text 88,0 ab"}));
}

TEST_F(MarkupTest, ADrawPassWithoutMeasuredLinesDrawsThemAtTheLeftWithTheBaseHeight) {
    const MarkupSize size =
        RenderMarkup(canvas, Context(), RectEdges{0, 0, 100, 100}, L"<al_c>a<br>b<br=2>c", false);
    EXPECT_EQ(size, (MarkupSize{0, 64}));
    EXPECT_EQ(Calls({"text"}),
              (std::vector<std::string>{"text 0,0 a", "text 0,16 b", "text 0,48 c"}));
}

TEST_F(MarkupTest, HugeValuesSaturateInsteadOfOverflowing) {
    const MarkupSize size = Measure(L"<hr=4294967295><hr=99999999999><t=4000000000>a"
                                    L"<br=4000000000><br=4000000000>");
    EXPECT_EQ(size.cx, INT_MAX);
    EXPECT_EQ(size.cy, INT_MAX);
    EXPECT_EQ(lineWidths.front(), static_cast<unsigned int>(INT_MAX));
    Draw(L"a<hr=4294967295%>", RectEdges{0, 0, 1000, 16});
    EXPECT_EQ(Calls({"rule"}).size(), 1u);
}

TEST_F(MarkupTest, AFontWithoutAverageWidthHasNoTabStops) {
    class NarrowCanvas : public FakeCanvas {
        MarkupFontMetrics FontMetrics() override { return {font.height, 0}; }
    } narrow;
    const MarkupSize size = RenderMarkup(narrow, Context(), RectEdges{}, L"a\t<t=3>b", true);
    EXPECT_EQ(size, (MarkupSize{12, 16}));
}

} // namespace
} // namespace lumisect
