// The window base: binding and unbinding of objects, the typed handlers, subclassing, the
// failure handling at the trampoline; the control wrappers, text conversions, message box
// and resource helpers.
#include "WindowTestSupport.h"

#include "framework/App.h"
#include "framework/Controls.h"
#include "framework/Text.h"
#include "framework/Window.h"
#include "res/resource.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr const wchar_t* kTestClass = L"Lumisect.Test.Window";

RECT Rect(int left, int top, int right, int bottom) {
    return RECT{left, top, right, bottom};
}

// Counts what reaches its handlers, so the tests can tell which messages the base passed on and
// how often. The handlers return true for what they have dealt with and false for what should get
// the default processing, except OnCreate, where false refuses the window.
class CCountingWindow : public CWindow {
public:
    int m_nCreates = 0;
    int m_nSizes = 0;
    // No real width is negative, so -1 means that no size message has come yet.
    int m_nLastWidth = -1;
    int m_nFinalMessages = 0;
    bool m_bRefuseCreate = false;
    int* m_pnDestroys = nullptr; // outside the object, to be read after it is gone

protected:
    bool OnCreate(CREATESTRUCTW&) override {
        ++m_nCreates;
        // The count goes up before the refusal, so a refused creation can still be seen to have
        // reached the handler.
        return !m_bRefuseCreate;
    }
    bool OnSize(UINT, int cx, int) override {
        ++m_nSizes;
        m_nLastWidth = cx;
        return true;
    }
    void OnDestroy() override {
        // The pointer is optional; tests that do not follow the destruction leave it null.
        if (m_pnDestroys != nullptr) {
            ++*m_pnDestroys;
        }
    }
    bool OnCommand(int nId, int, HWND) override {
        // Stands for any handler that fails: the exception must be caught before it runs into the
        // system code that called the window procedure.
        if (nId == 13) {
            throw std::runtime_error("command 13 failed");
        }
        return false;
    }
    void OnFinalMessage() override { ++m_nFinalMessages; }
};

class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        LUMISECT_REQUIRE_DISPLAY();
        // Runs before each test of the fixture, so registering a class name that is already
        // registered must count as success.
        ASSERT_TRUE(CWindow::RegisterWindowClass(kTestClass, 0, nullptr, nullptr));
    }
};

TEST_F(WindowTest, HandlersSeeTheirMessagesAndTheObjectLetsGoAtTheLastOne) {
    CCountingWindow window;
    int nDestroys = 0;
    window.m_pnDestroys = &nDestroys;
    // WM_CREATE is sent during this call, so the object is already bound and the count is 1
    // without any message loop.
    ASSERT_TRUE(window.CreateEx(0, kTestClass, L"counted", WS_POPUP, Rect(10, 10, 110, 60),
                                nullptr, 0));
    const HWND hWnd = window.GetHwnd();
    EXPECT_EQ(CWindow::FromHandle(hWnd), &window);
    EXPECT_EQ(window.m_nCreates, 1);

    // Rect takes right and bottom edges, so the window was 100 wide; MoveWindow takes a width,
    // here 150. A plain popup has no frame, so the client width given to OnSize is the same 150.
    MoveWindow(hWnd, 10, 10, 150, 60, FALSE);
    EXPECT_EQ(window.m_nLastWidth, 150);
    // What no handler takes gets the default processing.
    EXPECT_EQ(window.GetText(), L"counted");
    EXPECT_TRUE(window.SetText(L"renamed"));
    EXPECT_EQ(window.GetText(), L"renamed");

    // Destruction is synchronous: by the time the call returns, OnDestroy and OnFinalMessage have
    // run once each and the object has dropped its handle.
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_EQ(nDestroys, 1);
    EXPECT_EQ(window.m_nFinalMessages, 1);
    EXPECT_EQ(window.GetHwnd(), nullptr);
    EXPECT_FALSE(IsWindow(hWnd));
}

// A child that looks for its parent's object while it is destroyed with the parent, as a
// control might reach its owner from its own last messages.
bool g_bParentObjectFoundAtChildDestroy = false;
LRESULT CALLBACK ProbingChildProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (nMsg == WM_DESTROY) {
        // The parent's handle is still valid while its children are destroyed, so the lookup can
        // succeed or fail only by whether an object is still bound to it.
        g_bParentObjectFoundAtChildDestroy = CWindow::FromHandle(GetParent(hWnd)) != nullptr;
    }
    return DefWindowProcW(hWnd, nMsg, wParam, lParam);
}

TEST_F(WindowTest, ObjectDestroyedFirstIsUnreachableFromItsWindowsEnd) {
    WNDCLASSW childClass{};
    childClass.lpfnWndProc = ProbingChildProc;
    childClass.hInstance = GetModuleHandleW(nullptr);
    childClass.lpszClassName = L"Lumisect.Test.ProbingChild";
    RegisterClassW(&childClass);

    auto window = std::make_unique<CCountingWindow>();
    ASSERT_TRUE(window->CreateEx(0, kTestClass, L"", WS_POPUP, Rect(0, 0, 50, 50), nullptr, 0));
    const HWND hWnd = window->GetHwnd();
    // An ordinary window without a CWindow object of its own; it is destroyed together with the
    // parent and then runs the probe.
    ASSERT_NE(CreateWindowExW(0, childClass.lpszClassName, L"", WS_CHILD, 0, 0, 10, 10, hWnd,
                              nullptr, childClass.hInstance, nullptr),
              nullptr);
    // Set to true beforehand, so false afterwards proves both that the child's procedure ran and
    // that it found no object.
    g_bParentObjectFoundAtChildDestroy = true;
    // The destructor destroys the window too. It has to unbind the object first, or messages sent
    // during the destruction would reach handlers of an object whose derived part is already gone.
    window.reset();
    // The window went with its object, after the object had let go of it.
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_FALSE(g_bParentObjectFoundAtChildDestroy);
}

TEST_F(WindowTest, AttachedWindowOutlivesItsWrapper) {
    const HWND hWnd = CreateWindowExW(0, L"STATIC", L"kept", WS_POPUP, 0, 0, 10, 10, nullptr,
                                      nullptr, nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    {
        CStatic label;
        // Attach only borrows the handle: the end of label leaves the window alone, and the test
        // destroys it itself.
        label.Attach(hWnd);
        EXPECT_EQ(label.GetText(), L"kept");
        EXPECT_EQ(CWindow::FromHandle(hWnd), nullptr); // wrapped, not bound
    }
    EXPECT_TRUE(IsWindow(hWnd));
    DestroyWindow(hWnd);
}

TEST_F(WindowTest, RefusedCreationLeavesNoWindow) {
    CCountingWindow window;
    window.m_bRefuseCreate = true;
    // The window procedure has already run when the creation is refused, so the object must also
    // drop the handle it had been given by then.
    EXPECT_FALSE(window.CreateEx(0, kTestClass, L"", WS_POPUP, Rect(0, 0, 50, 50), nullptr, 0));
    EXPECT_EQ(window.m_nCreates, 1);
    EXPECT_EQ(window.GetHwnd(), nullptr);
}

// Global, because the failure handler is a plain function that gets nothing but the text.
std::string g_strLastFailure;
void RecordFailure(const char* what) {
    g_strLastFailure = what;
}

TEST_F(WindowTest, ExceptionInAHandlerIsReportedAndStopsAtTheTrampoline) {
    CCountingWindow window;
    ASSERT_TRUE(window.CreateEx(0, kTestClass, L"", WS_POPUP, Rect(0, 0, 50, 50), nullptr, 0));
    g_strLastFailure.clear();
    // The handler applies beyond this test, so the previous one is put back right after the
    // message.
    const CallbackFailureHandler previous = SetCallbackFailureHandler(RecordFailure);
    // The low word of the parameter is the command id 13 that makes OnCommand throw. Send returns
    // only after the handling, so the failure is recorded by the next line.
    window.Send(WM_COMMAND, MAKEWPARAM(13, 0), 0);
    SetCallbackFailureHandler(previous);
    EXPECT_EQ(g_strLastFailure, "command 13 failed");
    // The window goes on working.
    MoveWindow(window.GetHwnd(), 0, 0, 77, 50, FALSE);
    EXPECT_EQ(window.m_nLastWidth, 77);
}

// An edit whose typing is counted, and which swallows "q".
class CCountingEdit : public CEdit {
public:
    int m_nChars = 0;

protected:
    bool OnChar(wchar_t ch, LPARAM) override {
        ++m_nChars;
        // True ends the handling here, false lets the edit's own procedure insert the character.
        return ch == L'q';
    }
};

TEST_F(WindowTest, SubclassForwardsWhatItLeavesAndPutsTheProcedureBack) {
    const HWND hEdit = CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 100, 20, nullptr,
                                       nullptr, nullptr, nullptr);
    ASSERT_NE(hEdit, nullptr);
    // Read before subclassing, as the value that both Unsubclass and the wrapper's destructor have
    // to put back.
    const LONG_PTR original = GetWindowLongPtrW(hEdit, GWLP_WNDPROC);
    {
        CCountingEdit edit;
        ASSERT_TRUE(edit.Subclass(hEdit));
        EXPECT_NE(GetWindowLongPtrW(hEdit, GWLP_WNDPROC), original);
        SendMessageW(hEdit, WM_CHAR, L'x', 1);
        // Both characters are counted, but only x is passed on to the edit, so the text stays "x".
        SendMessageW(hEdit, WM_CHAR, L'q', 1);
        EXPECT_EQ(edit.m_nChars, 2);
        EXPECT_EQ(edit.GetText(), L"x");

        edit.Unsubclass();
        EXPECT_EQ(GetWindowLongPtrW(hEdit, GWLP_WNDPROC), original);
        // Now the q goes straight to the edit: the count stays at 2, and the text becomes the "xq"
        // that is checked further down.
        SendMessageW(hEdit, WM_CHAR, L'q', 1);
        EXPECT_EQ(edit.m_nChars, 2);

        // Subclassed once more, so that the destructor has something to undo.
        ASSERT_TRUE(edit.Subclass(hEdit));
    }
    // The wrapper's end put the procedure back and left the window to its owner.
    EXPECT_TRUE(IsWindow(hEdit));
    EXPECT_EQ(GetWindowLongPtrW(hEdit, GWLP_WNDPROC), original);
    wchar_t text[8]{};
    GetWindowTextW(hEdit, text, 8);
    EXPECT_STREQ(text, L"xq");

    CCountingEdit again;
    ASSERT_TRUE(again.Subclass(hEdit));
    // The window ends while still subclassed. The wrapper must let go with the window's last
    // message, or its destructor would work on a dead handle.
    DestroyWindow(hEdit);
    EXPECT_EQ(again.GetHwnd(), nullptr);
}

TEST_F(WindowTest, ControlWrappersReachTheirControls) {
    // Owns the controls below: destroying it at the end destroys them too, while their wrappers
    // are still in scope.
    const HWND hParent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 300, nullptr,
                                         nullptr, nullptr, nullptr);
    ASSERT_NE(hParent, nullptr);

    CEdit edit;
    ASSERT_TRUE(edit.CreateControl(0, L"EDIT", L"abcdef", WS_CHILD | WS_VISIBLE,
                                   Rect(0, 0, 100, 20), hParent, 7));
    // Positions lie between characters and the end is exclusive: 1 to 3 selects "bc" of "abcdef",
    // so replacing it by X gives "aXdef".
    edit.SetSel(1, 3);
    int nStart = 0;
    int nEnd = 0;
    edit.GetSel(nStart, nEnd);
    EXPECT_EQ(nStart, 1);
    EXPECT_EQ(nEnd, 3);
    edit.ReplaceSel(L"X");
    EXPECT_EQ(edit.GetText(), L"aXdef");
    // The text has 5 characters, so with a limit of 6 the typed 1 still fits and the 2 is refused.
    edit.LimitText(6);
    // Puts the caret at the end without a selection; otherwise the typed character would go in
    // elsewhere.
    edit.SetSel(5, 5);
    edit.Send(WM_CHAR, L'1', 1);
    edit.Send(WM_CHAR, L'2', 1);
    EXPECT_EQ(edit.GetText(), L"aXdef1");
    edit.SetReadOnly(true);
    EXPECT_TRUE(edit.IsReadOnly());

    CComboBox combo;
    ASSERT_TRUE(combo.CreateControl(0, L"COMBOBOX", L"", WS_CHILD | CBS_DROPDOWNLIST,
                                    Rect(0, 30, 100, 130), hParent, 8));
    EXPECT_EQ(combo.AddString(L"Yes"), 0);
    EXPECT_EQ(combo.AddString(L"No"), 1);
    // Adding strings selects nothing, so the list starts without a current entry.
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    combo.SetCurSel(1);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(combo.GetItemText(1), L"No");
    // An index past the two entries gives an empty string, which a caller cannot tell from an
    // empty entry.
    EXPECT_EQ(combo.GetItemText(5), L"");

    CCheckBox check;
    ASSERT_TRUE(check.CreateControl(0, L"BUTTON", L"", WS_CHILD | BS_AUTOCHECKBOX,
                                    Rect(0, 140, 20, 160), hParent, 9));
    EXPECT_FALSE(check.IsChecked());
    // BS_AUTOCHECKBOX lets the button change its own state on a click, without help from the
    // parent.
    check.Click();
    EXPECT_TRUE(check.IsChecked());
    check.SetCheck(false);
    EXPECT_FALSE(check.IsChecked());
    DestroyWindow(hParent);
}

TEST_F(WindowTest, ListViewRowsCellsAndHitTests) {
    const HWND hParent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400,
                                         300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hParent, nullptr);
    CListView list;
    ASSERT_TRUE(list.CreateControl(0, WC_LISTVIEWW, L"",
                                   WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS,
                                   Rect(0, 0, 300, 120), hParent, 1016));
    // The first value is the mask of the bits to change or the bits themselves, here the same, so
    // the other extended styles stay as they are.
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    EXPECT_EQ(list.GetExtendedStyle() & LVS_EX_FULLROWSELECT, DWORD{LVS_EX_FULLROWSELECT});
    EXPECT_EQ(list.InsertColumn(0, L"Order", 38), 0);
    EXPECT_EQ(list.InsertColumn(1, L"Width", 61), 1);
    EXPECT_EQ(list.InsertColumn(2, L"Height", 61), 2);
    EXPECT_EQ(list.GetColumnWidth(1), 61);

    for (int nRow = 0; nRow < 20; ++nRow) {
        // The labels count from 1 and the rows from 0, so row 2 reads "3". Each insertion must
        // return the row asked for, as the cells below are addressed by it.
        ASSERT_EQ(list.InsertItem(nRow, std::to_wstring(nRow + 1)), nRow);
    }
    // Longer than the first buffer GetItemText tries.
    const std::wstring longText(150, L'7');
    EXPECT_TRUE(list.SetItemText(2, 1, longText));
    EXPECT_EQ(list.GetItemText(2, 1), longText);
    EXPECT_EQ(list.GetItemText(2, 0), L"3");
    // The rows behind move up by one: the long text from row 2 is now in row 1, and 19 of the 20
    // rows are left.
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemCount(), 19);
    EXPECT_EQ(list.GetItemText(1, 1), longText);

    EXPECT_EQ(list.GetNextSelected(), -1);
    list.SetSelected(3, true);
    EXPECT_EQ(list.GetNextSelected(), 3);
    // The search starts after the given row, so with row 3 as the only selection nothing follows
    // it.
    EXPECT_EQ(list.GetNextSelected(3), -1);

    RECT cell{};
    ASSERT_TRUE(list.GetSubItemRect(1, 2, cell));
    // Column 2 starts behind the widths of columns 0 and 1: 38 + 61 = 99. This holds while the
    // list is not scrolled sideways.
    EXPECT_EQ(cell.left, 38 + 61);
    EXPECT_EQ(cell.right - cell.left, 61);
    int nColumn = -1;
    // A point just inside the cell measured above must lead back to the same row 1 and column 2.
    EXPECT_EQ(list.HitTest(POINT{cell.left + 5, cell.top + 2}, &nColumn), 1);
    EXPECT_EQ(nColumn, 2);

    // Row 18 is the last of the 19. False asks for the whole row and not just a part of it, so its
    // lower edge must lie within the client area.
    EXPECT_TRUE(list.EnsureVisible(18, false));
    RECT last{};
    ASSERT_TRUE(list.GetItemRect(18, last));
    EXPECT_LE(last.bottom, list.GetClientRect().bottom);
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
    // The same point hits nothing once the rows are gone, and the column has to be overwritten
    // with -1 rather than keep the 2 of the earlier hit.
    EXPECT_EQ(list.HitTest(POINT{cell.left + 5, cell.top + 2}, &nColumn), -1);
    EXPECT_EQ(nColumn, -1);
    DestroyWindow(hParent);
}

TEST_F(WindowTest, AnimationPlaysTheProgressAviOfTheResources) {
    // The animation class exists only after this registration; without it CreateControl would
    // fail.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_ANIMATE_CLASS};
    ASSERT_TRUE(InitCommonControlsEx(&controls));
    const HWND hParent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100,
                                         100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hParent, nullptr);
    CAnimate animation;
    ASSERT_TRUE(animation.CreateControl(0, ANIMATE_CLASSW, L"", WS_CHILD | WS_VISIBLE,
                                        Rect(0, 0, 80, 80), hParent, 1));
    EXPECT_FALSE(animation.Open(9999)); // no such resource
    if (FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_PROGRESS_AVI), L"AVI") == nullptr) {
        // GTEST_SKIP leaves the function at once, so the parent has to be destroyed before it.
        DestroyWindow(hParent);
        GTEST_SKIP() << "the resource script has no AVI " << IDR_PROGRESS_AVI << " yet";
    }
    EXPECT_TRUE(animation.Open(IDR_PROGRESS_AVI));
    EXPECT_TRUE(animation.Play());
    EXPECT_TRUE(animation.Stop());
    animation.Close();
    DestroyWindow(hParent);
}

TEST(Text, WidensAndNarrowsUtf8) {
    // Holds sequences of one to four bytes. C3 97 is U+00D7, for example: 3 * 64 + 23 = 215. The
    // last character lies beyond 16 bits and takes two wchar_t units on Windows.
    const std::string utf8 = "12\" 3/4 \xC3\x97 \xE2\x82\xAC \xF0\x9D\x84\x9E";
    const std::wstring wide = Widen(utf8);
    EXPECT_EQ(wide, L"12\" 3/4 \u00D7 \u20AC \U0001D11E");
    EXPECT_EQ(Narrow(wide), utf8);
    EXPECT_EQ(Widen(""), L"");
    EXPECT_EQ(Narrow(L""), "");
    // The byte FF cannot occur in UTF-8 and becomes the replacement character, while its
    // neighbours survive. The literal is split because the hex escape would otherwise take the b
    // as another digit.
    EXPECT_EQ(Widen("a\xFF" "b"), L"a\uFFFDb");
}

TEST(App, CommandArgumentsFollowTheProgramName) {
    // The blank inside the quotes does not end the program name, and the one between the arguments
    // is kept.
    EXPECT_EQ(CApp::ArgumentsOf(L"\"C:\\Program Files\\Lumisect.exe\" parts list.txt"),
              L"parts list.txt");
    // Without quotes the name ends at the first blank, and the whole run of blanks and tabs behind
    // it is dropped.
    EXPECT_EQ(CApp::ArgumentsOf(L"Lumisect.exe \t C:\\a.txt"), L"C:\\a.txt");
    EXPECT_EQ(CApp::ArgumentsOf(L"Lumisect.exe"), L"");
    EXPECT_EQ(CApp::ArgumentsOf(L"\"Lumisect.exe\""), L"");
    EXPECT_EQ(CApp::ArgumentsOf(L""), L"");
}

TEST(Resources, LoadsStringsOfTheStringTable) {
    EXPECT_EQ(LoadResString(IDS_ABOUTBOX), L"&About Lumisect...");
    // An id without a string gives an empty text and no failure.
    EXPECT_EQ(LoadResString(9999), L"");
}

// The message box of the test, found by its caption the way the program's tests find theirs.
constexpr const wchar_t* kBoxCaption = L"Lumisect framework test";
// Carries the text out of DismissBox, since a timer procedure gets no pointer of the caller's.
std::wstring g_strBoxText;

// Runs inside the message box's own modal loop, which dispatches the timer while the test is
// blocked in ShowMessage.
void CALLBACK DismissBox(HWND, UINT, UINT_PTR nTimer, DWORD) {
    const HWND hBox = FindWindowW(L"#32770", kBoxCaption);
    if (hBox == nullptr) {
        return; // not shown yet: the next tick
    }
    // Stopped before the click, so no further tick comes while the box is closing.
    KillTimer(nullptr, nTimer);
    wchar_t text[256]{};
    GetDlgItemTextW(hBox, 0xFFFF, text, 256);
    g_strBoxText = text;
    // The click ends the box with IDOK; the text has to be read before, as the controls go with
    // the box.
    SendMessageW(GetDlgItem(hBox, IDOK), BM_CLICK, 0, 0);
}

TEST(MessageBox, ShowsTheTextUnderItsCaption) {
    LUMISECT_REQUIRE_DISPLAY();
    g_strBoxText.clear();
    // Without a window the system chooses the timer id and returns it; that value is the one
    // KillTimer needs.
    const UINT_PTR nTimer = SetTimer(nullptr, 0, 20, DismissBox);
    ASSERT_NE(nTimer, 0u);
    const int nResult = ShowMessage(nullptr, L"The width must be between 0 and the main pane width",
                                    kBoxCaption, MB_OK | MB_ICONEXCLAMATION);
    // Usually DismissBox has already stopped the timer and this call just fails; it matters if the
    // box returned without having been found.
    KillTimer(nullptr, nTimer);
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(g_strBoxText, L"The width must be between 0 and the main pane width");
}

} // namespace
