// The modeless dialog of a calculation run: an animation, the time since the run started and a
// Cancel button. A fewest-panes run's dialog is taller: it also shows the best pane count so
// far against the lower bound, its time limit, and Show best, which ends the search with the
// best plan it has found and shows that plan. The dialog outlives its run: it is hidden at the
// end and destroyed when the next run starts.
#pragma once

#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "framework/Gdi.h"

#include "optimizer/Search.h"

#include <cstdint>
#include <string>

class CCalculationThread;

// "Best: 5 panes (at least 4)"; "Best: none yet" before the search has a plan.
std::wstring FormatBestPanes(int nPanes, int nLowerBound);
// The least-cost search's line: "Best: 3 sheets, cost 1250 (at least 1187.5)"; "Best: none
// yet" before the search has a plan.
std::wstring FormatBestCost(int nSheets, double cost, double lowerBound);

class CProgressDlg : public CDialog {
public:
    // Template 142. Cancel stops this calculation. A fewest-panes run on a stock list (or
    // with a cutting table's rules) is the least-cost search: `byCost` shows its best line in
    // sheets and cost.
    explicit CProgressDlg(CCalculationThread& calculation,
                          lumisect::SearchMode mode = lumisect::SearchMode::Exact,
                          bool byCost = false) noexcept;

    // The clock: the seconds go back to 0 and count up once a second.
    void StartTimer();
    void StopTimer();
    std::int32_t GetElapsedSeconds() const noexcept { return m_nSeconds; }

    // Hides the dialog and stops its animation: a run's dialog is not shown again, the next
    // run makes a new one.
    void Hide();

protected:
    // Creates the grey brush, opens the animation (which plays by itself) and starts the clock.
    bool OnInitDialog() override;
    // The button, Escape and the close box: stops the clock and the worker, gives the input
    // back to the window that owns this dialog and hides the dialog.
    void OnCancel() override;
    // Enter does nothing here: only Cancel may end a running search. The default OK would
    // destroy the dialog and leave the search going on behind a disabled owner.
    void OnOK() override {}
    // Enter goes no further, so that it does not press the Cancel button either when that
    // has the focus and has become the default button.
    bool PreTranslateMessage(MSG& msg) override;
    bool OnTimer(UINT_PTR nId) override;
    // Show best: the search ends with its best plan, the run ends as completed, and its owner
    // shows the plan.
    bool OnCommand(int nId, int nCode, HWND hCtl) override;
    bool OnMessage(UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    // The fewest-panes lines shown and the dialog grown to hold them and Show best.
    void ShowFewestPanesControls();
    void ShowBestPanes();

    CCalculationThread& m_calculation;
    lumisect::SearchMode m_mode;
    bool m_bByCost;
    CAnimate m_animate;
    CBrush m_brush;
    std::int32_t m_nSeconds = 0;
};
