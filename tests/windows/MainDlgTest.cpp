// The main dialog, created modeless in the test process from the program's own template and
// driven with the messages the mouse, the keyboard and the controls send: part list editing,
// the count dialog, the message boxes and the focus they leave, the main pane correction,
// the display format switch, the image buttons, the settings and the ways out.
#include "MainDlgHarness.h"

#include "app/MainApp.h"
#include "app/ProcessData.h"
#include "app/Settings.h"
#include "framework/Text.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace lumisect_test;
using lumisect::DimensionFormat;
using lumisect::ImageButton;

// ---------------------------------------------------------------------------------------
// The count dialog of Ctrl+A, answered from a timer.

enum class CountAnswer { None, Three, Zero, Escape };
CountAnswer g_countAnswer = CountAnswer::None;
std::wstring g_strCountShown;
int g_nCountDialogs = 0;

void CALLBACK AnswerCountDialog(HWND, UINT, UINT_PTR, DWORD) {
    const HWND hDlg = FindWindowW(L"#32770", L"Number of individual parts");
    if (hDlg == nullptr || !IsWindowVisible(hDlg) || g_countAnswer == CountAnswer::None) {
        return;
    }
    ++g_nCountDialogs;
    wchar_t text[32]{};
    GetDlgItemTextW(hDlg, IDC_PART_WIDTH, text, 32);
    g_strCountShown = text;
    const HWND hField = GetDlgItem(hDlg, IDC_PART_WIDTH);
    switch (std::exchange(g_countAnswer, CountAnswer::None)) {
    case CountAnswer::Three:
        SetWindowTextW(hField, L"3");
        SendMessageW(GetDlgItem(hDlg, IDOK), BM_CLICK, 0, 0);
        break;
    case CountAnswer::Zero:
        SetWindowTextW(hField, L"0");
        SendMessageW(GetDlgItem(hDlg, IDOK), BM_CLICK, 0, 0);
        break;
    case CountAnswer::Escape:
        // Through the dialog's own keyboard handling, as a key press arrives.
        PostMessageW(hField, WM_KEYDOWN, VK_ESCAPE, 1);
        break;
    case CountAnswer::None:
        break;
    }
}

// ---------------------------------------------------------------------------------------

class MainDlgTest : public CMainDlgHarness {};

TEST_F(MainDlgTest, StartsWithTheDefaultsTheColumnsAndTheFace) {
    Open();
    EXPECT_EQ(Text(IDC_MAIN_WIDTH), L"1000");
    EXPECT_EQ(Text(IDC_MAIN_HEIGHT), L"1000");
    EXPECT_EQ(Text(IDC_SAW_WIDTH), L"0");
    EXPECT_EQ(g_process.dimensionFormat, DimensionFormat::Decimal);
    EXPECT_EQ(g_process.pMainDlg, m_pDlg.get());
    EXPECT_FALSE(m_pDlg->IsResultReady());

    // Decimal fields shown, the fraction fields lie hidden exactly over them.
    const std::pair<int, int> pairs[] = {{IDC_PART_WIDTH, IDC_FRACTION_PART_WIDTH},
                                         {IDC_PART_HEIGHT, IDC_FRACTION_PART_HEIGHT},
                                         {IDC_MAIN_WIDTH, IDC_FRACTION_MAIN_WIDTH},
                                         {IDC_MAIN_HEIGHT, IDC_FRACTION_MAIN_HEIGHT},
                                         {IDC_SAW_WIDTH, IDC_FRACTION_SAW_WIDTH}};
    for (const auto& [nDecimal, nFraction] : pairs) {
        ASSERT_NE(Item(nFraction), nullptr) << nFraction;
        EXPECT_TRUE(IsWindowVisible(Item(nDecimal))) << nDecimal;
        EXPECT_FALSE(IsWindowVisible(Item(nFraction))) << nFraction;
        RECT rcDecimal{};
        RECT rcFraction{};
        GetWindowRect(Item(nDecimal), &rcDecimal);
        GetWindowRect(Item(nFraction), &rcFraction);
        EXPECT_TRUE(EqualRect(&rcDecimal, &rcFraction) != FALSE) << nFraction;
    }

    const wchar_t* const headings[] = {L"Order", L"Width", L"Height", L"Rotation allowed"};
    const int widths[] = {38, 61, 61, 94};
    for (int n = 0; n < 4; ++n) {
        wchar_t heading[64]{};
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = heading;
        column.cchTextMax = 64;
        ASSERT_TRUE(SendMessageW(Item(IDC_LIST_PARTS), LVM_GETCOLUMNW, static_cast<WPARAM>(n),
                                 reinterpret_cast<LPARAM>(&column)));
        EXPECT_STREQ(heading, headings[n]);
        EXPECT_EQ(m_list.GetColumnWidth(n), widths[n]);
    }
    EXPECT_NE(m_list.GetExtendedStyle() & LVS_EX_FULLROWSELECT, 0u);

    // The window region: the face's rounded 390 x 418 rectangle over the client area.
    HRGN hRgn = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(m_hDlg, hRgn), ERROR);
    RECT rcBox{};
    GetRgnBox(hRgn, &rcBox);
    POINT ptClient{0, 0};
    ClientToScreen(m_hDlg, &ptClient);
    RECT rcWindow{};
    GetWindowRect(m_hDlg, &rcWindow);
    const int dx = ptClient.x - rcWindow.left;
    const int dy = ptClient.y - rcWindow.top;
    EXPECT_EQ(rcBox.left, dx);
    EXPECT_EQ(rcBox.top, dy);
    // A rounded rectangle region leaves out its right and bottom edge lines.
    EXPECT_EQ(rcBox.right - rcBox.left, 389);
    EXPECT_EQ(rcBox.bottom - rcBox.top, 417);
    EXPECT_FALSE(PtInRegion(hRgn, dx + 1, dy + 1)); // a cut corner
    EXPECT_TRUE(PtInRegion(hRgn, dx + 195, dy + 1));
    DeleteObject(hRgn);

    // The About item ends the system menu.
    const HMENU hMenu = GetSystemMenu(m_hDlg, FALSE);
    const int nLast = GetMenuItemCount(hMenu) - 1;
    EXPECT_EQ(GetMenuItemID(hMenu, nLast), static_cast<UINT>(IDM_ABOUTBOX));
    wchar_t item[64]{};
    GetMenuStringW(hMenu, static_cast<UINT>(nLast), item, 64, MF_BYPOSITION);
    EXPECT_STREQ(item, L"&About Lumisect...");
    EXPECT_EQ(GetMenuItemID(hMenu, nLast - 1), 0u); // the separator
}

TEST_F(MainDlgTest, AddChecksTheEntryAndNamesTheFieldToFix) {
    Open();
    struct Case {
        const wchar_t* width;
        const wchar_t* height;
        const wchar_t* message;
        int nFocus;
    };
    const Case cases[] = {
        {L"", L"100", L"The width must be between 0 and the main pane width", IDC_PART_WIDTH},
        {L"1000.5", L"100", L"The width must be between 0 and the main pane width",
         IDC_PART_WIDTH},
        // Pasted past the character filter.
        {L"-5", L"100", L"The width must be between 0 and the main pane width", IDC_PART_WIDTH},
        {L"100", L"0", L"The height must be between 0 and the main pane height",
         IDC_PART_HEIGHT},
        {L"100", L"1001", L"The height must be between 0 and the main pane height",
         IDC_PART_HEIGHT},
    };
    for (const Case& c : cases) {
        Enter(c.width, c.height);
        SetFocus(Item(IDC_SAW_WIDTH));
        CBoxWatcher watcher;
        Press(ImageButton::Add);
        ASSERT_EQ(g_boxes.size(), 1u) << c.width << " x " << c.height;
        EXPECT_EQ(g_boxes[0].caption, L"Lumisect");
        EXPECT_EQ(g_boxes[0].text, c.message);
        EXPECT_TRUE(g_boxes[0].bExclamation);
        EXPECT_EQ(GetFocus(), Item(c.nFocus)) << c.width << " x " << c.height;
    }
    EXPECT_EQ(m_list.GetItemCount(), 0);

    // The main pane is taken over before the check, and stays when it fails.
    SetText(IDC_MAIN_WIDTH, L"500");
    Enter(L"600", L"100");
    {
        CBoxWatcher watcher;
        Press(ImageButton::Add);
        EXPECT_EQ(g_boxes.size(), 1u);
    }
    EXPECT_EQ(g_process.mainWidth, 500.f);

    // A part as large as the main pane fits; cells hold "%g" of the float.
    SetText(IDC_MAIN_WIDTH, L"1000");
    Enter(L"1000", L"0.1", true);
    Press(ImageButton::Add);
    Enter(L"123.4567", L"1000");
    Press(ImageButton::Add);
    EXPECT_EQ(Rows(), (Table{{L"1", L"1000", L"0.1", L"Yes"}, {L"2", L"123.457", L"1000", L"No"}}));
}

TEST_F(MainDlgTest, DeleteRenumbersAndReplaceKeepsTheOrder) {
    Open();
    for (const wchar_t* pszWidth : {L"10", L"20", L"30", L"40"}) {
        Enter(pszWidth, L"5");
        Press(ImageButton::Add);
    }
    m_list.SetSelected(1, true);
    m_pDlg->SetResultReady(true);
    Press(ImageButton::Remove);
    EXPECT_FALSE(m_pDlg->IsResultReady());
    EXPECT_EQ(Rows(), (Table{{L"1", L"10", L"5", L"No"},
                            {L"2", L"30", L"5", L"No"},
                            {L"3", L"40", L"5", L"No"}}));

    m_list.SetSelected(2, true);
    Enter(L"44", L"6", true);
    Command(ID_REPLACE);
    EXPECT_EQ(Rows()[2], (std::vector<std::wstring>{L"3", L"44", L"6", L"Yes"}));

    // Without a selection: no row changes, no message, but the result is withdrawn.
    for (int n = 0; n < m_list.GetItemCount(); ++n) {
        m_list.SetSelected(n, false);
    }
    m_pDlg->SetResultReady(true);
    const Table before = Rows();
    {
        CBoxWatcher watcher;
        Enter(L"1", L"1");
        Press(ImageButton::Replace);
        PumpUntil([] { return false; }, std::chrono::milliseconds(60));
        EXPECT_TRUE(g_boxes.empty());
    }
    EXPECT_EQ(Rows(), before);
    EXPECT_FALSE(m_pDlg->IsResultReady());
    // Delete without a selection deletes nothing.
    Command(ID_DELETE);
    EXPECT_EQ(Rows(), before);

    Press(ImageButton::New);
    EXPECT_EQ(m_list.GetItemCount(), 0);
    EXPECT_EQ(Text(IDC_MAIN_WIDTH), L"1000"); // New asks nothing and keeps the main pane
}

TEST_F(MainDlgTest, CountDialogAddsThatManyCopies) {
    Open();
    const UINT_PTR nTimer = SetTimer(nullptr, 0, 15, AnswerCountDialog);
    g_nCountDialogs = 0;
    Enter(L"250", L"120.5");

    g_countAnswer = CountAnswer::Three;
    Command(ID_ADD);
    EXPECT_EQ(g_strCountShown, L"1");
    EXPECT_EQ(Rows(), (Table{{L"1", L"250", L"120.5", L"No"},
                            {L"2", L"250", L"120.5", L"No"},
                            {L"3", L"250", L"120.5", L"No"}}));

    g_countAnswer = CountAnswer::Escape;
    Command(ID_ADD);
    EXPECT_EQ(m_list.GetItemCount(), 4);

    g_countAnswer = CountAnswer::Zero;
    Command(ID_ADD);
    EXPECT_EQ(m_list.GetItemCount(), 4);

    // Too small a main pane: the first copy fails, with one message, and none is added.
    SetText(IDC_MAIN_HEIGHT, L"100");
    {
        CBoxWatcher watcher;
        g_countAnswer = CountAnswer::Three;
        Command(ID_ADD);
        EXPECT_EQ(g_boxes.size(), 1u);
    }
    EXPECT_EQ(m_list.GetItemCount(), 4);
    EXPECT_EQ(g_nCountDialogs, 4);
    KillTimer(nullptr, nTimer);
}

TEST_F(MainDlgTest, AcceleratorsWorkFromAnyField) {
    Open();
    Enter(L"10", L"10");
    Press(ImageButton::Add);
    Press(ImageButton::Add);
    m_list.SetSelected(0, true);
    {
        CHeldKeys ctrl({VK_CONTROL});
        PostMessageW(Item(IDC_PART_HEIGHT), WM_KEYDOWN, 'D', 1);
        PumpUntil([&] { return m_list.GetItemCount() == 1; });
    }
    EXPECT_EQ(Rows(), (Table{{L"1", L"10", L"10", L"No"}}));
}

TEST_F(MainDlgTest, LeavingTooSmallAMainPaneCorrectsIt) {
    Open();
    Enter(L"800", L"700");
    Press(ImageButton::Add);
    Enter(L"950", L"600");
    Press(ImageButton::Add);

    struct Case {
        int nField;
        const wchar_t* message;
        const wchar_t* corrected;
    };
    const Case cases[] = {
        {IDC_MAIN_WIDTH,
         L"The main pane width must be greater or equal then the max width in the list!",
         L"950"},
        {IDC_MAIN_HEIGHT,
         L"The main pane height must be greater or equal then the max height in the list!",
         L"700"},
    };
    for (const Case& c : cases) {
        SetFocus(Item(c.nField));
        SetText(c.nField, L"500");
        CBoxWatcher watcher;
        SetFocus(Item(IDC_SAW_WIDTH));
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].caption, L"Lumisect");
        EXPECT_EQ(g_boxes[0].text, c.message);
        EXPECT_TRUE(g_boxes[0].bExclamation);
        EXPECT_EQ(Text(c.nField), c.corrected);
        EXPECT_EQ(GetFocus(), Item(c.nField));
    }
    EXPECT_EQ(g_process.mainWidth, 950.f);
    EXPECT_EQ(g_process.mainHeight, 700.f);

    // Leaving the field again without typing checks nothing; a large enough value is taken.
    {
        CBoxWatcher watcher;
        SetFocus(Item(IDC_MAIN_WIDTH));
        SetFocus(Item(IDC_PART_WIDTH));
        SetFocus(Item(IDC_MAIN_WIDTH));
        SetText(IDC_MAIN_WIDTH, L"2000");
        SetFocus(Item(IDC_PART_WIDTH));
        PumpUntil([] { return false; }, std::chrono::milliseconds(60));
        EXPECT_TRUE(g_boxes.empty());
    }
    EXPECT_EQ(g_process.mainWidth, 2000.f);
}

TEST_F(MainDlgTest, FormatSwitchRewritesFieldsAndCells) {
    Open();
    Enter(L"10.3", L"20");
    Press(ImageButton::Add);
    m_pDlg->SetResultReady(true);

    Press(ImageButton::Decimal); // already decimal: nothing happens
    EXPECT_EQ(g_process.dimensionFormat, DimensionFormat::Decimal);

    Press(ImageButton::Fractional);
    EXPECT_EQ(g_process.dimensionFormat, DimensionFormat::Fractional);
    EXPECT_EQ(Rows(), (Table{{L"1", L"10\" 9/32", L"20\"", L"No"}}));
    EXPECT_TRUE(IsWindowVisible(Item(IDC_FRACTION_PART_WIDTH)));
    EXPECT_FALSE(IsWindowVisible(Item(IDC_PART_WIDTH)));
    EXPECT_EQ(Fraction(IDC_FRACTION_PART_WIDTH).GetValue(), 10.28125);
    EXPECT_EQ(Fraction(IDC_FRACTION_MAIN_WIDTH).GetValue(), 1000);
    EXPECT_TRUE(m_pDlg->IsResultReady()); // the fraction fields raise no change

    // Adding in fractional format writes fractional-inch cells from the fraction fields.
    Fraction(IDC_FRACTION_PART_WIDTH).SetValue(12.75);
    Fraction(IDC_FRACTION_PART_HEIGHT).SetValue(3);
    Press(ImageButton::Add);
    EXPECT_EQ(Rows()[1], (std::vector<std::wstring>{L"2", L"12\" 3/4", L"3\"", L"No"}));

    Press(ImageButton::Decimal);
    EXPECT_EQ(g_process.dimensionFormat, DimensionFormat::Decimal);
    EXPECT_EQ(Rows(), (Table{{L"1", L"10.2812", L"20", L"No"}, {L"2", L"12.75", L"3", L"No"}}));
    EXPECT_EQ(Text(IDC_PART_WIDTH), L"12.75");
    EXPECT_EQ(Text(IDC_MAIN_WIDTH), L"1000");
    EXPECT_TRUE(IsWindowVisible(Item(IDC_PART_WIDTH)));
    EXPECT_FALSE(m_pDlg->IsResultReady()); // rewriting the decimal pane fields withdraws it
}

TEST_F(MainDlgTest, ClickingARowLoadsItIntoTheEntryFields) {
    Open();
    Enter(L"250", L"120.5", true);
    Press(ImageButton::Add);
    Enter(L"", L"");
    SendMessageW(Item(IDC_ROTATION), BM_SETCHECK, BST_UNCHECKED, 0);

    RECT rcCell{};
    ASSERT_TRUE(m_list.GetSubItemRect(0, 2, rcCell));
    const LPARAM point = MAKELPARAM(rcCell.left + 5, (rcCell.top + rcCell.bottom) / 2);
    // The list tracks the press until the release, which waits in the queue.
    PostMessageW(Item(IDC_LIST_PARTS), WM_LBUTTONUP, 0, point);
    SendMessageW(Item(IDC_LIST_PARTS), WM_LBUTTONDOWN, MK_LBUTTON, point);
    PumpUntil([&] { return Text(IDC_PART_WIDTH) == L"250"; });
    EXPECT_EQ(Text(IDC_PART_WIDTH), L"250");
    EXPECT_EQ(Text(IDC_PART_HEIGHT), L"120.5");
    EXPECT_EQ(SendMessageW(Item(IDC_ROTATION), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(GetFocus(), Item(IDC_PART_HEIGHT)); // the Height column was clicked
}

TEST_F(MainDlgTest, ButtonsActOnPressInsideTheirRectanglesOnly) {
    Open();
    Enter(L"10", L"10");
    const lumisect::RectEdges& add = lumisect::ImageButtonRect(ImageButton::Add);
    // Right and bottom edges are outside; a release alone does nothing.
    Click(add.right, add.top);
    Click(add.left, add.bottom);
    SendMessageW(m_hDlg, WM_LBUTTONUP, 0, MAKELPARAM(add.left, add.top));
    EXPECT_EQ(m_list.GetItemCount(), 0);
    SendMessageW(m_hDlg, WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM(add.right - 1, add.bottom - 1));
    EXPECT_EQ(m_list.GetItemCount(), 1); // on the press, before any release
    SendMessageW(m_hDlg, WM_LBUTTONUP, 0, MAKELPARAM(add.right - 1, add.bottom - 1));

    // The Show button's cursor follows the result.
    const HINSTANCE hInstance = GetModuleHandleW(nullptr);
    const HCURSOR hHand = LoadCursorW(hInstance, MAKEINTRESOURCEW(IDC_CURSOR_HAND));
    const HCURSOR hNo = LoadCursorW(hInstance, MAKEINTRESOURCEW(IDC_CURSOR_NO));
    const lumisect::RectEdges& show = lumisect::ImageButtonRect(ImageButton::Show);
    SendMessageW(m_hDlg, WM_MOUSEMOVE, 0, MAKELPARAM(show.left, show.top));
    EXPECT_EQ(GetCursor(), hNo);
    m_pDlg->SetResultReady(true);
    SendMessageW(m_hDlg, WM_MOUSEMOVE, 0, MAKELPARAM(show.right - 1, show.bottom - 1));
    EXPECT_EQ(GetCursor(), hHand);

    // Dragging by the top strip: a press at y = 59 moves the window, one at y = 60 does not.
    const auto windowLeft = [&] {
        RECT rc{};
        GetWindowRect(m_hDlg, &rc);
        return rc.left;
    };
    for (const auto& [y, nShift] : {std::pair{59, 25}, std::pair{60, 0}}) {
        const LONG before = windowLeft();
        SendMessageW(m_hDlg, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, y));
        SendMessageW(m_hDlg, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(175, y));
        SendMessageW(m_hDlg, WM_LBUTTONUP, 0, MAKELPARAM(175, y));
        EXPECT_EQ(windowLeft() - before, nShift) << "y = " << y;
    }
    EXPECT_EQ(GetCapture(), nullptr);
}

// The button messages the system queues for the dialog, in their order, while the spy lives.
std::vector<UINT> g_buttonMessages;
HWND g_hSpiedWindow = nullptr;

LRESULT CALLBACK SpyOnButtons(int nCode, WPARAM wParam, LPARAM lParam) {
    const auto& msg = *reinterpret_cast<const MSG*>(lParam);
    if (nCode == HC_ACTION && wParam == PM_REMOVE && msg.hwnd == g_hSpiedWindow &&
        (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK)) {
        g_buttonMessages.push_back(msg.message);
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

void SendMouse(DWORD dwFlags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = dwFlags;
    ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
}

// Two presses of the real mouse on one image button, the second straight after the first:
// the system makes a double click of it, and it must act as a press does.
TEST_F(MainDlgTest, AQuickSecondPressOfAnImageButtonActsAsWell) {
    Open();
    SetWindowPos(m_hDlg, HWND_TOP, 300, 200, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(m_hDlg);
    UpdateWindow(m_hDlg);
    PumpWaitingMessages();
    Enter(L"10", L"10");
    const struct {
        ImageButton button;
        std::function<int()> count; // what each press of it adds one to
    } kCases[] = {
        {ImageButton::Add, [&] { return m_list.GetItemCount(); }},
        {ImageButton::Open, [&] { return m_pDlg->m_nFileDialogs; }},
        {ImageButton::Save, [&] { return m_pDlg->m_nFileDialogs; }}, // the list has rows now
    };
    const HHOOK hHook =
        SetWindowsHookExW(WH_GETMESSAGE, SpyOnButtons, nullptr, GetCurrentThreadId());
    ASSERT_NE(hHook, nullptr);
    g_hSpiedWindow = m_hDlg;
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        const lumisect::RectEdges& rect = lumisect::ImageButtonRect(c.button);
        POINT screen{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        ClientToScreen(m_hDlg, &screen);
        SetCursorPos(screen.x, screen.y);
        SendMouse(MOUSEEVENTF_MOVE);
        PumpUntil([] { return false; }, std::chrono::milliseconds(50));
        g_buttonMessages.clear();
        const int nBefore = c.count();
        for (int n = 0; n < 2; ++n) {
            SendMouse(MOUSEEVENTF_LEFTDOWN);
            SendMouse(MOUSEEVENTF_LEFTUP);
        }
        PumpUntil([&] { return g_buttonMessages.size() >= 2; });
        PumpWaitingMessages();
        EXPECT_EQ(g_buttonMessages, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
        EXPECT_EQ(c.count() - nBefore, 2);
    }
    g_hSpiedWindow = nullptr;
    UnhookWindowsHookEx(hHook);
}

TEST_F(MainDlgTest, EnterStaysAndEscapeLeavesStoringTheSettings) {
    Open();
    PostMessageW(Item(IDC_PART_WIDTH), WM_KEYDOWN, VK_RETURN, 1);
    PumpUntil([] { return false; }, std::chrono::milliseconds(60));
    ASSERT_TRUE(m_pDlg->IsWindow());

    // The main pane taken over by Add is stored; a saw width only typed in is not.
    SetText(IDC_MAIN_WIDTH, L"2500");
    SetText(IDC_MAIN_HEIGHT, L"1200");
    SetText(IDC_SAW_WIDTH, L"4");
    Enter(L"10", L"10");
    Press(ImageButton::Add);
    Press(ImageButton::Fractional);
    {
        // The added part is not saved: leave without.
        CBoxWatcher watcher(IDNO);
        PostMessageW(Item(IDC_FRACTION_PART_WIDTH), WM_KEYDOWN, VK_ESCAPE, 1);
        PumpUntil([&] { return !m_pDlg->IsWindow(); });
        ASSERT_FALSE(m_pDlg->IsWindow());
        EXPECT_EQ(g_boxes.size(), 1u);
    }

    LumisectSettings settings;
    ASSERT_TRUE(LoadSettings(settings));
    EXPECT_EQ(settings.mainWidth, 2500.f);
    EXPECT_EQ(settings.mainHeight, 1200.f);
    EXPECT_EQ(settings.sawWidth, 0.f);
    EXPECT_EQ(settings.format, DimensionFormat::Fractional);

    // The next start comes up in fractional format with the stored main pane.
    Close();
    Open();
    EXPECT_EQ(g_process.dimensionFormat, DimensionFormat::Fractional);
    EXPECT_TRUE(IsWindowVisible(Item(IDC_FRACTION_MAIN_WIDTH)));
    EXPECT_EQ(Fraction(IDC_FRACTION_MAIN_WIDTH).GetValue(), 2500);
    EXPECT_EQ(Text(IDC_MAIN_HEIGHT), L"1200");
    EXPECT_EQ(m_list.GetItemCount(), 0);

    // The Exit button stores the same way.
    Press(ImageButton::Exit);
    EXPECT_FALSE(m_pDlg->IsWindow());
    ASSERT_TRUE(LoadSettings(settings));
    EXPECT_EQ(settings.format, DimensionFormat::Fractional);
    EXPECT_EQ(settings.mainWidth, 2500.f);
}

// The mode check box: off at a first start, beside the saw width where the face paints its
// caption, and kept in the settings when the program ends, so the next start has it again.
TEST_F(MainDlgTest, FewestPanesCheckBoxIsKeptInTheSettings) {
    Open();
    const HWND hBox = Item(IDC_FEWEST_PANES);
    ASSERT_NE(hBox, nullptr);
    EXPECT_EQ(GetWindowLongPtrW(hBox, GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
    EXPECT_NE(GetWindowLongPtrW(hBox, GWL_STYLE) & WS_TABSTOP, 0);
    // Client pixels of the face: 201,109 - 213,122 (dialog units 134,67, 8 x 8).
    RECT rcBox{};
    GetWindowRect(hBox, &rcBox);
    MapWindowPoints(nullptr, m_hDlg, reinterpret_cast<POINT*>(&rcBox), 2);
    RECT rcUnits{134, 67, 8, 8};
    MapDialogRect(m_hDlg, &rcUnits);
    EXPECT_EQ(rcBox.left, rcUnits.left);
    EXPECT_EQ(rcBox.top, rcUnits.top);
    EXPECT_EQ(rcBox.right - rcBox.left, rcUnits.right);
    EXPECT_EQ(SendMessageW(hBox, BM_GETCHECK, 0, 0), BST_UNCHECKED);

    for (const bool bFewest : {true, false}) {
        SCOPED_TRACE(bFewest);
        if ((SendMessageW(Item(IDC_FEWEST_PANES), BM_GETCHECK, 0, 0) == BST_CHECKED) != bFewest) {
            SendMessageW(Item(IDC_FEWEST_PANES), BM_CLICK, 0, 0);
        }
        Press(ImageButton::Exit);
        ASSERT_FALSE(m_pDlg->IsWindow());
        LumisectSettings settings;
        ASSERT_TRUE(LoadSettings(settings));
        EXPECT_EQ(settings.fewestPanes, bFewest);
        Close();
        Open();
        EXPECT_EQ(SendMessageW(Item(IDC_FEWEST_PANES), BM_GETCHECK, 0, 0) == BST_CHECKED,
                  bFewest);
    }
}

TEST_F(MainDlgTest, CommandLineFileIsLoadedAtStart) {
    CTempFile file("lumisect definition file\r\n3210 2250\r\n1250 900 1\r\n4000 10 1\r\n"
                   "980 640.5 0\r\n");
    Open(file.Path());
    EXPECT_EQ(Text(IDC_MAIN_WIDTH), L"3210");
    EXPECT_EQ(Text(IDC_MAIN_HEIGHT), L"2250");
    EXPECT_EQ(g_process.mainWidth, 3210.f);
    // The part wider than the main pane is left out without a gap in the numbers.
    EXPECT_EQ(Rows(), (Table{{L"1", L"1250", L"900", L"Yes"}, {L"2", L"980", L"640.5", L"No"}}));
    EXPECT_FALSE(m_pDlg->IsResultReady());
}

TEST_F(MainDlgTest, CommandLineFileThatFailsLeavesAnEmptyList) {
    CTempFile wrong("lumisect definition file \r\n1000 1000\r\n10 10 0\r\n");
    struct Case {
        std::wstring path;
        const wchar_t* caption;
        const wchar_t* text;
    };
    const Case cases[] = {
        {wrong.Path() + L".missing", L"Lumisect", L"Cannot Open file"},
        {wrong.Path(), L"ERROR", L"The sofware doesn't rcognize the file's format"},
    };
    for (const Case& c : cases) {
        CBoxWatcher watcher;
        Open(c.path);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].caption, c.caption);
        EXPECT_EQ(g_boxes[0].text, c.text);
        EXPECT_TRUE(g_boxes[0].bStop);
        EXPECT_EQ(m_list.GetItemCount(), 0);
        EXPECT_EQ(Text(IDC_MAIN_WIDTH), L"");
        Close();
    }
}

// The program as it starts, with no tooltip to be had: a message box, no main dialog, and the
// exit code of a dialog that could not be created.
TEST_F(MainDlgTest, ATipWindowThatCannotBeMadeEndsTheProgramOutLoud) {
    const CForeignTipClass foreign;
    ASSERT_TRUE(foreign.IsRegistered());
    CBoxWatcher watcher;
    CMainApp app;
    EXPECT_EQ(app.InitInstance(), 1);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].caption, L"Lumisect");
    EXPECT_EQ(g_boxes[0].text, L"The help tips cannot be created. Lumisect cannot start.");
    EXPECT_TRUE(g_boxes[0].bStop);
    EXPECT_EQ(g_process.pMainDlg, nullptr);
}

TEST_F(MainDlgTest, AFullListRefusesTheNextPartOutLoud) {
    Open();
    // Filled straight through the control: adding 32767 rows one by one would show nothing
    // more.
    SendMessageW(Item(IDC_LIST_PARTS), WM_SETREDRAW, FALSE, 0);
    SendMessageW(Item(IDC_LIST_PARTS), LVM_SETITEMCOUNT, lumisect::kMaxListRows, 0);
    for (int n = 0; n < lumisect::kMaxListRows; ++n) {
        m_list.InsertItem(n, L"x");
    }
    SendMessageW(Item(IDC_LIST_PARTS), WM_SETREDRAW, TRUE, 0);
    Enter(L"10", L"10");
    CBoxWatcher watcher;
    Press(ImageButton::Add);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].caption, L"Lumisect");
    EXPECT_EQ(g_boxes[0].text, L"The part list is full: it holds at most 32767 parts");
    EXPECT_TRUE(g_boxes[0].bExclamation);
    EXPECT_EQ(m_list.GetItemCount(), lumisect::kMaxListRows);
}

} // namespace
