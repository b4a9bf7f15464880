// What a page of a plan is drawn on, for the printouts and the exports alike: rectangles,
// lines and single lines of text in a font of a size and weight, with the texts measured as
// the device measures them. result/PanePage.h describes the pages on it once; each device is
// one back end (result/GdiPageCanvas.h for the printer, export/CairoPageCanvas.h for the PDF
// and the SVG), as the tip mark-up draws on its own canvas.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumisect {

// Red, green and blue from 0 to 1.
struct PageColour {
    double red = 0;
    double green = 0;
    double blue = 0;
    bool operator==(const PageColour&) const = default;
};

// A colour of the layout's 0x00BBGGRR form.
constexpr PageColour PageColourOf(std::uint32_t rgb) {
    return {static_cast<double>(rgb & 0xFFu) / 255.0, static_cast<double>(rgb >> 8 & 0xFFu) / 255.0,
            static_cast<double>(rgb >> 16 & 0xFFu) / 255.0};
}

// In the page's units (points for the exports, device units for the printer).
struct PageBox {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

struct PagePoint {
    double x = 0;
    double y = 0;
};

// A font by its face, its size (the height of its cell) and its weight (400 regular, 700
// bold; a back end without weights takes 600 and above as bold).
struct PageFont {
    std::string face;
    double size = 0;
    int weight = 400;
    bool operator==(const PageFont&) const = default;
};

struct PageTextSize {
    double width = 0; // the advance of the whole line
    double height = 0;
};

// Where a line of text stands in its box: at the top, centred or from the left edge; at the
// left edge centred vertically; centred both ways; or in the bottom right corner.
enum class PageTextPlace { TopCentre, TopLeft, LeftMiddle, Centre, BottomRight };

class PageCanvas {
public:
    virtual ~PageCanvas() = default;

    // The whole page in one colour.
    virtual void FillPage(const PageColour& colour) = 0;
    // A rectangle filled, when a fill is given, and outlined with a line of the width.
    virtual void Rectangle(const PageBox& box, const std::optional<PageColour>& fill,
                           const PageColour& outline, double lineWidth) = 0;
    // A straight line; `squareEnds` ends it where it ends rather than half its width beyond.
    virtual void Line(PagePoint from, PagePoint to, const PageColour& colour, double width,
                      bool squareEnds = false) = 0;

    // The font of the texts drawn and measured from now on.
    virtual void UseFont(const PageFont& font) = 0;
    virtual PageTextSize MeasureText(std::string_view text) = 0;
    // A line of text with its baseline's left end at (x, baseline).
    virtual void Text(double x, double baseline, std::string_view text,
                      const PageColour& colour) = 0;
    // A line of text placed in the box and clipped to it.
    virtual void TextInBox(const PageBox& box, std::string_view text, PageTextPlace place,
                           const PageColour& colour) = 0;
    // A line of text with its top left corner at (x, top), on a ground of its own colour.
    virtual void TextOnGround(double x, double top, std::string_view text, const PageColour& colour,
                              const PageColour& ground) = 0;

    // What is drawn between the two is one layer: the state of the device (its tools, its
    // texts' ground) is as before once it ends, and what the layer made is gone.
    virtual void BeginLayer() {}
    virtual void EndLayer() {}
};

} // namespace lumisect
