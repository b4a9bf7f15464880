// The stock dialog driven with real messages (its list's add, replace and remove, the checks
// of an entry, stock files opened and saved, the offcut size), the main dialog's stock (the
// settings, Calculate, the mode box, a refused kind), and the result dialog naming each
// pane's kind.
#include <gtest/gtest.h>

#include "MainDlgHarness.h"

#include "app/ProcessData.h"
#include "app/Settings.h"
#include "app/StockDlg.h"
#include "framework/Text.h"
#include "partlist/StockFile.h"
#include "partlist/StockLine.h"
#include "result/ResultDlg.h"

#include <chrono>
#include <fstream>
#include <iterator>

using namespace std::chrono_literals;
using lumisect::StockKind;
using lumisect_test::CBoxWatcher;
using lumisect_test::CTempFile;
using lumisect_test::g_boxes;

namespace {

// A negative cost asks for the default one, which is 0 for an offcut and the area of the sheet for
// any other kind: Kind("R-17", 3210, 2250) costs 3210 x 2250 = 7222500. The dialog shows the same
// figure for an entry whose cost is blank, so the tests can compare the two.
StockKind Kind(std::string id, float width, float height, int quantity = lumisect::kUnlimited,
               double cost = -1, bool offcut = false, lumisect::EdgeTrims trims = {}) {
    StockKind kind;
    kind.id = std::move(id);
    kind.width = width;
    kind.height = height;
    kind.quantity = quantity;
    kind.offcut = offcut;
    // Both sides are widened before they are multiplied. 6000 x 3210 = 19260000 is above 16777216,
    // and from there on a float no longer holds every whole number.
    kind.cost = cost >= 0 ? cost
                : offcut  ? 0
                          : static_cast<double>(width) * static_cast<double>(height);
    kind.trims = trims;
    return kind;
}

// A path in the temporary folder with the extension given, removed at the end of the scope.
class CTempPath {
public:
    // Only the name is made here, not the file. The process id keeps test programs that run side
    // by side apart, and the counter keeps the paths within one program apart. The extension comes
    // with its dot.
    explicit CTempPath(const wchar_t* pszExtension) {
        wchar_t dir[MAX_PATH]{};
        GetTempPathW(MAX_PATH, dir);
        static int s_nCount = 0;
        m_strPath = std::wstring(dir) + L"lumisect-stock-" +
                    std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++s_nCount) +
                    pszExtension;
    }
    // The file must be closed by now, or Windows may refuse to delete it. If the test wrote
    // nothing, the call fails and the failure is ignored.
    ~CTempPath() { DeleteFileW(m_strPath.c_str()); }
    // A copy would share the path, and the first of the two to go would delete the file under the
    // other.
    CTempPath(const CTempPath&) = delete;
    CTempPath& operator=(const CTempPath&) = delete;
    const std::wstring& Path() const { return m_strPath; }

private:
    std::wstring m_strPath;
};

// The stock dialog with its file dialog answered by the test.
class CTestStockDlg : public CStockDlg {
public:
    using CStockDlg::CStockDlg;
    // The answer to the next Open or Save. Set it before the click; while it is empty, the dialog
    // gets no path at all.
    std::optional<std::wstring> m_chosen;
    lumisect::CsvStyle m_chosenStyle = lumisect::kCommaCsv;

protected:
    // The separator style is handed over for Save only. For Open the dialog learns nothing but the
    // path, so whatever reads the file has to find its separator by itself.
    std::optional<std::wstring> ChooseStockFile(PartListDialog kind) override {
        if (kind == PartListDialog::Save) {
            m_saveCsvStyle = m_chosenStyle;
        }
        return m_chosen;
    }
};

// Holds one dialog at a time, between Open and Close. TearDown closes it as well, so a test that
// stops at a failed ASSERT leaves no window behind.
class StockDlgTest : public testing::Test {
protected:
    void SetUp() override { LUMISECT_REQUIRE_DISPLAY(); }
    void TearDown() override { Close(); }

    // The dialog is created without a modal loop, so that the test itself can send its messages.
    // The list is attached after Create, because its window does not exist before. Call Close
    // before a second Open, as the loop over the saved files does.
    void Open(std::vector<StockKind> kinds = {}, lumisect::OffcutSize keep = {},
              std::wstring file = L"") {
        m_pDlg = std::make_unique<CTestStockDlg>(std::move(kinds), keep, std::move(file));
        ASSERT_TRUE(m_pDlg->Create(nullptr));
        m_hDlg = m_pDlg->GetHwnd();
        m_list.Attach(m_hDlg, IDC_STOCK_LIST);
        PumpWaitingMessages();
    }
    // Works in whatever state the test left the dialog: still open, already destroyed by OK, or
    // closed before. The window goes first, while its object is still alive. Read the results from
    // m_pDlg before this call, since it frees them.
    void Close() {
        if (m_pDlg && m_pDlg->IsWindow()) {
            m_pDlg->DestroyWindow();
        }
        m_pDlg.reset();
    }
    void SetText(int nId, const wchar_t* pszText) const { SetDlgItemTextW(m_hDlg, nId, pszText); }
    std::wstring Text(int nId) const {
        // A longer text is cut to 255 characters and the closing null.
        wchar_t text[256]{};
        GetDlgItemTextW(m_hDlg, nId, text, 256);
        return text;
    }
    // BM_CLICK is sent, not posted, so the button's handler has run by the time this returns, and
    // the test may check the outcome on its next line.
    void Click(int nId) const { SendMessageW(GetDlgItem(m_hDlg, nId), BM_CLICK, 0, 0); }
    // The fields of an entry; the trims left, right, top, bottom.
    void Enter(const wchar_t* pszId, const wchar_t* pszWidth, const wchar_t* pszHeight,
               const wchar_t* pszQuantity = L"", const wchar_t* pszCost = L"", bool bOffcut = false,
               std::array<const wchar_t*, 4> trims = {L"", L"", L"", L""}) {
        // Every field is written, blank ones too, so nothing stays from an entry or a clicked row
        // before it. The list of flaws is not touched: it keeps what it held.
        SetText(IDC_STOCK_ID, pszId);
        SetText(IDC_STOCK_WIDTH, pszWidth);
        SetText(IDC_STOCK_HEIGHT, pszHeight);
        SetText(IDC_STOCK_QUANTITY, pszQuantity);
        SetText(IDC_STOCK_COST, pszCost);
        SendMessageW(GetDlgItem(m_hDlg, IDC_STOCK_OFFCUT), BM_SETCHECK,
                     bOffcut ? BST_CHECKED : BST_UNCHECKED, 0);
        SetText(IDC_TRIM_LEFT, trims[0]);
        SetText(IDC_TRIM_RIGHT, trims[1]);
        SetText(IDC_TRIM_TOP, trims[2]);
        SetText(IDC_TRIM_BOTTOM, trims[3]);
    }
    // A click on a row: selected, and the dialog told as the list tells it.
    void ClickRow(int nRow) const {
        // Selecting a row from code sends no NM_CLICK, so the notification is built and sent by
        // hand. The selection comes first, as it does with a real click, and Replace and Remove
        // then find the row selected.
        m_list.SetSelected(nRow, true);
        RECT rc{};
        m_list.GetItemRect(nRow, rc);
        NMITEMACTIVATE activate{};
        activate.hdr.hwndFrom = m_list.GetHwnd();
        activate.hdr.idFrom = IDC_STOCK_LIST;
        activate.hdr.code = NM_CLICK;
        activate.iItem = nRow;
        // A point inside the row: 4 pixels from its left edge and halfway down.
        activate.ptAction = POINT{rc.left + 4, (rc.top + rc.bottom) / 2};
        SendMessageW(m_hDlg, WM_NOTIFY, IDC_STOCK_LIST, reinterpret_cast<LPARAM>(&activate));
    }
    // The texts as the user sees them, row by row: id, width, height, quantity, cost, offcut, and
    // the trims as left, right, top, bottom in one cell.
    std::vector<std::vector<std::wstring>> Rows() const {
        std::vector<std::vector<std::wstring>> rows;
        for (int n = 0; n < m_list.GetItemCount(); ++n) {
            std::vector<std::wstring> row;
            for (int c = 0; c < lumisect::kStockColumnCount; ++c) {
                row.push_back(m_list.GetItemText(n, c));
            }
            rows.push_back(row);
        }
        return rows;
    }

    // The object outlives its window: after OK the window is gone, but the kinds, the offcut size
    // and the file name can still be read from here. m_hDlg and m_list are of use only while the
    // window exists.
    std::unique_ptr<CTestStockDlg> m_pDlg;
    HWND m_hDlg = nullptr;
    CListView m_list;
};

using RowTexts = std::vector<std::vector<std::wstring>>;

TEST_F(StockDlgTest, AddReplaceAndRemoveEditTheListAsThePartListIsEdited) {
    Open();
    ASSERT_EQ(m_list.GetItemCount(), 0);
    // The cost is left blank, so the row shows the area, 7222500. The offcut added next has a
    // blank cost too and shows 0.
    Enter(L"R-17", L"3210", L"2250", L"12", L"", false, {L"15", L"15", L"10", L"10"});
    Click(IDC_STOCK_ADD);
    Enter(L"O-3", L"1200", L"800", L"1", L"", true);
    Click(IDC_STOCK_ADD);
    EXPECT_EQ(Rows(),
              (RowTexts{{L"R-17", L"3210", L"2250", L"12", L"7222500", L"No", L"15 15 10 10"},
                        {L"O-3", L"1200", L"800", L"1", L"0", L"Yes", L"none"}}));

    // A click loads the row into the fields, blank where the value is the default one.
    ClickRow(0);
    EXPECT_EQ(Text(IDC_STOCK_ID), L"R-17");
    EXPECT_EQ(Text(IDC_STOCK_WIDTH), L"3210");
    EXPECT_EQ(Text(IDC_STOCK_QUANTITY), L"12");
    EXPECT_EQ(Text(IDC_STOCK_COST), L"");
    EXPECT_EQ(Text(IDC_TRIM_TOP), L"10");
    // A blank quantity means unlimited, so the 12 has to give way to the word in the list. The
    // typed cost takes the place of the area, while the id, size and trims go back as the click
    // loaded them.
    SetText(IDC_STOCK_QUANTITY, L"");
    SetText(IDC_STOCK_COST, L"5000");
    Click(IDC_STOCK_REPLACE);
    EXPECT_EQ(Rows()[0], (std::vector<std::wstring>{L"R-17", L"3210", L"2250", L"unlimited",
                                                    L"5000", L"No", L"15 15 10 10"}));

    // Row 0 is still selected after Replace, so Remove takes it without another click.
    Click(IDC_STOCK_REMOVE);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0][0], L"O-3");

    // The offcut size belongs to the whole list and not to a row. It is read when OK is clicked.
    SetText(IDC_KEEP_WIDTH, L"500");
    SetText(IDC_KEEP_HEIGHT, L"400.5");
    Click(IDOK);
    EXPECT_FALSE(m_pDlg->IsWindow());
    ASSERT_EQ(m_pDlg->GetKinds().size(), 1u);
    EXPECT_TRUE(lumisect::SameStockLists(
        m_pDlg->GetKinds(), std::vector<StockKind>{Kind("O-3", 1200, 800, 1, 0, true)}));
    EXPECT_EQ(m_pDlg->GetKeepOffcuts().width, 500.0f);
    // 400.5 has an exact binary form, so the float can be compared without a tolerance.
    EXPECT_EQ(m_pDlg->GetKeepOffcuts().height, 400.5f);
}

TEST_F(StockDlgTest, ARefusedEntrySaysWhyAndPutsTheFocusOnItsField) {
    // One faulty entry each, with the message it must give and the control that must get the
    // focus. The other three trims stay blank in every case.
    struct Case {
        std::array<const wchar_t*, 5> fields; // width, height, quantity, cost, left trim
        const wchar_t* pszMessage;
        int nFocus;
    };
    // In the last case the left trim alone takes the whole width: 3210 - 3210 = 0 is left to cut
    // from. The trim is a valid number by itself, so only the check against the sheet can refuse
    // it.
    const Case cases[] = {
        {{L"0", L"2250", L"", L"", L""},
         L"The width of the stock kind is not a number above 0",
         IDC_STOCK_WIDTH},
        {{L"3210", L"abc", L"", L"", L""},
         L"The height of the stock kind is not a number above 0",
         IDC_STOCK_HEIGHT},
        {{L"3210", L"2250", L"-3", L"", L""},
         L"The quantity of the stock kind is not a whole number of 0 or more",
         IDC_STOCK_QUANTITY},
        {{L"3210", L"2250", L"", L"cheap", L""},
         L"The cost of the stock kind is not a number of 0 or more",
         IDC_STOCK_COST},
        {{L"3210", L"2250", L"", L"", L"-1"},
         L"The left trim of the stock kind is not a number of 0 or more",
         IDC_TRIM_LEFT},
        {{L"3210", L"2250", L"", L"", L"3210"},
         L"The trims of the stock kind leave no area of the sheet",
         IDC_TRIM_LEFT},
    };
    // Replace needs a row to act on, and the same row shows afterwards that no refusal changed the
    // list.
    Open({Kind("R-17", 3210, 2250)});
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.pszMessage));
        Enter(L"X", c.fields[0], c.fields[1], c.fields[2], c.fields[3], false,
              {c.fields[4], L"", L"", L""});
        ClickRow(0);
        // Clicking the row has loaded its values over the faulty entry, so the entry is typed
        // again. Without this, both buttons would get the valid values of R-17.
        Enter(L"X", c.fields[0], c.fields[1], c.fields[2], c.fields[3], false,
              {c.fields[4], L"", L"", L""});
        // The fields are not filled again between the two buttons, so a refusal must leave the
        // entry as it was typed.
        for (const int nButton : {IDC_STOCK_ADD, IDC_STOCK_REPLACE}) {
            // Each click has its own watcher, so that the count of one box speaks for this click
            // alone.
            const CBoxWatcher watcher;
            Click(nButton);
            PumpUntil([] { return !g_boxes.empty(); });
            ASSERT_EQ(g_boxes.size(), 1u);
            EXPECT_EQ(g_boxes[0].text, c.pszMessage);
            EXPECT_EQ(g_boxes[0].caption, L"Lumisect");
            EXPECT_TRUE(g_boxes[0].bExclamation);
            EXPECT_EQ(GetFocus(), GetDlgItem(m_hDlg, c.nFocus));
        }
        EXPECT_EQ(Rows(), (RowTexts{{L"R-17", L"3210", L"2250", L"unlimited", L"7222500", L"No",
                                     L"none"}}));
    }
    // OK refuses an offcut size that is not a number, and stays.
    SetText(IDC_KEEP_WIDTH, L"wide");
    const CBoxWatcher watcher;
    Click(IDOK);
    PumpUntil([] { return !g_boxes.empty(); });
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, L"The size of the offcuts to keep must be a number of 0 or more");
    EXPECT_TRUE(m_pDlg->IsWindow());
}

// The flaws of the kind in the fields: added and removed in their own list, taken with the
// kind on Add and Replace, shown again when its row is clicked, checked against its sheet, and
// saved with the stock.
TEST_F(StockDlgTest, AKindsFlawsAreAddedAndRemovedInTheirListAndGoWithTheKind) {
    Open();
    CListView flaws;
    flaws.Attach(m_hDlg, IDC_FLAW_LIST);
    // A flaw is typed as a corner and a size but kept as four edges: left 1200 with width 15 gives
    // right 1215, and top 800 with height 10.5 gives bottom 810.5.
    const auto enterFlaw = [this](const wchar_t* pszLeft, const wchar_t* pszTop,
                                  const wchar_t* pszWidth, const wchar_t* pszHeight) {
        SetText(IDC_FLAW_LEFT, pszLeft);
        SetText(IDC_FLAW_TOP, pszTop);
        SetText(IDC_FLAW_WIDTH, pszWidth);
        SetText(IDC_FLAW_HEIGHT, pszHeight);
        Click(IDC_FLAW_ADD);
    };
    // The sheet's size has to stand in the fields before a flaw is added, because Add checks the
    // flaw against it.
    Enter(L"Jumbo", L"6000", L"3210");
    enterFlaw(L"1200", L"800", L"15", L"10.5");
    enterFlaw(L"10", L"20", L"30", L"40");
    ASSERT_EQ(flaws.GetItemCount(), 2);
    EXPECT_EQ(flaws.GetItemText(0, 3), L"10.5");
    // The second flaw goes, so the one at 1200, 800 is what Jumbo takes with it.
    flaws.SetSelected(1, true);
    Click(IDC_FLAW_REMOVE);
    ASSERT_EQ(flaws.GetItemCount(), 1);
    Click(IDC_STOCK_ADD);
    Enter(L"Small", L"1000", L"800");
    // This empties the entry field only. The flaw already in the list stays there, and it is the
    // one refused below: it starts at 1200, beyond the 1000 of the new sheet's width.
    SetText(IDC_FLAW_LEFT, L"");
    // The flaws in the fields are the last kind's until a row is clicked: Add takes them too,
    // and refuses them where they do not lie on the sheet.
    {
        const CBoxWatcher watcher;
        Click(IDC_STOCK_ADD);
        PumpUntil([] { return !g_boxes.empty(); });
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].text, L"Flaw 1 of the stock kind lies outside its sheet");
        // The fault is in a listed flaw, so the focus goes to the list and not to the fields for a
        // new flaw.
        EXPECT_EQ(GetFocus(), GetDlgItem(m_hDlg, IDC_FLAW_LIST));
    }
    // With the flaw gone, the same entry is accepted, and Small becomes the second row.
    flaws.SetSelected(0, true);
    Click(IDC_FLAW_REMOVE);
    Click(IDC_STOCK_ADD);
    {
        // A flaw outside the sheet in the fields is refused before it is listed.
        const CBoxWatcher watcher;
        // 990 + 20 = 1010 is past the sheet's width of 1000, though the flaw begins on the sheet.
        enterFlaw(L"990", L"0", L"20", L"5");
        PumpUntil([] { return !g_boxes.empty(); });
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].text, L"The flaw lies outside the sheet of the stock kind");
        EXPECT_EQ(GetFocus(), GetDlgItem(m_hDlg, IDC_FLAW_LEFT));
        EXPECT_EQ(flaws.GetItemCount(), 0);
    }
    // The list has to follow the clicked row both ways: Jumbo brings its flaw back, and Small,
    // which has none, must clear it again.
    ClickRow(0);
    ASSERT_EQ(flaws.GetItemCount(), 1);
    EXPECT_EQ(flaws.GetItemText(0, 0), L"1200");
    ClickRow(1);
    EXPECT_EQ(flaws.GetItemCount(), 0);

    // The kinds are read while the dialog is still open: Add has already put them in its list,
    // without OK.
    const std::vector<StockKind>& kinds = m_pDlg->GetKinds();
    ASSERT_EQ(kinds.size(), 2u);
    ASSERT_EQ(kinds[0].flaws.size(), 1u);
    EXPECT_EQ(kinds[0].flaws[0].left, 1200.0f);
    EXPECT_EQ(kinds[0].flaws[0].bottom, 810.5f);
    EXPECT_TRUE(kinds[1].flaws.empty());

    // The file is written and read by direct calls, with no file dialog between. The right edge
    // read back must again be 1200 + 15.
    const CTempPath path(L".txt");
    ASSERT_TRUE(m_pDlg->SaveStockFile(path.Path(), lumisect::kCommaCsv));
    const lumisect::StockReadResult read = lumisect::ReadStockFile(path.Path());
    ASSERT_EQ(read.kinds.size(), 2u);
    ASSERT_EQ(read.kinds[0].flaws.size(), 1u);
    EXPECT_EQ(read.kinds[0].flaws[0].right, 1215.0f);
}

TEST_F(StockDlgTest, SavedStockFilesOpenAsTheSameList) {
    // Between them the kinds have a limited and an unlimited quantity, trims, an id with spaces,
    // an offcut at no cost, and fractions. 10.5 and 1200.25 are exact as floats, so writing and
    // reading them need lose nothing.
    const std::vector<StockKind> kinds = {
        Kind("R-17", 3210, 2250, 12, -1, false, {15, 15, 10, 10.5f}),
        Kind("Float 4 mm", 6000, 3210),
        Kind("O-3", 1200.25f, 800, 1, 0, true),
    };
    // Four rounds, each extension with each separator style. Every round has a path of its own,
    // deleted once its dialogs are closed.
    for (const wchar_t* pszExtension : {L".txt", L".csv"}) {
        for (const lumisect::CsvStyle style : {lumisect::kCommaCsv, lumisect::kSemicolonCsv}) {
            SCOPED_TRACE(Narrow(pszExtension) + std::string(1, style.separator));
            const CTempPath file(pszExtension);
            Open(kinds);
            m_pDlg->m_chosen = file.Path();
            m_pDlg->m_chosenStyle = style;
            Click(IDC_STOCK_SAVE);
            // Closed without OK: the file has to be complete from the Save button alone.
            Close();

            // The second dialog starts empty, so its three rows can have come only from the file.
            Open();
            m_pDlg->m_chosen = file.Path();
            Click(IDC_STOCK_OPEN);
            EXPECT_EQ(m_list.GetItemCount(), 3);
            Click(IDOK);
            EXPECT_TRUE(lumisect::SameStockLists(m_pDlg->GetKinds(), kinds));
            EXPECT_EQ(m_pDlg->GetStockFile(), file.Path());
            Close();
        }
    }
}

TEST_F(StockDlgTest, AFileThatIsNoStockFileLeavesTheListAsItWas) {
    // The first line is that of a part list, so the file exists and can be read but holds no stock
    // list.
    const CTempFile file("lumisect definition file\r\n1000 1000\r\n");
    // A kind and a file name are given at the start, to see that the failed opening replaces
    // neither of them.
    Open({Kind("R-17", 3210, 2250)}, {}, L"C:\\before.txt");
    m_pDlg->m_chosen = file.Path();
    const CBoxWatcher watcher;
    Click(IDC_STOCK_OPEN);
    PumpUntil([] { return !g_boxes.empty(); });
    ASSERT_EQ(g_boxes.size(), 1u);
    // A file that cannot be used is told with the stop sign and the caption ERROR, where a refused
    // entry has the exclamation mark and the program's name.
    EXPECT_EQ(g_boxes[0].caption, L"ERROR");
    EXPECT_TRUE(g_boxes[0].bStop);
    EXPECT_EQ(m_list.GetItemCount(), 1);
    Click(IDOK);
    EXPECT_EQ(m_pDlg->GetKinds().size(), 1u);
    EXPECT_EQ(m_pDlg->GetStockFile(), L"C:\\before.txt");
}

// ---------------------------------------------------------------------------------------
// The main dialog's stock

class MainDlgStockTest : public lumisect_test::CMainDlgHarness {
protected:
    // g_process and the search function are shared by the whole test program. What a test sets in
    // them would otherwise reach the next one, such as a search that leaves a part out.
    void TearDown() override {
        CMainDlgHarness::TearDown();
        CCalculationThread::SetSearch(nullptr);
        g_process.stock.clear();
        g_process.stockFile.clear();
        g_process.keepOffcuts = {};
    }
    HWND ModeBox() const { return Item(IDC_FEWEST_PANES); }
    bool IsModeBoxTicked() const {
        return SendMessageW(ModeBox(), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    // Messages are pumped while the calculation runs, for 60 seconds at most. A run that is
    // refused at the start ends the wait at once without failing here, so the callers check the
    // result or the job themselves.
    void CalculateToTheEnd() {
        Command(ID_CALCULATE);
        ASSERT_TRUE(PumpUntil([&] { return !m_pDlg->IsCalculationRunning(); }, 60s));
    }
};

TEST_F(MainDlgStockTest, TheSettingsKeepTheStockFileAndTheOffcutSize) {
    // The fields of a line are width, height, quantity, cost, offcut, the four trims and the id. A
    // hyphen as the quantity means unlimited. The id stands last, so it may hold spaces, as in
    // Float 4 mm.
    const CTempFile file("lumisect stock file\r\n"
                         "3210 2250 - 7.2225e+06 0 15 15 10 10 R-17\r\n"
                         "6000 3210 2 1.926e+07 0 0 0 0 0 Float 4 mm\r\n");
    // A first start: no stock, the mode box the user's.
    Open();
    EXPECT_TRUE(g_process.stock.empty());
    EXPECT_TRUE(IsWindowEnabled(ModeBox()));
    EXPECT_FALSE(IsModeBoxTicked());

    const lumisect::StockReadResult read = lumisect::ReadStockFile(file.Path());
    ASSERT_EQ(read.kinds.size(), 2u);
    // Answers for the stock dialog: it fills in the three values and returns true, as if the user
    // had clicked OK.
    m_pDlg->m_runStockDialog = [&](std::vector<StockKind>& kinds, lumisect::OffcutSize& keep,
                                   std::wstring& strFile) {
        kinds = read.kinds;
        keep = {500, 400};
        strFile = file.Path();
        return true;
    };
    // From the system menu, as the user opens it.
    SendMessageW(m_hDlg, WM_SYSCOMMAND, IDM_STOCK, 0);
    EXPECT_EQ(g_process.stock.size(), 2u);
    // A limited kind: the least-cost search, which the mode box shows ticked for good.
    EXPECT_TRUE(IsModeBoxTicked());
    EXPECT_FALSE(IsWindowEnabled(ModeBox()));
    // Leaving the dialog writes the settings, which are then loaded on their own to see what was
    // kept.
    m_pDlg->OnExit();

    LumisectSettings settings;
    ASSERT_TRUE(LoadSettings(settings));
    EXPECT_EQ(settings.stockFile, file.Path());
    EXPECT_EQ(settings.keepOffcutWidth, 500.0f);
    EXPECT_EQ(settings.keepOffcutHeight, 400.0f);
    // The user never ticked the box.
    EXPECT_FALSE(settings.fewestPanes);

    // Emptied so that the second start can get the stock and the offcut size only from the
    // settings. These hold the name of the stock file and not its kinds, so the list is read from
    // the file again.
    g_process.stock.clear();
    g_process.keepOffcuts = {};
    Open();
    EXPECT_TRUE(lumisect::SameStockLists(g_process.stock, read.kinds));
    EXPECT_EQ(g_process.stockFile, file.Path());
    EXPECT_EQ(g_process.keepOffcuts.width, 500.0f);
    EXPECT_EQ(g_process.keepOffcuts.height, 400.0f);
    EXPECT_TRUE(IsModeBoxTicked());
    EXPECT_FALSE(IsWindowEnabled(ModeBox()));

    // The list emptied: the main pane again, and the box as the user left it.
    m_pDlg->SetStock({}, {}, L"");
    EXPECT_FALSE(IsModeBoxTicked());
    EXPECT_TRUE(IsWindowEnabled(ModeBox()));
}

TEST_F(MainDlgStockTest, AStockFileThatIsGoneStartsAsAFirstStartDoes) {
    LumisectSettings settings;
    settings.stockFile = L"C:\\no such folder\\stock.txt";
    SaveSettings(settings);
    // Set before the dialog opens, so that a box shown during the start is caught too.
    const CBoxWatcher watcher;
    Open();
    // The condition never holds, so this pumps for the full 100 ms and gives a late message box
    // time to appear.
    PumpUntil([] { return false; }, 100ms);
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_TRUE(g_process.stock.empty());
    EXPECT_TRUE(g_process.stockFile.empty());
    EXPECT_TRUE(IsWindowEnabled(ModeBox()));
}

TEST_F(MainDlgStockTest, CalculateCutsFromTheStockListAndKeepsItsOffcuts) {
    // Every part has its place: no run says anything.
    const CBoxWatcher watcher;
    Open();
    Enter(L"300", L"200");
    m_pDlg->OnAdd();
    Enter(L"250", L"250");
    m_pDlg->OnAdd();
    // One unlimited kind with trims: the ranked search's job, the box left as it is.
    const std::vector<StockKind> one = {
        Kind("R-17", 1200, 800, lumisect::kUnlimited, -1, false, {10, 10, 5, 5})};
    m_pDlg->SetStock(one, {100, 100}, L"");
    EXPECT_TRUE(IsWindowEnabled(ModeBox()));
    CalculateToTheEnd();
    EXPECT_TRUE(m_pDlg->IsResultReady());
    EXPECT_TRUE(lumisect::SameStockLists(g_process.job.Stock(), one));
    EXPECT_EQ(g_process.job.Rules().keepOffcuts.width, 100.0f);
    EXPECT_EQ(g_process.job.Rules().keepOffcuts.height, 100.0f);
    // The main pane fields are not the stock: they stay as they were.
    EXPECT_EQ(Text(IDC_MAIN_WIDTH), L"1000");

    // Two kinds: the least-cost run.
    const std::vector<StockKind> two = {Kind("Jumbo", 6000, 3210),
                                        Kind("O-3", 700, 500, 1, 0, true)};
    m_pDlg->SetStock(two, {}, L"");
    // A new stock list makes the last result out of date, so it is dropped at once and not only at
    // the next calculation.
    EXPECT_FALSE(m_pDlg->IsResultReady());
    EXPECT_TRUE(IsModeBoxTicked());
    CalculateToTheEnd();
    EXPECT_TRUE(lumisect::SameStockLists(g_process.job.Stock(), two));
    // Its progress dialog told the best plan in sheets and cost, against the bound on the cost.
    const HWND hProgress = FindWindowW(L"#32770", L"Calculating...");
    ASSERT_NE(hProgress, nullptr);
    wchar_t best[96]{};
    GetDlgItemTextW(hProgress, IDC_BEST_PANES, best, 96);
    // Both parts fit the free offcut.
    EXPECT_STREQ(best, L"Best: 1 sheet, cost 0 (at least 0)");

    // No stock list: the main pane fields, as always.
    m_pDlg->SetStock({}, {}, L"");
    CalculateToTheEnd();
    // The main pane is handed to the job as a stock of one kind, so the size alone does not tell
    // the two cases apart; HasStockList does.
    ASSERT_EQ(g_process.job.Stock().size(), 1u);
    EXPECT_FALSE(g_process.job.HasStockList());
    EXPECT_EQ(g_process.job.MainPane().width, 1000.0f);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(MainDlgStockTest, ARefusedKindOrAPartThatFitsNoKindIsSaidBeforeAnyRun) {
    Open();
    Enter(L"900", L"200");
    m_pDlg->OnAdd();
    struct Case {
        std::vector<StockKind> stock;
        std::wstring message;
    };
    // In the first case the trims of B take 600 + 400 = 1000, its whole width. The part would fit
    // on A, yet one kind without usable area is enough to refuse the run. In the second case the
    // part's 900 is more than the 800 of the only kind.
    const Case cases[] = {
        {{Kind("A", 1000, 1000), Kind("B", 1000, 1000, 1, -1, false, {600, 400, 0, 0})},
         L"The trims of stock kind 2 leave no area to cut parts from"},
        {{Kind("Small", 800, 800)},
         L"Part 1 is larger than the usable area of every stock kind, and it may not be turned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.message));
        // SetStock takes the list as it is. The checks come with Calculate, before a calculation
        // starts.
        m_pDlg->SetStock(c.stock, {}, L"");
        const CBoxWatcher watcher;
        Command(ID_CALCULATE);
        PumpUntil([] { return !g_boxes.empty(); });
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].text, c.message);
        EXPECT_TRUE(g_boxes[0].bExclamation);
        EXPECT_FALSE(m_pDlg->IsCalculationRunning());
        EXPECT_FALSE(m_pDlg->IsResultReady());
    }
}

TEST_F(MainDlgStockTest, APartListWithItsStockOpensWithItAndIsSavedWithIt) {
    // The saved file is compared with this text byte for byte, so the numbers stand here just as
    // the program writes them, 7.2225e+06 among them, and each line ends in \r\n.
    const std::string text = "lumisect definition file\r\n"
                             "1000 800\r\n"
                             "250 120.5 0\r\n"
                             "stock 3210 2250 12 7.2225e+06 0 15 15 10 10 R-17\r\n"
                             "stock 6000 3210 - 1.926e+07 0 0 0 0 0 Float 4 mm\r\n";
    const CTempFile file(text);
    // A save that fails says so: nothing may wait for a user.
    const CBoxWatcher watcher;
    Open();
    m_pDlg->LoadPartList(file.Path());
    ASSERT_EQ(g_process.stock.size(), 2u);
    EXPECT_EQ(g_process.stock[0].id, "R-17");
    EXPECT_EQ(g_process.stock[1].quantity, lumisect::kUnlimited);
    EXPECT_TRUE(IsModeBoxTicked()) << "a limited kind";

    const CTempPath saved(L".txt");
    // Every request for a file gets the same path, so the second save writes over the first.
    m_pDlg->m_chooseFile = [&](PartListDialog) {
        return std::optional<std::wstring>(saved.Path());
    };
    // The file read whole and closed again, so that the next save may replace it.
    const auto written = [&] {
        // Opened as binary: in text mode the library would turn \r\n into \n on Windows, and the
        // comparison would fail.
        std::ifstream in(std::filesystem::path(saved.Path()), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    m_pDlg->OnSave();
    EXPECT_EQ(written(), text);

    // A list without stock leaves the stock as it is, and is written as it always was.
    const CTempFile plain("lumisect definition file\r\n1000 800\r\n250 120.5 0\r\n");
    m_pDlg->LoadPartList(plain.Path());
    EXPECT_EQ(g_process.stock.size(), 2u);
    // Loading the plain list has kept both kinds, so the stock is emptied by hand before a save
    // without stock lines can be expected.
    m_pDlg->SetStock({}, {}, L"");
    m_pDlg->OnSave();
    EXPECT_EQ(written(), "lumisect definition file\r\n1000 800\r\n250 120.5 0\r\n");
    EXPECT_TRUE(g_boxes.empty());
}

// A search whose plans leave the job's last part out, as the least-cost search's do when a
// limited stock runs out.
lumisect::OptimizerResult
SearchThatLeavesTheLastPartOut(const lumisect::CuttingJob& job, lumisect::OptimizerState& state,
                               lumisect::SolutionList& solutions,
                               const lumisect::OptimizerParameters& parameters) {
    // The real search runs first and its plans are changed afterwards, so the result and the state
    // are those of a true run.
    const lumisect::OptimizerResult result = lumisect::Optimize(job, state, solutions, parameters);
    // Parts are numbered from 1, so the last one's number equals the count of parts: 3 for three
    // parts.
    const auto last = static_cast<std::int16_t>(job.PartCount());
    for (lumisect::Solution& plan : solutions) {
        std::erase_if(plan.placements,
                      [&](const lumisect::Placement& p) { return p.order == last; });
        // The part leaves the placements and enters the unplaced list in one go. The message after
        // the run names the parts from such a plan.
        plan.unplaced = {last};
    }
    return result;
}

TEST_F(MainDlgStockTest, APlanThatLeavesPartsOutSaysWhichAfterTheRun) {
    // Set before the calculation starts. TearDown puts the usual search back.
    CCalculationThread::SetSearch(&SearchThatLeavesTheLastPartOut);
    Open();
    for (const wchar_t* pszWidth : {L"300", L"400", L"500"}) {
        Enter(pszWidth, L"200");
        m_pDlg->OnAdd();
    }
    // The sheet has room for all three parts: stacked, their heights take 3 x 200 = 600 of 1000.
    // Part 3 is missing only because of the search set above.
    m_pDlg->SetStock({Kind("R-17", 1000, 1000, 1)}, {}, L"");
    {
        const CBoxWatcher watcher;
        CalculateToTheEnd();
        // The message comes after the run has ended, so waiting for the calculation is not enough
        // and the messages are pumped once more.
        PumpUntil([] { return !g_boxes.empty(); });
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].text,
                  L"The stock is not enough for every part: 1 part could not be "
                  L"placed (part 3). Add stock and calculate again to place them.");
        EXPECT_TRUE(g_boxes[0].bExclamation);
    }
    // The plan of the parts that have their place is there to show.
    EXPECT_TRUE(m_pDlg->IsResultReady());
}

// ---------------------------------------------------------------------------------------
// The result dialog names the kind of each pane

TEST(ResultDlgStock, EachPaneNamesItsKindAndTheFiguresGiveTheCostAndThePartsLeftOut) {
    LUMISECT_REQUIRE_DISPLAY();
    // The costs are chosen so that the total shows where it comes from: one sheet of R-17 at 5 and
    // one offcut at 0 give the Cost 5 checked below.
    const lumisect::CuttingJob job(
        {Kind("R-17", 2000, 1000, lumisect::kUnlimited, 5), Kind("O-3", 600, 500, 1, 0, true)},
        {{1, 500, 400, 0}, {2, 300, 300, 0}, {3, 900, 900, 0}}, lumisect::CuttingRules{});
    lumisect::Solution plan;
    plan.placements = {{0, 0, 1, 1, 1}, {0, 0, 2, 2, 1}};
    // A scrap is top, left, right, bottom, area and pane. The first lies right of the 500 wide
    // part on pane 1: (600 - 500) x (500 - 0) = 50000.
    plan.scraps = {{0, 500, 600, 500, 50000, 1},
                   {400, 0, 500, 500, 50000, 1},
                   {300, 0, 300, 1000, 210000, 2},
                   {0, 300, 2000, 1000, 1700000, 2}};
    // One entry for each pane, an index from 0 into the job's kinds: pane 1 is cut from O-3 and
    // pane 2 from R-17. The order is the reverse of the stock list, so a dialog that took the
    // pane's number for the kind would fail.
    plan.paneStock = {1, 0};
    plan.unplaced = {3};
    const lumisect::SolutionList plans = {plan};
    // The dialog starts on pane 1, so the first name it shows must be O-3.
    ResultSelection selection{0, 1};
    CResultDlg dlg(job, plans, lumisect::DimensionFormat::Decimal, 2, selection);
    ASSERT_TRUE(dlg.Create(nullptr));
    PumpWaitingMessages();
    const auto text = [&](int nId) {
        wchar_t buffer[512]{};
        GetDlgItemTextW(dlg.GetHwnd(), nId, buffer, 512);
        return std::wstring(buffer);
    };
    EXPECT_EQ(text(IDC_PANE_STOCK), L"O-3, 600 x 500");
    const std::wstring figures = text(IDC_FIGURES);
    EXPECT_NE(figures.find(L"Cost 5"), std::wstring::npos) << Narrow(figures);
    EXPECT_NE(figures.find(L"Left out: 1 part (3)"), std::wstring::npos) << Narrow(figures);

    const HWND hPane = GetDlgItem(dlg.GetHwnd(), IDC_PANE);
    // CB_SETCURSEL does not send CBN_SELCHANGE to the parent, so the notification follows by hand.
    // Index 1 is the second pane.
    SendMessageW(hPane, CB_SETCURSEL, 1, 0);
    SendMessageW(dlg.GetHwnd(), WM_COMMAND, MAKEWPARAM(IDC_PANE, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(hPane));
    EXPECT_EQ(text(IDC_PANE_STOCK), L"R-17, 2000 x 1000");
    dlg.DestroyWindow();
}

TEST(ResultDlgStock, AJobWithoutAStockListNamesNoKind) {
    LUMISECT_REQUIRE_DISPLAY();
    const lumisect::CuttingJob job({lumisect::MainPaneStock(1000, 1000)}, {{1, 500, 400, 0}},
                                   lumisect::CuttingRules{});
    lumisect::Solution plan;
    // The kinds of the panes and the parts left out stay empty here, and the dialog has to show
    // such a plan too.
    plan.placements = {{0, 0, 1, 1, 1}};
    plan.scraps = {{400, 0, 500, 1000, 300000, 1}, {0, 500, 1000, 1000, 500000, 1}};
    const lumisect::SolutionList plans = {plan};
    ResultSelection selection{0, 1};
    CResultDlg dlg(job, plans, lumisect::DimensionFormat::Decimal, 1, selection);
    ASSERT_TRUE(dlg.Create(nullptr));
    PumpWaitingMessages();
    wchar_t buffer[512]{};
    GetDlgItemTextW(dlg.GetHwnd(), IDC_PANE_STOCK, buffer, 512);
    EXPECT_STREQ(buffer, L"");
    GetDlgItemTextW(dlg.GetHwnd(), IDC_FIGURES, buffer, 512);
    // Without a stock list the figures must not speak of a cost, although the job does hold the
    // main pane as its one kind.
    EXPECT_EQ(std::wstring(buffer).find(L"Cost"), std::wstring::npos);
    dlg.DestroyWindow();
}

} // namespace
