// In-place editing of the part list's cells in the real main dialog, created modeless from
// the program's template: the list is double-clicked with real mouse messages, the editor is
// typed into and left by moving the focus, and the message boxes of refused values are found
// by caption and dismissed.
#include "MainDlgHarness.h"

#include "app/ImageButtons.h"
#include "app/MainDlg.h"
#include "app/ProcessData.h"
#include "framework/Controls.h"
#include "framework/Text.h"
#include "measure/FractionEditCtl.h"
#include "res/resource.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace lumisect_test;
using lumisect::DimensionFormat;
using lumisect::ImageButton;

constexpr const wchar_t* kWidthMessage = L"The width must be between 0 and the main pane width";
constexpr const wchar_t* kHeightMessage =
    L"The height must be between 0 and the main pane height";

// A rectangle as its four edges, which GoogleTest compares and prints.
std::array<LONG, 4> Edges(const RECT& rc) {
    return {rc.left, rc.top, rc.right, rc.bottom};
}

class CellEditingTest : public testing::Test {
protected:
    void SetUp() override {
        LUMISECT_REQUIRE_DISPLAY();
        DeleteSettingsKeys();
        ASSERT_TRUE(CFractionEditCtl::RegisterWindowClasses());
        m_pDlg = std::make_unique<CTestMainDlg>();
        ASSERT_TRUE(m_pDlg->Create(nullptr));
        m_hDlg = m_pDlg->GetHwnd();
        m_list.Attach(m_hDlg, IDC_LIST_PARTS);
        PumpWaitingMessages();
        // The default main pane is 1000 x 1000.
        AddPart(L"250", L"120.5", false);
        AddPart(L"300", L"100", true);
        // Filling the main pane fields at start marked them typed in; their checks run when
        // they first lose the focus, and withdraw the result. Let that happen now.
        SetFocus(Item(IDC_MAIN_WIDTH));
        SetFocus(Item(IDC_MAIN_HEIGHT));
        SetFocus(Item(IDC_ROTATION));
        PumpWaitingMessages();
        m_pDlg->SetResultReady(true);
    }
    void TearDown() override {
        if (m_pDlg && m_pDlg->IsWindow()) {
            m_pDlg->DestroyWindow();
        }
        m_pDlg.reset();
        DeleteSettingsKeys();
    }

    HWND Item(int nId) const { return GetDlgItem(m_hDlg, nId); }
    HWND List() const { return m_list.GetHwnd(); }
    std::wstring Text(HWND hWnd) const {
        wchar_t text[128]{};
        GetWindowTextW(hWnd, text, 128);
        return text;
    }
    std::wstring Cell(int nRow, int nColumn) const { return m_list.GetItemText(nRow, nColumn); }
    void Press(ImageButton button) const {
        const lumisect::RectEdges& rc = lumisect::ImageButtonRect(button);
        SendMessageW(m_hDlg, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.left, rc.top));
        SendMessageW(m_hDlg, WM_LBUTTONUP, 0, MAKELPARAM(rc.left, rc.top));
    }
    void AddPart(const wchar_t* pszWidth, const wchar_t* pszHeight, bool bRotation) const {
        SetDlgItemTextW(m_hDlg, IDC_PART_WIDTH, pszWidth);
        SetDlgItemTextW(m_hDlg, IDC_PART_HEIGHT, pszHeight);
        SendMessageW(Item(IDC_ROTATION), BM_SETCHECK, bRotation ? BST_CHECKED : BST_UNCHECKED,
                     0);
        Press(ImageButton::Add);
    }
    RECT CellRect(int nRow, int nColumn) const {
        RECT rc{};
        EXPECT_TRUE(m_list.GetSubItemRect(nRow, nColumn, rc));
        return rc;
    }
    // A double click on the cell as the mouse delivers it to the list: a press and a
    // release, then the double click and its release.
    void DoubleClick(int nRow, int nColumn) const {
        const RECT rc = CellRect(nRow, nColumn);
        const LPARAM point = MAKELPARAM(rc.left + 4, (rc.top + rc.bottom) / 2);
        // The list tracks the press until the release, which waits in the queue.
        PostMessageW(List(), WM_LBUTTONUP, 0, point);
        SendMessageW(List(), WM_LBUTTONDOWN, MK_LBUTTON, point);
        PumpWaitingMessages();
        SendMessageW(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, point);
        SendMessageW(List(), WM_LBUTTONUP, 0, point);
    }
    HWND CellEdit() const { return GetDlgItem(List(), IDC_CELL_EDIT); }
    HWND CellCombo() const { return GetDlgItem(List(), IDC_CELL_COMBO); }
    // Keys typed into the focused editor; its text was selected, so they replace it.
    static void Type(const wchar_t* pszKeys) {
        for (const wchar_t* p = pszKeys; *p != L'\0'; ++p) {
            SendMessageW(GetFocus(), WM_CHAR, *p, 1);
        }
    }
    // The user clicks elsewhere: the editor loses the focus and commits.
    void LeaveEditor() const {
        SetFocus(Item(IDC_ROTATION));
        PumpWaitingMessages();
    }
    RECT RectInList(HWND hWnd) const {
        RECT rc{};
        GetWindowRect(hWnd, &rc);
        MapWindowPoints(HWND_DESKTOP, List(), reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }
    // Edits one cell with the edit box and leaves it, message boxes dismissed.
    void EditCell(int nRow, int nColumn, const wchar_t* pszKeys) {
        DoubleClick(nRow, nColumn);
        ASSERT_NE(CellEdit(), nullptr);
        Type(pszKeys);
        CBoxWatcher watcher;
        LeaveEditor();
        PumpUntil([&] { return CellEdit() == nullptr; });
    }

    std::unique_ptr<CTestMainDlg> m_pDlg;
    HWND m_hDlg = nullptr;
    CListView m_list;
};

TEST_F(CellEditingTest, WidthEditorCoversTheCellAndCommitsTheTypedTextOnFocusLoss) {
    DoubleClick(0, 1);
    const HWND hEdit = CellEdit();
    ASSERT_NE(hEdit, nullptr);
    EXPECT_EQ(GetParent(hEdit), List());
    EXPECT_EQ(GetFocus(), hEdit);
    EXPECT_EQ(Text(hEdit), L"250");
    EXPECT_EQ(Edges(RectInList(hEdit)), Edges(CellRect(0, 1)));
    EXPECT_EQ(SendMessageW(hEdit, WM_GETFONT, 0, 0), SendMessageW(m_hDlg, WM_GETFONT, 0, 0));
    // The double click's first click loaded the row into the entry fields.
    EXPECT_EQ(Text(Item(IDC_PART_WIDTH)), L"250");

    Type(L"12.50");
    EXPECT_EQ(Text(hEdit), L"12.50");
    EXPECT_EQ(Cell(0, 1), L"250"); // nothing before the focus goes
    EXPECT_TRUE(m_pDlg->IsResultReady());
    CBoxWatcher watcher;
    LeaveEditor();
    EXPECT_FALSE(IsWindow(hEdit));
    EXPECT_EQ(Cell(0, 1), L"12.50");
    EXPECT_EQ(Text(Item(IDC_PART_WIDTH)), L"12.50");
    EXPECT_FALSE(m_pDlg->IsResultReady());
    EXPECT_TRUE(g_boxes.empty());

    EditCell(1, 2, L"99");
    EXPECT_EQ(Cell(1, 2), L"99");
    EXPECT_EQ(Text(Item(IDC_PART_HEIGHT)), L"99");
    EXPECT_EQ(Cell(1, 1), L"300");
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(CellEditingTest, OrderCellsOpenNoEditor) {
    DoubleClick(0, 0);
    EXPECT_EQ(CellEdit(), nullptr);
    EXPECT_EQ(CellCombo(), nullptr);
}

TEST_F(CellEditingTest, RefusedValuesShowTheirMessageAndLeaveCellFieldsAndResult) {
    struct Case {
        int nColumn;
        const wchar_t* pszKeys;
        const wchar_t* pszMessage;
    };
    for (const Case& c : {Case{1, L"1000.5", kWidthMessage}, Case{1, L"0", kWidthMessage},
                          Case{1, L"-4", kWidthMessage}, Case{1, L"abc", kWidthMessage},
                          Case{2, L"1200", kHeightMessage}}) {
        SCOPED_TRACE(testing::Message() << c.nColumn << " " << Narrow(c.pszKeys));
        SetDlgItemTextW(m_hDlg, IDC_PART_WIDTH, L"");
        SetDlgItemTextW(m_hDlg, IDC_PART_HEIGHT, L"");
        DoubleClick(0, c.nColumn);
        ASSERT_NE(CellEdit(), nullptr);
        SetDlgItemTextW(m_hDlg, IDC_PART_WIDTH, L"");
        SetDlgItemTextW(m_hDlg, IDC_PART_HEIGHT, L"");
        Type(c.pszKeys);
        CBoxWatcher watcher;
        LeaveEditor();
        PumpUntil([] { return !g_boxes.empty(); });
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].text, c.pszMessage);
        EXPECT_TRUE(g_boxes[0].bExclamation);
        EXPECT_EQ(CellEdit(), nullptr); // gone before its message
        EXPECT_EQ(Cell(0, 1), L"250");
        EXPECT_EQ(Cell(0, 2), L"120.5");
        EXPECT_EQ(Text(Item(IDC_PART_WIDTH)), L"");
        EXPECT_EQ(Text(Item(IDC_PART_HEIGHT)), L"");
        EXPECT_TRUE(m_pDlg->IsResultReady());
    }
    // The main pane's side itself is allowed.
    EditCell(0, 1, L"1000");
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(Cell(0, 1), L"1000");
}

TEST_F(CellEditingTest, TheSameValueInOtherWordsWithdrawsNothing) {
    EditCell(0, 2, L"120.50");
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(Cell(0, 2), L"120.5");
    EXPECT_TRUE(m_pDlg->IsResultReady());
}

TEST_F(CellEditingTest, RotationComboOffersYesAndNoAndWithdrawsOnlyAChange) {
    DoubleClick(0, 3);
    HWND hCombo = CellCombo();
    ASSERT_NE(hCombo, nullptr);
    EXPECT_EQ(GetParent(hCombo), List());
    EXPECT_EQ(GetFocus(), hCombo);
    ASSERT_EQ(SendMessageW(hCombo, CB_GETCOUNT, 0, 0), 2);
    wchar_t entry[8]{};
    SendMessageW(hCombo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(entry));
    EXPECT_STREQ(entry, L"Yes");
    SendMessageW(hCombo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(entry));
    EXPECT_STREQ(entry, L"No");
    EXPECT_EQ(SendMessageW(hCombo, CB_GETCURSEL, 0, 0), 1); // the cell says "No"
    const RECT rcCombo = RectInList(hCombo);
    const RECT rcCell = CellRect(0, 3);
    EXPECT_EQ(rcCombo.left, rcCell.left);
    EXPECT_EQ(rcCombo.right, rcCell.right);
    EXPECT_EQ(rcCombo.top, rcCell.top - 3);

    // "No" again: nothing changes.
    LeaveEditor();
    EXPECT_FALSE(IsWindow(hCombo));
    EXPECT_EQ(Cell(0, 3), L"No");
    EXPECT_TRUE(m_pDlg->IsResultReady());

    // "Yes" over "No": written, the result withdrawn, the check box left alone.
    SendMessageW(Item(IDC_ROTATION), BM_SETCHECK, BST_UNCHECKED, 0);
    DoubleClick(0, 3);
    hCombo = CellCombo();
    ASSERT_NE(hCombo, nullptr);
    SendMessageW(Item(IDC_ROTATION), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageW(hCombo, CB_SETCURSEL, 0, 0);
    LeaveEditor();
    EXPECT_EQ(CellCombo(), nullptr);
    EXPECT_EQ(Cell(0, 3), L"Yes");
    EXPECT_EQ(Cell(1, 3), L"Yes");
    EXPECT_FALSE(m_pDlg->IsResultReady());
    EXPECT_EQ(SendMessageW(Item(IDC_ROTATION), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(CellEditingTest, ScrollingTheListCommitsTheEditor) {
    for (int n = 0; n < 12; ++n) {
        AddPart(L"10", L"20", false);
    }
    m_list.EnsureVisible(0, false);
    DoubleClick(0, 2);
    ASSERT_NE(CellEdit(), nullptr);
    Type(L"33");
    SendMessageW(List(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_TRUE(PumpUntil([&] { return CellEdit() == nullptr; }));
    EXPECT_EQ(Cell(0, 2), L"33");
    // The scroll itself went on to the list.
    EXPECT_EQ(SendMessageW(List(), LVM_GETTOPINDEX, 0, 0), 1);
}

TEST_F(CellEditingTest, HeightEditorCoversAResizedColumnExactly) {
    ASSERT_TRUE(SendMessageW(List(), LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(90, 0)));
    ASSERT_TRUE(SendMessageW(List(), LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(37, 0)));
    DoubleClick(1, 2);
    ASSERT_NE(CellEdit(), nullptr);
    const RECT rcCell = CellRect(1, 2);
    EXPECT_EQ(rcCell.right - rcCell.left, 37);
    EXPECT_EQ(Edges(RectInList(CellEdit())), Edges(rcCell));
    LeaveEditor();
}

TEST_F(CellEditingTest, AddCommitsTheOpenEditorAfterItsRow) {
    DoubleClick(0, 1);
    Type(L"44");
    SetDlgItemTextW(m_hDlg, IDC_PART_WIDTH, L"5");
    SetDlgItemTextW(m_hDlg, IDC_PART_HEIGHT, L"6");
    Press(ImageButton::Add);
    EXPECT_TRUE(PumpUntil([&] { return CellEdit() == nullptr; }));
    ASSERT_EQ(m_list.GetItemCount(), 3);
    EXPECT_EQ(Cell(2, 1), L"5");
    EXPECT_EQ(Cell(0, 1), L"44");
}

TEST_F(CellEditingTest, NewClosesTheEditorWithoutAMessageForItsVanishedRow) {
    DoubleClick(0, 1);
    Type(L"5000"); // would be refused if it were committed
    CBoxWatcher watcher;
    SendMessageW(m_hDlg, WM_COMMAND, MAKEWPARAM(ID_NEW, 0), 0);
    EXPECT_TRUE(PumpUntil([&] { return CellEdit() == nullptr; }));
    PumpUntil([] { return !g_boxes.empty(); }, std::chrono::milliseconds(200));
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(m_list.GetItemCount(), 0);
    EXPECT_EQ(Text(Item(IDC_PART_WIDTH)), L"250");
}

TEST_F(CellEditingTest, DeleteDestroysTheEditorWithoutCommitting) {
    for (int nColumn : {1, 3}) {
        SCOPED_TRACE(nColumn);
        m_list.SetSelected(1, true);
        DoubleClick(0, nColumn);
        ASSERT_TRUE(CellEdit() != nullptr || CellCombo() != nullptr);
        if (nColumn == 1) {
            Type(L"77");
        } else {
            SendMessageW(CellCombo(), CB_SETCURSEL, 0, 0);
        }
        m_list.SetSelected(1, true);
        SendMessageW(m_hDlg, WM_COMMAND, MAKEWPARAM(ID_DELETE, 0), 0);
        PumpWaitingMessages();
        EXPECT_EQ(CellEdit(), nullptr);
        EXPECT_EQ(CellCombo(), nullptr);
        EXPECT_EQ(Cell(0, 1), L"250");
        EXPECT_EQ(Cell(0, 3), L"No");
        AddPart(L"300", L"100", true);
    }
}

// Enter commits the editor as leaving the cell does, Escape throws the edit away; either
// leaves the focus on the list and the dialog open. Only a commit is a change of the list.
TEST_F(CellEditingTest, EnterCommitsAndEscapeThrowsTheEditAway) {
    CTempFile file("");
    m_pDlg->m_chooseFile = [&](PartListDialog) { return std::optional(file.Path()); };
    struct Case {
        int nColumn;
        const wchar_t* pszEntered; // typed, or the entry chosen in the drop-down list
        int nKey;
    };
    const Case cases[] = {
        {1, L"77", VK_RETURN},
        {1, L"66", VK_ESCAPE},
        {3, L"Yes", VK_RETURN},
        {3, L"No", VK_ESCAPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.nColumn << ", key " << c.nKey);
        SendMessageW(m_hDlg, WM_COMMAND, MAKEWPARAM(ID_SAVE, 0), 0);
        ASSERT_FALSE(m_pDlg->HasUnsavedChanges());
        DoubleClick(0, c.nColumn);
        const HWND hEditor = c.nColumn == 3 ? CellCombo() : CellEdit();
        ASSERT_NE(hEditor, nullptr);
        const std::wstring strBefore = Cell(0, c.nColumn);
        if (c.nColumn == 3) {
            SendMessageW(hEditor, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(c.pszEntered));
        } else {
            Type(c.pszEntered);
        }
        CBoxWatcher watcher;
        // As a key press arrives: through the dialog's own keyboard handling.
        PostMessageW(hEditor, WM_KEYDOWN, static_cast<WPARAM>(c.nKey), 1);
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hEditor); }));
        ASSERT_TRUE(m_pDlg->IsWindow());
        EXPECT_EQ(Cell(0, c.nColumn), c.nKey == VK_RETURN ? c.pszEntered : strBefore);
        EXPECT_EQ(GetFocus(), List());
        EXPECT_TRUE(g_boxes.empty());
        EXPECT_EQ(m_pDlg->HasUnsavedChanges(), c.nKey == VK_RETURN);
        EXPECT_EQ(m_pDlg->IsResultReady(), c.nKey == VK_ESCAPE);
        m_pDlg->SetResultReady(true);
    }

    // An open drop-down list closes on Escape; the editor stays until the next one.
    DoubleClick(1, 3);
    const HWND hCombo = CellCombo();
    ASSERT_NE(hCombo, nullptr);
    SendMessageW(hCombo, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(SendMessageW(hCombo, CB_GETDROPPEDSTATE, 0, 0));
    PostMessageW(hCombo, WM_KEYDOWN, VK_ESCAPE, 1);
    PumpUntil([&] { return !SendMessageW(hCombo, CB_GETDROPPEDSTATE, 0, 0); });
    EXPECT_FALSE(SendMessageW(hCombo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(IsWindow(hCombo));
    PostMessageW(hCombo, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hCombo); }));
    EXPECT_TRUE(m_pDlg->IsWindow());
    EXPECT_EQ(Cell(1, 3), L"Yes");

    // Exit with text typed into an editor: the text is committed, and is a change.
    SendMessageW(m_hDlg, WM_COMMAND, MAKEWPARAM(ID_SAVE, 0), 0);
    DoubleClick(1, 1);
    Type(L"55");
    CBoxWatcher watcher(IDCANCEL);
    Press(ImageButton::Exit);
    EXPECT_EQ(Cell(1, 1), L"55");
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, L"The part list has changes that are not saved. Save them?");
    EXPECT_TRUE(m_pDlg->IsWindow());
}

TEST_F(CellEditingTest, FormatSwitchCommitsTheTextInTheFormatItWasTypedIn) {
    DoubleClick(0, 1);
    Type(L"12.5");
    CBoxWatcher watcher;
    Press(ImageButton::Fractional);
    ASSERT_EQ(g_process.dimensionFormat, DimensionFormat::Fractional);
    PumpWaitingMessages();
    EXPECT_EQ(CellEdit(), nullptr);
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(Cell(0, 1), L"12\" 1/2");

    // In fractional format the typed text turns into the fractional-inch form, and the part
    // fraction field shows the value.
    EditCell(1, 2, L"7\"  2/8");
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(Cell(1, 2), L"7\" 1/4");
    CFractionEditCtl* pHeight = CFractionEditCtl::FromHandle(Item(IDC_FRACTION_PART_HEIGHT));
    ASSERT_NE(pHeight, nullptr);
    EXPECT_EQ(pHeight->GetValue(), 7.25);
}

} // namespace
