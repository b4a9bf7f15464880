// The rich tooltip window on a dialog of the test: creation and defaults, the tool list and
// the icons it owns, the tool under a point, the tip shown and hidden as moves, keys and the
// two timers reach it, its place, size and balloon region, the painted shadow and the show
// notification. The timers are fired by sending WM_TIMER where the test need not wait.
#include "DibCanvas.h"
#include "WindowTestSupport.h"

#include "res/resource.h"
#include "tooltip/RichToolTip.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using lumisect::RTM_SIDE;
using lumisect::RTM_TIPSTYLE;
using lumisect::RTT_DISABLED_WINDOWS;

constexpr int kEditId = 100;

// GetIconInfo fails on a handle whose icon has been destroyed, and that failure is how the tests
// learn whether a tool's icon was freed. A null handle counts as not live.
bool IsLiveIcon(HICON hIcon) {
    ICONINFO info{};
    if (hIcon == nullptr || GetIconInfo(hIcon, &info) == FALSE) {
        return false;
    }
    // GetIconInfo creates two new bitmaps for the caller, so each successful query must delete
    // them or it leaks GDI objects.
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return true;
}

// A captionless dialog in the screen's top-left corner with one edit field, which hears the
// tooltip's show notification and may change the tip.
class CTipHostDlg : public CDialog {
public:
    explicit CTipHostDlg(const DLGTEMPLATE* pTemplate) : CDialog(pTemplate) {}

    // The values are copied out because the header, the cursor and the tool are reached through
    // pointers that belong to the sender of the notification.
    struct Notification {
        NMHDR hdr{};
        POINT cursor{};
        RECT rect{};
        std::wstring text;
    };
    std::vector<Notification> m_notifications;
    std::wstring m_strReplacement;

protected:
    bool OnNotify(NMHDR& header, LRESULT& result) override {
        // The code has to be checked before the cast below: only this notification carries the
        // larger RichTipNotify behind its NMHDR.
        if (header.code != kRichTipShowNotification) {
            return false;
        }
        auto& notify = reinterpret_cast<RichTipNotify&>(header);
        // Recorded before the replacement below, so the entry keeps the text and rectangle as the
        // tooltip sent them.
        m_notifications.push_back(
            {header, *notify.pCursor, notify.pTool->rect, notify.pTool->text});
        // An empty replacement means the tip is left as it came, which is the state in the tests
        // that do not set one.
        if (!m_strReplacement.empty()) {
            notify.pTool->text = m_strReplacement;
            notify.pTool->rect = RECT{1, 2, 3, 4}; // not taken over
        }
        result = 0;
        return true;
    }
};

// Gives each test a visible dialog and a created tooltip without tools. The tests feed it moves
// through MoveTo and Relay and end the waiting times through the two Fire methods.
class RichToolTipTest : public testing::Test {
protected:
    RichToolTipTest() : m_template(WS_POPUP | WS_VISIBLE, 200, 150, L"Tip host") {
        m_template.AddItem(L"EDIT", kEditId, WS_BORDER, 140, 110, 50, 14);
    }

    // A failed assertion here skips the test body but not TearDown, so the members may still be
    // null when that runs.
    void SetUp() override {
        LUMISECT_REQUIRE_DISPLAY();
        m_pDlg = std::make_unique<CTipHostDlg>(m_template.Get());
        ASSERT_TRUE(m_pDlg->Create(nullptr));
        m_hDlg = m_pDlg->GetHwnd();
        SetWindowPos(m_hDlg, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        // Windows may refuse the foreground to a background process, so the dialog is also made
        // the thread's active window, and the assertion below checks that some window is active
        // before any move is relayed.
        SetForegroundWindow(m_hDlg);
        SetActiveWindow(m_hDlg);
        PumpWaitingMessages();
        ASSERT_NE(GetActiveWindow(), nullptr) << "the tips follow the mouse only when active";
        m_edit.Attach(m_hDlg, kEditId);
        m_pTip = std::make_unique<CRichToolTip>();
        ASSERT_TRUE(m_pTip->Create(m_pDlg.get(), true));
        m_hTip = m_pTip->GetHwnd();
    }
    void TearDown() override {
        // The tooltip goes first: it was created with a pointer to the dialog, and its window is
        // owned by the dialog's, so destroying the dialog would take the tip's window along.
        m_pTip.reset();
        if (m_pDlg && m_pDlg->IsWindow()) {
            m_pDlg->DestroyWindow();
        }
        m_pDlg.reset();
    }

    // The cursor goes to a client point of the dialog and the move is relayed.
    POINT MoveTo(int x, int y) {
        // The real cursor and the hand-made message must agree: lParam holds client coordinates,
        // pt the same point on the screen. The message names the dialog even when the point lies
        // over the edit field. The screen point is returned so that tests can compare the tip's
        // place with it.
        POINT screen{x, y};
        ClientToScreen(m_hDlg, &screen);
        SetCursorPos(screen.x, screen.y);
        MSG msg{};
        msg.hwnd = m_hDlg;
        msg.message = WM_MOUSEMOVE;
        msg.lParam = MAKELPARAM(x, y);
        msg.pt = screen;
        m_pTip->RelayEvent(&msg);
        return screen;
    }
    // Relays a message with only its number and the cursor's present place; wParam and lParam stay
    // zero, so no key code or client point goes with it.
    void Relay(UINT nMsg) {
        MSG msg{};
        msg.hwnd = m_hDlg;
        msg.message = nMsg;
        GetCursorPos(&msg.pt);
        m_pTip->RelayEvent(&msg);
    }
    // The initial time is over: the pending tip shows and paints.
    void FireShowTimer() {
        // SendMessageW runs the window procedure before it returns, so the delay need not pass.
        // UpdateWindow then forces the paint at once, because the shown tool is reported only
        // after the first paint.
        SendMessageW(m_hTip, WM_TIMER, CRichToolTip::kShowTimer, 0);
        UpdateWindow(m_hTip);
        PumpWaitingMessages();
    }
    void FireTimeoutTimer() { SendMessageW(m_hTip, WM_TIMER, CRichToolTip::kTimeoutTimer, 0); }
    bool TipVisible() const { return IsWindowVisible(m_hTip) != FALSE; }
    // In the dialog's client coordinates, the same ones MoveTo and FindToolAtPoint take.
    RECT EditRect() const { return m_edit.GetRectInParent(); }

    // Declared before the dialog, which is built on a pointer from it, so that it is destroyed
    // after the dialog.
    CDialogTemplate m_template;
    std::unique_ptr<CTipHostDlg> m_pDlg;
    HWND m_hDlg = nullptr;
    CWindow m_edit;
    std::unique_ptr<CRichToolTip> m_pTip;
    HWND m_hTip = nullptr;
};

TEST_F(RichToolTipTest, CreatesAHiddenTopmostToolWindowOwnedByTheParentWithTheDefaults) {
    EXPECT_FALSE(TipVisible());
    EXPECT_EQ(GetWindow(m_hTip, GW_OWNER), m_hDlg);
    // The mask holds three bits but only WS_POPUP may come back, so the one comparison also proves
    // that WS_CHILD and WS_CAPTION are absent.
    EXPECT_EQ(m_pTip->GetStyle() & (WS_POPUP | WS_CHILD | WS_CAPTION), DWORD{WS_POPUP});
    EXPECT_EQ(m_pTip->GetExStyle() & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW),
              DWORD{WS_EX_TOPMOST | WS_EX_TOOLWINDOW});
    EXPECT_NE(GetClassLongPtrW(m_hTip, GCL_STYLE) & CS_SAVEBITS, 0u);
    // Without a class brush the system does not fill the background before the tip's own paint.
    EXPECT_EQ(GetClassLongPtrW(m_hTip, GCLP_HBRBACKGROUND), 0u);

    const lumisect::TipSettings& defaults = m_pTip->GetDefaults();
    EXPECT_EQ(defaults.tipStyle, 0x27u);
    EXPECT_EQ(defaults.side, lumisect::RTP_RIGHT_DOWN);
    EXPECT_EQ(defaults.fill, 0u);
    EXPECT_EQ(defaults.grain, 2);
    EXPECT_EQ(defaults.showFlags, 0u);
    EXPECT_EQ(m_pTip->GetAutoPopTime(), 5000);
    EXPECT_EQ(m_pTip->GetInitialTime(), 500);
    // An index of -1 stands for no tool, both for the tip that waits and for the one on screen.
    EXPECT_EQ(m_pTip->GetPendingTool(), -1);
    EXPECT_EQ(m_pTip->GetShownTool(), -1);
    EXPECT_EQ(m_pTip->GetLastPoint().x, -1);
    EXPECT_EQ(m_pTip->GetMetrics(), lumisect::kBalloonMetrics);
    EXPECT_EQ(m_pTip->GetNotifyWnd(), nullptr);
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is pure red.
    EXPECT_EQ(m_pTip->GetColorSlot(11), COLORREF{0x0000FF});
    EXPECT_EQ(m_pTip->GetColorSlot(17), GetSysColor(COLOR_INFOTEXT));
    EXPECT_EQ(m_pTip->GetColorSlot(18), GetSysColor(COLOR_INFOBK));
    EXPECT_EQ(m_pTip->GetColorSlot(24), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(m_pTip->GetColorSlot(25), GetSysColor(COLOR_INFOTEXT));
    NONCLIENTMETRICSW metrics{};
    // The size must be filled in before the call, which uses it to tell which layout of the
    // structure it is given.
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    EXPECT_EQ(m_pTip->GetTipFont().lfHeight, metrics.lfStatusFont.lfHeight);
    EXPECT_STREQ(m_pTip->GetTipFont().lfFaceName, metrics.lfStatusFont.lfFaceName);

    // The range checks of the plain setters.
    m_pTip->SetStandardMetrics(false);
    EXPECT_EQ(m_pTip->GetMetrics(), lumisect::kPlainMetrics);
    // Indices 11 and -1 lie outside the metrics and must write nothing, while 10 is the last valid
    // one. The count of 99 further down shows that neither stray value landed in some other slot.
    m_pTip->SetMetric(11, 99);
    m_pTip->SetMetric(-1, 99);
    m_pTip->SetMetric(10, 5);
    EXPECT_EQ(m_pTip->GetMetrics()[10], 5);
    EXPECT_EQ(std::count(m_pTip->GetMetrics().begin(), m_pTip->GetMetrics().end(), 99), 0);
    m_pTip->SetColorSlot(26, 0x123456);
    m_pTip->SetColorSlot(16, 0x654321);
    EXPECT_EQ(m_pTip->GetColorSlot(16), COLORREF{0x654321});
    // The reshow time is accepted but changes neither of the two times read below. An autopop time
    // of 0 is kept as 0 and not turned back into the default of 5000.
    m_pTip->SetDelayTime(TTDT_RESHOW, 7);
    m_pTip->SetDelayTime(TTDT_AUTOPOP, 0);
    m_pTip->SetDelayTime(TTDT_INITIAL, 40);
    EXPECT_EQ(m_pTip->GetAutoPopTime(), 0);
    EXPECT_EQ(m_pTip->GetInitialTime(), 40);
    m_pTip->EnableShowNotify(true);
    EXPECT_EQ(m_pTip->GetNotifyWnd(), m_hDlg);
}

// A tool is identified by its window and rectangle together: adding the same pair again overwrites
// the entry in place, while a new pair is appended.
TEST_F(RichToolTipTest, ToolsAreReplacedByWindowAndRectangleAndLoadedIconsGoWithThem) {
    const RECT first{10, 10, 50, 50};
    const RECT second{60, 10, 90, 50};
    m_pTip->AddTool(m_pDlg.get(), L"first", IDI_INFO_SIGN, 0, 0, &first, 0);
    m_pTip->AddTool(m_pDlg.get(), L"second", IDI_INFO_SIGN, 0, 0, &second, 0);
    ASSERT_EQ(m_pTip->GetToolCount(), 2);
    TipTool tool;
    ASSERT_TRUE(m_pTip->GetToolRecord(0, tool));
    // The handle is noted now because the record will soon hold another icon, and only the old
    // handle can show that the first was destroyed.
    const HICON hReplaced = tool.hIcon;
    ASSERT_TRUE(IsLiveIcon(hReplaced));
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(hReplaced, &info));
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    // For an icon the hotspot is its centre, so 16 x 2 = 32 gives the width without reading the
    // bitmaps.
    EXPECT_EQ(info.xHotspot * 2, 32u) << "0 x 0 loads the icon at its own size";

    m_pTip->AddTool(m_pDlg.get(), L"again", IDI_INFO_SIGN, 0, 0, &first, 7);
    ASSERT_EQ(m_pTip->GetToolCount(), 2);
    ASSERT_TRUE(m_pTip->GetToolRecord(0, tool));
    EXPECT_EQ(tool.text, L"again");
    EXPECT_EQ(tool.toolId, 7u);
    EXPECT_EQ(tool.hWnd, m_hDlg);
    // A mask of 0 means that the tool has no setting of its own yet; the setters add the bits.
    EXPECT_EQ(tool.mask, 0u);
    EXPECT_FALSE(IsLiveIcon(hReplaced)) << "the replaced tool's icon is destroyed";

    // An icon handed over stays the caller's; a resource that is not there gives no icon.
    const auto hMine = static_cast<HICON>(LoadImageW(
        GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_INFO_SIGN), IMAGE_ICON, 0, 0, 0));
    ASSERT_NE(hMine, nullptr);
    // This call takes a ready handle and not a resource id, and the list must not destroy it. With
    // the missing icon's tool after it the count becomes 2 + 2 = 4, and that last tool has index
    // 3.
    m_pTip->AddTool(&m_edit, L"edit", hMine, nullptr, 0);
    m_pTip->AddTool(&m_edit, L"missing", 9999, 0, 0, &first, 0);
    ASSERT_EQ(m_pTip->GetToolCount(), 4);
    ASSERT_TRUE(m_pTip->GetToolRecord(3, tool));
    EXPECT_EQ(tool.hIcon, nullptr);
    ASSERT_TRUE(m_pTip->GetToolRecord(1, tool));
    // Index 1 is still the tool "second", whose icon the list loaded itself. It is fetched before
    // the deletion so that the two kinds of ownership can be told apart afterwards.
    const HICON hSecond = tool.hIcon;

    m_pTip->DeleteAllTools();
    EXPECT_EQ(m_pTip->GetToolCount(), 0);
    EXPECT_FALSE(IsLiveIcon(hSecond));
    EXPECT_TRUE(IsLiveIcon(hMine));
    // The handle stayed with the test through DeleteAllTools, so the test has to free it.
    DestroyIcon(hMine);

    EXPECT_FALSE(m_pTip->GetToolRecord(0, tool));
    m_pTip->AddTool(m_pDlg.get(), L"one", HICON{nullptr}, nullptr, 0);
    EXPECT_FALSE(m_pTip->GetToolRecord(-1, tool));
    EXPECT_FALSE(m_pTip->GetToolRecord(1, tool));
    tool.text = L"changed";
    // With one tool in the list, index 1 is just past the end: the write is ignored and neither
    // appends a tool nor touches tool 0, whose text is still "one".
    m_pTip->SetToolRecord(1, tool);
    ASSERT_TRUE(m_pTip->GetToolRecord(0, tool));
    EXPECT_EQ(tool.text, L"one");
    tool.text = L"changed";
    m_pTip->SetToolRecord(0, tool);
    ASSERT_TRUE(m_pTip->GetToolRecord(0, tool));
    EXPECT_EQ(tool.text, L"changed");
}

// The last argument picks the target: an index that exists changes that tool and sets the matching
// mask bit, while -1 or an index past the end changes the defaults.
TEST_F(RichToolTipTest, SettersChangeAValidToolAndOtherwiseTheDefaults) {
    m_pTip->AddTool(m_pDlg.get(), L"tool", HICON{nullptr}, nullptr, 0);
    m_pTip->SetTipStyle(0x01, 0);
    m_pTip->SetSide(lumisect::RTP_LEFT_UP, 0);
    m_pTip->SetSide(7, -1);
    m_pTip->SetShowFlags(lumisect::RTS_NO_TIMEOUT, 1); // no tool 1: the default
    // The grain reads back as 5 below: of 0x105 the 0x100 is dropped.
    m_pTip->SetFill(9, 0x105, -1);
    TipTool tool;
    ASSERT_TRUE(m_pTip->GetToolRecord(0, tool));
    // Just the two settings made with index 0 are marked. The show flags and the fill went to the
    // defaults and leave no bit here.
    EXPECT_EQ(tool.mask, RTM_TIPSTYLE | RTM_SIDE);
    EXPECT_EQ(tool.tipStyle, 0x01u);
    EXPECT_EQ(tool.side, lumisect::RTP_LEFT_UP);
    const lumisect::TipSettings& defaults = m_pTip->GetDefaults();
    EXPECT_EQ(defaults.tipStyle, 0x27u);
    EXPECT_EQ(defaults.side, lumisect::RTP_RIGHT_DOWN);
    EXPECT_EQ(defaults.showFlags, lumisect::RTS_NO_TIMEOUT);
    EXPECT_EQ(defaults.fill, 9u);
    EXPECT_EQ(defaults.grain, 5);
    // The first argument's bits are added and the second's removed: the tool's 0x01 becomes 0x09.
    m_pTip->ModifyTipStyle(lumisect::RTT_TEXT_MIDDLE, lumisect::RTT_SHADOW, 0);
    ASSERT_TRUE(m_pTip->GetToolRecord(0, tool));
    EXPECT_EQ(tool.tipStyle, 0x09u);
    m_pTip->SetStandardTipStyle(0);
    ASSERT_TRUE(m_pTip->GetToolRecord(0, tool));
    EXPECT_EQ(tool.tipStyle, 0x27u);
}

TEST_F(RichToolTipTest, TheToolUnderAPointIsTheFirstOfTheWindowThere) {
    const RECT edit = EditRect();
    // Five pixels wider than the edit field on each side, so part of this tool lies on the bare
    // dialog and the rest beneath the child window.
    const RECT overEdit{edit.left - 5, edit.top - 5, edit.right + 5, edit.bottom + 5};
    const RECT a{10, 10, 60, 60};
    const RECT b{40, 40, 90, 90};
    // Added first on purpose: if list order alone decided, this tool would win at the edit field's
    // centre, where index 3 is expected.
    m_pTip->AddTool(m_pDlg.get(), L"over the edit", HICON{nullptr}, &overEdit, 0);
    m_pTip->AddTool(m_pDlg.get(), L"a", HICON{nullptr}, &a, 0);
    m_pTip->AddTool(m_pDlg.get(), L"b", HICON{nullptr}, &b, 0);
    m_pTip->AddTool(&m_edit, L"edit", HICON{nullptr}, nullptr, 0);
    const POINT editCentre{(edit.left + edit.right) / 2, (edit.top + edit.bottom) / 2};
    struct Case {
        POINT point;
        int expected;
    };
    // Left and top edges belong to a rectangle, right and bottom do not: (60, 60) is outside a but
    // inside b, and (90, 90) is outside both. At (45, 45) both match and a wins, being earlier in
    // the list.
    const Case cases[] = {
        {{10, 10}, 1},
        {{45, 45}, 1},
        {{60, 60}, 2},
        {{89, 89}, 2},
        {{90, 90}, -1},
        {{5, 5}, -1},
        {editCentre, 3},                    // the child covers the dialog's tool
        {{edit.left - 2, edit.top - 2}, 0}, // beside the child, the dialog's tool
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_pTip->FindToolAtPoint(c.point), c.expected) << c.point.x << "," << c.point.y;
    }
    // A disabled child is passed over unless its tools are to respond.
    m_edit.Enable(false);
    // With the child passed over, the point counts as the dialog's, and the dialog's first tool
    // there is index 0.
    EXPECT_EQ(m_pTip->FindToolAtPoint(editCentre), 0);
    m_pTip->ModifyTipStyle(RTT_DISABLED_WINDOWS, 0);
    EXPECT_EQ(m_pTip->FindToolAtPoint(editCentre), 3);
}

TEST_F(RichToolTipTest, RestingShowsTheTipAtTheCursorUntilTheTimeOut) {
    const RECT rect{20, 20, 120, 80};
    m_pTip->AddTool(m_pDlg.get(), L"<b>Resting</b>", IDI_INFO_SIGN, 0, 0, &rect, 0);
    const POINT screen = MoveTo(50, 40);
    // The move alone only makes the tool pending; nothing is visible until the show timer fires.
    EXPECT_EQ(m_pTip->GetPendingTool(), 0);
    EXPECT_FALSE(TipVisible());
    FireShowTimer();
    ASSERT_TRUE(TipVisible());
    EXPECT_EQ(m_pTip->GetShownTool(), 0) << "after its first paint";
    EXPECT_EQ(m_pTip->GetPendingTool(), -1);
    EXPECT_EQ(m_pTip->GetCurrentTip().text, L"<b>Resting</b>");
    const RECT window = m_pTip->GetWindowRect();
    // The tip of the balloon's pointer sits at (16, 0) in the window, so the window starts 16 to
    // the left of the cursor and level with it.
    EXPECT_EQ(window.left, screen.x - 16);
    EXPECT_EQ(window.top, screen.y);
    EXPECT_EQ(m_pTip->GetUsedSide(), lumisect::RTP_RIGHT_DOWN);
    EXPECT_NE(GetActiveWindow(), m_hTip) << "shown without being activated";
    FireTimeoutTimer();
    EXPECT_FALSE(TipVisible());
}

TEST_F(RichToolTipTest, KeysButtonsAndMovesInsideTheToolHideTheTip) {
    const RECT rect{20, 20, 120, 80};
    m_pTip->AddTool(m_pDlg.get(), L"tip", HICON{nullptr}, &rect, 0);
    int x = 30;
    for (UINT nMsg :
         {UINT{WM_KEYDOWN}, UINT{WM_SYSKEYDOWN}, UINT{WM_LBUTTONDOWN}, UINT{WM_RBUTTONDBLCLK},
          UINT{WM_MBUTTONDOWN}, UINT{WM_NCLBUTTONDOWN}, UINT{WM_NCMBUTTONDBLCLK}}) {
        MoveTo(130, 90); // off the tool, so that the next move waits again
        // Each round uses a new x, from 30 to 36 for the seven messages, all inside the tool's
        // rectangle.
        MoveTo(x++, 30);
        FireShowTimer();
        ASSERT_TRUE(TipVisible()) << nMsg;
        Relay(WM_LBUTTONUP);
        Relay(WM_KEYUP);
        EXPECT_TRUE(TipVisible()) << "releases do not hide it";
        Relay(nMsg);
        EXPECT_FALSE(TipVisible()) << nMsg;
    }
    // A move inside the shown tool hides it; it comes back only after leaving all tools.
    MoveTo(130, 90);
    MoveTo(40, 40);
    FireShowTimer();
    ASSERT_TRUE(TipVisible());
    MoveTo(41, 40);
    EXPECT_FALSE(TipVisible());
    MoveTo(42, 40);
    // Firing the timer by hand shows nothing here, which proves that the move inside the same tool
    // left no tip pending.
    FireShowTimer();
    EXPECT_FALSE(TipVisible());
    MoveTo(130, 90);
    MoveTo(43, 40);
    FireShowTimer();
    EXPECT_TRUE(TipVisible());
}

// The rectangles share the edge x = 60, which belongs to the right one only, so there is no gap
// and no overlap between the tools.
TEST_F(RichToolTipTest, FromOneVisibleTipOntoAnotherToolTheSecondShowsAtOnce) {
    const RECT left{20, 20, 60, 80};
    const RECT right{60, 20, 120, 80};
    m_pTip->AddTool(m_pDlg.get(), L"left", HICON{nullptr}, &left, 0);
    m_pTip->AddTool(m_pDlg.get(), L"right", HICON{nullptr}, &right, 0);
    MoveTo(30, 30);
    FireShowTimer();
    ASSERT_TRUE(TipVisible());
    // No timer is fired after this move, so the second tip can be visible only because the move
    // itself showed it.
    const POINT screen = MoveTo(90, 50);
    EXPECT_TRUE(TipVisible());
    EXPECT_EQ(m_pTip->GetCurrentTip().text, L"right");
    EXPECT_EQ(m_pTip->GetWindowRect().top, screen.y);
}

// The one test that waits for the real timers. Only lower limits are checked, each 10 ms below the
// time set, so a slow machine cannot fail it by being late.
TEST_F(RichToolTipTest, TheTimersRunForTheTimesSet) {
    m_pTip->SetDelayTime(TTDT_INITIAL, 80);
    m_pTip->SetDelayTime(TTDT_AUTOPOP, 160);
    m_pTip->AddTool(m_pDlg.get(), L"timed", HICON{nullptr}, nullptr, 0);
    using Clock = std::chrono::steady_clock;
    // Taken before the move that starts the delay, so the measured span includes all of it.
    const auto start = Clock::now();
    MoveTo(50, 50);
    ASSERT_TRUE(PumpUntil([&] { return TipVisible(); }));
    const auto shown = Clock::now();
    EXPECT_GE(shown - start, std::chrono::milliseconds(70));
    ASSERT_TRUE(PumpUntil([&] { return !TipVisible(); }));
    EXPECT_GE(Clock::now() - shown, std::chrono::milliseconds(150));
}

// Cursor (100, 100), a tip of 200 x 80 with the shadow: an icon of 32 x 32 alone, with the
// margins set to 82 and 14 (32 + 2 x 82 + 4 = 200, 32 + 2 x 14 + 16 + 4 = 80).
TEST_F(RichToolTipTest, TheWorkedExampleStandsAt84By100WithItsBalloonAndShadow) {
    // Metric 2 is the margin on the left and right, metric 3 the one above and below. In the sums
    // above, 16 is the height of the pointer's band and 4 the shadow's offset.
    m_pTip->SetMetric(2, 82);
    m_pTip->SetMetric(3, 14);
    m_pTip->AddTool(m_pDlg.get(), L"", IDI_INFO_SIGN, 0, 0, nullptr, 0);
    // Converted from the screen so that the cursor lands on exactly (100, 100) wherever the
    // dialog's client area begins.
    POINT client{100, 100};
    ScreenToClient(m_hDlg, &client);
    // What the screen shows where the shadow will fall, before the tip is there.
    UpdateWindow(m_hDlg);
    COLORREF under = 0;
    {
        const CClientDC screenDC(nullptr);
        // The window will start at 100 - 16 = 84. Its column 199 lies in the shadow alone, since
        // the balloon's body ends before 200 - 4 = 196.
        under = GetPixel(screenDC.Get(), 84 + 199, 100 + 50);
    }
    // If the AND gave black, a pixel that was black anyway would pass for a shadow, so the test
    // stops here.
    ASSERT_NE(under & m_pTip->GetColorSlot(24), 0u) << "the dialog's face is not there";
    const POINT screen = MoveTo(client.x, client.y);
    ASSERT_EQ(screen.x, 100);
    ASSERT_EQ(screen.y, 100);
    FireShowTimer();
    ASSERT_TRUE(TipVisible());
    {
        // Painted over a copy of the screen: the shadow darkens what was there. On a loaded
        // machine the tip's paint may reach the screen a moment after it is shown.
        const CClientDC screenDC(nullptr);
        const COLORREF shadowed = under & m_pTip->GetColorSlot(24);
        // The result is ignored because the check below reads the pixel again and reports both
        // colours if the wait ran out.
        PumpUntil([&] { return GetPixel(screenDC.Get(), 84 + 199, 100 + 50) == shadowed; });
        EXPECT_EQ(GetPixel(screenDC.Get(), 84 + 199, 100 + 50), shadowed);
    }
    EXPECT_EQ(m_pTip->GetIconSize().cx, 32);
    // Empty text takes no width, so the icon alone determines the size of the contents.
    EXPECT_EQ(m_pTip->GetTextSize().cx, 0);
    const RECT window = m_pTip->GetWindowRect();
    EXPECT_EQ(window.left, 84);
    EXPECT_EQ(window.top, 100);
    EXPECT_EQ(window.right - window.left, 202);
    EXPECT_EQ(window.bottom - window.top, 82);

    // The window's shape: the body below the pointer's band, the pointer from the cursor
    // (16, 0) down to the body, the shadow 4 to the right and below.
    const CRgn shape = CRgn::Rect(RECT{});
    ASSERT_NE(GetWindowRgn(m_hTip, shape.Get()), ERROR);
    struct Case {
        POINT point;
        bool inside;
    };
    // (18, 8) and (17, 15) lie in the pointer, (30, 8) and (100, 10) in the band beside it. Column
    // 199 and row 79 are the last ones of the shadow, so 200 and 80 fall outside.
    const Case cases[] = {
        {{100, 50}, true}, {{2, 50}, true},    {{18, 8}, true},   {{17, 15}, true},
        {{30, 8}, false},  {{100, 10}, false}, {{199, 50}, true}, {{200, 50}, false},
        {{150, 79}, true}, {{150, 80}, false}, {{2, 80}, false},
    };
    // The two pixels the window has beyond the tip size are not part of its shape.
    RECT box{};
    GetRgnBox(shape.Get(), &box);
    EXPECT_EQ(box.right, 200);
    EXPECT_EQ(box.bottom, 80);
    for (const Case& c : cases) {
        EXPECT_EQ(PtInRegion(shape.Get(), c.point.x, c.point.y) != FALSE, c.inside)
            << c.point.x << "," << c.point.y;
    }
    // The shadow alone is the balloon moved by (4, 4).
    EXPECT_TRUE(PtInRegion(m_pTip->GetShadowRgn(), 199, 50));
    EXPECT_FALSE(PtInRegion(m_pTip->GetTipRgn(), 199, 50));
    EXPECT_TRUE(PtInRegion(m_pTip->GetTipRgn(), 18, 8));

    // Drawn over white: the shadow darkens it (AND with the shadow colour), the body has the
    // background colour and a frame, and the icon stands in the body.
    const CDibCanvas canvas(202, 82, nullptr, 0xFFFFFF);
    ASSERT_TRUE(canvas.IsValid());
    m_pTip->DrawTip(canvas.Get(), RECT{0, 0, 201, 81});
    const COLORREF shadow = m_pTip->GetColorSlot(24);
    // White AND the shadow colour is the shadow colour itself. DibColour is needed because a
    // COLORREF and a DIB pixel store red and blue in opposite order.
    EXPECT_EQ(canvas.Pixel(199, 50), DibColour(shadow & 0xFFFFFF));
    EXPECT_EQ(canvas.Pixel(150, 8), 0xFFFFFFu) << "outside the balloon nothing changes";
    EXPECT_EQ(canvas.Pixel(40, 50), DibColour(m_pTip->GetColorSlot(18)));
    EXPECT_EQ(canvas.Pixel(0, 50), DibColour(m_pTip->GetColorSlot(25)));
    int nIconPixels = 0;
    // The icon's square follows from the margins: x from 82 to 82 + 32 = 114, y from 16 + 14 = 30
    // to 62. Of its 1024 pixels more than 300 must differ from the background, which leaves room
    // for transparent parts.
    for (int y = 30; y < 62; ++y) {
        for (int x = 82; x < 114; ++x) {
            nIconPixels += canvas.Pixel(x, y) != DibColour(m_pTip->GetColorSlot(18)) ? 1 : 0;
        }
    }
    EXPECT_GT(nIconPixels, 300) << "the icon at the left margin, centred in the body";
}

TEST_F(RichToolTipTest, TheShowNotificationMayChangeTheTipButNotItsRectangle) {
    // Given in the edit field's own client coordinates, as the tool belongs to that window and not
    // to the dialog.
    const RECT inEdit{2, 2, 20, 10};
    m_pTip->AddTool(&m_edit, L"before", HICON{nullptr}, &inEdit, 0);
    m_pTip->EnableShowNotify(true);
    m_pDlg->m_strReplacement = L"<i>after</i>";
    const RECT edit = EditRect();
    const POINT screen = MoveTo(edit.left + 5, edit.top + 5);
    FireShowTimer();
    // One showing sends one notification, although the tip is also painted and messages are
    // pumped.
    ASSERT_EQ(m_pDlg->m_notifications.size(), 1u);
    const CTipHostDlg::Notification& seen = m_pDlg->m_notifications[0];
    EXPECT_EQ(seen.hdr.code, kRichTipShowNotification);
    EXPECT_EQ(seen.hdr.hwndFrom, m_hTip);
    EXPECT_EQ(seen.cursor.x, screen.x);
    EXPECT_EQ(seen.cursor.y, screen.y);
    EXPECT_EQ(seen.text, L"before");
    // The rectangle in the parent's client coordinates.
    POINT corner{2, 2};
    // The expected corner is computed by Windows from the edit field to the dialog, so the field's
    // border is taken into account. The width does not change: 20 - 2 = 18.
    MapWindowPoints(m_edit.GetHwnd(), m_hDlg, &corner, 1);
    EXPECT_EQ(seen.rect.left, corner.x);
    EXPECT_EQ(seen.rect.top, corner.y);
    EXPECT_EQ(seen.rect.right - seen.rect.left, 18);

    EXPECT_TRUE(TipVisible());
    EXPECT_EQ(m_pTip->GetCurrentTip().text, L"<i>after</i>");
    // Neither the handler's {1, 2, 3, 4} nor the rectangle converted for the notification stays in
    // the tip; it keeps the one given to AddTool.
    EXPECT_TRUE(EqualRect(&m_pTip->GetCurrentTip().rect, &inEdit));
}

TEST_F(RichToolTipTest, DeleteAllToolsLeavesTheTipUpWithItsIconUntilTheNextMove) {
    m_pTip->AddTool(m_pDlg.get(), L"with icon", IDI_INFO_SIGN, 0, 0, nullptr, 0);
    MoveTo(50, 50);
    FireShowTimer();
    ASSERT_TRUE(TipVisible());
    // Kept aside because the current tip is replaced later, while the handle is still needed to
    // ask whether the icon exists.
    const HICON hShown = m_pTip->GetCurrentTip().hIcon;
    m_pTip->DeleteAllTools();
    EXPECT_TRUE(TipVisible());
    EXPECT_TRUE(IsLiveIcon(hShown)) << "the tip on screen still draws it";
    // Forces a repaint while the tool list is empty, so the tip has to draw from its own copy of
    // the tool and from an icon that is still alive.
    InvalidateRect(m_hTip, nullptr, FALSE);
    UpdateWindow(m_hTip);
    MoveTo(51, 50);
    EXPECT_FALSE(TipVisible());
    EXPECT_EQ(m_pTip->GetShownTool(), -1);
    // Once another tip takes its place, the icon is gone.
    m_pTip->AddTool(m_pDlg.get(), L"next", HICON{nullptr}, nullptr, 0);
    MoveTo(130, 10);
    FireShowTimer();
    EXPECT_TRUE(TipVisible());
    EXPECT_FALSE(IsLiveIcon(hShown));
}

} // namespace
