/*
 * Draws a page's boxes, lines and texts on a device context that belongs to the caller, rounding
 * page measures to whole units on the way. Each drawing call first asks for its pen, brush, font
 * or colours, and m_state remembers what was last set so that an unchanged setting costs no call.
 * Pens and brushes are cached, while just one font is held at a time. The m_hFound handles keep
 * the tools the device context came with, and these go back before the canvas deletes its own.
 * BeginLayer and EndLayer bracket drawing whose pens are deleted when the layer ends.
 */
#include "result/GdiPageCanvas.h"

#include "framework/Text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

int Units(double value) {
    return static_cast<int>(std::lround(value));
}

// Takes 0 to 1: 0.5 gives 127.5, which rounds to 128. The cast keeps only the low byte, so a value
// outside that range would wrap to another shade.
BYTE Channel(double value) {
    return static_cast<BYTE>(std::lround(value * 255.0));
}

COLORREF ToColorRef(const lumisect::PageColour& colour) {
    return RGB(Channel(colour.red), Channel(colour.green), Channel(colour.blue));
}

// Rounds the far edges themselves, not the width and height, so that boxes which touch on the page
// still touch here. Left 10.4 and width 5.3 give 10 to 16, and a neighbour starting at 15.7 starts
// at 16 too.
RECT ToRect(const lumisect::PageBox& box) {
    return RECT{Units(box.left), Units(box.top), Units(box.left + box.width),
                Units(box.top + box.height)};
}

// DT_VCENTER and DT_BOTTOM work only together with DT_SINGLELINE, so every format carries it.
UINT DrawTextFormat(lumisect::PageTextPlace place) {
    switch (place) {
    case lumisect::PageTextPlace::TopCentre:
        return DT_SINGLELINE | DT_TOP | DT_CENTER;
    case lumisect::PageTextPlace::TopLeft:
        return DT_SINGLELINE | DT_TOP | DT_LEFT;
    case lumisect::PageTextPlace::LeftMiddle:
        return DT_SINGLELINE | DT_LEFT | DT_VCENTER;
    case lumisect::PageTextPlace::BottomRight:
        return DT_SINGLELINE | DT_BOTTOM | DT_RIGHT;
    case lumisect::PageTextPlace::Centre:
        break;
    }
    return DT_SINGLELINE | DT_CENTER | DT_VCENTER;
}

} // namespace

CGdiPageCanvas::CGdiPageCanvas(HDC hDC) noexcept : m_hDC(hDC) {
    SetBkMode(m_hDC, TRANSPARENT);
}

CGdiPageCanvas::~CGdiPageCanvas() {
    // An open layer ends first: its RestoreDC would otherwise never run, and its pens could still
    // be selected when the members are destroyed.
    if (m_layerStart) {
        EndLayer();
    }
    // Selected back before anything made here is deleted.
    if (m_hFoundFont != nullptr) {
        SelectObject(m_hDC, m_hFoundFont);
    }
    if (m_hFoundPen != nullptr) {
        SelectObject(m_hDC, m_hFoundPen);
    }
    if (m_hFoundBrush != nullptr) {
        SelectObject(m_hDC, m_hFoundBrush);
    }
}

void CGdiPageCanvas::SelectTools(const lumisect::PageColour& outline,
                                 const lumisect::PageColour& fill) {
    SelectPen(PenFor(outline, 1, false));
    SelectBrush(BrushFor(fill));
}

// The cache keeps ownership of the pen, so callers must not delete the handle. Widths are compared
// after rounding, with 1 as the least: 0.3 and 1.4 share one pen. Layer pens are searched too, but
// a pen made during a layer goes to m_layerPens and is gone after EndLayer.
HPEN CGdiPageCanvas::PenFor(const lumisect::PageColour& colour, double width, bool bSquareEnds) {
    const COLORREF colourRef = ToColorRef(colour);
    const int nWidth = std::max(Units(width), 1);
    for (const auto* pens : {&m_layerPens, &m_pens}) {
        for (const std::unique_ptr<Pen>& pPen : *pens) {
            if (pPen->colour == colourRef && pPen->nWidth == nWidth &&
                pPen->bSquareEnds == bSquareEnds) {
                return pPen->pen.Get();
            }
        }
    }
    auto pPen = std::make_unique<Pen>();
    pPen->colour = colourRef;
    pPen->nWidth = nWidth;
    pPen->bSquareEnds = bSquareEnds;
    if (bSquareEnds) {
        // A thick cut line stops at the pane's edge or at the cut it starts from.
        const LOGBRUSH brush{BS_SOLID, colourRef, 0};
        // Flat ends need a geometric pen; a plain wide pen has round ends that reach past both
        // points.
        pPen->pen = CPen(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT,
                                      static_cast<DWORD>(nWidth), &brush, 0, nullptr));
    } else {
        pPen->pen = CPen(PS_SOLID, nWidth, colourRef);
    }
    // Read before the move below, which leaves pPen empty.
    const HPEN hPen = pPen->pen.Get();
    (m_layerStart ? m_layerPens : m_pens).push_back(std::move(pPen));
    return hPen;
}

// Brushes have no layer list: one made during a layer stays cached until the canvas goes, so
// EndLayer need not deselect it.
HBRUSH CGdiPageCanvas::BrushFor(const lumisect::PageColour& colour) {
    const COLORREF colourRef = ToColorRef(colour);
    for (const std::unique_ptr<Brush>& pBrush : m_brushes) {
        if (pBrush->colour == colourRef) {
            return pBrush->brush.Get();
        }
    }
    auto pBrush = std::make_unique<Brush>();
    pBrush->colour = colourRef;
    pBrush->brush = CBrush(colourRef);
    const HBRUSH hBrush = pBrush->brush.Get();
    m_brushes.push_back(std::move(pBrush));
    return hBrush;
}

// The first selection yields the pen the device context came with, kept for the destructor and
// EndLayer. Selecting a pen without going through here would leave m_state wrong, and a later call
// could be skipped.
void CGdiPageCanvas::SelectPen(HPEN hPen) {
    if (hPen == m_state.hPen) {
        return;
    }
    const HGDIOBJ hPrevious = SelectObject(m_hDC, hPen);
    if (m_hFoundPen == nullptr) {
        m_hFoundPen = hPrevious;
    }
    m_state.hPen = hPen;
}

void CGdiPageCanvas::SelectBrush(HBRUSH hBrush) {
    if (hBrush == m_state.hBrush) {
        return;
    }
    const HGDIOBJ hPrevious = SelectObject(m_hDC, hBrush);
    if (m_hFoundBrush == nullptr) {
        m_hFoundBrush = hPrevious;
    }
    m_state.hBrush = hBrush;
}

void CGdiPageCanvas::SetTextColour(const lumisect::PageColour& colour) {
    const COLORREF colourRef = ToColorRef(colour);
    // An empty textColour differs from every colour, so the first text after EndLayer sets its
    // colour again.
    if (m_state.textColour != colourRef) {
        SetTextColor(m_hDC, colourRef);
        m_state.textColour = colourRef;
    }
}

void CGdiPageCanvas::SetGround(bool bOpaque) {
    if (m_state.bOpaque != bOpaque) {
        SetBkMode(m_hDC, bOpaque ? OPAQUE : TRANSPARENT);
        m_state.bOpaque = bOpaque;
    }
}

void CGdiPageCanvas::FillPage(const lumisect::PageColour& colour) {
    RECT page{0, 0, GetDeviceCaps(m_hDC, HORZRES), GetDeviceCaps(m_hDC, VERTRES)};
    SetBkColor(m_hDC, ToColorRef(colour));
    m_state.groundColour = ToColorRef(colour);
    // With ETO_OPAQUE and no text, the call just fills the rectangle with the background colour,
    // needing neither pen nor brush.
    ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, &page, nullptr, 0, nullptr);
}

void CGdiPageCanvas::Rectangle(const lumisect::PageBox& box,
                               const std::optional<lumisect::PageColour>& fill,
                               const lumisect::PageColour& outline, double lineWidth) {
    SelectPen(PenFor(outline, lineWidth, false));
    // Without a fill the stock null brush leaves the inside untouched; stock objects need no
    // deleting.
    SelectBrush(fill ? BrushFor(*fill) : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    const RECT rect = ToRect(box);
    ::Rectangle(m_hDC, rect.left, rect.top, rect.right, rect.bottom);
}

void CGdiPageCanvas::Line(lumisect::PagePoint from, lumisect::PagePoint to,
                          const lumisect::PageColour& colour, double width, bool squareEnds) {
    SelectPen(PenFor(colour, width, squareEnds));
    MoveToEx(m_hDC, Units(from.x), Units(from.y), nullptr);
    LineTo(m_hDC, Units(to.x), Units(to.y));
}

void CGdiPageCanvas::UseFont(const lumisect::PageFont& font) {
    if (m_fontSpec == font) {
        return;
    }
    // The font in use leaves the device context before it is deleted.
    if (m_hFoundFont != nullptr) {
        SelectObject(m_hDC, m_hFoundFont);
    }
    m_font.Reset();
    LOGFONTW logFont{};
    // A positive height asks for the height of the whole character cell; a negative one would mean
    // the characters without their internal leading.
    logFont.lfHeight = Units(font.size);
    logFont.lfWeight = font.weight;
    const std::wstring face = Widen(font.face);
    // copy adds no terminator; the zeroed structure supplies it, as at most LF_FACESIZE - 1
    // characters are written.
    face.copy(logFont.lfFaceName, LF_FACESIZE - 1);
    m_font = CFont(logFont);
    const HGDIOBJ hPrevious = SelectObject(m_hDC, m_font.Get());
    if (m_hFoundFont == nullptr) {
        m_hFoundFont = hPrevious;
    }
    m_fontSpec = font;
}

// Measures in the font now selected, so UseFont must come first. The size stays 0 by 0 if the call
// fails.
lumisect::PageTextSize CGdiPageCanvas::MeasureText(std::string_view text) {
    const std::wstring wide = Widen(std::string(text));
    SIZE size{};
    GetTextExtentPoint32W(m_hDC, wide.c_str(), static_cast<int>(wide.size()), &size);
    return {static_cast<double>(size.cx), static_cast<double>(size.cy)};
}

void CGdiPageCanvas::Text(double x, double baseline, std::string_view text,
                          const lumisect::PageColour& colour) {
    SetGround(false);
    SetTextColour(colour);
    // The former alignment is put back below because TextOnGround passes the top of its text, not
    // a baseline.
    const UINT nAlign = SetTextAlign(m_hDC, TA_BASELINE | TA_LEFT);
    const std::wstring wide = Widen(std::string(text));
    TextOutW(m_hDC, Units(x), Units(baseline), wide.c_str(), static_cast<int>(wide.size()));
    SetTextAlign(m_hDC, nAlign);
}

void CGdiPageCanvas::TextInBox(const lumisect::PageBox& box, std::string_view text,
                               lumisect::PageTextPlace place, const lumisect::PageColour& colour) {
    SetGround(false);
    SetTextColour(colour);
    const std::wstring wide = Widen(std::string(text));
    RECT rect = ToRect(box);
    // DrawText clips to the box without DT_NOCLIP.
    DrawTextW(m_hDC, wide.c_str(), static_cast<int>(wide.size()), &rect, DrawTextFormat(place));
}

void CGdiPageCanvas::TextOnGround(double x, double top, std::string_view text,
                                  const lumisect::PageColour& colour,
                                  const lumisect::PageColour& ground) {
    SetGround(true);
    const COLORREF groundRef = ToColorRef(ground);
    if (m_state.groundColour != groundRef) {
        SetBkColor(m_hDC, groundRef);
        m_state.groundColour = groundRef;
    }
    SetTextColour(colour);
    const std::wstring wide = Widen(std::string(text));
    TextOutW(m_hDC, Units(x), Units(top), wide.c_str(), static_cast<int>(wide.size()));
}

// Layers do not nest: a second call does nothing, and the first EndLayer closes the layer.
void CGdiPageCanvas::BeginLayer() {
    if (m_layerStart) {
        return;
    }
    // Copied before anything changes, so that it describes the same moment as SaveDC.
    m_layerStart = m_state;
    m_nLayerSaved = SaveDC(m_hDC);
    // Texts start transparent in the layer, whatever the device context held.
    SetBkMode(m_hDC, TRANSPARENT);
    m_state.bOpaque = false;
}

void CGdiPageCanvas::EndLayer() {
    if (!m_layerStart) {
        return;
    }
    // The tools of before are selected back by name, so that the layer's pens are no longer
    // selected when they are deleted.
    if (m_layerStart->hPen != nullptr) {
        SelectPen(m_layerStart->hPen);
    } else if (m_hFoundPen != nullptr && m_state.hPen != nullptr) {
        // No pen was selected through the canvas before the layer, so the one the device context
        // came with takes the layer pen's place.
        SelectObject(m_hDC, m_hFoundPen);
    }
    // SaveDC returns 0 when it fails, and then there is no saved state to return to.
    if (m_nLayerSaved != 0) {
        RestoreDC(m_hDC, m_nLayerSaved);
    }
    m_nLayerSaved = 0;
    m_state = *m_layerStart;
    // The colours come back with the device context; the next text sets its own again, so
    // that a reader of the calls alone (a metafile's records) sees it too.
    m_state.textColour.reset();
    m_state.groundColour.reset();
    m_layerStart.reset();
    // Comes last, since GDI does not delete a pen that is still selected.
    m_layerPens.clear();
}
