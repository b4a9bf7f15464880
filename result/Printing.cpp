#include "result/Printing.h"

#include "framework/Text.h"
#include "measure/RectEdgesGdi.h"
#include "result/LayoutDrawing.h"

#include <cwchar>
#include <string>
#include <vector>

using lumisect::PartTablePage;
using lumisect::PrintedPane;
using lumisect::PrintedPiece;

SIZE CPrintDevice::GetPageSize() const noexcept {
    return SIZE{GetDeviceCaps(GetDC(), HORZRES), GetDeviceCaps(GetDC(), VERTRES)};
}

int CPrintDevice::StartDoc(const DOCINFOW& info) noexcept {
    return ::StartDocW(GetDC(), &info);
}

int CPrintDevice::StartPage() noexcept {
    return ::StartPage(GetDC());
}

int CPrintDevice::EndPage() noexcept {
    return ::EndPage(GetDC());
}

int CPrintDevice::EndDoc() noexcept {
    return ::EndDoc(GetDC());
}

int CPrintDevice::AbortDoc() noexcept {
    return ::AbortDoc(GetDC());
}

namespace {

class CDefaultPrintDevice final : public CPrintDevice {
public:
    bool Open(HWND hOwner) noexcept { return m_printer.Open(hOwner); }
    HDC GetDC() const noexcept override { return m_printer.GetDC(); }

private:
    CDefaultPrinter m_printer;
};

// A table cell's text: one line, centred horizontally, top-aligned, clipped to the cell.
void DrawCell(HDC hDC, const lumisect::TableCell& cell) {
    const std::wstring text = Widen(cell.text);
    RECT rect = ToRect(cell.rect);
    DrawTextW(hDC, text.c_str(), static_cast<int>(text.size()), &rect,
              UINT{DT_SINGLELINE | DT_TOP} | (cell.alignLeft ? UINT{DT_LEFT} : UINT{DT_CENTER}));
}

SIZE TextExtent(HDC hDC, const wchar_t* pszText) {
    SIZE size{};
    GetTextExtentPoint32W(hDC, pszText, static_cast<int>(std::wcslen(pszText)), &size);
    return size;
}

void DrawLabels(HDC hDC, const PrintedPiece& piece) {
    const RECT rect = ToRect(piece.rect);
    for (const lumisect::PieceLabel& label : piece.labels) {
        DrawPieceLabel(hDC, rect, label);
    }
}

// The main pane as drawn on a pane page, from the margin.
lumisect::RectEdges PrintedDrawing(const lumisect::CuttingJob& job, double dScale) {
    return {lumisect::kPrintMargin, lumisect::kPrintMargin,
            lumisect::ToPixel(static_cast<double>(job.mainWidth), dScale, lumisect::kPrintMargin),
            lumisect::ToPixel(static_cast<double>(job.mainHeight), dScale, lumisect::kPrintMargin)};
}

} // namespace

std::unique_ptr<CPrintDevice> OpenDefaultPrinter(HWND hOwner) {
    auto pDevice = std::make_unique<CDefaultPrintDevice>();
    if (!pDevice->Open(hOwner)) {
        return nullptr;
    }
    return pDevice;
}

CPrintJob::CPrintJob(CPrintDevice& device, const PrintContent& content) noexcept
    : m_device(device), m_content(content) {}

CPrintJob::~CPrintJob() {
    if (m_bDocumentOpen) {
        Abort();
    }
}

void CPrintJob::Abort() noexcept {
    if (m_bDocumentOpen) {
        m_device.AbortDoc();
    }
    m_bDocumentOpen = false;
    m_bPageOpen = false;
}

bool CPrintJob::OpenPage() {
    if (m_device.StartPage() <= 0) {
        Abort();
        return false;
    }
    m_bPageOpen = true;
    return true;
}

bool CPrintJob::ClosePage() {
    m_bPageOpen = false;
    if (m_device.EndPage() <= 0) {
        Abort();
        return false;
    }
    ++m_nPagesPrinted;
    return true;
}

bool CPrintJob::Start() {
    if (m_bDocumentOpen || m_nPagesPrinted != 0 || m_device.GetDC() == nullptr ||
        m_content.pJob == nullptr) {
        return false;
    }
    const std::wstring name = Widen(lumisect::kPrintDocumentName);
    DOCINFOW info{};
    info.cbSize = sizeof(info);
    info.lpszDocName = name.c_str();
    info.fwType = DI_ROPS_READ_DESTINATION;
    if (m_device.StartDoc(info) <= 0) {
        return false;
    }
    m_bDocumentOpen = true;
    if (!OpenPage()) {
        return false;
    }

    const SIZE page = m_device.GetPageSize();
    m_fPageWidth = lumisect::PageExtent(page.cx);
    m_fPageHeight = lumisect::PageExtent(page.cy);
    const lumisect::CuttingJob& job = *m_content.pJob;
    m_dScale = lumisect::PrintScale(m_fPageWidth, m_fPageHeight, job.mainWidth, job.mainHeight);
    m_nFontHeight = lumisect::LabelFontHeight(m_fPageHeight);

    const HDC hDC = m_device.GetDC();
    m_pen = CPen(PS_SOLID, 1, ToColorRef(lumisect::kPrintLineColour));
    m_brush = CBrush(ToColorRef(lumisect::kPrintFillColour));
    SetBkMode(hDC, TRANSPARENT);
    SelectLabelFont(lumisect::kScrapLabelWeight);
    m_selectedPen.emplace(hDC, m_pen.Get());
    m_selectedBrush.emplace(hDC, m_brush.Get());
    SetTextColor(hDC, ToColorRef(lumisect::kPrintTextColour));
    if (m_content.pWorked != nullptr) {
        m_pWorked = m_content.pWorked;
    } else if (m_content.pSolution != nullptr) {
        m_ownWorked.emplace(job, m_content.sawWidth, m_content.scrapThreshold, *m_content.pSolution,
                            m_content.labels.format);
        m_pWorked = &*m_ownWorked;
    }
    return true;
}

void CPrintJob::SelectLabelFont(int nWeight) {
    m_selectedFont.reset();
    m_font.Reset();
    LOGFONTW font{};
    font.lfHeight = m_nFontHeight;
    font.lfWeight = nWeight;
    const std::wstring face = Widen(lumisect::kPrintFontFace);
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    m_font = CFont(font);
    m_selectedFont.emplace(m_device.GetDC(), m_font.Get());
}

bool CPrintJob::PrintPanePage(int nPane) {
    if (!m_bDocumentOpen) {
        return false;
    }
    if (!m_bPageOpen) {
        if (!OpenPage()) {
            return false;
        }
        // Every pane page starts as the first did: scrap labels' font, black text.
        SelectLabelFont(lumisect::kScrapLabelWeight);
        SetTextColor(m_device.GetDC(), ToColorRef(lumisect::kPrintTextColour));
    }
    DrawPanePage(nPane);
    if (m_content.pSolution != nullptr) {
        return PrintCutList(nPane);
    }
    return ClosePage();
}

bool CPrintJob::PrintCutList(int nPane) {
    const HDC hDC = m_device.GetDC();
    // The list is black; the pane drawing's last colour is put back after each of its pages,
    // since the part table takes the colour the last pane page left.
    const COLORREF paneColour = SetTextColor(hDC, ToColorRef(lumisect::kPrintTextColour));
    const lumisect::PartTableFont font{TextExtent(hDC, L"Ogg").cy, TextExtent(hDC, L"Height").cx};
    const lumisect::PaneCutTree* pTree =
        m_pWorked != nullptr ? m_pWorked->TreeOfPane(nPane) : nullptr;
    const lumisect::PaneCutTree noTree;
    std::vector<std::string> figures;
    if (pTree != nullptr) {
        figures = lumisect::PrintedPaneFigures(nPane, *m_pWorked->FiguresOfPane(nPane),
                                               m_content.labels.format);
    }
    const lumisect::RectEdges drawing = PrintedDrawing(*m_content.pJob, m_dScale);
    const std::vector<lumisect::CutListPage> pages = lumisect::LayOutCutList(
        figures, pTree != nullptr ? *pTree : noTree, m_content.labels.format, font, drawing,
        m_fPageWidth, m_fPageHeight);
    for (std::size_t n = 0; n < pages.size(); ++n) {
        if (n > 0 && !OpenPage()) {
            return false;
        }
        SetTextColor(hDC, ToColorRef(lumisect::kPrintTextColour));
        DrawCutListPage(pages[n]);
        SetTextColor(hDC, paneColour);
        if (!ClosePage()) {
            return false;
        }
    }
    return true;
}

void CPrintJob::DrawCutListPage(const lumisect::CutListPage& page) {
    const HDC hDC = m_device.GetDC();
    for (const lumisect::TableCell& cell : page.cells) {
        DrawCell(hDC, cell);
    }
    for (const lumisect::RectEdges& rule : page.rules) {
        MoveToEx(hDC, rule.left, rule.top, nullptr);
        LineTo(hDC, rule.right, rule.top);
    }
}

void CPrintJob::DrawPanePage(int nPane) {
    if (m_content.pSolution == nullptr) {
        return;
    }
    const HDC hDC = m_device.GetDC();
    const PrintedPane pane = lumisect::LayOutPrintedPane(*m_content.pJob, *m_content.pSolution,
                                                         nPane, m_dScale, m_content.labels);
    // The labels as each is drawn, in its own font, for the cut numbers to keep clear of.
    const auto measure = [hDC](const std::string& text) { return TextSizeOf(hDC, text); };
    std::vector<lumisect::RectEdges> labels;
    for (const PrintedPiece& scrap : pane.scraps) {
        const RECT rect = ToRect(scrap.rect);
        Rectangle(hDC, rect.left, rect.top, rect.right, rect.bottom);
        MoveToEx(hDC, rect.left, rect.top, nullptr);
        LineTo(hDC, rect.right, rect.bottom);
        MoveToEx(hDC, rect.right, rect.top, nullptr);
        LineTo(hDC, rect.left, rect.bottom);
        DrawLabels(hDC, scrap);
        lumisect::AddLabelRects(scrap.rect, scrap.labels, measure, labels);
    }
    SelectLabelFont(lumisect::kPartLabelWeight);
    for (const PrintedPiece& part : pane.parts) {
        // Set for every part, labelled or not: the part table takes the colour the last pane
        // page leaves.
        SetTextColor(hDC, ToColorRef(lumisect::kPrintPartDimensionColour));
        const RECT rect = ToRect(part.rect);
        Rectangle(hDC, rect.left, rect.top, rect.right, rect.bottom);
        DrawLabels(hDC, part);
        lumisect::AddLabelRects(part.rect, part.labels, measure, labels);
    }
    // The cuts the page's cut list names, numbered in the part labels' font as on screen.
    const lumisect::PaneCutTree* pTree =
        m_pWorked != nullptr ? m_pWorked->TreeOfPane(nPane) : nullptr;
    if (pTree == nullptr) {
        return;
    }
    const std::vector<lumisect::CutLine> lines =
        lumisect::LayOutPrintedCutLines(*pTree, m_content.sawWidth, m_dScale, m_fPageHeight);
    const lumisect::CutNumberArea area =
        lumisect::PrintedCutNumberArea(PrintedDrawing(*m_content.pJob, m_dScale));
    DrawCutLines(hDC, lines, lumisect::PlaceCutNumbers(lines, measure, labels, area));
}

bool CPrintJob::PrintPartList() {
    if (!m_bDocumentOpen || m_bPageOpen) {
        return false;
    }
    const lumisect::CuttingJob& job = *m_content.pJob;
    const HDC hDC = m_device.GetDC();
    // Measured in the font the last pane page left selected, the part labels' one.
    const lumisect::PartTableFont font{TextExtent(hDC, L"Ogg").cy, TextExtent(hDC, L"Height").cx};
    std::vector<PartTablePage> pages =
        lumisect::LayOutPartTable(job, m_content.labels.format, font);
    if (m_pWorked != nullptr) {
        lumisect::AddPlanTotals(
            pages, lumisect::PrintedPlanFigures(m_pWorked->figures, m_content.labels.format), font,
            m_fPageHeight);
    }
    for (const PartTablePage& page : pages) {
        if (!OpenPage()) {
            return false;
        }
        DrawTablePage(page);
        if (!ClosePage()) {
            return false;
        }
    }
    return true;
}

void CPrintJob::DrawTablePage(const PartTablePage& page) {
    const HDC hDC = m_device.GetDC();
    // A page of the plan's totals alone has no header.
    if (!page.rows.empty()) {
        for (const lumisect::TableCell& cell : page.header) {
            DrawCell(hDC, cell);
        }
        MoveToEx(hDC, page.rule.left, page.rule.top, nullptr);
        LineTo(hDC, page.rule.right, page.rule.top);
    }
    for (const auto& row : page.rows) {
        for (const lumisect::TableCell& cell : row) {
            DrawCell(hDC, cell);
        }
    }
    for (const lumisect::TableCell& cell : page.notes) {
        DrawCell(hDC, cell);
    }
}

bool CPrintJob::End() {
    if (!m_bDocumentOpen) {
        return false;
    }
    if (m_bPageOpen) {
        // Never left open by the calls above; ended here rather than lost if it were.
        m_device.EndPage();
        m_bPageOpen = false;
    }
    m_bDocumentOpen = false;
    return m_device.EndDoc() > 0;
}
