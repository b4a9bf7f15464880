// The Calculate command: the job from the fields and the list, the worker behind the
// progress dialog, and what happens when the worker ends.
#include "app/MainDlg.h"

#include "app/ProcessData.h"
#include "app/StockEntry.h"
#include "framework/Text.h"
#include "partlist/PartListCells.h"

#include <utility>

namespace {

// What the worker posts when it ends; registered, so that it is nobody else's number.
UINT CalculationEndedMessage() {
    static const UINT nMsg = RegisterWindowMessageW(L"Lumisect.CalculationEnded");
    return nMsg;
}

} // namespace

void CMainDlg::OnCalculate() {
    // An open cell editor commits its text to the list first.
    m_partList.CommitCellEditors();
    if (m_calculation.IsStarted() && !m_calculation.IsStopRequested()) {
        return; // a run is on; the dialog takes no input until it ends
    }
    // A cancelled worker may still be unwinding; the next one starts when it has ended.
    m_calculation.Join();

    const MainPaneSize mainPane = m_fields.ReadMainPane();
    g_process.mainWidth = mainPane.width;
    g_process.mainHeight = mainPane.height;
    if (m_partList.GetRowCount() == 0) {
        return;
    }
    const float sawWidth = static_cast<float>(m_fields.Read(Dimension::SawWidth));
    // The settings keep the saw width of the last Calculate, whatever becomes of the run.
    m_fSawWidth = sawWidth;
    const std::vector<lumisect::PartCells> cells = m_partList.ReadCells();
    const std::vector<lumisect::PartRow> rows =
        lumisect::ReadPartRows(cells, g_process.dimensionFormat);
    // The run's own job and state: the dialog's stay those of the last run that came to its
    // end, which is what Show offers, until this one does.
    lumisect::CuttingJob runJob;
    lumisect::OptimizerState runState;
    // The stock list, when it has a kind, replaces the main pane fields.
    const lumisect::FillResult fill = lumisect::FillJob(
        rows,
        lumisect::JobSettings{
            g_process.mainWidth, g_process.mainHeight,
            lumisect::CuttingRules{sawWidth, g_process.keepOffcuts, g_process.tableRules},
            g_process.stock},
        runJob, runState);
    if (fill.status == lumisect::FillStatus::TooManyParts) {
        // More rows than 16-bit order numbers can number: no plan can be made, which the
        // program says as for a job beyond 255 panes.
        SetResultReady(false);
        ShowCalculationFailure(lumisect::kTooManyPanesText);
        return;
    }
    if (fill.status != lumisect::FillStatus::Filled) {
        // A part the search cannot place soundly, or a stock kind no plan can use: nothing is
        // calculated, and the part's row is shown.
        if (fill.status != lumisect::FillStatus::StockRefused && fill.part > 0) {
            m_partList.EnsureVisible(static_cast<int>(fill.part) - 1);
        }
        ShowInputMessage(lumisect::FillRefusalMessage(fill));
        return;
    }
    if (fill.mainPaneGrew) {
        g_process.mainWidth = fill.mainWidth;
        g_process.mainHeight = fill.mainHeight;
        m_fields.ShowMainPane(g_process.mainWidth, g_process.mainHeight);
    }

    // Several kinds, a limited stock, a cutting table's rules or stacks of parts take the
    // least-cost search, which the mode box shows ticked; the fewest-panes mode is that search
    // on the one kind.
    const lumisect::SearchMode mode = m_checkFewestPanes.IsChecked() || runJob.ChoosesByCost()
                                          ? lumisect::SearchMode::FewestPanes
                                          : lumisect::SearchMode::Exact;
    m_pProgressDlg.reset();
    m_pProgressDlg = std::make_unique<CProgressDlg>(m_calculation, mode, runJob.ChoosesByCost());
    if (!m_pProgressDlg->Create(GetHwnd())) {
        QuitForWantOfMemory();
        return;
    }
    m_pProgressDlg->Show(SW_SHOW);
    // The dialog takes no input until the run ends.
    Enable(false);
    ++m_nCalculationRun;
    const CCalculationThread::Report report{GetHwnd(), CalculationEndedMessage(),
                                            m_nCalculationRun};
    if (!m_calculation.Start(std::move(runJob), std::move(runState), report, mode)) {
        QuitForWantOfMemory();
    }
}

bool CMainDlg::OnCalculationMessage(UINT nMsg, WPARAM nRun) {
    if (nMsg != CalculationEndedMessage()) {
        return false;
    }
    // A cancelled run's message may come after the next run has started, or after the next
    // Calculate has waited for its end already.
    if (nRun != m_nCalculationRun || !m_calculation.IsStarted()) {
        return true;
    }
    m_calculation.Join();
    if (m_calculation.IsStopRequested()) {
        // Cancelled: Cancel gave the dialog back, and nothing of the run is taken over, even
        // when it came too late to stop the search.
        return true;
    }
    const std::optional<lumisect::OptimizerOutcome> outcome = m_calculation.Outcome();
    if (!outcome) {
        QuitForWantOfMemory();
        return true;
    }
    // Completed (a fewest-panes run also at its time limit or at Show best, with its best plan
    // so far), or the job does not fit into 255 main panes: then the list is empty and there
    // is no plan to show.
    m_calculation.TakeResult(g_process.job, m_state, g_process.solutions);
    const bool bCompleted = *outcome == lumisect::OptimizerOutcome::Completed;
    EndCalculation(bCompleted);
    if (!bCompleted) {
        ShowCalculationFailure(lumisect::kTooManyPanesText);
    } else if (!g_process.solutions.empty() && !g_process.solutions.front().unplaced.empty()) {
        // The stock ran out: the plan is there to show, and the parts it leaves out are named.
        ShowMessage(GetHwnd(),
                    Widen(lumisect::UnplacedPartsText(g_process.solutions.front().unplaced)),
                    Widen(lumisect::kMessageCaption), MB_OK | MB_ICONEXCLAMATION);
        if (m_calculation.IsBestSoFarRequested()) {
            OnShow();
        }
    } else if (m_calculation.IsBestSoFarRequested()) {
        // Show best asked to see the plan: it opens as Show opens it. A run that ends by
        // itself, at its time limit or at a plan its lower bound proves, lights up Show as
        // the exact search's does when it ends.
        OnShow();
    } else if (m_calculation.PlansCappedByMemory()) {
        // The plans are there to show; the note says why there are not more of them.
        ShowMessage(GetHwnd(),
                    Widen(lumisect::PlansCappedText(g_process.solutions.size(),
                                                    m_calculation.MemoryLimit())),
                    Widen(lumisect::kMessageCaption), MB_OK | MB_ICONINFORMATION);
    }
    return true;
}

void CMainDlg::EndCalculation(bool bResultReady) {
    Enable(true);
    SetResultReady(bResultReady);
    if (m_pProgressDlg) {
        m_pProgressDlg->StopTimer();
        m_pProgressDlg->Hide();
    }
}

void CMainDlg::ShowCalculationFailure(std::string_view text) {
    ShowMessage(GetHwnd(), Widen(text), Widen(lumisect::kMessageCaption), MB_OK | MB_ICONSTOP);
}

// The program cannot go on: a worker that cannot start or that ran out of memory.
void CMainDlg::QuitForWantOfMemory() {
    EndCalculation(false);
    ShowCalculationFailure("There is not enough memory");
    PostQuitMessage(1);
}
