// The page canvas (result/PageCanvas.h) on a device context: the printouts' pages. Lengths
// are device units, rounded to whole ones. A rectangle or a line takes a pen of its colour
// and width (a cosmetic one, or a flat-ended geometric one for square ends), a fill a solid
// brush of its colour, a font a font of its face, cell height and weight; each is made when
// first asked for and stays selected until another is asked for. Texts are transparent but
// on a ground. When the canvas goes, what it found selected is selected back and what it made
// is deleted; a layer (SaveDC to RestoreDC) deletes the pens made in it when it ends.
#pragma once

#include "framework/Gdi.h"
#include "result/PageCanvas.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

class CGdiPageCanvas final : public lumisect::PageCanvas {
public:
    // Sets the texts transparent.
    explicit CGdiPageCanvas(HDC hDC) noexcept;
    ~CGdiPageCanvas() override;
    CGdiPageCanvas(const CGdiPageCanvas&) = delete;
    CGdiPageCanvas& operator=(const CGdiPageCanvas&) = delete;

    // Makes and selects the pen of the outlines and the brush of the fills at once, so that
    // the pages' first tools are these whatever is drawn first.
    void SelectTools(const lumisect::PageColour& outline, const lumisect::PageColour& fill);

    void FillPage(const lumisect::PageColour& colour) override;
    void Rectangle(const lumisect::PageBox& box, const std::optional<lumisect::PageColour>& fill,
                   const lumisect::PageColour& outline, double lineWidth) override;
    void Line(lumisect::PagePoint from, lumisect::PagePoint to, const lumisect::PageColour& colour,
              double width, bool squareEnds) override;
    void UseFont(const lumisect::PageFont& font) override;
    lumisect::PageTextSize MeasureText(std::string_view text) override;
    void Text(double x, double baseline, std::string_view text,
              const lumisect::PageColour& colour) override;
    void TextInBox(const lumisect::PageBox& box, std::string_view text,
                   lumisect::PageTextPlace place, const lumisect::PageColour& colour) override;
    void TextOnGround(double x, double top, std::string_view text,
                      const lumisect::PageColour& colour,
                      const lumisect::PageColour& ground) override;
    void BeginLayer() override;
    void EndLayer() override;

private:
    struct Pen {
        COLORREF colour = 0;
        int nWidth = 0;
        bool bSquareEnds = false;
        CPen pen;
    };
    struct Brush {
        COLORREF colour = 0;
        CBrush brush;
    };
    // What is selected and set, as far as the canvas set it.
    struct State {
        HPEN hPen = nullptr;
        HBRUSH hBrush = nullptr;
        std::optional<COLORREF> textColour;
        bool bOpaque = false;
        std::optional<COLORREF> groundColour;
    };

    HPEN PenFor(const lumisect::PageColour& colour, double width, bool bSquareEnds);
    HBRUSH BrushFor(const lumisect::PageColour& colour);
    void SelectPen(HPEN hPen);
    void SelectBrush(HBRUSH hBrush);
    void SetTextColour(const lumisect::PageColour& colour);
    void SetGround(bool bOpaque);

    HDC m_hDC;
    State m_state;
    // What the device context held before the canvas selected its own.
    HGDIOBJ m_hFoundPen = nullptr;
    HGDIOBJ m_hFoundBrush = nullptr;
    HGDIOBJ m_hFoundFont = nullptr;
    std::vector<std::unique_ptr<Pen>> m_pens;
    std::vector<std::unique_ptr<Brush>> m_brushes;
    std::optional<lumisect::PageFont> m_fontSpec;
    CFont m_font;
    // The open layer: the state at its start, its saved device context and the pens made in
    // it.
    std::optional<State> m_layerStart;
    int m_nLayerSaved = 0;
    std::vector<std::unique_ptr<Pen>> m_layerPens;
};
