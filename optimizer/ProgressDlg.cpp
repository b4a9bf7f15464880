/*
 * Shows a small window with an animation and a running time while a calculation runs, and lets the
 * user cancel it. Initialisation prepares the brush and animation, centres the window over its
 * owner and starts the timer, whose ticks drive the time label. Cancelling stops the timer, asks
 * the calculation to stop, and hides the window instead of ending the dialog.
 */
#include "optimizer/ProgressDlg.h"

#include "framework/Text.h"
#include "optimizer/CalculationWorker.h"
#include "optimizer/ElapsedTime.h"
#include "res/resource.h"

#include <algorithm>

namespace {

constexpr UINT_PTR kClockTimer = 1;
constexpr UINT kClockPeriod = 1000; // ms
constexpr COLORREF kBackground = RGB(170, 170, 170);

// Puts a window over the middle of another one's client area, inside the screen's work area.
void CenterOver(HWND hWnd, HWND hOver) {
    RECT rcOver{};
    GetClientRect(hOver, &rcOver);
    MapWindowPoints(hOver, nullptr, reinterpret_cast<POINT*>(&rcOver), 2);
    RECT rcWindow{};
    GetWindowRect(hWnd, &rcWindow);
    const int cx = rcWindow.right - rcWindow.left;
    const int cy = rcWindow.bottom - rcWindow.top;
    RECT rcWork{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0);
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires. With a work area from 0 to 800 and a window 900 wide, the limit is max(0, -100) =
    // 0, so x is 0 and the left edge stays visible.
    const int x = std::clamp((rcOver.left + rcOver.right - cx) / 2, rcWork.left,
                             std::max(rcWork.left, rcWork.right - cx));
    const int y = std::clamp((rcOver.top + rcOver.bottom - cy) / 2, rcWork.top,
                             std::max(rcWork.top, rcWork.bottom - cy));
    SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

CProgressDlg::CProgressDlg(CCalculationThread& calculation) noexcept
    : CDialog(IDD_PROGRESS), m_calculation(calculation) {}

bool CProgressDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_brush.Reset(CreateSolidBrush(kBackground));
    m_animate.Attach(GetHwnd(), IDC_ANIMATION);
    m_animate.Open(IDR_PROGRESS_AVI);
    // Over the face of the dialog that waits for the run.
    if (const HWND hOwner = GetWindow(GetHwnd(), GW_OWNER); hOwner != nullptr) {
        CenterOver(GetHwnd(), hOwner);
    }
    StartTimer();
    return true;
}

void CProgressDlg::StartTimer() {
    // The count goes back to zero with each start; the label keeps its old text until the first
    // tick, a second later.
    m_nSeconds = 0;
    SetTimer(kClockTimer, kClockPeriod);
}

void CProgressDlg::StopTimer() {
    KillTimer(kClockTimer);
}

void CProgressDlg::Hide() {
    m_animate.Stop();
    Show(SW_HIDE);
}

bool CProgressDlg::OnTimer(UINT_PTR nId) {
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
    // The owner must be enabled before this window hides, or Windows may activate another
    // application's window.
    EnableWindow(GetWindow(GetHwnd(), GW_OWNER), TRUE);
    Hide();
}

bool CProgressDlg::PreTranslateMessage(MSG& msg) {
    // Enter is swallowed here, so it cannot press a default button.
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
        // The dialog keeps ownership of the brush, so it must outlive the painting.
        result = reinterpret_cast<LRESULT>(m_brush.Get());
        return true;
    default:
        return CDialog::OnMessage(nMsg, wParam, lParam, result);
    }
}
