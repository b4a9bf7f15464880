// The fraction edit control in a dialog, driven with the messages the keyboard and the
// dialog send: what its fields show and read, how typing is filtered, how the focus walks
// through its fields and on, and how it looks disabled or read-only.
#include "WindowTestSupport.h"

#include "framework/Dialog.h"
#include "measure/FractionEditCtl.h"
#include "measure/FractionFields.h"

#include <string>

namespace {

// Checks the fraction control and its three child edits (whole, numerator, denominator) inside a
// dialog, where a plain edit on each side shows when the focus has left the control. The fixture
// registers the window classes, creates and shows the dialog, then looks up the control's object
// and the child windows. Most tests send messages straight to a field with Type and Press and read
// the outcome at once. Where the dialog's own keyboard handling matters, keys are posted and
// PumpUntil runs until the expected state is reached.
constexpr int kBeforeId = 10;
constexpr int kFractionId = 5100;
constexpr int kAfterId = 11;

CDialogTemplate FractionTemplate() {
    CDialogTemplate dialog(WS_POPUP | WS_CAPTION, 200, 40, L"Fraction field");
    dialog.AddItem(L"EDIT", kBeforeId, WS_BORDER | WS_TABSTOP, 5, 5, 40, 12);
    // The order of the items is the tab order, so the control has to stand between the two edits
    // for the tests of leaving it at either end.
    dialog.AddItem(CFractionEditCtl::kClassName, kFractionId, WS_TABSTOP, 50, 5, 90, 14);
    dialog.AddItem(L"EDIT", kAfterId, WS_BORDER | WS_TABSTOP, 150, 5, 40, 12);
    return dialog;
}

std::wstring TextOf(HWND hWnd) {
    // Starts zeroed, so an empty field or a failed read gives an empty string.
    wchar_t text[64]{};
    GetWindowTextW(hWnd, text, 64);
    return text;
}

class FractionEditTest : public testing::Test {
protected:
    void SetUp() override {
        LUMISECT_REQUIRE_DISPLAY();
        // Has to come before Create: a dialog cannot be created from a template that names an
        // unregistered window class.
        ASSERT_TRUE(CFractionEditCtl::RegisterWindowClasses());
        ASSERT_TRUE(m_dialog.Create());
        m_dialog.Show(SW_SHOW);
        m_hControl = m_dialog.GetDlgItem(kFractionId);
        m_pControl = CFractionEditCtl::FromHandle(m_hControl);
        ASSERT_NE(m_pControl, nullptr) << "the template's control has no object";
        m_hWhole = GetDlgItem(m_hControl, CFractionEditCtl::kWholeId);
        m_hNumerator = GetDlgItem(m_hControl, CFractionEditCtl::kNumeratorId);
        m_hDenominator = GetDlgItem(m_hControl, CFractionEditCtl::kDenominatorId);
        ASSERT_TRUE(m_hWhole && m_hNumerator && m_hDenominator);
    }

    // Writes the texts directly, without WM_CHAR, so it can store what the key filter would
    // refuse, such as the "x" used to mark fields as stale.
    void SetFields(const wchar_t* pszWhole, const wchar_t* pszNumerator,
                   const wchar_t* pszDenominator) const {
        SetWindowTextW(m_hWhole, pszWhole);
        SetWindowTextW(m_hNumerator, pszNumerator);
        SetWindowTextW(m_hDenominator, pszDenominator);
    }
    // Focus on a field with the caret at a character position.
    static void PlaceCaret(HWND hField, int nPosition) {
        SetFocus(hField);
        // Equal start and end give an empty selection, that is, just a caret.
        SendMessageW(hField, EM_SETSEL, static_cast<WPARAM>(nPosition), nPosition);
    }
    // A sent message skips the queue and with it the dialog's keyboard handling and the
    // translation of keys to characters. Type therefore reaches the field's WM_CHAR handling alone
    // and Press its WM_KEYDOWN handling alone.
    static void Type(HWND hField, wchar_t ch) { SendMessageW(hField, WM_CHAR, ch, 1); }
    static void Press(HWND hField, UINT nKey) { SendMessageW(hField, WM_KEYDOWN, nKey, 1); }
    // Has the control erase its background into a small memory bitmap and reads one pixel back, so
    // the result does not depend on what is on the screen.
    COLORREF BackgroundColour() const {
        const HDC hScreen = GetDC(nullptr);
        const HDC hMemory = CreateCompatibleDC(hScreen);
        // Compatible with the screen DC, not the memory DC: a new memory DC holds a 1x1 monochrome
        // bitmap, and one made to match it would lose the colour.
        const HBITMAP hBitmap = CreateCompatibleBitmap(hScreen, 4, 4);
        const HGDIOBJ hOld = SelectObject(hMemory, hBitmap);
        SendMessageW(m_hControl, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hMemory), 0);
        const COLORREF colour = GetPixel(hMemory, 1, 1);
        // The bitmap must be out of the DC before it can be deleted.
        SelectObject(hMemory, hOld);
        DeleteObject(hBitmap);
        DeleteDC(hMemory);
        ReleaseDC(nullptr, hScreen);
        return colour;
    }

    // Declared before m_dialog, which is built from it.
    CDialogTemplate m_template = FractionTemplate();
    CDialog m_dialog{m_template.Get()};
    HWND m_hControl = nullptr;
    CFractionEditCtl* m_pControl = nullptr;
    HWND m_hWhole = nullptr;
    HWND m_hNumerator = nullptr;
    HWND m_hDenominator = nullptr;
};

TEST_F(FractionEditTest, SetValueSplitsTheValueOverTheFields) {
    struct Case {
        double value;
        const wchar_t* whole;
        const wchar_t* numerator;
        const wchar_t* denominator;
    };
    // The fraction is expected in lowest terms and cut down to a 32nd, not rounded: 0.3 * 32 = 9.6
    // gives 9/32, and 0.02 * 32 = 0.64 gives no fraction at all. 12.75 is 24/32, shown as 3/4.
    for (const Case& c : {Case{12.75, L"12", L"3", L"4"}, Case{12, L"12", L"", L""},
                          Case{0.02, L"0", L"", L""}, Case{0.3, L"0", L"9", L"32"}}) {
        // Stale text in all the fields proves that SetValue also clears the ones it has nothing
        // for.
        SetFields(L"x", L"x", L"x");
        m_pControl->SetValue(c.value);
        EXPECT_EQ(TextOf(m_hWhole), c.whole) << c.value;
        EXPECT_EQ(TextOf(m_hNumerator), c.numerator) << c.value;
        EXPECT_EQ(TextOf(m_hDenominator), c.denominator) << c.value;
    }
}

TEST_F(FractionEditTest, GetValueReadsTheFields) {
    SetFields(L"12", L"3", L"4");
    EXPECT_EQ(m_pControl->GetValue(), 12.75);
    // A numerator without a denominator adds nothing, and below a blank whole field counts as 0.
    // The expected values are exact in binary, so plain equality will do.
    SetFields(L"12", L"3", L"");
    EXPECT_EQ(m_pControl->GetValue(), 12);
    SetFields(L"", L"1", L"2");
    EXPECT_EQ(m_pControl->GetValue(), 0.5);
}

TEST_F(FractionEditTest, DenominatorKeysSetTheirDenominatorAndMoveOn) {
    const HWND hAfter = m_dialog.GetDlgItem(kAfterId);
    // One key picks the whole denominator: 1 stands for 16 and 3 for 32, so no second digit is
    // typed and the focus can move on at once.
    for (const auto& [key, text] : {std::pair{L'1', L"16"}, std::pair{L'2', L"2"},
                                    std::pair{L'3', L"32"}, std::pair{L'4', L"4"},
                                    std::pair{L'8', L"8"}}) {
        SetWindowTextW(m_hDenominator, L"");
        SetFocus(m_hDenominator);
        Type(m_hDenominator, key);
        EXPECT_EQ(TextOf(m_hDenominator), text) << static_cast<char>(key);
        EXPECT_EQ(GetFocus(), hAfter) << static_cast<char>(key);
    }
}

TEST_F(FractionEditTest, DenominatorRefusesEveryOtherKey) {
    for (wchar_t key : {L'5', L'0', L'9', L'\b', L'a', L'-', L'\x16' /* Ctrl+V */}) {
        SetWindowTextW(m_hDenominator, L"4");
        // With the caret behind the "4", a backspace that got through would delete it and show up
        // in the text.
        PlaceCaret(m_hDenominator, 1);
        Type(m_hDenominator, key);
        EXPECT_EQ(TextOf(m_hDenominator), L"4") << static_cast<int>(key);
        EXPECT_EQ(GetFocus(), m_hDenominator) << static_cast<int>(key);
    }
}

TEST_F(FractionEditTest, DeleteStillEditsTheDenominator) {
    SetFields(L"12", L"1", L"32");
    PlaceCaret(m_hDenominator, 1);
    // Delete arrives as a key-down and not as a character, so the refusal of characters does not
    // cover it. From "32" with the caret at 1 it leaves "3", a denominator no key offers, and
    // GetValue still divides by it.
    Press(m_hDenominator, VK_DELETE);
    EXPECT_EQ(TextOf(m_hDenominator), L"3");
    EXPECT_DOUBLE_EQ(m_pControl->GetValue(), 12 + 1.0 / 3);
}

TEST_F(FractionEditTest, WholeAndNumeratorTakeDigitsAndControlKeysOnly) {
    SetFocus(m_hWhole);
    // The digits build "125" while the characters between them are dropped; the final backspace
    // then works as an edit key and leaves "12".
    for (wchar_t key : {L'1', L'a', L'.', L' ', L'\r', L'-', L'2', L'5', L'\b'}) {
        Type(m_hWhole, key);
    }
    EXPECT_EQ(TextOf(m_hWhole), L"12");
    EXPECT_EQ(GetFocus(), m_hWhole); // "." and the blank move nothing

    SetFocus(m_hNumerator);
    for (wchar_t key : {L'1', L'2', L'3'}) {
        Type(m_hNumerator, key);
    }
    EXPECT_EQ(TextOf(m_hNumerator), L"12"); // two characters at most
}

TEST_F(FractionEditTest, ArrowsAtTheEndsOfAFieldCrossToItsNeighbour) {
    SetFields(L"12", L"3", L"4");
    // "12" has two characters, so position 1 lies inside the text and position 2 at its end, where
    // Right crosses over.
    PlaceCaret(m_hWhole, 1);
    Press(m_hWhole, VK_RIGHT);
    EXPECT_EQ(GetFocus(), m_hWhole) << "the caret was inside the text";

    PlaceCaret(m_hWhole, 2);
    Press(m_hWhole, VK_RIGHT);
    EXPECT_EQ(GetFocus(), m_hNumerator);

    PlaceCaret(m_hNumerator, 0);
    Press(m_hNumerator, VK_LEFT);
    EXPECT_EQ(GetFocus(), m_hWhole);

    // With all text selected the caret's end counts, not the selection's: EM_SETSEL puts
    // the caret at its second position.
    SetFocus(m_hWhole);
    SendMessageW(m_hWhole, EM_SETSEL, 2, 0);
    Press(m_hWhole, VK_RIGHT);
    EXPECT_EQ(GetFocus(), m_hWhole) << "the caret stood at the start";
    SendMessageW(m_hWhole, EM_SETSEL, 0, 2);
    Press(m_hWhole, VK_RIGHT);
    EXPECT_EQ(GetFocus(), m_hNumerator) << "the caret stood at the end";

    // Nothing beyond the outer fields.
    PlaceCaret(m_hWhole, 0);
    Press(m_hWhole, VK_LEFT);
    EXPECT_EQ(GetFocus(), m_hWhole);
    // The denominator holds one character, so this is its end. Unlike Tab, the arrows do not leave
    // the control.
    PlaceCaret(m_hDenominator, 1);
    Press(m_hDenominator, VK_RIGHT);
    EXPECT_EQ(GetFocus(), m_hDenominator);
}

TEST_F(FractionEditTest, TabWalksTheFieldsSelectingTheirTextAndLeavesAtTheEnds) {
    SetFields(L"12", L"31", L"32");
    SetFocus(m_hWhole);
    Type(m_hWhole, L'\t');
    EXPECT_EQ(GetFocus(), m_hNumerator);
    // 9 is beyond both expected ends, so a message that filled in nothing would fail the checks.
    DWORD dwStart = 9;
    DWORD dwEnd = 9;
    SendMessageW(m_hNumerator, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart),
                 reinterpret_cast<LPARAM>(&dwEnd));
    EXPECT_EQ(dwStart, 0u);
    EXPECT_EQ(dwEnd, 2u);

    {
        // Shift is meant to be held for this block alone; the Tab after it has to go forwards.
        const CHeldKeys shift({VK_SHIFT});
        Type(m_hNumerator, L'\t');
        EXPECT_EQ(GetFocus(), m_hWhole);
        Type(m_hWhole, L'\t');
        EXPECT_EQ(GetFocus(), m_dialog.GetDlgItem(kBeforeId));
    }
    SetFocus(m_hDenominator);
    Type(m_hDenominator, L'\t');
    EXPECT_EQ(GetFocus(), m_dialog.GetDlgItem(kAfterId));
}

TEST_F(FractionEditTest, TabKeysThroughTheDialogEnterWalkAndLeaveTheControl) {
    // Posted key-downs go through the dialog keyboard handling as typed ones do.
    const HWND hBefore = m_dialog.GetDlgItem(kBeforeId);
    const HWND hAfter = m_dialog.GetDlgItem(kAfterId);
    SetFocus(hBefore);
    for (HWND hExpected : {m_hWhole, m_hNumerator, m_hDenominator, hAfter}) {
        // Posted to whichever window has the focus, so each step starts where the one before
        // ended.
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
        EXPECT_TRUE(PumpUntil([&] { return GetFocus() == hExpected; }))
            << "focus on id " << GetDlgCtrlID(GetFocus()) << ", expected id "
            << GetDlgCtrlID(hExpected);
    }
}

TEST_F(FractionEditTest, FocusOnTheControlGoesToTheWholeFieldWithItsTextSelected) {
    SetFields(L"125", L"", L"");
    // Moves the focus outside first, so that the next call is a real change of focus into the
    // control.
    SetFocus(m_dialog.GetDlgItem(kBeforeId));
    SetFocus(m_hControl);
    EXPECT_EQ(GetFocus(), m_hWhole);
    DWORD dwStart = 9;
    DWORD dwEnd = 9;
    SendMessageW(m_hWhole, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart),
                 reinterpret_cast<LPARAM>(&dwEnd));
    EXPECT_EQ(dwStart, 0u);
    EXPECT_EQ(dwEnd, 3u);
}

TEST_F(FractionEditTest, DisablingGreysTheFieldsAndTheBackground) {
    EXPECT_EQ(BackgroundColour(), GetSysColor(COLOR_WINDOW));
    // Windows does not set the disabled style on the children of a disabled window, and
    // IsWindowEnabled looks at the window's own style. The fields report disabled because the
    // control passes the state on.
    EnableWindow(m_hControl, FALSE);
    for (HWND hField : {m_hWhole, m_hNumerator, m_hDenominator}) {
        EXPECT_FALSE(IsWindowEnabled(hField));
    }
    EXPECT_EQ(BackgroundColour(), GetSysColor(COLOR_BTNFACE));
    EnableWindow(m_hControl, TRUE);
    for (HWND hField : {m_hWhole, m_hNumerator, m_hDenominator}) {
        EXPECT_TRUE(IsWindowEnabled(hField));
    }
    EXPECT_EQ(BackgroundColour(), GetSysColor(COLOR_WINDOW));
}

TEST_F(FractionEditTest, ReadOnlyMessageLocksTheFields) {
    SetFields(L"12", L"3", L"4");
    EXPECT_EQ(SendMessageW(m_hControl, CFractionEditCtl::kSetReadOnlyMessage, 1, 0), 1);
    for (HWND hField : {m_hWhole, m_hNumerator, m_hDenominator}) {
        EXPECT_NE(GetWindowLongPtrW(hField, GWL_STYLE) & ES_READONLY, 0);
    }
    EXPECT_EQ(BackgroundColour(), GetSysColor(COLOR_BTNFACE));
    // If the lock failed, these keys would show: 7 would make "127", and 8 would replace the
    // denominator, since it is one of the keys that pick one.
    PlaceCaret(m_hWhole, 2);
    Type(m_hWhole, L'7');
    PlaceCaret(m_hDenominator, 1);
    Type(m_hDenominator, L'8');
    EXPECT_EQ(TextOf(m_hWhole), L"12");
    EXPECT_EQ(TextOf(m_hDenominator), L"4");

    EXPECT_EQ(SendMessageW(m_hControl, CFractionEditCtl::kSetReadOnlyMessage, 0, 0), 1);
    EXPECT_EQ(GetWindowLongPtrW(m_hWhole, GWL_STYLE) & ES_READONLY, 0);
    EXPECT_EQ(BackgroundColour(), GetSysColor(COLOR_WINDOW));
}

TEST_F(FractionEditTest, FieldsStandWhereTheLayoutPutsThem) {
    EXPECT_NE(GetWindowLongPtrW(m_hControl, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    EXPECT_NE(GetWindowLongPtrW(m_hControl, GWL_EXSTYLE) & WS_EX_NOPARENTNOTIFY, 0);
    MoveWindow(m_hControl, 0, 0, 157, 25, TRUE);
    RECT client{};
    GetClientRect(m_hControl, &client);
    SIZE slash{};
    const HDC hDC = GetDC(m_hControl);
    // Measured with the font the DC comes with, none being selected here. The rectangles agree if
    // the control arrives at the same slash width.
    GetTextExtentPoint32W(hDC, L"/", 1, &slash);
    ReleaseDC(m_hControl, hDC);
    ASSERT_GT(slash.cx, 0);
    const lumisect::FractionLayout layout =
        lumisect::LayOutFractionFields(client.right, client.bottom, slash.cx,
                                       GetSystemMetrics(SM_CYEDGE));
    const auto placed = [&](HWND hField) {
        RECT rect{};
        GetWindowRect(hField, &rect);
        // A RECT is mapped as its two corner points, from screen coordinates to the control's
        // client area, in which the layout is given.
        MapWindowPoints(HWND_DESKTOP, m_hControl, reinterpret_cast<POINT*>(&rect), 2);
        return lumisect::RectEdges{rect.left, rect.top, rect.right, rect.bottom};
    };
    EXPECT_EQ(placed(m_hWhole), layout.whole);
    EXPECT_EQ(placed(m_hNumerator), layout.numerator);
    EXPECT_EQ(placed(m_hDenominator), layout.denominator);
    // Ties the layout to a figure worked out here, since the checks above compare it with the
    // control's own placement. With a client width of 153 and a slash of 4 it is (153 - 8) / 2 =
    // 72.
    EXPECT_EQ(layout.whole.right, (client.right - 2 * slash.cx) / 2); // not vacuous
}

TEST_F(FractionEditTest, FontGoesToTheFields) {
    // The dialog gave its font to the control at creation.
    const auto dialogFont = SendMessageW(m_dialog.GetHwnd(), WM_GETFONT, 0, 0);
    // WM_GETFONT answers 0 for the system font, so without this check the next one could pass on
    // two zeros.
    ASSERT_NE(dialogFont, 0);
    EXPECT_EQ(SendMessageW(m_hNumerator, WM_GETFONT, 0, 0), dialogFont);
    // A stock font needs no deletion, so it may stay set in the fields when the test ends.
    const HGDIOBJ hOther = GetStockObject(ANSI_FIXED_FONT);
    SendMessageW(m_hControl, WM_SETFONT, reinterpret_cast<WPARAM>(hOther), TRUE);
    for (HWND hField : {m_hWhole, m_hNumerator, m_hDenominator}) {
        EXPECT_EQ(SendMessageW(hField, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(hOther));
    }
}

TEST_F(FractionEditTest, EscapeInAFieldClosesTheDialogNotTheControl) {
    // Kept in a local because the check below needs the handle after the window is gone.
    const HWND hDlg = m_dialog.GetHwnd();
    SetFocus(m_hNumerator);
    PostMessageW(m_hNumerator, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hDlg); }));
}

TEST_F(FractionEditTest, CreatedControlIsItsOwnersObject) {
    const RECT rect{10, 40, 120, 60};
    HWND hCreated = nullptr;
    {
        // The block ends the object's life while the dialog lives on, so the check after it shows
        // that the destructor, and not the parent, destroyed the window.
        CFractionEditCtl control;
        ASSERT_TRUE(control.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect,
                                   m_dialog.GetHwnd(), 5103));
        hCreated = control.GetHwnd();
        // FromHandle has to return the caller's own object, not another one made for the window as
        // happens with a template's control.
        EXPECT_EQ(CFractionEditCtl::FromHandle(hCreated), &control);
        EXPECT_EQ(GetDlgCtrlID(hCreated), 5103);
        control.SetValue(2.5);
        EXPECT_EQ(TextOf(GetDlgItem(hCreated, CFractionEditCtl::kNumeratorId)), L"1");
        EXPECT_EQ(control.GetValue(), 2.5);
    }
    EXPECT_FALSE(IsWindow(hCreated));
}

} // namespace
