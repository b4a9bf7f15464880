/*
 * Draws page shapes and text by setting state on one borrowed cairo context and then painting with
 * it. Colour, line width and font stay on that context between calls, so the drawing methods set
 * their own colour, while text is measured and drawn in the font of the last UseFont. The box and
 * ground variants work out a baseline from the font's metrics and hand it to Text.
 */
#include "export/CairoPageCanvas.h"

#include <string>

namespace lumisect {

void CairoPageCanvas::SetColour(const PageColour& colour) {
    cairo_set_source_rgb(m_cr, colour.red, colour.green, colour.blue);
}

void CairoPageCanvas::FillPage(const PageColour& colour) {
    SetColour(colour);
    cairo_paint(m_cr);
}

void CairoPageCanvas::Rectangle(const PageBox& box, const std::optional<PageColour>& fill,
                                const PageColour& outline, double lineWidth) {
    cairo_set_line_width(m_cr, lineWidth);
    cairo_rectangle(m_cr, box.left, box.top, box.width, box.height);
    if (fill) {
        SetColour(*fill);
        // Preserving keeps the path for the stroke below; a plain fill would clear it and leave no
        // outline.
        cairo_fill_preserve(m_cr);
    }
    SetColour(outline);
    cairo_stroke(m_cr);
}

void CairoPageCanvas::Line(PagePoint from, PagePoint to, const PageColour& colour, double width,
                           bool /*squareEnds: cairo's lines always end where they end*/) {
    SetColour(colour);
    cairo_set_line_width(m_cr, width);
    cairo_move_to(m_cr, from.x, from.y);
    cairo_line_to(m_cr, to.x, to.y);
    cairo_stroke(m_cr);
}

void CairoPageCanvas::UseFont(const PageFont& font) {
    cairo_select_font_face(m_cr, font.face.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           font.weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(m_cr, font.size);
}

PageTextSize CairoPageCanvas::MeasureText(std::string_view text) {
    // A string_view need not end in a null, which cairo's C strings need, hence the copy.
    const std::string line(text);
    cairo_text_extents_t extents;
    cairo_text_extents(m_cr, line.c_str(), &extents);
    cairo_font_extents_t font;
    cairo_font_extents(m_cr, &font);
    return {extents.x_advance, font.height};
}

void CairoPageCanvas::Text(double x, double baseline, std::string_view text,
                           const PageColour& colour) {
    const std::string line(text);
    SetColour(colour);
    cairo_move_to(m_cr, x, baseline);
    cairo_show_text(m_cr, line.c_str());
}

void CairoPageCanvas::TextInBox(const PageBox& box, std::string_view text, PageTextPlace place,
                                const PageColour& colour) {
    cairo_font_extents_t font;
    cairo_font_extents(m_cr, &font);
    const double width = MeasureText(text).width;
    const bool centred = place == PageTextPlace::TopCentre || place == PageTextPlace::Centre;
    const bool middle = place == PageTextPlace::LeftMiddle || place == PageTextPlace::Centre;
    const bool corner = place == PageTextPlace::BottomRight;
    // With left 10, width 100 and a text 40 wide, centring gives 10 + 60 / 2 = 40 and the right
    // corner 70. A centred text wider than the box starts left of it and loses both ends to the
    // clip.
    const double x = centred  ? box.left + (box.width - width) / 2
                     : corner ? box.left + box.width - width
                              : box.left;
    const double top = middle   ? box.top + (box.height - font.height) / 2
                       : corner ? box.top + box.height - font.height
                                : box.top;
    // A cairo clip can only shrink, so restoring this saved state is what lifts it after the text.
    cairo_save(m_cr);
    cairo_rectangle(m_cr, box.left, box.top, box.width, box.height);
    cairo_clip(m_cr);
    Text(x, top + font.ascent, text, colour);
    cairo_restore(m_cr);
}

void CairoPageCanvas::TextOnGround(double x, double top, std::string_view text,
                                   const PageColour& colour, const PageColour& ground) {
    const PageTextSize size = MeasureText(text);
    cairo_font_extents_t font;
    cairo_font_extents(m_cr, &font);
    SetColour(ground);
    cairo_rectangle(m_cr, x, top, size.width, size.height);
    cairo_fill(m_cr);
    Text(x, top + font.ascent, text, colour);
}

void CairoPageCanvas::BeginLayer() {
    // Font, colour, line width and clip set after this last until EndLayer, so the two calls must
    // pair up: a restore without its save puts the context into an error state.
    cairo_save(m_cr);
}

void CairoPageCanvas::EndLayer() {
    cairo_restore(m_cr);
}

} // namespace lumisect
