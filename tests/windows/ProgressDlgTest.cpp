// The progress dialog on its own, from the program's template 142: its controls, the grey
// colours, the animation, the clock and the three ways of cancelling. Its owner is a plain
// dialog standing in for the main dialog, and its calculation is one that never started.
#include "WindowTestSupport.h"

#include "optimizer/win32/CalculationWorker.h"
#include "optimizer/win32/ProgressDlg.h"
#include "res/resource.h"

#include <commctrl.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

class ProgressDlgTest : public testing::Test {
protected:
    void SetUp() override {
        LUMISECT_REQUIRE_DISPLAY();
        ASSERT_TRUE(m_owner.Create(nullptr));
        EnableWindow(m_owner.GetHwnd(), FALSE); // as Calculate leaves the main dialog
        m_pDlg = std::make_unique<CProgressDlg>(m_calculation);
        ASSERT_TRUE(m_pDlg->Create(m_owner.GetHwnd()));
        m_hDlg = m_pDlg->GetHwnd();
    }
    void TearDown() override {
        m_pDlg.reset();
        m_owner.DestroyWindow();
    }

    HWND Item(int nId) const { return GetDlgItem(m_hDlg, nId); }
    std::wstring Text(HWND hWnd) const {
        wchar_t text[128]{};
        GetWindowTextW(hWnd, text, 128);
        return text;
    }
    std::wstring Clock() const { return Text(Item(IDC_ELAPSED)); }
    void Tick(int nTimes) const {
        for (int n = 0; n < nTimes; ++n) {
            SendMessageW(m_hDlg, WM_TIMER, 1, 0);
        }
    }
    // Dialog units of the template in client pixels: the dialog manager maps the position
    // and the size each on its own.
    RECT DialogRect(int x, int y, int cx, int cy) const {
        RECT rc{x, y, cx, cy};
        MapDialogRect(m_hDlg, &rc);
        return RECT{rc.left, rc.top, rc.left + rc.right, rc.top + rc.bottom};
    }
    RECT RectInDialog(HWND hWnd) const {
        RECT rc{};
        GetWindowRect(hWnd, &rc);
        MapWindowPoints(nullptr, m_hDlg, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }
    void ExpectCancelled() const {
        EXPECT_FALSE(IsWindowVisible(m_hDlg));
        EXPECT_TRUE(IsWindow(m_hDlg)) << "a run's dialog is hidden, not destroyed";
        EXPECT_TRUE(IsWindowEnabled(m_owner.GetHwnd()));
        EXPECT_TRUE(m_calculation.IsStopRequested());
        EXPECT_FALSE(KillTimer(m_hDlg, 1)) << "the clock still runs";
    }

    CDialogTemplate m_ownerTemplate{WS_POPUP | WS_CAPTION, 200, 100, L"Owner"};
    CDialog m_owner{m_ownerTemplate.Get()};
    CCalculationThread m_calculation;
    std::unique_ptr<CProgressDlg> m_pDlg;
    HWND m_hDlg = nullptr;
};

TEST_F(ProgressDlgTest, TemplateHoldsTheAnimationTheTextsAndCancel) {
    EXPECT_FALSE(IsWindowVisible(m_hDlg)) << "created hidden";
    EXPECT_EQ(Text(m_hDlg), L"Calculating...");
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(m_hDlg, GWL_STYLE));
    const DWORD frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    EXPECT_EQ(style & frame, frame);
    EXPECT_EQ(GetWindow(m_hDlg, GW_OWNER), m_owner.GetHwnd());
    // Over the middle of its owner.
    RECT rcOwner{};
    GetClientRect(m_owner.GetHwnd(), &rcOwner);
    MapWindowPoints(m_owner.GetHwnd(), nullptr, reinterpret_cast<POINT*>(&rcOwner), 2);
    RECT rcWindow{};
    GetWindowRect(m_hDlg, &rcWindow);
    EXPECT_LE(std::abs((rcWindow.left + rcWindow.right) - (rcOwner.left + rcOwner.right)), 1);
    EXPECT_LE(std::abs((rcWindow.top + rcWindow.bottom) - (rcOwner.top + rcOwner.bottom)), 1);
    RECT rcClient{};
    GetClientRect(m_hDlg, &rcClient);
    const RECT rcTemplate = DialogRect(0, 0, 160, 55);
    EXPECT_EQ(rcClient.right, rcTemplate.right);
    EXPECT_EQ(rcClient.bottom, rcTemplate.bottom);

    struct Control {
        int nId;
        const wchar_t* pszClass;
        const wchar_t* pszText;
        RECT rc;
    };
    const Control controls[] = {
        {IDCANCEL, L"Button", L"&Cancel", DialogRect(69, 36, 84, 12)},
        // The control takes the size of the AVI's frames when it opens it: the same 84 x 68.
        {IDC_ANIMATION, L"SysAnimate32", L"", DialogRect(7, 7, 56, 42)},
        {IDC_ELAPSED, L"Static", L"00:00", DialogRect(69, 26, 84, 8)},
    };
    for (const Control& c : controls) {
        const HWND hControl = Item(c.nId);
        ASSERT_NE(hControl, nullptr) << c.nId;
        wchar_t className[64]{};
        GetClassNameW(hControl, className, 64);
        EXPECT_EQ(_wcsicmp(className, c.pszClass), 0) << c.nId << ": " << className;
        EXPECT_EQ(Text(hControl), c.pszText) << c.nId;
        const RECT rc = RectInDialog(hControl);
        EXPECT_TRUE(EqualRect(&rc, &c.rc) != FALSE) << c.nId;
    }
    EXPECT_NE(GetWindowLongPtrW(Item(IDC_ANIMATION), GWL_STYLE) & ACS_AUTOPLAY, 0);
    EXPECT_NE(GetWindowLongPtrW(Item(IDC_ELAPSED), GWL_STYLE) & SS_CENTER, 0);

    // The two lines of text, by what they say and where.
    int nFound = 0;
    for (HWND hChild = GetWindow(m_hDlg, GW_CHILD); hChild != nullptr;
         hChild = GetWindow(hChild, GW_HWNDNEXT)) {
        const std::wstring text = Text(hChild);
        const auto align = GetWindowLongPtrW(hChild, GWL_STYLE) & SS_TYPEMASK;
        const RECT rc = RectInDialog(hChild);
        if (text == L"Optimization is in progress,") {
            const RECT expected = DialogRect(69, 7, 84, 8);
            EXPECT_EQ(align, SS_LEFT);
            EXPECT_TRUE(EqualRect(&rc, &expected) != FALSE);
            ++nFound;
        } else if (text == L"please wait") {
            const RECT expected = DialogRect(69, 15, 84, 8);
            EXPECT_EQ(align, SS_CENTER);
            EXPECT_TRUE(EqualRect(&rc, &expected) != FALSE);
            ++nFound;
        }
    }
    EXPECT_EQ(nFound, 2);
}

// A fewest-panes run's dialog grows by the best pane count, its time limit and Show best;
// the exact search's has them neither shown nor within reach.
TEST_F(ProgressDlgTest, FewestPanesRunsShowTheirBestAndShowBest) {
    const int ids[] = {IDC_BEST_PANES, IDC_TIME_LIMIT, IDC_SHOW_BEST};
    for (const int nId : ids) {
        EXPECT_FALSE(IsWindowVisible(Item(nId))) << nId;
    }
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_SHOW_BEST)));

    m_pDlg = std::make_unique<CProgressDlg>(m_calculation, lumisect::SearchMode::FewestPanes);
    ASSERT_TRUE(m_pDlg->Create(m_owner.GetHwnd()));
    m_hDlg = m_pDlg->GetHwnd();
    ShowWindow(m_hDlg, SW_SHOW);
    RECT rcClient{};
    GetClientRect(m_hDlg, &rcClient);
    const RECT rcTemplate = DialogRect(0, 0, 160, 95);
    EXPECT_EQ(rcClient.right, rcTemplate.right);
    EXPECT_EQ(rcClient.bottom, rcTemplate.bottom);
    const struct {
        int nId;
        const wchar_t* pszText;
        RECT rc;
    } controls[] = {
        {IDC_BEST_PANES, L"Best: none yet", DialogRect(7, 55, 146, 8)},
        {IDC_TIME_LIMIT, L"The search ends after 10 seconds", DialogRect(7, 64, 146, 8)},
        {IDC_SHOW_BEST, L"&Show best", DialogRect(69, 76, 84, 12)},
    };
    for (const auto& c : controls) {
        EXPECT_TRUE(IsWindowVisible(Item(c.nId))) << c.nId;
        EXPECT_EQ(Text(Item(c.nId)), c.pszText) << c.nId;
        const RECT rc = RectInDialog(Item(c.nId));
        EXPECT_TRUE(EqualRect(&rc, &c.rc) != FALSE) << c.nId;
        EXPECT_LE(rc.bottom, rcClient.bottom) << c.nId;
    }

    // Show best asks for the best plan, which is no Cancel: the dialog waits for the run's
    // end, and its button cannot be pressed twice.
    ASSERT_TRUE(IsWindowEnabled(Item(IDC_SHOW_BEST)));
    SendMessageW(Item(IDC_SHOW_BEST), BM_CLICK, 0, 0);
    EXPECT_FALSE(m_calculation.IsStopRequested());
    EXPECT_TRUE(IsWindowVisible(m_hDlg));
    EXPECT_FALSE(IsWindowEnabled(m_owner.GetHwnd()));
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_SHOW_BEST)));
    // Cancel still cancels.
    SendMessageW(Item(IDCANCEL), BM_CLICK, 0, 0);
    ExpectCancelled();
}

TEST(ProgressDlgBestPanes, SaysTheCountAgainstTheLowerBound) {
    const struct {
        int nPanes, nLowerBound;
        const wchar_t* pszText;
    } cases[] = {{0, 4, L"Best: none yet"},
                 {1, 1, L"Best: 1 pane (at least 1)"},
                 {12, 9, L"Best: 12 panes (at least 9)"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatBestPanes(c.nPanes, c.nLowerBound), c.pszText) << c.nPanes;
    }
}

TEST_F(ProgressDlgTest, DialogAndControlsAreGreyWithTransparentText) {
    const HDC hDC = GetDC(m_hDlg);
    const std::pair<UINT, HWND> messages[] = {{WM_CTLCOLORDLG, m_hDlg},
                                              {WM_CTLCOLORSTATIC, Item(IDC_ELAPSED)},
                                              {WM_CTLCOLORSTATIC, Item(IDC_ANIMATION)},
                                              {WM_CTLCOLORBTN, Item(IDCANCEL)}};
    for (const auto& [nMsg, hControl] : messages) {
        SetBkMode(hDC, OPAQUE);
        const auto hBrush = reinterpret_cast<HBRUSH>(SendMessageW(
            m_hDlg, nMsg, reinterpret_cast<WPARAM>(hDC), reinterpret_cast<LPARAM>(hControl)));
        ASSERT_NE(hBrush, nullptr) << nMsg;
        LOGBRUSH brush{};
        ASSERT_EQ(GetObjectW(hBrush, sizeof brush, &brush), static_cast<int>(sizeof brush));
        EXPECT_EQ(brush.lbStyle, static_cast<UINT>(BS_SOLID));
        EXPECT_EQ(brush.lbColor, RGB(170, 170, 170)) << nMsg;
        EXPECT_EQ(GetBkMode(hDC), TRANSPARENT) << nMsg;
    }
    ReleaseDC(m_hDlg, hDC);
}

TEST_F(ProgressDlgTest, AnimationPlaysTheProgramsAvi) {
    const HWND hAnimation = Item(IDC_ANIMATION);
    // ACM_PLAY fails on a control with nothing open.
    EXPECT_TRUE(SendMessageW(hAnimation, ACM_PLAY, static_cast<WPARAM>(-1),
                             MAKELPARAM(0, 0xFFFF)));
    ShowWindow(m_hDlg, SW_SHOWNOACTIVATE);
    UpdateWindow(m_hDlg);
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));

    // The frames show the glass strip below the blade: its blues stand out from the grey.
    const HDC hDC = GetDC(hAnimation);
    int nBlue = 0;
    for (int y = 44; y < 56; ++y) {
        const COLORREF pixel = GetPixel(hDC, 5, y);
        nBlue += GetBValue(pixel) > GetRValue(pixel) + 20 ? 1 : 0;
    }
    ReleaseDC(hAnimation, hDC);
    EXPECT_GT(nBlue, 6);
}

TEST_F(ProgressDlgTest, ClockShowsMinutesAndSeconds) {
    EXPECT_EQ(Clock(), L"00:00");
    EXPECT_EQ(m_pDlg->GetElapsedSeconds(), 0);
    Tick(65);
    EXPECT_EQ(Clock(), L"01:05");
    Tick(6000 - 65);
    EXPECT_EQ(Clock(), L"100:00");
    EXPECT_EQ(m_pDlg->GetElapsedSeconds(), 6000);

    // A timer of another id is not the clock's.
    SendMessageW(m_hDlg, WM_TIMER, 2, 0);
    EXPECT_EQ(m_pDlg->GetElapsedSeconds(), 6000);

    // Started again, it counts from 0, once a second of real time.
    m_pDlg->StartTimer();
    EXPECT_EQ(m_pDlg->GetElapsedSeconds(), 0);
    EXPECT_TRUE(PumpUntil([&] { return Clock() == L"00:01"; }, std::chrono::milliseconds(2500)));
}

TEST_F(ProgressDlgTest, CancelButtonStopsTheRunAndGivesTheOwnerBack) {
    ShowWindow(m_hDlg, SW_SHOW);
    SendMessageW(Item(IDCANCEL), BM_CLICK, 0, 0);
    ExpectCancelled();
}

TEST_F(ProgressDlgTest, EscapeCancels) {
    ShowWindow(m_hDlg, SW_SHOW);
    // As a key press arrives: through the message loop's routing to the modeless dialog.
    PostMessageW(Item(IDCANCEL), WM_KEYDOWN, VK_ESCAPE, 1);
    PumpUntil([&] { return !IsWindowVisible(m_hDlg); });
    ExpectCancelled();
}

// Only Cancel may end a run: Enter does nothing, whether the dialog takes it as its OK or a
// focused Cancel button has become the default one.
TEST_F(ProgressDlgTest, EnterNeitherEndsNorCancels) {
    ShowWindow(m_hDlg, SW_SHOW);
    const HWND hCancel = Item(IDCANCEL);
    for (const bool bCancelIsDefault : {false, true}) {
        SCOPED_TRACE(bCancelIsDefault);
        if (bCancelIsDefault) {
            SendMessageW(m_hDlg, DM_SETDEFID, IDCANCEL, 0);
            SendMessageW(hCancel, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        }
        SetFocus(hCancel);
        PostMessageW(hCancel, WM_KEYDOWN, VK_RETURN, 1);
        PumpUntil([] { return false; }, std::chrono::milliseconds(100));
        ASSERT_TRUE(IsWindow(m_hDlg));
        EXPECT_TRUE(IsWindowVisible(m_hDlg));
        EXPECT_FALSE(m_calculation.IsStopRequested());
        EXPECT_FALSE(IsWindowEnabled(m_owner.GetHwnd()));
    }
    // The clock goes on.
    EXPECT_TRUE(KillTimer(m_hDlg, 1));
}

TEST_F(ProgressDlgTest, CloseBoxCancels) {
    ShowWindow(m_hDlg, SW_SHOW);
    SendMessageW(m_hDlg, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The dialog manager posts the Cancel command of a close.
    PumpUntil([&] { return !IsWindowVisible(m_hDlg); });
    ExpectCancelled();
}

} // namespace

TEST(ProgressDlgBestCost, SaysTheSheetsAndTheCostAgainstItsBound) {
    const struct {
        int nSheets;
        double cost, bound;
        const wchar_t* pszText;
    } cases[] = {{0, 0, 1187.5, L"Best: none yet"},
                 {1, 0, 0, L"Best: 1 sheet, cost 0 (at least 0)"},
                 {3, 19260000, 18745312.5, L"Best: 3 sheets, cost 19260000 (at least 18745312)"},
                 {2, 1250.25, 1187.5, L"Best: 2 sheets, cost 1250.25 (at least 1187.5)"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatBestCost(c.nSheets, c.cost, c.bound), c.pszText) << c.nSheets;
    }
}
