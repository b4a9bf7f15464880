/*
 * Prints a plan as one spooler document: the pane pages with their cut lists, then the part table
 * with the plan's totals. The order of calls is Start, PrintPanePage for each pane, PrintPartList,
 * End. Start already opens the first page and the first PrintPanePage fills it, while
 * PrintPartList refuses to run with a page open, so a pane page has to come before it. The methods
 * share the open-document and open-page flags, the canvas and its selected font. A page that fails
 * to open or close aborts the document, after which the printing calls return false.
 */
#include "result/Printing.h"

#include "framework/Text.h"
#include "measure/RectEdgesGdi.h"

#include <string>
#include <vector>

using lumisect::PartTablePage;
using lumisect::PrintedPane;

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

// Owns the default printer and supplies its device context to the base class, whose methods work
// on whatever GetDC returns.
class CDefaultPrintDevice final : public CPrintDevice {
public:
    bool Open(HWND hOwner) noexcept { return m_printer.Open(hOwner); }
    HDC GetDC() const noexcept override { return m_printer.GetDC(); }

private:
    CDefaultPrinter m_printer;
};

constexpr lumisect::PageColour kBlack = lumisect::PageColourOf(lumisect::kPrintTextColour);

// The colour a pane page's drawing leaves for the texts after it, as the part table takes
// it: every part sets the grey of its sizes, then each of its labels its own colour.
lumisect::PageColour ColourLeftBy(const PrintedPane& pane) {
    if (pane.parts.empty()) {
        return kBlack;
    }
    const std::vector<lumisect::PieceLabel>& labels = pane.parts.back().labels;
    return lumisect::PageColourOf(labels.empty() ? lumisect::kPrintPartDimensionColour
                                                 : labels.back().colour);
}

// The main pane as drawn on a pane page, from the margin.
lumisect::RectEdges PrintedDrawing(const lumisect::StockKind& stock, double dScale) {
    return {lumisect::kPrintMargin, lumisect::kPrintMargin,
            lumisect::ToPixel(static_cast<double>(stock.width), dScale, lumisect::kPrintMargin),
            lumisect::ToPixel(static_cast<double>(stock.height), dScale, lumisect::kPrintMargin)};
}

} // namespace

std::unique_ptr<CPrintDevice> OpenDefaultPrinter(HWND hOwner) {
    auto pDevice = std::make_unique<CDefaultPrintDevice>();
    if (!pDevice->Open(hOwner)) {
        return nullptr;
    }
    return pDevice;
}

// Prints nothing yet; Start does. The device has to outlive the job, because the destructor may
// still call it, and what the content's pointers refer to has to stay alive while pages are
// printed.
CPrintJob::CPrintJob(CPrintDevice& device, const PrintContent& content) noexcept
    : m_device(device), m_content(content) {}

// A job given up halfway must not reach the printer as a finished document, so one still open is
// aborted.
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
    // One job prints one document: the page count stays after End or an abort, so a job that has
    // printed a page cannot be started again.
    if (m_bDocumentOpen || m_nPagesPrinted != 0 || m_device.GetDC() == nullptr ||
        m_content.pJob == nullptr) {
        return false;
    }
    // info only points to this text, so name has to live until StartDoc has returned.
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
    m_dScale = lumisect::PrintScale(m_fPageWidth, m_fPageHeight, job.MainPane().width,
                                    job.MainPane().height);
    m_look = lumisect::PrintedPanePageLook(m_fPageWidth, m_fPageHeight, m_dScale, m_content.labels);
    m_tableColour = kBlack;
    m_canvas.emplace(m_device.GetDC());
    m_canvas->UseFont(m_look.scrapLabelFont);
    m_canvas->SelectTools(m_look.outline, m_look.partFill);
    // Figures the caller has already worked out are used as they are; otherwise they are worked
    // out here and kept in m_ownWorked, which m_pWorked then points into. Without a solution the
    // pane pages carry no drawing and no cut list.
    if (m_content.pWorked != nullptr) {
        m_pWorked = m_content.pWorked;
    } else if (m_content.pSolution != nullptr) {
        m_ownWorked.emplace(job, *m_content.pSolution, m_content.labels.format);
        m_pWorked = &*m_ownWorked;
    }
    return true;
}

bool CPrintJob::PrintPanePage(int nPane) {
    if (!m_bDocumentOpen) {
        return false;
    }
    if (!m_bPageOpen) {
        if (!OpenPage()) {
            return false;
        }
        // Every pane page starts as the first did: in the scrap labels' font.
        m_canvas->UseFont(m_look.scrapLabelFont);
        m_tableColour = kBlack;
    }
    // Each pane fills the page at its own kind's size.
    const lumisect::StockKind& stock = m_content.pJob->StockOfPane(m_content.pSolution, nPane);
    m_dScale = lumisect::PrintScale(m_fPageWidth, m_fPageHeight, stock.width, stock.height);
    // m_look keeps its own copy of the scale for the drawing, while the cut list is placed by
    // m_dScale: both must change together, or the list would be set against a drawing of another
    // size.
    m_look.scale = m_dScale;
    DrawPanePage(nPane);
    // PrintCutList ends the page itself, because the list starts on it; closing it here too would
    // end it twice.
    if (m_content.pSolution != nullptr) {
        return PrintCutList(nPane);
    }
    return ClosePage();
}

// Measures in whichever font the canvas has selected, so the result depends on what was drawn
// last.
lumisect::PartTableFont CPrintJob::MeasureTableFont() {
    return {static_cast<int>(m_canvas->MeasureText("Ogg").height),
            static_cast<int>(m_canvas->MeasureText("Height").width)};
}

bool CPrintJob::PrintCutList(int nPane) {
    const lumisect::PartTableFont font = MeasureTableFont();
    const lumisect::PaneCutTree* pTree =
        m_pWorked != nullptr ? m_pWorked->TreeOfPane(nPane) : nullptr;
    const lumisect::PaneCutTree noTree;
    std::vector<std::string> figures;
    if (pTree != nullptr) {
        figures = lumisect::PrintedPaneFigures(
            nPane, *m_pWorked->FiguresOfPane(nPane), m_content.labels.format,
            lumisect::PaneStockName(m_pWorked->figures, nPane, m_content.labels.format));
    }
    const lumisect::RectEdges drawing =
        PrintedDrawing(m_content.pJob->StockOfPane(m_content.pSolution, nPane), m_dScale);
    const std::vector<lumisect::CutListPage> pages = lumisect::LayOutCutList(
        figures, pTree != nullptr ? *pTree : noTree, m_content.labels.format, font, drawing,
        m_fPageWidth, m_fPageHeight);
    // LayOutCutList returns at least one page, and the first is the pane's own, which is already
    // open. So only the further ones are opened here, and the pane page is closed even when
    // nothing is listed on it.
    for (std::size_t n = 0; n < pages.size(); ++n) {
        if (n > 0 && !OpenPage()) {
            return false;
        }
        // The list is black.
        lumisect::DrawTableCells(*m_canvas, pages[n].cells, pages[n].rules, kBlack);
        if (!ClosePage()) {
            return false;
        }
    }
    return true;
}

void CPrintJob::DrawPanePage(int nPane) {
    if (m_content.pSolution == nullptr || m_pWorked == nullptr) {
        return;
    }
    lumisect::DrawPanePage(*m_canvas, *m_pWorked, nPane, m_look);
    // The pane is laid out once more only to learn the colour its drawing ended with, for the part
    // table.
    m_tableColour = ColourLeftBy(lumisect::LayOutPrintedPane(*m_content.pJob, *m_content.pSolution,
                                                             nPane, m_dScale, m_content.labels));
}

bool CPrintJob::PrintPartList() {
    if (!m_bDocumentOpen || m_bPageOpen) {
        return false;
    }
    const lumisect::CuttingJob& job = *m_content.pJob;
    // Measured in the font the last pane page left selected, the part labels' one.
    const lumisect::PartTableFont font = MeasureTableFont();
    std::vector<PartTablePage> pages =
        lumisect::LayOutPartTable(job, m_content.labels.format, font);
    if (m_pWorked != nullptr) {
        lumisect::AddPlanTotals(
            pages, lumisect::PrintedPlanFigures(m_pWorked->figures, m_content.labels.format), font,
            m_fPageHeight);
    }
    // A job without parts gives no pages, and the call still succeeds.
    for (const PartTablePage& page : pages) {
        if (!OpenPage()) {
            return false;
        }
        DrawTablePage(page, m_tableColour);
        if (!ClosePage()) {
            return false;
        }
    }
    return true;
}

void CPrintJob::DrawTablePage(const PartTablePage& page, const lumisect::PageColour& colour) {
    std::vector<lumisect::TableCell> cells;
    std::vector<lumisect::RectEdges> rules;
    // A page of the plan's totals alone has no header.
    if (!page.rows.empty()) {
        cells.assign(page.header.begin(), page.header.end());
        rules.push_back(page.rule);
    }
    for (const auto& row : page.rows) {
        cells.insert(cells.end(), row.begin(), row.end());
    }
    cells.insert(cells.end(), page.notes.begin(), page.notes.end());
    lumisect::DrawTableCells(*m_canvas, cells, rules, colour);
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
    // Cleared before EndDoc, so that the destructor does not abort a document whose ending has
    // been tried, even if it failed.
    m_bDocumentOpen = false;
    return m_device.EndDoc() > 0;
}
