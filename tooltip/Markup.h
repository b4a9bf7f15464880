// The tooltip mark-up and its layout, without a window: text runs and tags in angle brackets
// that switch bold, italic, underline and strike-out, set colours, align and break lines, add
// tab stops and rules, and insert pictures. RenderMarkup lays a text out in two passes over
// the same text: the measure pass records the width and height of every line and returns the
// size; the draw pass paints through those records. It reaches fonts, text and pictures only
// through a MarkupCanvas: GDI in the program (tooltip/GdiMarkupCanvas.h), a fake in the tests.
//
// The tooltip window keeps the state of a layout and hands it over on every call:
//
//     lumisect::MarkupColourTable m_colors = lumisect::DefaultMarkupColours(text, back, shadow);
//     std::vector<unsigned int> m_lineWidths, m_lineHeights;
//     std::vector<lumisect::NamedImage> m_namedImages;
//
//     lumisect::MarkupContext context{base font, m_colors, m_lineWidths, m_lineHeights,
//                                     m_namedImages};
//     lumisect::MarkupSize size = lumisect::RenderMarkup(canvas, context, rect, text, measure);
//
// On Windows, RenderMarkupOnDC of tooltip/GdiMarkupCanvas.h does all of that over an HDC, a
// LOGFONTW and an image list in one call, and DefaultMarkupColoursFromSystem fills the slots
// that come from the system colours.
//
// What stays behind: the measure pass empties and refills the line tables, the draw pass
// only reads them. Font changes are undone at the end of a call (the font selected before it
// is selected again); text colour, background colour and background mode set by tags stay in
// the canvas, and the draw pass starts with whatever the canvas has.
#pragma once

#include "measure/RectEdges.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumisect {

// A COLORREF: 0x00BBGGRR, the lowest byte is red.
using MarkupColour = std::uint32_t;

inline constexpr std::size_t kMarkupColourCount = 26;
using MarkupColourTable = std::array<MarkupColour, kMarkupColourCount>;

// The slots of the table that have a use besides cti and cbi.
inline constexpr std::size_t kTextColourSlot = 17;   // default of ct and cti
inline constexpr std::size_t kBackColourSlot = 18;   // default of cb and cbi; fill 1
inline constexpr std::size_t kBackColour2Slot = 19;  // fill 2
inline constexpr std::size_t kBackColour3Slot = 20;  // fill 3
inline constexpr std::size_t kShadowColourSlot = 24; // the tip's shadow
inline constexpr std::size_t kBorderColourSlot = 25; // the tip's border

// The table a tooltip starts with. The three colours are the system's tooltip text, tooltip
// background and button shadow colours (slots 17 and 25; 18, 19 and 20; 24). Slot 16 has no
// colour of its own and starts black.
MarkupColourTable DefaultMarkupColours(MarkupColour tipText, MarkupColour tipBackground,
                                       MarkupColour buttonShadow);

// A font as LOGFONT describes it; tags change weight, italic, underline and strikeOut of a
// copy of the base font.
struct MarkupFont {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    std::wstring faceName;

    friend bool operator==(const MarkupFont&, const MarkupFont&) = default;
};

struct MarkupSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const MarkupSize&, const MarkupSize&) = default;
};

// The metrics of the selected font that the layout needs: the character height (a line with
// nothing taller in it) and the average character width (a tab stop is four of them).
struct MarkupFontMetrics {
    int height = 0;
    int averageCharWidth = 0;
};

// One picture of the img tag, found by its name. kind: 0 icon resource, 1 bitmap resource,
// 2 bitmap resource drawn with maskColor transparent; any other kind draws nothing.
struct NamedImage {
    std::wstring name; // matched without regard to case
    unsigned int resourceId = 0;
    std::uint8_t kind = 0;
    MarkupColour maskColor = 0;
};

// A picture the canvas loads, measures and draws.
enum class MarkupImageSource {
    Icon,      // icon resource `number`, loaded at cx x cy
    Bitmap,    // bitmap resource `number`, scaled to cx x cy
    ImageList, // image `number` of the tooltip's image list, at the list's image size
};
struct MarkupImage {
    MarkupImageSource source = MarkupImageSource::Icon;
    unsigned int number = 0;
    // Requested size; 0 is the picture's own width or height. Unused for ImageList.
    int cx = 0;
    int cy = 0;
    // Bitmap only: pixels of maskColour are transparent.
    bool masked = false;
    MarkupColour maskColour = 0;

    friend bool operator==(const MarkupImage&, const MarkupImage&) = default;
};

// Where the layout draws. Coordinates are device pixels.
class MarkupCanvas {
public:
    virtual ~MarkupCanvas() = default;

    // Makes a font of this description the selected one. The font the canvas made for the
    // previous call is released; the one selected before the first call is remembered.
    virtual void UseFont(const MarkupFont& font) = 0;
    // Selects the remembered font again and releases the one the canvas made.
    virtual void RestoreFont() = 0;
    virtual MarkupFontMetrics FontMetrics() = 0;

    // The extent of a text in the selected font, and the text drawn with its top-left corner
    // at (x, y) in the selected font, colours and background mode.
    virtual MarkupSize MeasureText(std::wstring_view text) = 0;
    virtual void PaintText(int x, int y, std::wstring_view text) = 0;

    virtual void SetTextColour(MarkupColour colour) = 0;
    virtual void SetBackColour(MarkupColour colour) = 0;
    virtual void SetBackOpaque(bool opaque) = 0;

    // A solid line 1 pixel wide in the current text colour from (x1, y) to (x2, y), the end
    // point excluded as LineTo has it.
    virtual void PaintRule(int x1, int x2, int y) = 0;

    // The size a picture takes, (0, 0) when it cannot be loaded or does not exist, and the
    // picture drawn at that size with its top-left corner at (x, y).
    virtual MarkupSize ImageSize(const MarkupImage& image) = 0;
    virtual void PaintImage(const MarkupImage& image, int x, int y, MarkupSize size) = 0;
};

// What a layout reads and writes besides the canvas: the tooltip's members.
struct MarkupContext {
    // The base font of every text; tags change a copy of it.
    const MarkupFont& baseFont;
    const MarkupColourTable& colours;
    // One entry per line of the last measured text: its width and its height in pixels.
    std::vector<unsigned int>& lineWidths;
    std::vector<unsigned int>& lineHeights;
    // The pictures of the img tag.
    const std::vector<NamedImage>& namedImages;
};

// Lays `text` out at rect.left, rect.top.
//
// measure: paints nothing, empties and refills the line tables and returns (width of the
// widest line, total height); only rect.left and rect.top are read.
// draw (measure false): paints inside rect through the line tables of the last measure pass
// of the same text, font and pictures, and returns (0, total height). A line the tables hold
// no entry for is laid out as an empty left-aligned line of the base font's height.
MarkupSize RenderMarkup(MarkupCanvas& canvas, const MarkupContext& context, const RectEdges& rect,
                        std::wstring_view text, bool measure);

} // namespace lumisect
