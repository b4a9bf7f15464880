// The part list and the dimension fields of the main dialog on their own, on the program's
// own template in a dialog that does nothing else: what the part list reports to its handler
// for each change of its rows, and which fields each dimension of the fields reaches.
#include "MainDlgHarness.h"

#include "app/CellEditing.h"
#include "app/DimensionFields.h"
#include "app/PartListCtrl.h"
#include "app/ProcessData.h"
#include "framework/Dialog.h"
#include "measure/FractionEditCtl.h"
#include "res/resource.h"

#include <commctrl.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace lumisect_test;
using lumisect::DimensionFormat;
using Kind = PartListChange::Kind;

class MainDlgPartsTest : public testing::Test {
protected:
    void SetUp() override {
        LUMISECT_REQUIRE_DISPLAY();
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(CFractionEditCtl::RegisterWindowClasses());
        g_process.dimensionFormat = DimensionFormat::Decimal;
        g_process.mainWidth = 1000;
        g_process.mainHeight = 1000;
        ASSERT_TRUE(m_dlg.Create(nullptr));
        // An editor commits only while its dialog is shown.
        m_dlg.Show(SW_SHOWNOACTIVATE);
        m_list.Attach(m_dlg.GetHwnd());
        m_list.InsertColumns();
        m_list.HookScrolling();
        PumpWaitingMessages();
    }
    void TearDown() override {
        m_list.DestroyCellEditors();
        if (m_dlg.IsWindow()) {
            m_dlg.DestroyWindow();
        }
        g_process.dimensionFormat = DimensionFormat::Decimal;
    }

    // What was reported since the last call.
    std::vector<PartListChange> Reports() { return std::exchange(m_reports, {}); }
    std::vector<Kind> ReportedKinds() {
        std::vector<Kind> kinds;
        for (const PartListChange& change : Reports()) {
            kinds.push_back(change.kind);
        }
        return kinds;
    }
    Table Rows() const {
        Table rows;
        for (int n = 0; n < m_list.GetRowCount(); ++n) {
            rows.push_back({m_list.GetCellText(n, 0), m_list.GetCellText(n, 1),
                            m_list.GetCellText(n, 2), m_list.GetCellText(n, 3)});
        }
        return rows;
    }
    void AppendFour() {
        const std::vector<lumisect::PartListEntry> parts{
            {100, 10, false}, {200, 20, true}, {300, 30, false}, {400, 40, true}};
        m_list.AppendRows(parts);
        Reports();
    }
    // Opens the editor of a cell; the window it made, or none.
    HWND OpenEditor(int nRow, int nColumn, int nEditorId) {
        m_list.OpenCellEditor(nRow, nColumn);
        return GetDlgItem(m_list.Window().GetHwnd(), nEditorId);
    }

    CDialog m_dlg{IDD_MAIN};
    std::vector<PartListChange> m_reports;
    CPartListCtrl m_list{[this](const PartListChange& change) { m_reports.push_back(change); }};
};

TEST_F(MainDlgPartsTest, EachCommandOnTheRowsIsReportedOnce) {
    m_list.AppendRow({250, 120.5f, true});
    EXPECT_EQ(ReportedKinds(), std::vector<Kind>{Kind::RowsAdded});
    // A file's rows come in as one change.
    const std::vector<lumisect::PartListEntry> parts{{10, 1, false}, {20, 2, false}, {30, 3, true}};
    m_list.AppendRows(parts);
    EXPECT_EQ(ReportedKinds(), std::vector<Kind>{Kind::RowsAdded});
    m_list.WriteRow(2, {25, 5, true});
    std::vector<PartListChange> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, Kind::RowReplaced);
    EXPECT_EQ(reports[0].nRow, 2);
    EXPECT_EQ(Rows(), (Table{{L"1", L"250", L"120.5", L"Yes"},
                             {L"2", L"10", L"1", L"No"},
                             {L"3", L"25", L"5", L"Yes"},
                             {L"4", L"30", L"3", L"Yes"}}));

    // The cells in the other format hold the same parts: nothing to report.
    g_process.dimensionFormat = DimensionFormat::Fractional;
    m_list.ConvertListDimensions(DimensionFormat::Fractional);
    g_process.dimensionFormat = DimensionFormat::Decimal;
    m_list.ConvertListDimensions(DimensionFormat::Decimal);
    EXPECT_TRUE(Reports().empty());

    m_list.DeleteAllRows();
    EXPECT_EQ(ReportedKinds(), std::vector<Kind>{Kind::RowsRemoved});
    EXPECT_EQ(m_list.GetRowCount(), 0);
}

TEST_F(MainDlgPartsTest, DeletingARowNumbersTheRowsAfterItAgain) {
    AppendFour();
    m_list.DeleteRow(1);
    const std::vector<PartListChange> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, Kind::RowDeleted);
    EXPECT_EQ(reports[0].nRow, 1);
    EXPECT_EQ(Rows(), (Table{{L"1", L"100", L"10", L"No"},
                             {L"2", L"300", L"30", L"No"},
                             {L"3", L"400", L"40", L"Yes"}}));
}

TEST_F(MainDlgPartsTest, ACellCommitIsReportedOnceWithWhatTheCellNowHolds) {
    AppendFour();
    // A changed width: one report, with the cell and its text.
    HWND hEdit = OpenEditor(1, lumisect::kPartColumnWidth, IDC_CELL_EDIT);
    ASSERT_NE(hEdit, nullptr);
    SetWindowTextW(hEdit, L"12.50");
    m_list.CommitCellEditors();
    std::vector<PartListChange> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, Kind::CellEdited);
    EXPECT_EQ(reports[0].nRow, 1);
    EXPECT_EQ(reports[0].nColumn, lumisect::kPartColumnWidth);
    EXPECT_EQ(reports[0].strText, L"12.50");
    EXPECT_EQ(reports[0].value, 12.5f);
    EXPECT_EQ(m_list.GetCellText(1, lumisect::kPartColumnWidth), L"12.50");
    EXPECT_EQ(GetDlgItem(m_list.Window().GetHwnd(), IDC_CELL_EDIT), nullptr);

    // The same value again, a refused one, and an edit thrown away: no change, no report.
    hEdit = OpenEditor(1, lumisect::kPartColumnWidth, IDC_CELL_EDIT);
    ASSERT_NE(hEdit, nullptr);
    SetWindowTextW(hEdit, L"12.5");
    m_list.CommitCellEditors();
    {
        const CBoxWatcher boxes;
        hEdit = OpenEditor(2, lumisect::kPartColumnHeight, IDC_CELL_EDIT);
        ASSERT_NE(hEdit, nullptr);
        SetWindowTextW(hEdit, L"5000");
        m_list.CommitCellEditors();
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].text, L"The height must be between 0 and the main pane height");
    }
    hEdit = OpenEditor(0, lumisect::kPartColumnHeight, IDC_CELL_EDIT);
    ASSERT_NE(hEdit, nullptr);
    SetWindowTextW(hEdit, L"77");
    m_list.CancelCellEditors();
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Rows()[2][2], L"30");
    EXPECT_EQ(Rows()[0][2], L"10");

    // The rotation flag: Yes chosen where the cell said No.
    const HWND hCombo = OpenEditor(2, lumisect::kPartColumnRotation, IDC_CELL_COMBO);
    ASSERT_NE(hCombo, nullptr);
    SendMessageW(hCombo, CB_SETCURSEL, 0, 0);
    m_list.CommitCellEditors();
    reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, Kind::CellEdited);
    EXPECT_EQ(reports[0].nRow, 2);
    EXPECT_EQ(reports[0].nColumn, lumisect::kPartColumnRotation);
    EXPECT_EQ(reports[0].strText, L"Yes");
    EXPECT_EQ(m_list.GetCellText(2, lumisect::kPartColumnRotation), L"Yes");
}

// Each dimension reaches its own pair of fields, in both formats, and the decimal field of a
// pair keeps its text while the fraction field is shown and written.
TEST_F(MainDlgPartsTest, EachDimensionHasItsOwnPairOfFields) {
    struct Pair {
        Dimension dimension;
        int nDecimalId;
        int nFractionId;
    };
    constexpr Pair kPairs[] = {
        {Dimension::PartWidth, IDC_PART_WIDTH, IDC_FRACTION_PART_WIDTH},
        {Dimension::PartHeight, IDC_PART_HEIGHT, IDC_FRACTION_PART_HEIGHT},
        {Dimension::MainWidth, IDC_MAIN_WIDTH, IDC_FRACTION_MAIN_WIDTH},
        {Dimension::MainHeight, IDC_MAIN_HEIGHT, IDC_FRACTION_MAIN_HEIGHT},
        {Dimension::SawWidth, IDC_SAW_WIDTH, IDC_FRACTION_SAW_WIDTH},
    };
    CDimensionFields fields;
    const HWND hDlg = m_dlg.GetHwnd();
    fields.Attach(hDlg);
    fields.AllowDecimalNumbers();
    fields.CreateFractionFields(hDlg);
    fields.ShowFormat(false);
    const auto decimalText = [&](int nId) {
        wchar_t text[64]{};
        GetDlgItemTextW(hDlg, nId, text, 64);
        return std::wstring(text);
    };
    const auto fraction = [&](int nId) {
        return CFractionEditCtl::FromHandle(GetDlgItem(hDlg, nId));
    };

    // Decimal: every field its own value.
    for (std::size_t n = 0; n < std::size(kPairs); ++n) {
        fields.Write(kPairs[n].dimension, static_cast<double>(n + 1) + 0.5);
    }
    for (std::size_t n = 0; n < std::size(kPairs); ++n) {
        const Pair& pair = kPairs[n];
        SCOPED_TRACE(pair.nDecimalId);
        const double value = static_cast<double>(n + 1) + 0.5;
        EXPECT_EQ(decimalText(pair.nDecimalId), std::to_wstring(n + 1) + L".5");
        EXPECT_EQ(fields.Read(pair.dimension), value);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(hDlg, pair.nDecimalId)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hDlg, pair.nFractionId)));
    }

    // Fractional: each fraction field takes its twin's value and is the one written.
    g_process.dimensionFormat = DimensionFormat::Fractional;
    fields.ShowFormat(true);
    for (std::size_t n = 0; n < std::size(kPairs); ++n) {
        const Pair& pair = kPairs[n];
        SCOPED_TRACE(pair.nFractionId);
        CFractionEditCtl* pFraction = fraction(pair.nFractionId);
        ASSERT_NE(pFraction, nullptr);
        EXPECT_EQ(pFraction->GetValue(), static_cast<double>(n + 1) + 0.5);
        EXPECT_TRUE(IsWindowVisible(pFraction->GetHwnd()));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hDlg, pair.nDecimalId)));
        fields.Write(pair.dimension, static_cast<double>(n) + 10.25);
    }
    for (std::size_t n = 0; n < std::size(kPairs); ++n) {
        const Pair& pair = kPairs[n];
        SCOPED_TRACE(pair.nFractionId);
        EXPECT_EQ(fraction(pair.nFractionId)->GetValue(), static_cast<double>(n) + 10.25);
        EXPECT_EQ(fields.Read(pair.dimension), static_cast<double>(n) + 10.25);
        EXPECT_EQ(fields.ReadDecimal(pair.dimension), static_cast<double>(n + 1) + 0.5);
    }
}

} // namespace
