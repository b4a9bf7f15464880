// The About box and its link: template 129 as the dialog shows it, the link window put over
// control 1021, its hand cursor, its colours read back from the screen while the real mouse
// moves onto it and off it again, the mouse capture, the commands of single and double clicks,
// the address the box would open, and the box opened twice from the main dialog's system menu.
#include "MainDlgHarness.h"
#include "WindowTestSupport.h"

#include "framework/Text.h"
#include "res/resource.h"
#include "result/AboutDlg.h"
#include "result/HyperLink.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::wstring TextOf(HWND hWnd) {
    wchar_t text[300]{};
    GetWindowTextW(hWnd, text, 300);
    return text;
}

std::wstring ClassOf(HWND hWnd) {
    wchar_t name[64]{};
    GetClassNameW(hWnd, name, 64);
    return name;
}

DWORD StyleOf(HWND hWnd) {
    return static_cast<DWORD>(GetWindowLongPtrW(hWnd, GWL_STYLE));
}

// A window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND hWnd) {
    RECT rect{};
    GetWindowRect(hWnd, &rect);
    MapWindowPoints(nullptr, GetParent(hWnd), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

HWND LinkWindowOf(HWND hDlg) {
    return FindWindowExW(hDlg, nullptr, CHyperLink::kClassName, nullptr);
}

// ---------------------------------------------------------------------------------------
// Pixels of a window as the screen shows them, read from its device context

// How many pixels of the client area have the link's two colours, and the box around all of
// them.
struct LinkColours {
    int nNormal = 0;
    int nHot = 0;
    RECT bounds{LONG_MAX, LONG_MAX, -1, -1};
};

LinkColours ReadLinkColours(HWND hWnd) {
    UpdateWindow(hWnd);
    GdiFlush();
    RECT client{};
    GetClientRect(hWnd, &client);
    LinkColours colours;
    const HDC hDC = GetDC(hWnd);
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x) {
            const COLORREF colour = GetPixel(hDC, x, y);
            if (colour != CHyperLink::kNormalColour && colour != CHyperLink::kHotColour) {
                continue;
            }
            ++(colour == CHyperLink::kNormalColour ? colours.nNormal : colours.nHot);
            colours.bounds.left = std::min(colours.bounds.left, static_cast<LONG>(x));
            colours.bounds.top = std::min(colours.bounds.top, static_cast<LONG>(y));
            colours.bounds.right = std::max(colours.bounds.right, static_cast<LONG>(x + 1));
            colours.bounds.bottom = std::max(colours.bounds.bottom, static_cast<LONG>(y + 1));
        }
    }
    ReleaseDC(hWnd, hDC);
    return colours;
}

// ---------------------------------------------------------------------------------------
// The real mouse, through the system's input queue

void SendMouse(DWORD dwFlags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = dwFlags;
    ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
}

// Puts the pointer on a screen point and lets the window under it hear of the move.
void MoveMouseTo(POINT point) {
    SetCursorPos(point.x, point.y);
    SendMouse(MOUSEEVENTF_MOVE);
    PumpUntil([] { return false; }, std::chrono::milliseconds(50));
}

void ClickMouse(int nClicks) {
    for (int n = 0; n < nClicks; ++n) {
        SendMouse(MOUSEEVENTF_LEFTDOWN);
        SendMouse(MOUSEEVENTF_LEFTUP);
    }
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
}

// The button messages the system queues for a window while the spy lives, in their order.
std::vector<UINT> g_buttonMessages;
HWND g_hSpiedWindow = nullptr;

LRESULT CALLBACK SpyOnButtons(int nCode, WPARAM wParam, LPARAM lParam) {
    const auto& msg = *reinterpret_cast<const MSG*>(lParam);
    if (nCode == HC_ACTION && wParam == PM_REMOVE && msg.hwnd == g_hSpiedWindow &&
        msg.message >= WM_LBUTTONDOWN && msg.message <= WM_LBUTTONDBLCLK) {
        g_buttonMessages.push_back(msg.message);
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

class CButtonSpy {
public:
    explicit CButtonSpy(HWND hWnd)
        : m_hHook(SetWindowsHookExW(WH_GETMESSAGE, SpyOnButtons, nullptr, GetCurrentThreadId())) {
        g_buttonMessages.clear();
        g_hSpiedWindow = hWnd;
    }
    ~CButtonSpy() {
        UnhookWindowsHookEx(m_hHook);
        g_hSpiedWindow = nullptr;
    }
    CButtonSpy(const CButtonSpy&) = delete;
    CButtonSpy& operator=(const CButtonSpy&) = delete;

private:
    HHOOK m_hHook;
};

POINT ScreenPoint(HWND hWnd, int x, int y) {
    POINT point{x, y};
    ClientToScreen(hWnd, &point);
    return point;
}

// A screen point nowhere near the dialogs of these tests.
constexpr POINT kFarAway{1200, 1000};

// ---------------------------------------------------------------------------------------
// The About box, modeless and shown, with the shell replaced by a list of what it was asked

struct SeenCommand {
    int nId;
    int nCode;
    HWND hCtl;
};

class CTestAboutDlg : public CAboutDlg {
public:
    using CAboutDlg::CAboutDlg;

    std::vector<std::wstring> m_opened;
    std::vector<SeenCommand> m_commands;

protected:
    bool OnCommand(int nId, int nCode, HWND hCtl) override {
        m_commands.push_back({nId, nCode, hCtl});
        return CAboutDlg::OnCommand(nId, nCode, hCtl);
    }
    void OpenWebPage(const std::wstring& strAddress) override { m_opened.push_back(strAddress); }
};

class AboutDlgTest : public testing::Test {
protected:
    void SetUp() override {
        LUMISECT_REQUIRE_DISPLAY();
        MoveMouseTo(kFarAway);
    }
    void TearDown() override {
        if (m_pDlg && m_pDlg->IsWindow()) {
            m_pDlg->DestroyWindow();
        }
        m_pDlg.reset();
    }

    void Open(std::wstring strAddress = ProductWebAddress()) {
        m_pDlg = std::make_unique<CTestAboutDlg>(std::move(strAddress));
        ASSERT_TRUE(m_pDlg->Create(nullptr));
        m_hDlg = m_pDlg->GetHwnd();
        // Away from the top left, where the windows of tests that run beside these appear:
        // the mouse must find this box under it.
        SetWindowPos(m_hDlg, HWND_TOP, 760, 640, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        UpdateWindow(m_hDlg);
        PumpWaitingMessages();
        m_hLink = m_pDlg->GetLink().GetLinkHwnd();
        ASSERT_NE(m_hLink, nullptr);
    }
    POINT LinkCentre() const {
        RECT client{};
        GetClientRect(m_hLink, &client);
        return ScreenPoint(m_hLink, client.right / 2, client.bottom / 2);
    }
    // Commands the link posted that have reached the dialog.
    std::size_t Commands() {
        PumpWaitingMessages();
        return m_pDlg->m_commands.size();
    }

    std::unique_ptr<CTestAboutDlg> m_pDlg;
    HWND m_hDlg = nullptr;
    HWND m_hLink = nullptr;
};

// The box as it shows: its frame, its four template controls where their dialog units put
// them, the hidden static under the link, and the link window in the static's place.
TEST_F(AboutDlgTest, ShowsTheIconTheTextsAndTheLinkOfTemplate129) {
    Open();
    EXPECT_EQ(Narrow(TextOf(m_hDlg)), "Lumisect v1.5");
    const DWORD dwFrame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    EXPECT_EQ(StyleOf(m_hDlg) & dwFrame, dwFrame);
    EXPECT_EQ(StyleOf(m_hDlg) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(m_hDlg, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(Narrow(font.lfFaceName), "MS Sans Serif");
    RECT dialogUnits{0, 0, 218, 66};
    MapDialogRect(m_hDlg, &dialogUnits);
    RECT client{};
    GetClientRect(m_hDlg, &client);
    EXPECT_TRUE(EqualRect(&client, &dialogUnits)) << client.right << " x " << client.bottom;

    // The low five style bits are a static's type and a button's; SS_NOPREFIX is no bit of
    // either button type.
    constexpr DWORD kTypeMask = SS_TYPEMASK | SS_NOPREFIX;
    const struct {
        int nId;
        const wchar_t* pszClass;
        DWORD dwType;
        bool bVisible;
        RECT units; // x, y, width, height
        const char* pszText;
    } kControls[] = {
        {-1, L"Static", SS_ICON, true, {11, 17, 20, 20}, ""},
        {-1, L"Static", SS_LEFT | SS_NOPREFIX, true, {40, 10, 119, 8}, "Lumisect Version 1.5"},
        {-1, L"Static", SS_LEFT, true, {40, 25, 139, 8}, "Cutting plans for glass panes"},
        {IDC_WEB_LINK, L"Static", SS_CENTER, false, {7, 42, 106, 8}, " https://lumisect.example/"},
        {IDOK, L"Button", BS_DEFPUSHBUTTON, true, {161, 45, 50, 14}, "OK"},
    };
    HWND hChild = GetWindow(m_hDlg, GW_CHILD);
    for (const auto& want : kControls) {
        SCOPED_TRACE(want.pszText);
        ASSERT_NE(hChild, nullptr);
        EXPECT_EQ(GetDlgCtrlID(hChild), want.nId);
        EXPECT_EQ(_wcsicmp(ClassOf(hChild).c_str(), want.pszClass), 0);
        EXPECT_EQ(StyleOf(hChild) & kTypeMask, want.dwType);
        EXPECT_EQ(IsWindowVisible(hChild) != FALSE, want.bVisible);
        if (want.dwType != SS_ICON) {
            EXPECT_EQ(Narrow(TextOf(hChild)), want.pszText);
            RECT units{want.units.left, want.units.top, want.units.left + want.units.right,
                       want.units.top + want.units.bottom};
            MapDialogRect(m_hDlg, &units);
            const RECT actual = RectInParent(hChild);
            EXPECT_TRUE(EqualRect(&actual, &units));
        }
        hChild = GetWindow(hChild, GW_HWNDNEXT);
    }
    // The program's own icon, at its place.
    const HWND hIcon = GetWindow(m_hDlg, GW_CHILD);
    const auto hShown = reinterpret_cast<HICON>(SendMessageW(hIcon, STM_GETICON, 0, 0));
    EXPECT_EQ(hShown, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAIN)));
    RECT iconUnits{11, 17, 0, 0};
    MapDialogRect(m_hDlg, &iconUnits);
    const RECT iconRect = RectInParent(hIcon);
    EXPECT_EQ(iconRect.left, iconUnits.left);
    EXPECT_EQ(iconRect.top, iconUnits.top);

    // The link, after the template's controls: the static's text, place and style, id 0.
    ASSERT_EQ(hChild, m_hLink);
    EXPECT_EQ(GetWindow(hChild, GW_HWNDNEXT), nullptr);
    const HWND hStatic = GetDlgItem(m_hDlg, IDC_WEB_LINK);
    EXPECT_EQ(ClassOf(m_hLink), L"HyperLink");
    EXPECT_EQ(TextOf(m_hLink), TextOf(hStatic));
    EXPECT_EQ(GetDlgCtrlID(m_hLink), 0);
    EXPECT_EQ(StyleOf(m_hLink), StyleOf(hStatic) | WS_VISIBLE);
    const RECT linkRect = RectInParent(m_hLink);
    const RECT staticRect = RectInParent(hStatic);
    EXPECT_TRUE(EqualRect(&linkRect, &staticRect));
    EXPECT_TRUE(IsWindowVisible(m_hLink));
}

TEST_F(AboutDlgTest, TheClassHasTheHandCursorDoubleClicksAndTheLightGreyBrush) {
    Open();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"HyperLink", &windowClass));
    EXPECT_EQ(windowClass.style, UINT{CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS});
    EXPECT_EQ(windowClass.cbClsExtra, 0);
    EXPECT_EQ(windowClass.cbWndExtra, 0);
    EXPECT_EQ(windowClass.hbrBackground, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    EXPECT_EQ(windowClass.hIcon, LoadIconW(nullptr, IDI_APPLICATION));
    ASSERT_NE(CHyperLink::GetHandCursor(), nullptr);
    EXPECT_EQ(windowClass.hCursor, CHyperLink::GetHandCursor());
}

// The hand's masks, probed where the picture says what each pixel is: the fingertip with the
// hot spot, the white finger in its black outline, the palm, the cuff, and the empty rows
// below it.
TEST_F(AboutDlgTest, TheHandCursorIsAWhiteHandInABlackOutlinePointingUp) {
    Open();
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(CHyperLink::GetHandCursor(), &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 6u);
    EXPECT_EQ(info.yHotspot, 0u);
    ASSERT_EQ(info.hbmColor, nullptr) << "a monochrome cursor has no colour bitmap";
    BITMAP mask{};
    GetObjectW(info.hbmMask, sizeof mask, &mask);
    ASSERT_EQ(mask.bmWidth, 32);
    ASSERT_EQ(mask.bmHeight, 64); // the AND mask over the XOR mask

    // Each pixel as the cursor shows it: 'K' black, 'W' white, '.' transparent, '!' inverted.
    const HDC hDC = CreateCompatibleDC(nullptr);
    const HGDIOBJ hOld = SelectObject(hDC, info.hbmMask);
    const auto At = [&](int x, int y) {
        const bool bAnd = GetPixel(hDC, x, y) != RGB(0, 0, 0);
        const bool bXor = GetPixel(hDC, x, y + 32) != RGB(0, 0, 0);
        return bAnd ? (bXor ? '!' : '.') : (bXor ? 'W' : 'K');
    };
    const struct {
        int x, y;
        char pixel;
    } kProbes[] = {
        {6, 0, 'K'},   {5, 0, 'K'},   {4, 0, '.'},   {7, 0, '.'},                 // the fingertip
        {4, 1, 'K'},   {5, 2, 'W'},   {6, 4, 'W'},   {7, 3, 'K'},   {8, 2, '.'},  // the finger
        {10, 6, 'K'},  {16, 9, 'K'},  {15, 9, 'W'},  {3, 9, '.'},   {0, 10, 'K'}, // knuckles
        {1, 10, 'W'},  {12, 12, 'W'}, {0, 12, '.'},  {16, 12, 'K'}, {17, 12, '.'},
        {14, 16, 'W'}, {15, 16, 'K'}, {13, 20, 'W'}, {14, 20, 'K'}, {6, 21, 'K'}, // the cuff
        {4, 21, '.'},  {15, 21, '.'},
    };
    for (const auto& probe : kProbes) {
        EXPECT_EQ(At(probe.x, probe.y), probe.pixel) << probe.x << ", " << probe.y;
    }
    int nInverted = 0;
    int nDrawnBelowTheCuff = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            nInverted += At(x, y) == '!' ? 1 : 0;
            nDrawnBelowTheCuff += y >= 22 && At(x, y) != '.' ? 1 : 0;
        }
    }
    EXPECT_EQ(nInverted, 0);
    EXPECT_EQ(nDrawnBelowTheCuff, 0);
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    DeleteObject(info.hbmMask);
}

// Onto the link and off it again, once over each edge: light cyan with the capture while the
// pointer is on it, blue without it again once it has left; the hand while it is over it.
TEST_F(AboutDlgTest, TheLinkIsLightCyanWhileTheMouseIsOverItAndBlueAgainWhenItLeaves) {
    Open();
    const LinkColours before = ReadLinkColours(m_hLink);
    EXPECT_GT(before.nNormal, 0);
    EXPECT_EQ(before.nHot, 0);
    EXPECT_EQ(GetCapture(), nullptr);

    RECT client{};
    GetClientRect(m_hLink, &client);
    const struct {
        const char* pszEdge;
        POINT outside; // client point of the link
    } kExits[] = {
        {"right", {client.right + 3, client.bottom / 2}},
        {"left", {-3, client.bottom / 2}},
        {"top", {client.right / 2, -3}},
        {"bottom", {client.right / 2, client.bottom + 3}},
        {"right, one pixel out", {client.right, client.bottom / 2}},
    };
    for (const auto& exit : kExits) {
        SCOPED_TRACE(exit.pszEdge);
        MoveMouseTo(LinkCentre());
        ASSERT_TRUE(PumpUntil([&] { return GetCapture() == m_hLink; }))
            << "the link took no mouse capture";
        const LinkColours hot = ReadLinkColours(m_hLink);
        EXPECT_GT(hot.nHot, 0);
        EXPECT_EQ(hot.nNormal, 0) << "blue left under the light cyan";
        EXPECT_TRUE(EqualRect(&hot.bounds, &before.bounds)) << "the hot text moved";
        EXPECT_EQ(GetCursor(), CHyperLink::GetHandCursor());

        MoveMouseTo(ScreenPoint(m_hLink, exit.outside.x, exit.outside.y));
        ASSERT_TRUE(PumpUntil([&] { return GetCapture() == nullptr; }))
            << "the link kept the mouse capture";
        const LinkColours after = ReadLinkColours(m_hLink);
        EXPECT_EQ(after.nNormal, before.nNormal);
        EXPECT_EQ(after.nHot, 0);
    }
    // Moving over it while it is hot changes nothing.
    MoveMouseTo(LinkCentre());
    MoveMouseTo(ScreenPoint(m_hLink, 1, 1));
    EXPECT_EQ(GetCapture(), m_hLink);
    EXPECT_GT(ReadLinkColours(m_hLink).nHot, 0);
    MoveMouseTo(kFarAway);
    EXPECT_EQ(GetCapture(), nullptr);
}

// One command per press of the button, each the static's own: a double click is a press and
// a double click, so two. Releasing the button, or the right button, sends nothing.
TEST_F(AboutDlgTest, EachPressAndEachDoubleClickPostsTheStaticsCommandOnce) {
    Open();
    const HWND hStatic = GetDlgItem(m_hDlg, IDC_WEB_LINK);
    MoveMouseTo(LinkCentre());
    ClickMouse(1);
    ASSERT_EQ(Commands(), 1u) << "a click";
    EXPECT_EQ(m_pDlg->m_commands[0].nId, IDC_WEB_LINK);
    EXPECT_EQ(m_pDlg->m_commands[0].nCode, 0);
    EXPECT_EQ(m_pDlg->m_commands[0].hCtl, hStatic);
    EXPECT_EQ(GetCapture(), m_hLink) << "a click changes nothing of the hot state";

    MoveMouseTo(kFarAway);
    Sleep(GetDoubleClickTime() + 50); // the next click is no double click with this one
    MoveMouseTo(LinkCentre());
    {
        const CButtonSpy spy(m_hLink);
        ClickMouse(2);
        EXPECT_EQ(Commands(), 3u) << "a double click";
        // The class takes double clicks: the second press came as one.
        const std::vector<UINT> kDoubleClick{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                             WM_LBUTTONUP};
        EXPECT_EQ(g_buttonMessages, kDoubleClick);
    }
    for (const SeenCommand& command : m_pDlg->m_commands) {
        EXPECT_EQ(command.nId, IDC_WEB_LINK);
        EXPECT_EQ(command.hCtl, hStatic);
    }
    EXPECT_EQ(m_pDlg->m_opened.size(), 3u);
    MoveMouseTo(kFarAway);

    // Message by message.
    const struct {
        UINT nMsg;
        std::size_t nCommands;
    } kMessages[] = {
        {WM_LBUTTONDOWN, 1}, {WM_LBUTTONDBLCLK, 1}, {WM_LBUTTONUP, 0},
        {WM_RBUTTONDOWN, 0}, {WM_MBUTTONDOWN, 0},
    };
    for (const auto& message : kMessages) {
        SCOPED_TRACE(message.nMsg);
        const std::size_t nBefore = Commands();
        SendMessageW(m_hLink, message.nMsg, MK_LBUTTON, MAKELPARAM(3, 3));
        EXPECT_EQ(Commands() - nBefore, message.nCommands);
    }
}

// The link opens the product's web page, and the address is one the shell may open.
TEST_F(AboutDlgTest, OnWebPageOpensTheProductWebAddress) {
    const std::wstring strAddress = ProductWebAddress();
    EXPECT_EQ(Narrow(strAddress), "https://lumisect.example/");
    EXPECT_TRUE(IsWebPageAddress(strAddress));
    Open();
    EXPECT_EQ(m_pDlg->GetWebAddress(), strAddress);
    EXPECT_EQ(TextOf(m_hLink), L" " + strAddress);
    SendMessageW(m_hLink, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PumpWaitingMessages();
    ASSERT_EQ(m_pDlg->m_opened.size(), 1u);
    EXPECT_EQ(m_pDlg->m_opened[0], strAddress);
    // The command itself, as the static would send it.
    SendMessageW(m_hDlg, WM_COMMAND, MAKEWPARAM(IDC_WEB_LINK, 0), 0);
    EXPECT_EQ(m_pDlg->m_opened.size(), 2u);
}

// Only web pages go to the shell: anything else it might run or pass on as options.
TEST(WebPageAddress, OnlyHttpAndHttpsUrlsWithAHostAndUrlCharacters) {
    const struct {
        const wchar_t* pszAddress;
        bool bOpens;
    } kCases[] = {
        {L"https://lumisect.example/", true},
        {L"http://lumisect.example", true},
        {L"HTTPS://Lumisect.Example/a/b?c=d&e=%20#top", true},
        {L"https://lumisect.example:8080/download", true},
        {L"", false},
        {L"lumisect.example", false},
        {L"https://", false},
        {L"http:///etc/passwd", false},
        {L"https:lumisect.example", false},
        {L"file:///C:/windows/system32/calc.exe", false},
        {L"C:\\windows\\system32\\calc.exe", false},
        {L"calc.exe", false},
        {L"javascript:alert(1)", false},
        {L"mailto:someone@lumisect.example", false},
        {L"ftp://lumisect.example/", false},
        {L" https://lumisect.example/", false},
        {L"https://lumisect.example/ --new-window", false},
        {L"https://lumisect.example/\" --flag", false},
        {L"https://lumisect.example/\\..\\x", false},
        {L"https://lumisect.example/\n", false},
        {L"https://lumisect.example/\u00e9", false},
    };
    for (const auto& test : kCases) {
        EXPECT_EQ(IsWebPageAddress(test.pszAddress), test.bOpens) << Narrow(test.pszAddress);
    }
}

TEST_F(AboutDlgTest, AnAddressThatIsNoWebPageIsNeverHandedToTheShell) {
    for (const wchar_t* pszAddress : {L"calc.exe", L"file:///C:/windows/notepad.exe"}) {
        SCOPED_TRACE(Narrow(pszAddress));
        Open(pszAddress);
        EXPECT_EQ(TextOf(m_hLink), std::wstring(L" ") + pszAddress);
        SendMessageW(m_hLink, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        EXPECT_EQ(Commands(), 1u);
        EXPECT_TRUE(m_pDlg->m_opened.empty());
        TearDown();
    }
}

// ---------------------------------------------------------------------------------------
// The link over statics of a dialog of the test's own

constexpr int kFirstStaticId = 200;

class CLinkTestDlg : public CDialog {
public:
    explicit CLinkTestDlg(const DLGTEMPLATE* pTemplate) : CDialog(pTemplate) {}
    std::vector<int> m_commands;

protected:
    bool OnCommand(int nId, int, HWND) override {
        m_commands.push_back(nId);
        return true;
    }
};

// Whatever the static's own alignment, the text stands in the middle of the link, and its
// blue pixels (with the underline, which runs under the whole text) show it.
TEST(HyperLink, CentresTheStaticsTextWhateverItsAlignment) {
    LUMISECT_REQUIRE_DISPLAY();
    const DWORD kAlignments[] = {SS_LEFT, SS_CENTER, SS_RIGHT};
    CDialogTemplate dialog(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 200, 80, L"Links");
    for (std::size_t i = 0; i < std::size(kAlignments); ++i) {
        dialog.AddItem(L"STATIC", kFirstStaticId + static_cast<int>(i), kAlignments[i], 10,
                       static_cast<short>(10 + 20 * i), 150, 10, L"Link text");
    }
    CLinkTestDlg dlg(dialog.Get());
    ASSERT_TRUE(dlg.Create(nullptr));
    SetWindowPos(dlg.GetHwnd(), HWND_TOP, 300, 300, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    CHyperLink links[std::size(kAlignments)];
    for (std::size_t i = 0; i < std::size(kAlignments); ++i) {
        SCOPED_TRACE(kAlignments[i]);
        const HWND hStatic = dlg.GetDlgItem(kFirstStaticId + static_cast<int>(i));
        ASSERT_TRUE(links[i].ReplaceStatic(hStatic));
        EXPECT_FALSE(links[i].ReplaceStatic(hStatic)) << "once per link";
        EXPECT_FALSE(IsWindowVisible(hStatic));
        const HWND hLink = links[i].GetLinkHwnd();
        EXPECT_EQ(GetParent(hLink), dlg.GetHwnd());
        EXPECT_EQ(GetWindowLongPtrW(hLink, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&links[i]));
        const LinkColours colours = ReadLinkColours(hLink);
        ASSERT_GT(colours.nNormal, 0);
        RECT client{};
        GetClientRect(hLink, &client);
        const LONG nLeftMargin = colours.bounds.left;
        const LONG nRightMargin = client.right - colours.bounds.right;
        EXPECT_LE(std::abs(nLeftMargin - nRightMargin), 1) << nLeftMargin << " " << nRightMargin;
        EXPECT_GT(nLeftMargin, 20);
    }
    dlg.DestroyWindow();
}

// Text beyond 255 characters is cut; the rest of the static's state is kept as it was.
TEST(HyperLink, ShowsAtMost255CharactersOfTheStaticsText) {
    LUMISECT_REQUIRE_DISPLAY();
    const std::wstring strLong(300, L'x');
    CDialogTemplate dialog(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 200, 40, L"Links");
    dialog.AddItem(L"STATIC", kFirstStaticId, SS_CENTER, 10, 10, 150, 10, strLong.c_str());
    CLinkTestDlg dlg(dialog.Get());
    ASSERT_TRUE(dlg.Create(nullptr));
    CHyperLink link;
    ASSERT_TRUE(link.ReplaceStatic(dlg.GetDlgItem(kFirstStaticId)));
    EXPECT_EQ(TextOf(link.GetLinkHwnd()), strLong.substr(0, 255));
    dlg.DestroyWindow();
}

// A "HyperLink" window that no CHyperLink put in place, and one whose CHyperLink has gone
// before it: plain windows of the class that post nothing and reach no object.
TEST(HyperLink, AWindowWithoutItsObjectPostsNothing) {
    LUMISECT_REQUIRE_DISPLAY();
    CDialogTemplate dialog(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 200, 40, L"Links");
    dialog.AddItem(L"STATIC", kFirstStaticId, SS_CENTER, 10, 10, 150, 10, L"Link text");
    CLinkTestDlg dlg(dialog.Get());
    ASSERT_TRUE(dlg.Create(nullptr));
    ASSERT_TRUE(CHyperLink::RegisterWindowClass());
    const HWND hBare =
        CreateWindowExW(0, L"HyperLink", L"bare", WS_CHILD | WS_VISIBLE, 0, 0, 50, 10,
                        dlg.GetHwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hBare, nullptr);
    auto pLink = std::make_unique<CHyperLink>();
    ASSERT_TRUE(pLink->ReplaceStatic(dlg.GetDlgItem(kFirstStaticId)));
    const HWND hOrphan = pLink->GetLinkHwnd();
    pLink.reset();
    EXPECT_EQ(GetWindowLongPtrW(hOrphan, GWLP_USERDATA), 0);
    for (const HWND hWnd : {hBare, hOrphan}) {
        SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
        SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        SendMessageW(hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
        RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(GetCapture(), nullptr);
    }
    PumpWaitingMessages();
    EXPECT_TRUE(dlg.m_commands.empty());
    dlg.DestroyWindow();
}

// ---------------------------------------------------------------------------------------
// The main dialog's system menu item

// What a timer saw of the modal About box, which it then closes with OK.
struct AboutVisit {
    bool bSeen = false;
    HWND hAbout = nullptr;
    HWND hOwner = nullptr;
    bool bOwnerEnabled = true;
    std::wstring strLinkText;
    HCURSOR hLinkCursor = nullptr;
};
std::vector<AboutVisit> g_visits;
HWND g_hMainForVisit = nullptr;

void CALLBACK VisitAboutBox(HWND, UINT, UINT_PTR, DWORD) {
    // The box has the main dialog's title; it is the other window of that title.
    HWND hAbout = nullptr;
    for (HWND hWnd = FindWindowExW(nullptr, nullptr, L"#32770", L"Lumisect v1.5"); hWnd != nullptr;
         hWnd = FindWindowExW(nullptr, hWnd, L"#32770", L"Lumisect v1.5")) {
        if (hWnd != g_hMainForVisit && IsWindowVisible(hWnd)) {
            hAbout = hWnd;
        }
    }
    if (hAbout == nullptr ||
        (!g_visits.empty() && g_visits.back().hAbout == hAbout && IsWindow(hAbout))) {
        return;
    }
    AboutVisit visit;
    visit.bSeen = true;
    visit.hAbout = hAbout;
    visit.hOwner = GetWindow(hAbout, GW_OWNER);
    visit.bOwnerEnabled = IsWindowEnabled(g_hMainForVisit) != FALSE;
    const HWND hLink = LinkWindowOf(hAbout);
    visit.strLinkText = TextOf(hLink);
    visit.hLinkCursor = reinterpret_cast<HCURSOR>(GetClassLongPtrW(hLink, GCLP_HCURSOR));
    g_visits.push_back(visit);
    SendMessageW(GetDlgItem(hAbout, IDOK), BM_CLICK, 0, 0);
}

class AboutCommandTest : public lumisect_test::CMainDlgHarness {};

TEST_F(AboutCommandTest, TheSystemMenuItemOpensTheAboutBoxModallyEachTime) {
    Open();
    g_hMainForVisit = m_hDlg;
    g_visits.clear();
    const UINT_PTR nTimer = SetTimer(nullptr, 0, 15, VisitAboutBox);
    for (int nOpening = 1; nOpening <= 2; ++nOpening) {
        SCOPED_TRACE(nOpening);
        // Returns when the visit has closed the box.
        SendMessageW(m_hDlg, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        ASSERT_EQ(g_visits.size(), static_cast<std::size_t>(nOpening)) << "no About box";
        const AboutVisit& visit = g_visits.back();
        EXPECT_EQ(visit.hOwner, m_hDlg);
        EXPECT_FALSE(visit.bOwnerEnabled) << "the main dialog stayed enabled under the box";
        EXPECT_EQ(visit.strLinkText, L" " + ProductWebAddress());
        EXPECT_EQ(visit.hLinkCursor, CHyperLink::GetHandCursor());
        EXPECT_FALSE(IsWindow(visit.hAbout)) << "the box is still there";
        EXPECT_TRUE(IsWindowEnabled(m_hDlg));
        EXPECT_TRUE(IsWindow(m_hDlg));
    }
    KillTimer(nullptr, nTimer);
    EXPECT_NE(g_visits[0].hAbout, g_visits[1].hAbout);
    // The one registration served both and is still the class's.
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"HyperLink", &windowClass));
    EXPECT_EQ(windowClass.hCursor, CHyperLink::GetHandCursor());
}

} // namespace
