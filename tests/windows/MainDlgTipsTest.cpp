// The main dialog's help tips: the twelve tools in their order with their texts and icons,
// and the Add button's tip shown and hidden through the dialog's own message routing, with
// the timers fired by the test.
#include "MainDlgHarness.h"

#include "tooltip/RichToolTip.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

namespace {

using lumisect::ImageButton;

const wchar_t* const kAddText =
    L"<b><ct=0x0000FF><al_c>Add</b><br><ct=0x00AA00><hr=100%></ct><br>Press this button to add "
    L"a new<br>individual part to the part list !<br><br>Press <b><ct=0xAA0000>Ctrl+A</b></ct> "
    L"to add the part<br>more times to the list";

std::wstring TitleOf(const std::wstring& name) {
    return L"<b><ct=0x0000FF><al_c>" + name + L"</b><br><ct=0x00AA00><hr=100%></ct><br>";
}

POINT Centre(ImageButton button) {
    const lumisect::RectEdges& rect = lumisect::ImageButtonRect(button);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

class MainDlgTipsTest : public lumisect_test::CMainDlgHarness {
protected:
    void OpenActive() {
        Open();
        SetWindowPos(m_hDlg, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        SetForegroundWindow(m_hDlg);
        SetActiveWindow(m_hDlg);
        UpdateWindow(m_hDlg);
        PumpWaitingMessages();
        ASSERT_NE(GetActiveWindow(), nullptr);
    }
    CRichToolTip& Tip() const { return m_pDlg->GetToolTip(); }
    bool TipVisible() const { return IsWindowVisible(Tip().GetHwnd()) != FALSE; }

    // The cursor goes to a client point of the dialog, and the move comes to the window
    // under it through the message loop, as the user's move would.
    POINT RestAt(POINT client) {
        POINT screen = client;
        ClientToScreen(m_hDlg, &screen);
        SetCursorPos(screen.x, screen.y);
        const HWND hUnder = WindowFromPoint(screen);
        POINT inUnder = screen;
        ScreenToClient(hUnder, &inUnder);
        PostMessageW(hUnder, WM_MOUSEMOVE, 0, MAKELPARAM(inUnder.x, inUnder.y));
        PumpWaitingMessages();
        return screen;
    }
    void FireShowTimer() const {
        SendMessageW(Tip().GetHwnd(), WM_TIMER, CRichToolTip::kShowTimer, 0);
        UpdateWindow(Tip().GetHwnd());
        PumpWaitingMessages();
    }
    void ShowAddTip() {
        RestAt({20, 200}); // on the face, off every tool
        RestAt(Centre(ImageButton::Add));
        FireShowTimer();
        ASSERT_TRUE(TipVisible());
    }
};

TEST_F(MainDlgTipsTest, TwelveToolsInTheirOrderWithTheirTextsAndTheInformationSign) {
    Open();
    struct Want {
        std::optional<ImageButton> button; // none: the part list
        const wchar_t* pszTitle;
    };
    const Want wants[] = {
        {ImageButton::Add, L"Add"},
        {ImageButton::Replace, L"Replace"},
        {ImageButton::Remove, L"Remove"},
        {ImageButton::New, L"New"},
        {ImageButton::Open, L"Open"},
        {ImageButton::Save, L"Save"},
        {ImageButton::Calculate, L"Calculate"},
        {ImageButton::Show, L"Show"},
        {ImageButton::Decimal, L"Decimal"},
        {ImageButton::Fractional, L"Fractional"},
        {std::nullopt, L"Part list"},
        {ImageButton::Exit, L"Exit"},
    };
    ASSERT_EQ(Tip().GetToolCount(), 12);
    for (int n = 0; n < 12; ++n) {
        const Want& want = wants[n];
        TipTool tool;
        ASSERT_TRUE(Tip().GetToolRecord(n, tool));
        EXPECT_EQ(tool.text.rfind(TitleOf(want.pszTitle), 0), 0u) << n;
        EXPECT_EQ(tool.toolId, 0u);
        if (want.button) {
            const lumisect::RectEdges& rect = lumisect::ImageButtonRect(*want.button);
            EXPECT_EQ(tool.hWnd, m_hDlg) << n;
            EXPECT_EQ(tool.rect.left, rect.left) << n;
            EXPECT_EQ(tool.rect.top, rect.top) << n;
            EXPECT_EQ(tool.rect.right, rect.right) << n;
            EXPECT_EQ(tool.rect.bottom, rect.bottom) << n;
            ICONINFO info{};
            ASSERT_TRUE(GetIconInfo(tool.hIcon, &info)) << n;
            DeleteObject(info.hbmMask);
            DeleteObject(info.hbmColor);
            EXPECT_EQ(info.xHotspot * 2, 32u);
        } else {
            EXPECT_EQ(tool.hWnd, Item(IDC_LIST_PARTS));
            EXPECT_TRUE(IsRectEmpty(&tool.rect));
            EXPECT_EQ(tool.hIcon, nullptr);
        }
    }
    TipTool add;
    ASSERT_TRUE(Tip().GetToolRecord(0, add));
    EXPECT_EQ(add.text, kAddText);
    EXPECT_EQ(Tip().GetDefaults().tipStyle, 0x27u);
    EXPECT_EQ(Tip().GetMetrics(), lumisect::kBalloonMetrics);
}

TEST_F(MainDlgTipsTest, RestingOnAddShowsItsTipAndTheTimeOutHidesIt) {
    OpenActive();
    RestAt({20, 200});
    const POINT screen = RestAt(Centre(ImageButton::Add));
    EXPECT_EQ(Tip().GetPendingTool(), 0) << "the dialog relays the move";
    EXPECT_EQ(Tip().GetInitialTime(), 500);
    EXPECT_EQ(Tip().GetAutoPopTime(), 5000);
    EXPECT_FALSE(TipVisible());
    FireShowTimer();
    ASSERT_TRUE(TipVisible());
    EXPECT_EQ(Tip().GetCurrentTip().text, kAddText);
    EXPECT_NE(Tip().GetCurrentTip().hIcon, nullptr);
    const RECT window = Tip().GetWindowRect();
    EXPECT_EQ(window.left, screen.x - 16);
    EXPECT_EQ(window.top, screen.y);
    // The balloon is as wide as the icon, the gap and the text, with the margins and shadow.
    const SIZE text = Tip().GetTextSize();
    EXPECT_GT(text.cx, 100);
    EXPECT_EQ(window.right - window.left, text.cx + 32 + 12 + 2 * 12 + 4 + 2);
    EXPECT_EQ(window.bottom - window.top, std::max<LONG>(text.cy, 32) + 2 * 12 + 16 + 4 + 2);
    SendMessageW(Tip().GetHwnd(), WM_TIMER, CRichToolTip::kTimeoutTimer, 0);
    EXPECT_FALSE(TipVisible());
}

TEST_F(MainDlgTipsTest, AKeyOrAClickInTheDialogHidesTheTip) {
    OpenActive();
    ShowAddTip();
    PostMessageW(Item(IDC_LIST_PARTS), WM_KEYDOWN, VK_SHIFT, 0);
    PumpWaitingMessages();
    EXPECT_FALSE(TipVisible());

    ShowAddTip();
    PostMessageW(m_hDlg, WM_RBUTTONDOWN, 0, MAKELPARAM(20, 200));
    PumpWaitingMessages();
    EXPECT_FALSE(TipVisible());
}

TEST_F(MainDlgTipsTest, FromAddOntoReplaceTheReplaceTipShowsAtOnce) {
    OpenActive();
    ShowAddTip();
    RestAt(Centre(ImageButton::Replace));
    EXPECT_TRUE(TipVisible());
    EXPECT_EQ(Tip().GetCurrentTip().text.rfind(TitleOf(L"Replace"), 0), 0u);
}

TEST_F(MainDlgTipsTest, ThePartListAnswersAllOverItAndShowWithoutAResult) {
    OpenActive();
    RECT list{};
    GetWindowRect(Item(IDC_LIST_PARTS), &list);
    MapWindowPoints(HWND_DESKTOP, m_hDlg, reinterpret_cast<POINT*>(&list), 2);
    ASSERT_FALSE(IsRectEmpty(&list));
    // Its own window: the column header is a window of its own above the rows.
    EXPECT_EQ(Tip().FindToolAtPoint({list.left + 2, list.top + 40}), 10);
    EXPECT_EQ(Tip().FindToolAtPoint({list.right - 3, list.bottom - 3}), 10);
    ASSERT_FALSE(m_pDlg->IsResultReady());
    EXPECT_EQ(Tip().FindToolAtPoint(Centre(ImageButton::Show)), 7);
    EXPECT_EQ(Tip().FindToolAtPoint(Centre(ImageButton::Exit)), 11);
}

// The mouse goes from the Exit button straight off the dialog: no move reaches the dialog
// any more, and the tip goes with the mouse all the same, long before its time-out.
TEST_F(MainDlgTipsTest, TheTipGoesWhenTheMouseLeavesTheDialog) {
    OpenActive();
    RestAt({20, 200});
    RestAt(Centre(ImageButton::Exit));
    FireShowTimer();
    ASSERT_TRUE(TipVisible());
    ASSERT_EQ(Tip().GetCurrentTip().text.rfind(TitleOf(L"Exit"), 0), 0u);
    RECT window{};
    GetWindowRect(m_hDlg, &window);
    SetCursorPos(window.right + 40, window.top + 30);
    EXPECT_TRUE(PumpUntil([&] { return !TipVisible(); }, std::chrono::milliseconds(3000)));
    EXPECT_EQ(Tip().GetPendingTool(), -1);

    // Back over the dialog, the tips answer as before.
    RestAt({20, 200});
    RestAt(Centre(ImageButton::Exit));
    FireShowTimer();
    EXPECT_TRUE(TipVisible());
}

} // namespace
