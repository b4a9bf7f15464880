// The tooltip mark-up's two passes over the main dialog's longest kind of tip, on a canvas
// that draws nothing: the cost of the scan and the layout alone, per pass.
#include "tooltip/Markup.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

using namespace lumisect;

// Bold and colour overlap here instead of nesting: the first </b> comes while the colour opened
// after <b> is still open. The text also mixes in line breaks, centring and a rule.
constexpr std::wstring_view kTip =
    L"<b><ct=0x0000FF><al_c>Add</b><br><ct=0x00AA00><hr=100%></ct><br>Press this button to "
    L"add a new<br>individual part to the part list !<br><br>Press <b><ct=0xAA0000>Ctrl+A</b>"
    L"</ct> to add the part<br>more times to the list";

// Answers the layout's questions with fixed numbers and paints nothing, so no real font or drawing
// cost enters the timing.
class NullCanvas : public MarkupCanvas {
public:
    // The weight is the one font property MeasureText depends on, so nothing else is kept.
    void UseFont(const MarkupFont& font) override { m_weight = font.weight; }
    void RestoreFont() override {}
    MarkupFontMetrics FontMetrics() override { return {13, 5}; }
    MarkupSize MeasureText(std::wstring_view text) override {
        // Text heavier than 400 is one unit wider per character, so "Add" measures 21 in bold and
        // 18 otherwise, and a font change affects the layout's widths.
        return {static_cast<int>(text.size()) * (m_weight > 400 ? 7 : 6), 13};
    }
    void PaintText(int, int, std::wstring_view text) override {
        // Makes the text count as used, so the compiler cannot discard the work that led to this
        // call.
        benchmark::DoNotOptimize(text.data());
    }
    void SetTextColour(MarkupColour) override {}
    void SetBackColour(MarkupColour) override {}
    void SetBackOpaque(bool) override {}
    void PaintRule(int, int, int) override {}
    MarkupSize ImageSize(const MarkupImage&) override { return {}; }
    void PaintImage(const MarkupImage&, int, int, MarkupSize) override {}

private:
    int m_weight = 400;
};

void LayOutTheTip(benchmark::State& state, bool measure) {
    MarkupFont font;
    font.height = -11;
    font.weight = 400;
    font.faceName = L"Tahoma";
    const MarkupColourTable colours = DefaultMarkupColours(0, 0xE1FFFF, 0x808080);
    std::vector<unsigned int> widths;
    std::vector<unsigned int> heights;
    const std::vector<NamedImage> named;
    const MarkupContext context{font, colours, widths, heights, named};
    NullCanvas canvas;
    // An untimed measuring pass from an empty rectangle finds the tip's size. The timed passes,
    // measuring or drawing, then get a rectangle of exactly that size.
    const MarkupSize size = RenderMarkup(canvas, context, RectEdges{}, kTip, true);
    const RectEdges rect{0, 0, size.cx, size.cy};
    for (auto _ : state) {
        benchmark::DoNotOptimize(RenderMarkup(canvas, context, rect, kTip, measure));
    }
    // The rate is counted in bytes of mark-up source, tags included. It depends on the size of
    // wchar_t, so bytes per second do not compare between platforms where that differs.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kTip.size() * sizeof(wchar_t)));
}

void MeasureTip(benchmark::State& state) {
    LayOutTheTip(state, true);
}
void DrawTip(benchmark::State& state) {
    LayOutTheTip(state, false);
}

BENCHMARK(MeasureTip);
BENCHMARK(DrawTip);

} // namespace

BENCHMARK_MAIN();
