// The decimal dimension field in a dialog, as the main dialog attaches it: typed characters
// sent as WM_CHAR are filtered, refused ones reach OnBadChar and the parent, pasted text is
// not filtered.
#include "WindowTestSupport.h"

#include "app/DimEdit.h"
#include "framework/Dialog.h"

#include <cstring>
#include <string>

namespace {

// Drives a CDimEdit that subclasses a plain EDIT in a dialog built from a template in memory. For
// every test the fixture creates a new dialog, whose OnInitDialog attaches and configures the
// field. TypeInto then sends messages straight to the field's window, so a refusal has already
// been counted when it returns. The results are read from the field's text, from the OnBadChar
// count in m_field and from the notification record in the dialog. Both counters run on for the
// whole test, so checks use differences or running totals.
constexpr int kFieldId = 1017;

// Adds a count to the base handling instead of replacing it, so a refusal still takes its usual
// course through CDimEdit.
class CCountingDimEdit : public CDimEdit {
public:
    void OnBadChar() override {
        ++m_nBadChars;
        CDimEdit::OnBadChar();
    }
    int m_nBadChars = 0;
};

// Attaches the field in OnInitDialog as the main dialog does, and answers the field's
// refused-character notification with -1 (no beep), noting what it carried.
class CFieldDialog : public CDialog {
public:
    explicit CFieldDialog(const DLGTEMPLATE* pTemplate) : CDialog(pTemplate) {}

    CCountingDimEdit m_field;
    int m_nNotifications = 0;
    int m_nNotifiedId = 0;
    HWND m_hNotifiedWindow = nullptr;

protected:
    bool OnInitDialog() override {
        m_field.SubclassDlgItem(GetHwnd(), kFieldId);
        m_field.AllowDecimalPoint(true);
        m_field.AllowMinus(false);
        return true;
    }
    bool OnMessage(UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        // WM_COMMAND has the notification code in the high word of wParam, the control id in the
        // low word and the control's window in lParam. The edit's standard notifications, such as
        // EN_CHANGE (0x0300), do not match and go on to the base class.
        if (nMsg == WM_COMMAND && HIWORD(wParam) == 0x8000) {
            ++m_nNotifications;
            m_nNotifiedId = LOWORD(wParam);
            m_hNotifiedWindow = reinterpret_cast<HWND>(lParam);
            result = -1;
            return true;
        }
        return CDialog::OnMessage(nMsg, wParam, lParam, result);
    }
};

CDialogTemplate FieldTemplate() {
    CDialogTemplate dialog(WS_POPUP | WS_CAPTION, 120, 30, L"Dimension field");
    dialog.AddItem(L"EDIT", kFieldId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 5, 5, 100, 12);
    return dialog;
}

class DimEditTest : public testing::Test {
protected:
    void SetUp() override {
        LUMISECT_REQUIRE_DISPLAY();
        ASSERT_TRUE(m_dialog.Create());
        m_hField = m_dialog.GetDlgItem(kFieldId);
        // Shows that OnInitDialog really attached m_field to this window; otherwise the tests
        // would be typing into an unfiltered edit.
        ASSERT_EQ(m_dialog.m_field.GetHwnd(), m_hField);
    }

    // Sets the text, selects [nStart, nEnd) (nEnd -1: the caret at nStart) and types ch.
    void TypeInto(const wchar_t* pszText, int nStart, int nEnd, wchar_t ch) const {
        // Setting the text sends no WM_CHAR, so the starting text of a case does not pass through
        // the filter.
        SetWindowTextW(m_hField, pszText);
        // EM_SETSEL takes an end of -1 as the end of the text, so -1 must not be passed on. For
        // "12" with nStart 1 the selection becomes (1, 1) and typing 0 gives "102"; a raw -1 would
        // select the "2" and give "10".
        SendMessageW(m_hField, EM_SETSEL, static_cast<WPARAM>(nStart),
                     nEnd < 0 ? nStart : nEnd);
        SendMessageW(m_hField, WM_CHAR, ch, 1);
    }
    std::wstring Text() const { return m_dialog.m_field.GetText(); }
    int BadChars() const { return m_dialog.m_field.m_nBadChars; }

    // Must be declared before m_dialog, whose initializer calls m_template.Get(); members are
    // initialized in order of declaration.
    CDialogTemplate m_template = FieldTemplate();
    CFieldDialog m_dialog{m_template.Get()};
    HWND m_hField = nullptr;
};

struct TypingCase {
    const char* what;
    bool bAllowMinus;
    const wchar_t* pszText;
    int nStart;
    int nEnd;
    wchar_t ch;
    const wchar_t* pszExpected;
    bool bRefused;
};

TEST_F(DimEditTest, TypedCharactersAreFilteredAndRefusedOnesReported) {
    // A point is refused while the text holds one, even when the selection it would replace is
    // that very point. A minus is judged by where the selection starts: over (0, 1) of "12" it
    // replaces the "1" and leaves "-2".
    const TypingCase cases[] = {
        {"digit", false, L"12", 2, -1, L'3', L"123", false},
        {"digit inside", false, L"12", 1, -1, L'0', L"102", false},
        {"first point", false, L"12", 2, -1, L'.', L"12.", false},
        {"backspace", false, L"12", 2, -1, L'\b', L"1", false},
        {"letter", false, L"12", 2, -1, L'x', L"12", true},
        {"blank", false, L"12", 2, -1, L' ', L"12", true},
        {"minus not allowed", false, L"12", 0, -1, L'-', L"12", true},
        {"second point", false, L"1.5", 3, -1, L'.', L"1.5", true},
        {"point over the selected point", false, L"1.5", 1, 2, L'.', L"1.5", true},
        {"comma", false, L"12", 2, -1, L',', L"12", true},
        {"minus at the start", true, L"12", 0, -1, L'-', L"-12", false},
        {"minus over a selection from 0", true, L"12", 0, 1, L'-', L"-2", false},
        {"minus inside", true, L"12", 1, -1, L'-', L"12", true},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one field, so each sets the minus option again, and the counters are
        // compared with their values before the key.
        m_dialog.m_field.AllowMinus(c.bAllowMinus);
        const int nBadBefore = BadChars();
        const int nNotifiedBefore = m_dialog.m_nNotifications;
        TypeInto(c.pszText, c.nStart, c.nEnd, c.ch);
        EXPECT_EQ(Text(), c.pszExpected);
        EXPECT_EQ(BadChars() - nBadBefore, c.bRefused ? 1 : 0);
        EXPECT_EQ(m_dialog.m_nNotifications - nNotifiedBefore, c.bRefused ? 1 : 0);
    }
}

TEST_F(DimEditTest, ARefusedCharacterTellsTheParentWhichField) {
    TypeInto(L"", 0, -1, L'a');
    // The dialog keeps the id and window of the latest notification, so they are checked after it
    // is certain that exactly one came.
    ASSERT_EQ(m_dialog.m_nNotifications, 1);
    EXPECT_EQ(m_dialog.m_nNotifiedId, kFieldId);
    EXPECT_EQ(m_dialog.m_hNotifiedWindow, m_hField);
}

TEST_F(DimEditTest, ConfigurationSwitchesThePointAndTheFilter) {
    m_dialog.m_field.AllowDecimalPoint(false);
    TypeInto(L"12", 2, -1, L'.');
    EXPECT_EQ(Text(), L"12");
    EXPECT_EQ(BadChars(), 1);

    // Pass-through overrides the point setting too: decimal points are still switched off here,
    // yet a second one is accepted and the count stays at 1.
    m_dialog.m_field.SetPassThrough(true);
    TypeInto(L"12", 2, -1, L'a');
    EXPECT_EQ(Text(), L"12a");
    TypeInto(L"1.2", 3, -1, L'.');
    EXPECT_EQ(Text(), L"1.2.");
    EXPECT_EQ(BadChars(), 1);

    m_dialog.m_field.SetPassThrough(false);
    TypeInto(L"12", 2, -1, L'a');
    EXPECT_EQ(Text(), L"12");
    EXPECT_EQ(BadChars(), 2);
}

TEST_F(DimEditTest, PastedTextIsNotFiltered) {
    SetWindowTextW(m_hField, L"1.5");
    SendMessageW(m_hField, EM_SETSEL, 3, 3);
    SendMessageW(m_hField, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L" -x."));
    EXPECT_EQ(Text(), L"1.5 -x.");

    // The clipboard's way in, by WM_PASTE and by the Ctrl+V character the edit turns into one.
    const std::wstring clip = L"ab.c";
    // SetClipboardData needs a movable block, and CF_UNICODETEXT ends with a null, hence size() +
    // 1.
    const HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE, (clip.size() + 1) * sizeof(wchar_t));
    ASSERT_NE(hBlock, nullptr);
    std::memcpy(GlobalLock(hBlock), clip.c_str(), (clip.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(hBlock);
    ASSERT_TRUE(OpenClipboard(m_dialog.GetHwnd()));
    EmptyClipboard();
    // On success the system owns the block, so it is not freed here.
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, hBlock), nullptr);
    CloseClipboard();

    SetWindowTextW(m_hField, L"1.5");
    SendMessageW(m_hField, EM_SETSEL, 3, 3);
    SendMessageW(m_hField, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(), L"1.5ab.c");
    // The first paste left the caret behind its text, so this one appends a second "ab.c". The
    // Ctrl+V character itself must not count as refused either.
    SendMessageW(m_hField, WM_CHAR, 0x16, 1);
    EXPECT_EQ(Text(), L"1.5ab.cab.c");
    EXPECT_EQ(BadChars(), 0);
}

} // namespace
