#include "result/ResultDlg.h"

#include "framework/App.h"
#include "framework/Text.h"
#include "res/resource.h"
#include "result/LayoutDrawing.h"
#include "result/PaneLayout.h"
#include "result/PieceTips.h"
#include "result/PlanFigures.h"
#include "result/PrintLayout.h"

#include <algorithm>
#include <string>

namespace {

// The line after the figures of a plan that leaves parts out: "Left out: 2 parts (4, 7)".
std::string LeftOutLine(const lumisect::Solution& plan) {
    const std::size_t nUnplaced = plan.unplaced.size();
    if (nUnplaced == 0) {
        return std::string();
    }
    std::string text =
        "\r\nLeft out: " + std::to_string(nUnplaced) + (nUnplaced == 1 ? " part (" : " parts (");
    constexpr std::size_t kNamed = 12;
    for (std::size_t i = 0; i < nUnplaced && i < kNamed; ++i) {
        text += (i > 0 ? ", " : "") + std::to_string(plan.unplaced[i]);
    }
    return text + (nUnplaced > kNamed ? ", ...)" : ")");
}

} // namespace

CResultDlg::CResultDlg(const lumisect::CuttingJob& job, const lumisect::SolutionList& solutions,
                       lumisect::DimensionFormat format, std::uint8_t nPanes,
                       ResultSelection& selection) noexcept
    : CDialog(IDD_RESULT), m_job(job), m_solutions(solutions), m_format(format), m_nPanes(nPanes),
      m_selection(selection) {}

void CResultDlg::SetShowCuts(bool bShowCuts) noexcept {
    m_bShowCuts = bShowCuts;
    m_worked.reset();
}

CResultDlg::~CResultDlg() {
    // The drawing bitmap leaves the memory DC before it is deleted, then the DC goes.
    m_oldBitmap.reset();
    m_bitmap.Reset();
    m_memDC.reset();
}

bool CResultDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    AttachControls();
    m_dScale = lumisect::LayoutScaleOfPane(m_job, SelectedSolution(), m_selection.currentPane);
    FillCombos();
    // A prefix search from the top: with the opener's selection, the first item of each.
    m_comboSolution.SelectString(-1, std::to_wstring(m_selection.currentSolution + 1));
    m_comboPane.SelectString(-1, std::to_wstring(m_selection.currentPane));
    m_checkShowOrder.SetCheck(true);
    m_checkShowCuts.SetCheck(m_bShowCuts);
    CreateDrawingBitmap();
    if (!m_toolTip.Create(this, true)) {
        // Without the tip window the pieces would have no tips: the dialog says so and
        // closes at once, leaving the main dialog as it was.
        ShowMessage(GetHwnd(), L"The piece tips cannot be created. The result cannot be shown.",
                    L"Lumisect", MB_OK | MB_ICONSTOP);
        EndDialog(-1);
        return true;
    }
    DrawPane();
    return true;
}

void CResultDlg::AttachControls() {
    const HWND hDlg = GetHwnd();
    m_comboPane.Attach(hDlg, IDC_PANE);
    m_comboSolution.Attach(hDlg, IDC_SOLUTION);
    m_checkShowOrder.Attach(hDlg, IDC_SHOW_ORDER);
    m_checkShowDimension.Attach(hDlg, IDC_SHOW_DIMENSION);
    m_checkPrintPartList.Attach(hDlg, IDC_PRINT_PART_LIST);
    m_checkShowCuts.Attach(hDlg, IDC_SHOW_CUTS);
}

// The combos do not sort, so item i shows i + 1: the selected index is the plan's index and
// the pane's number minus one.
void CResultDlg::FillCombos() {
    for (std::size_t n = 1; n <= m_solutions.size(); ++n) {
        m_comboSolution.AddString(std::to_wstring(n));
    }
    for (int n = 1; n <= m_nPanes; ++n) {
        m_comboPane.AddString(std::to_wstring(n));
    }
}

void CResultDlg::CreateDrawingBitmap() {
    const CClientDC client(GetHwnd());
    m_memDC.emplace(client.Get());
    m_bitmap = CBitmap(client.Get(), lumisect::kLayoutWidth, lumisect::kLayoutHeight);
    m_oldBitmap.emplace(m_memDC->Get(), m_bitmap.Get());
}

const lumisect::Solution* CResultDlg::SelectedSolution() const noexcept {
    const int nSolution = m_selection.currentSolution;
    if (nSolution < 0 || static_cast<std::size_t>(nSolution) >= m_solutions.size()) {
        return nullptr;
    }
    return &m_solutions[static_cast<std::size_t>(nSolution)];
}

const lumisect::WorkedPlan* CResultDlg::SelectedWorkedPlan() {
    const lumisect::Solution* pSolution = SelectedSolution();
    if (pSolution == nullptr) {
        return nullptr;
    }
    if (!m_worked || &m_worked->plan != pSolution) {
        m_worked.reset();
        m_worked.emplace(m_job, *pSolution, m_format);
    }
    return &*m_worked;
}

void CResultDlg::DrawPane() {
    // The tips of the previous drawing go before anything is drawn.
    m_toolTip.DeleteAllTools();
    if (!m_memDC) {
        return;
    }
    // Each pane is drawn at its own stock kind's size.
    m_dScale = lumisect::LayoutScaleOfPane(m_job, SelectedSolution(), m_selection.currentPane);
    PaneDrawing drawing;
    drawing.pJob = &m_job;
    drawing.pSolution = SelectedSolution();
    drawing.nPane = m_selection.currentPane;
    drawing.dScale = m_dScale;
    drawing.labels.showOrder = m_checkShowOrder.IsChecked();
    drawing.labels.showDimension = m_checkShowDimension.IsChecked();
    drawing.labels.format = m_format;
    const HDC hDC = m_memDC->Get();
    // Around the pane the dialog's own face, where the numbers of cuts along the pane's edges
    // may stand.
    const RECT whole{0, 0, lumisect::kLayoutWidth, lumisect::kLayoutHeight};
    FillRect(hDC, &whole, GetSysColorBrush(COLOR_3DFACE));
    const std::vector<lumisect::LayoutPiece> pieces = ::DrawPane(hDC, drawing);
    const lumisect::WorkedPlan* pWorked = SelectedWorkedPlan();
    ShowFigures(pWorked);
    ShowPaneStock();
    // The cut lines over the pieces, their numbers clear of the pieces' labels. Their tips
    // come first, so that over a line its tip answers rather than that of a piece beside it.
    const lumisect::PaneCutTree* pTree =
        pWorked != nullptr ? pWorked->TreeOfPane(drawing.nPane) : nullptr;
    if (m_bShowCuts && pTree != nullptr) {
        const lumisect::PaneCutTree& tree = *pTree;
        const std::vector<lumisect::CutLine> lines = lumisect::LayOutCutLines(
            tree, m_job.SawWidth(), m_dScale, 0, !drawing.pSolution->cutTree.empty());
        const auto measure = [hDC](const std::string& text) { return TextSizeOf(hDC, text); };
        std::vector<lumisect::RectEdges> labels;
        for (const lumisect::LayoutPiece& piece : pieces) {
            lumisect::AddLabelRects(piece.rect, lumisect::PieceLabels(piece, drawing.labels),
                                    measure, labels);
        }
        const lumisect::StockKind& stock = m_job.StockOfPane(*drawing.pSolution, drawing.nPane);
        const lumisect::CutNumberArea numberArea{
            lumisect::PaneArea(stock.width, stock.height, m_dScale),
            {0, 0, lumisect::kLayoutWidth, lumisect::kLayoutHeight}};
        DrawCutLines(hDC, lines, lumisect::PlaceCutNumbers(lines, measure, labels, numberArea));
        for (const lumisect::CutLine& line : lines) {
            const lumisect::RectEdges area = lumisect::CutToolRect(line);
            const RECT rect{area.left, area.top, area.right, area.bottom};
            m_toolTip.AddTool(this, Widen(lumisect::CutTipText(tree.cuts[line.cut], m_format)),
                              nullptr, &rect, 0);
        }
    }
    // Each piece gets its tip over its rectangle on the screen, in drawing order, so that
    // where two pieces share an edge pixel the tip of the first answers. The rectangle is
    // never empty: an empty one would be a tool for the whole dialog.
    for (const lumisect::LayoutPiece& piece : pieces) {
        const lumisect::RectEdges area = lumisect::PieceToolRect(piece);
        const RECT rect{area.left, area.top, area.right, area.bottom};
        const UINT nIcon =
            piece.kind == lumisect::PieceKind::Part ? IDI_PIECE_PART : IDI_PIECE_SCRAP;
        m_toolTip.AddTool(this, Widen(lumisect::PieceTipText(piece, drawing.labels.format)), nIcon,
                          0, 0, &rect, 0);
    }
}

void CResultDlg::ShowFigures(const lumisect::WorkedPlan* pWorked) {
    std::string text =
        pWorked != nullptr
            ? lumisect::ShownFiguresText(pWorked->figures, m_selection.currentPane, m_format)
            : std::string();
    // The figures give the plan's cost; the parts the stock could not hold follow.
    const lumisect::Solution* pSolution = SelectedSolution();
    if (pWorked != nullptr && pSolution != nullptr) {
        text += LeftOutLine(*pSolution);
    }
    SetDlgItemTextW(GetHwnd(), IDC_FIGURES, Widen(text).c_str());
}

void CResultDlg::ShowPaneStock() {
    std::string text;
    if (m_job.HasStockList() && !m_job.Stock().empty()) {
        const lumisect::StockKind& kind =
            m_job.StockOfPane(SelectedSolution(), m_selection.currentPane);
        text = lumisect::StockKindName(kind.id, kind.width, kind.height, m_format);
    }
    SetDlgItemTextW(GetHwnd(), IDC_PANE_STOCK, Widen(text).c_str());
}

bool CResultDlg::PreTranslateMessage(MSG& msg) {
    m_toolTip.RelayEvent(&msg);
    return CDialog::PreTranslateMessage(msg);
}

void CResultDlg::Redraw() {
    DrawPane();
    Invalidate(false);
}

bool CResultDlg::OnPaint() {
    const CPaintDC paint(GetHwnd());
    if (m_memDC) {
        BitBlt(paint.Get(), lumisect::kLayoutLeft, lumisect::kLayoutTop, lumisect::kLayoutWidth,
               lumisect::kLayoutHeight, m_memDC->Get(), 0, 0, SRCCOPY);
    }
    return true;
}

bool CResultDlg::OnCommand(int nId, int nCode, HWND hCtl) {
    struct CommandEntry {
        int nId;
        int nCode;
        void (CResultDlg::*pHandler)();
    };
    static constexpr CommandEntry kCommands[] = {
        {IDC_SOLUTION, CBN_SELCHANGE, &CResultDlg::OnSelchangeSolution},
        {IDC_PANE, CBN_SELCHANGE, &CResultDlg::OnSelchangePane},
        {IDC_SHOW_ORDER, BN_CLICKED, &CResultDlg::OnShowOption},
        {IDC_SHOW_DIMENSION, BN_CLICKED, &CResultDlg::OnShowOption},
        {IDC_SHOW_CUTS, BN_CLICKED, &CResultDlg::OnShowOption},
        {IDC_PRINT_THIS_PANE, BN_CLICKED, &CResultDlg::OnPrintThisPane},
        {IDC_PRINT_EACH_PANE, BN_CLICKED, &CResultDlg::OnPrintEachPane},
    };
    if (hCtl == nullptr) {
        return false;
    }
    for (const CommandEntry& entry : kCommands) {
        if (entry.nId == nId && entry.nCode == nCode) {
            (this->*entry.pHandler)();
            return true;
        }
    }
    return false;
}

void CResultDlg::OnSelchangeSolution() {
    const int nIndex = m_comboSolution.GetCurSel();
    if (nIndex < 0) {
        return;
    }
    m_selection.currentSolution = static_cast<std::int16_t>(nIndex);
    Redraw();
}

void CResultDlg::OnSelchangePane() {
    const int nIndex = m_comboPane.GetCurSel();
    if (nIndex < 0) {
        return;
    }
    m_selection.currentPane = static_cast<std::uint8_t>(nIndex + 1);
    Redraw();
}

// The check boxes keep their own state; DrawPane reads it.
void CResultDlg::OnShowOption() {
    m_bShowCuts = m_checkShowCuts.IsChecked();
    Redraw();
}

void CResultDlg::OnPrintThisPane() {
    PrintPanes({m_selection.currentPane});
}

void CResultDlg::OnPrintEachPane() {
    std::vector<int> panes;
    for (int nPane = 1; nPane <= m_comboPane.GetCount(); ++nPane) {
        panes.push_back(nPane);
    }
    PrintPanes(panes);
}

std::unique_ptr<CPrintDevice> CResultDlg::OpenPrinter() {
    return OpenDefaultPrinter(GetHwnd());
}

void CResultDlg::ShowPrintFailure(const wchar_t* pszText) const {
    ShowMessage(GetHwnd(), pszText, L"Lumisect", MB_OK | MB_ICONSTOP);
}

void CResultDlg::PrintPanes(const std::vector<int>& panes) {
    // The document as a whole cannot be printed: no printer, or its start or its end failed.
    static constexpr const wchar_t* kDocumentFailure =
        L"An unexpected error occurred during the process!\nCannot print the document";
    // A page failed after the document had started.
    static constexpr const wchar_t* kPageFailure =
        L"An unexpected error occurred during the process!";

    PrintContent content;
    content.pJob = &m_job;
    content.pSolution = SelectedSolution();
    content.labels.showOrder = m_checkShowOrder.IsChecked();
    content.labels.showDimension = m_checkShowDimension.IsChecked();
    content.labels.format = m_format;
    content.pWorked = SelectedWorkedPlan();

    const std::unique_ptr<CPrintDevice> pPrinter = OpenPrinter();
    if (!pPrinter) {
        ShowPrintFailure(kDocumentFailure);
        return;
    }
    CPrintJob job(*pPrinter, content);
    if (!job.Start()) {
        ShowPrintFailure(kDocumentFailure);
        return;
    }
    for (const int nPane : panes) {
        if (!job.PrintPanePage(nPane)) {
            ShowPrintFailure(kPageFailure);
            return;
        }
    }
    if (m_checkPrintPartList.IsChecked() && !job.PrintPartList()) {
        ShowPrintFailure(kPageFailure);
        return;
    }
    // Most of a printout's way to the printer starts here: a print service that has gone
    // fails the end of the document, and then nothing is printed at all.
    if (!job.End()) {
        ShowPrintFailure(kDocumentFailure);
    }
}
