// Fuzzes the tooltip mark-up: each input byte is one character of a text, measured and then
// drawn on a canvas with fixed metrics, as the tooltip does. Whatever the text, both passes
// agree on the height, the draw pass leaves the line tables as the measure pass made them,
// every line is at least as high as the base font, no text starts left of the rectangle and
// the font selected before the call is selected again at its end.
#include "tests/fuzz/FuzzCheck.h"
#include "tooltip/Markup.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace lumisect;

constexpr int kBaseHeight = 13;

class CheckingCanvas : public MarkupCanvas {
public:
    explicit CheckingCanvas(int left) : m_left(left) {}

    void UseFont(const MarkupFont& font) override {
        m_weight = font.weight;
        m_bMade = true;
    }
    void RestoreFont() override { m_bMade = false; }
    MarkupFontMetrics FontMetrics() override { return {kBaseHeight, 5}; }
    MarkupSize MeasureText(std::wstring_view text) override {
        FUZZ_CHECK(m_bMade);
        return {static_cast<int>(text.size()) * (m_weight > 400 ? 7 : 5), kBaseHeight};
    }
    void PaintText(int x, int, std::wstring_view text) override {
        FUZZ_CHECK(m_bMade && !text.empty());
        FUZZ_CHECK(x >= m_left);
    }
    void SetTextColour(MarkupColour) override {}
    void SetBackColour(MarkupColour) override {}
    void SetBackOpaque(bool) override {}
    void PaintRule(int, int, int) override {}
    MarkupSize ImageSize(const MarkupImage& image) override {
        if (image.source == MarkupImageSource::ImageList) {
            return image.number < 2 ? MarkupSize{16, 16} : MarkupSize{};
        }
        FUZZ_CHECK(image.number != 0);
        return image.number % 2 == 0
                   ? MarkupSize{image.cx ? image.cx : 32, image.cy ? image.cy : 20}
                   : MarkupSize{};
    }
    void PaintImage(const MarkupImage&, int x, int, MarkupSize size) override {
        FUZZ_CHECK(x >= m_left && size.cx > 0 && size.cy > 0);
    }

    bool FontMade() const { return m_bMade; }

private:
    int m_left;
    int m_weight = 0;
    bool m_bMade = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring text(data, data + size);
    MarkupFont font;
    font.height = -kBaseHeight;
    font.weight = 400;
    const MarkupColourTable colours = DefaultMarkupColours(0, 0xFFFFFF, 0x808080);
    std::vector<unsigned int> widths;
    std::vector<unsigned int> heights;
    const std::vector<NamedImage> named{{L"Pic", 4, 1, 0}, {L"none", 3, 0, 0}};
    const MarkupContext context{font, colours, widths, heights, named};

    CheckingCanvas measuring(-7);
    const MarkupSize measured =
        RenderMarkup(measuring, context, RectEdges{-7, 3, -7, 3}, text, true);
    FUZZ_CHECK(!measuring.FontMade());
    FUZZ_CHECK(widths.size() == heights.size());
    FUZZ_CHECK(text.empty() == widths.empty());
    FUZZ_CHECK(measured.cx >= 0 && measured.cy >= 0);
    if (!widths.empty()) {
        FUZZ_CHECK(*std::max_element(widths.begin(), widths.end()) >=
                   static_cast<unsigned int>(measured.cx));
        FUZZ_CHECK(*std::min_element(heights.begin(), heights.end()) >=
                   static_cast<unsigned int>(kBaseHeight));
    }

    const std::vector<unsigned int> measuredWidths = widths;
    const std::vector<unsigned int> measuredHeights = heights;
    CheckingCanvas drawing(-7);
    const MarkupSize drawn = RenderMarkup(
        drawing, context, RectEdges{-7, 3, -7 + measured.cx, 3 + measured.cy}, text, false);
    FUZZ_CHECK(!drawing.FontMade());
    FUZZ_CHECK(drawn.cx == 0 && drawn.cy == measured.cy);
    FUZZ_CHECK(widths == measuredWidths && heights == measuredHeights);
    return 0;
}
