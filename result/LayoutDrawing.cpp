#include "result/LayoutDrawing.h"

#include "framework/Gdi.h"
#include "framework/Text.h"
#include "measure/RectEdgesGdi.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

using lumisect::LabelPlace;
using lumisect::LayoutPiece;
using lumisect::PieceKind;

namespace {

UINT DrawTextFormat(LabelPlace place) {
    switch (place) {
    case LabelPlace::TopCentre:
        return DT_SINGLELINE | DT_TOP | DT_CENTER;
    case LabelPlace::LeftMiddle:
        return DT_SINGLELINE | DT_LEFT | DT_VCENTER;
    case LabelPlace::Centre:
        return DT_SINGLELINE | DT_CENTER | DT_VCENTER;
    case LabelPlace::BottomRight:
        return DT_SINGLELINE | DT_BOTTOM | DT_RIGHT;
    }
    return DT_SINGLELINE;
}

// Fills with a colour and no brush: ExtTextOut with an opaque background of that colour.
void FillSolid(HDC hDC, const RECT& rect, COLORREF colour) {
    SetBkColor(hDC, colour);
    ExtTextOutW(hDC, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// A solid pen whose lines end square where they end, not half its width beyond: a thick cut
// line stops at the pane's edge or at the cut it starts from.
CPen FlatPen(int nWidth, COLORREF colour) {
    const LOGBRUSH brush{BS_SOLID, colour, 0};
    return CPen(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, static_cast<DWORD>(nWidth),
                             &brush, 0, nullptr));
}

// The pieces with the pen selected: outline and fill, a new offcut with its own brush and the
// others with the one given, then the labels, each clipped to its piece (DrawText clips
// without DT_NOCLIP).
void DrawPieces(HDC hDC, std::span<const LayoutPiece> pieces, HBRUSH hBrush, HBRUSH hOffcutBrush,
                const lumisect::LabelOptions& options) {
    for (const LayoutPiece& piece : pieces) {
        const RECT rect = ToRect(piece.rect);
        {
            const CSelectObject selectedBrush(hDC, piece.offcutId.empty() ? hBrush : hOffcutBrush);
            Rectangle(hDC, rect.left, rect.top, rect.right, rect.bottom);
        }
        for (const lumisect::PieceLabel& label : lumisect::PieceLabels(piece, options)) {
            DrawPieceLabel(hDC, rect, label);
        }
    }
}

// The sheet's flaws over its pieces: each cross-hatched and outlined in the flaw colour, what
// lies under it showing through the hatching.
void DrawFlaws(HDC hDC, const lumisect::StockKind& stock, double dScale) {
    if (stock.flaws.empty()) {
        return;
    }
    const CBrush hatch(CreateHatchBrush(HS_DIAGCROSS, ToColorRef(lumisect::kFlawColour)));
    const CBrush frame(ToColorRef(lumisect::kFlawColour));
    for (const lumisect::Flaw& flaw : stock.flaws) {
        const RECT rect = ToRect(lumisect::FlawRect(flaw, dScale));
        FillRect(hDC, &rect, hatch.Get());
        FrameRect(hDC, &rect, frame.Get());
    }
}

} // namespace

void DrawPieceLabel(HDC hDC, const RECT& piece, const lumisect::PieceLabel& label) {
    const std::wstring text = Widen(label.text);
    RECT rect = piece;
    SetTextColor(hDC, ToColorRef(label.colour));
    DrawTextW(hDC, text.c_str(), static_cast<int>(text.size()), &rect, DrawTextFormat(label.place));
}

std::vector<LayoutPiece> DrawPane(HDC hDC, const PaneDrawing& drawing) {
    std::vector<LayoutPiece> pieces;
    if (drawing.pJob == nullptr) {
        return pieces;
    }
    const lumisect::CuttingJob& job = *drawing.pJob;
    if (drawing.pSolution != nullptr) {
        pieces = lumisect::LayOutPane(job, *drawing.pSolution, drawing.nPane, drawing.dScale);
    }

    const CPen pen(PS_SOLID, 1, ToColorRef(lumisect::kOutlineColour));
    const CBrush partBrush(ToColorRef(lumisect::kPartFillColour));
    const CBrush scrapBrush(ToColorRef(lumisect::kScrapFillColour));
    const CBrush offcutBrush(ToColorRef(lumisect::kOffcutFillColour));
    const CBrush trimBrush(CreateHatchBrush(HS_BDIAGONAL, ToColorRef(lumisect::kTrimHatchColour)));
    // Background mode, colours and selections come back with the state saved here, before
    // the pen and the brushes are deleted.
    const CSaveDC saved(hDC);
    SetBkMode(hDC, TRANSPARENT);
    const lumisect::StockKind& stock = job.StockOfPane(drawing.pSolution, drawing.nPane);
    FillSolid(hDC, ToRect(lumisect::PaneArea(stock.width, stock.height, drawing.dScale)),
              ToColorRef(lumisect::kSawCutColour));
    // The trimmed edges hatched, their gaps in the saw cuts' grey FillSolid left as the
    // background colour.
    for (const lumisect::TrimStrip& strip : lumisect::TrimStripsOf(stock)) {
        const RECT rect = ToRect(lumisect::TrimStripRect(strip, drawing.dScale));
        FillRect(hDC, &rect, trimBrush.Get());
    }

    // LayOutPane puts every part before the first scrap.
    const auto firstScrap = std::find_if(pieces.begin(), pieces.end(), [](const LayoutPiece& p) {
        return p.kind == PieceKind::Scrap;
    });
    const CSelectObject selectedPen(hDC, pen.Get());
    DrawPieces(hDC, std::span<const LayoutPiece>(pieces.begin(), firstScrap), partBrush.Get(),
               offcutBrush.Get(), drawing.labels);
    DrawPieces(hDC, std::span<const LayoutPiece>(firstScrap, pieces.end()), scrapBrush.Get(),
               offcutBrush.Get(), drawing.labels);
    DrawFlaws(hDC, stock, drawing.dScale);
    return pieces;
}

lumisect::TextSize TextSizeOf(HDC hDC, const std::string& text) {
    const std::wstring wide = Widen(text);
    SIZE size{};
    GetTextExtentPoint32W(hDC, wide.c_str(), static_cast<int>(wide.size()), &size);
    return {size.cx, size.cy};
}

void DrawCutLines(HDC hDC, const std::vector<lumisect::CutLine>& lines,
                  const std::vector<lumisect::RectEdges>& numbers) {
    // One pen for each width the lines have: a plan's own cut tree has one for each stage.
    std::vector<std::pair<int, CPen>> pens;
    const auto penOf = [&pens](int nWidth) -> HPEN {
        for (const auto& [nHas, pen] : pens) {
            if (nHas == nWidth) {
                return pen.Get();
            }
        }
        pens.emplace_back(nWidth, FlatPen(nWidth, ToColorRef(lumisect::kCutLineColour)));
        return pens.back().second.Get();
    };
    for (const lumisect::CutLine& line : lines) {
        penOf(line.penWidth);
    }
    const CSaveDC saved(hDC);
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, ToColorRef(lumisect::kCutLineColour));
    for (const lumisect::CutLine& line : lines) {
        const CSelectObject selectedPen(hDC, penOf(line.penWidth));
        MoveToEx(hDC, line.from.x, line.from.y, nullptr);
        LineTo(hDC, line.to.x, line.to.y);
    }
    // The numbers stand on white, so that they read on black scraps as well as on parts.
    SetBkMode(hDC, OPAQUE);
    SetBkColor(hDC, RGB(255, 255, 255));
    for (std::size_t k = 0; k < lines.size() && k < numbers.size(); ++k) {
        const lumisect::RectEdges& number = numbers[k];
        if (number.right <= number.left) {
            continue;
        }
        const std::wstring text = Widen(lines[k].label);
        TextOutW(hDC, number.left, number.top, text.c_str(), static_cast<int>(text.size()));
    }
}
