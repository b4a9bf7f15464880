/*
 * Runs the dialog shown while a worker thread searches, and turns the live figures of the
 * CCalculationThread it refers to into text. OnInitDialog sets the controls and the size, places
 * the window and starts the timers; from then on the clock tick counts the seconds and, in a
 * fewest-panes run, a faster tick reads the worker's progress. Control goes back to the worker as
 * requests that don't wait: Cancel asks it to stop and hides the dialog at once, while Show best
 * asks it to end early and leaves the dialog up.
 */
#include "optimizer/win32/ProgressDlg.h"

#include "framework/Text.h"
#include "measure/DimensionText.h"
#include "optimizer/ElapsedTime.h"
#include "optimizer/win32/CalculationWorker.h"
#include "res/resource.h"

#include <algorithm>

namespace {

constexpr UINT_PTR kClockTimer = 1;
constexpr UINT kClockPeriod = 1000; // ms
// The best pane count of a fewest-panes search, more often than the clock.
constexpr UINT_PTR kBestTimer = 2;
constexpr UINT kBestPeriod = 250; // ms
// The fewest-panes dialog's height in dialog units, below Show best.
constexpr int kFewestPanesHeight = 95;
constexpr COLORREF kBackground = RGB(170, 170, 170);

// Puts a window over the middle of another one's client area, inside the screen's work area.
void CenterOver(HWND hWnd, HWND hOver) {
    RECT rcOver{};
    GetClientRect(hOver, &rcOver);
    // A count of 2 converts the rectangle's two corners as points, from the owner's client
    // coordinates to the screen's.
    MapWindowPoints(hOver, nullptr, reinterpret_cast<POINT*>(&rcOver), 2);
    RECT rcWindow{};
    GetWindowRect(hWnd, &rcWindow);
    const int cx = rcWindow.right - rcWindow.left;
    const int cy = rcWindow.bottom - rcWindow.top;
    RECT rcWork{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0);
    // An owner from 300 to 700 and a window 400 wide give (300 + 700 - 400) / 2 = 300. The max
    // keeps the upper bound from falling below the lower one, which std::clamp requires; a window
    // wider than the work area thus starts at its left edge.
    const int x = std::clamp((rcOver.left + rcOver.right - cx) / 2, rcWork.left,
                             std::max(rcWork.left, rcWork.right - cx));
    const int y = std::clamp((rcOver.top + rcOver.bottom - cy) / 2, rcWork.top,
                             std::max(rcWork.top, rcWork.bottom - cy));
    SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

// Start sets the count to 0, so 0 means that the run has no plan yet. 3 and 2 give "Best: 3 panes
// (at least 2)".
std::wstring FormatBestPanes(int nPanes, int nLowerBound) {
    if (nPanes <= 0) {
        return L"Best: none yet";
    }
    return L"Best: " + std::to_wstring(nPanes) + (nPanes == 1 ? L" pane" : L" panes") +
           L" (at least " + std::to_wstring(nLowerBound) + L")";
}

std::wstring FormatBestCost(int nSheets, double cost, double lowerBound) {
    if (nSheets <= 0) {
        return L"Best: none yet";
    }
    return L"Best: " + std::to_wstring(nSheets) + (nSheets == 1 ? L" sheet" : L" sheets") +
           L", cost " + Widen(lumisect::FormatPlain(cost, 6)) + L" (at least " +
           Widen(lumisect::FormatPlain(lowerBound, 6)) + L")";
}

CProgressDlg::CProgressDlg(CCalculationThread& calculation, lumisect::SearchMode mode,
                           bool byCost) noexcept
    : CDialog(IDD_PROGRESS), m_calculation(calculation), m_mode(mode), m_bByCost(byCost) {}

bool CProgressDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_brush.Reset(CreateSolidBrush(kBackground));
    m_animate.Attach(GetHwnd(), IDC_ANIMATION);
    m_animate.Open(IDR_PROGRESS_AVI);
    if (m_mode == lumisect::SearchMode::FewestPanes) {
        // Must come before the centering below, which measures the window at its final height.
        ShowFewestPanesControls();
    }
    // Over the face of the dialog that waits for the run.
    if (const HWND hOwner = GetWindow(GetHwnd(), GW_OWNER); hOwner != nullptr) {
        CenterOver(GetHwnd(), hOwner);
    }
    StartTimer();
    return true;
}

void CProgressDlg::ShowFewestPanesControls() {
    const HWND hDlg = GetHwnd();
    // At the limit the run ends as one that proved its plan does: Show lights up.
    const std::wstring limit = L"The search ends after " +
                               std::to_wstring(static_cast<int>(lumisect::kFewestPanesTimeLimit)) +
                               L" seconds";
    SetDlgItemTextW(hDlg, IDC_TIME_LIMIT, limit.c_str());
    for (const int nId : {IDC_BEST_PANES, IDC_TIME_LIMIT, IDC_SHOW_BEST}) {
        ShowWindow(::GetDlgItem(hDlg, nId), SW_SHOWNA);
    }
    EnableWindow(::GetDlgItem(hDlg, IDC_SHOW_BEST), TRUE);
    // The client area down to kFewestPanesHeight units; the frame stays as it is.
    RECT rcUnits{0, 0, 0, kFewestPanesHeight};
    MapDialogRect(hDlg, &rcUnits);
    RECT rcClient{};
    ::GetClientRect(hDlg, &rcClient);
    RECT rcWindow{};
    ::GetWindowRect(hDlg, &rcWindow);
    // Adds to the outer height what the client area lacks: with a window of 180 pixels, a client
    // area of 150 and 200 wanted, the new height is 230.
    SetWindowPos(hDlg, nullptr, 0, 0, rcWindow.right - rcWindow.left,
                 rcWindow.bottom - rcWindow.top + rcUnits.bottom - rcClient.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CProgressDlg::ShowBestPanes() {
    const lumisect::SearchProgress& progress = m_calculation.Progress();
    // The worker may write while this reads, so each figure is loaded atomically on its own. By
    // cost, the bestPanes count is shown as sheets.
    const std::wstring line =
        m_bByCost ? FormatBestCost(progress.bestPanes.load(), progress.bestCost.load(),
                                   progress.costLowerBound.load())
                  : FormatBestPanes(progress.bestPanes.load(), progress.lowerBound.load());
    SetDlgItemTextW(GetHwnd(), IDC_BEST_PANES, line.c_str());
}

void CProgressDlg::StartTimer() {
    m_nSeconds = 0;
    SetTimer(kClockTimer, kClockPeriod);
    if (m_mode == lumisect::SearchMode::FewestPanes) {
        SetTimer(kBestTimer, kBestPeriod);
    }
}

// The last tick's figures can be a period old, hence one more reading after the timers end.
void CProgressDlg::StopTimer() {
    KillTimer(kClockTimer);
    if (m_mode == lumisect::SearchMode::FewestPanes) {
        KillTimer(kBestTimer);
        // The figures the search ended with.
        ShowBestPanes();
    }
}

void CProgressDlg::Hide() {
    m_animate.Stop();
    Show(SW_HIDE);
}

bool CProgressDlg::OnTimer(UINT_PTR nId) {
    if (nId == kBestTimer && m_mode == lumisect::SearchMode::FewestPanes) {
        ShowBestPanes();
        return true;
    }
    if (nId != kClockTimer) {
        return false;
    }
    ++m_nSeconds;
    SetDlgItemTextW(GetHwnd(), IDC_ELAPSED, Widen(lumisect::FormatElapsedTime(m_nSeconds)).c_str());
    return true;
}

void CProgressDlg::OnCancel() {
    StopTimer();
    m_calculation.RequestStop();
    // The owner is enabled before the dialog hides; hiding first would let Windows activate some
    // other window, as a disabled one can't be activated.
    EnableWindow(GetWindow(GetHwnd(), GW_OWNER), TRUE);
    Hide();
}

bool CProgressDlg::OnCommand(int nId, int nCode, HWND hCtl) {
    // BN_CLICKED is 0, the code a menu command also carries; only a control's message has a window
    // handle.
    if (nId != IDC_SHOW_BEST || nCode != BN_CLICKED || hCtl == nullptr) {
        return CDialog::OnCommand(nId, nCode, hCtl);
    }
    // The worker's end does the rest: the dialog hides and the plan becomes the result.
    m_calculation.RequestBestSoFar();
    EnableWindow(hCtl, FALSE);
    return true;
}

bool CProgressDlg::PreTranslateMessage(MSG& msg) {
    // Return is swallowed before the dialog handling can turn it into a press of the default
    // button.
    if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && msg.wParam == VK_RETURN) {
        return true;
    }
    return CDialog::PreTranslateMessage(msg);
}

bool CProgressDlg::OnMessage(UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (nMsg) {
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        // The system paints the background with this brush but doesn't take it over, so m_brush
        // has to keep it alive while the dialog can be painted.
        result = reinterpret_cast<LRESULT>(m_brush.Get());
        return true;
    default:
        return CDialog::OnMessage(nMsg, wParam, lParam, result);
    }
}
