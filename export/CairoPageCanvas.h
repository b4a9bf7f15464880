// The page canvas (result/PageCanvas.h) on a cairo context: the PDF's pages and the panes'
// SVG files. Lines end where they end (cairo's butt caps), texts are drawn in the font's face
// at its size, bold from weight 600 on, and measured by their advance.
#pragma once

#include "result/PageCanvas.h"

#include <cairo.h>

namespace lumisect {

class CairoPageCanvas final : public PageCanvas {
public:
    explicit CairoPageCanvas(cairo_t* cr) noexcept : m_cr(cr) {}

    void FillPage(const PageColour& colour) override;
    void Rectangle(const PageBox& box, const std::optional<PageColour>& fill,
                   const PageColour& outline, double lineWidth) override;
    void Line(PagePoint from, PagePoint to, const PageColour& colour, double width,
              bool squareEnds) override;
    void UseFont(const PageFont& font) override;
    PageTextSize MeasureText(std::string_view text) override;
    void Text(double x, double baseline, std::string_view text, const PageColour& colour) override;
    void TextInBox(const PageBox& box, std::string_view text, PageTextPlace place,
                   const PageColour& colour) override;
    void TextOnGround(double x, double top, std::string_view text, const PageColour& colour,
                      const PageColour& ground) override;
    void BeginLayer() override;
    void EndLayer() override;

private:
    void SetColour(const PageColour& colour);

    cairo_t* m_cr;
};

} // namespace lumisect
