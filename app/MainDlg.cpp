#include "app/MainDlg.h"

#include "app/CellEditing.h"
#include "app/PartCountDlg.h"
#include "app/ProcessData.h"
#include "app/RulesDlg.h"
#include "app/Settings.h"
#include "app/StockDlg.h"
#include "framework/Gdi.h"
#include "framework/Text.h"
#include "measure/RectEdgesGdi.h"
#include "partlist/PartListCsv.h"
#include "partlist/PartListFile.h"
#include "partlist/StockFile.h"
#include "res/resource.h"
#include "result/AboutDlg.h"

#include <algorithm>
#include <filesystem>
#include <span>

using lumisect::DimensionFormat;
using lumisect::ImageButton;

namespace {

constexpr int kFaceWidth = 390;
constexpr int kFaceHeight = 418;
constexpr int kFaceCornerDiameter = 115;

constexpr std::uint8_t kMainWidthEdited = 1;
constexpr std::uint8_t kMainHeightEdited = 2;

constexpr const wchar_t* kUnsavedListQuestion =
    L"The part list has changes that are not saved. Save them?";
constexpr const wchar_t* kTipsFailureText =
    L"The help tips cannot be created. Lumisect cannot start.";

// The commands of the menu-less dialog: the accelerators and the tests send them.
struct CommandEntry {
    int nId;
    void (CMainDlg::*pHandler)();
};
constexpr CommandEntry kCommands[] = {
    {ID_ADD, &CMainDlg::OnAddRepeated},     {ID_REPLACE, &CMainDlg::OnReplace},
    {ID_DELETE, &CMainDlg::OnDelete},       {ID_NEW, &CMainDlg::OnNew},
    {ID_OPEN, &CMainDlg::OnOpen},           {ID_SAVE, &CMainDlg::OnSave},
    {ID_CALCULATE, &CMainDlg::OnCalculate}, {ID_SHOW, &CMainDlg::OnShow},
    {ID_EXIT, &CMainDlg::OnExit},           {ID_STOCK, &CMainDlg::OnStock},
};

} // namespace

CMainDlg::CMainDlg() noexcept : CDialog(IDD_MAIN) {
    m_state.panesUsed = 0;
    g_process.resultSelection.currentPane = 0;
    m_hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAIN));
}

CMainDlg::~CMainDlg() {
    // No worker outlives the dialog whose run it is.
    m_calculation.RequestStop();
    m_calculation.Join();
    m_partList.DestroyCellEditors();
    m_pProgressDlg.reset();
    g_process.solutions.clear();
    if (g_process.pMainDlg == this) {
        g_process.pMainDlg = nullptr;
    }
}

// ---------------------------------------------------------------------------------------
// Start-up

bool CMainDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    AttachControls();
    AddAboutItemToSystemMenu();
    Send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    Send(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    m_partList.InsertColumns();
    if (!m_toolTip.Create(this, true)) {
        // No tip window means a system short of resources or a foreign class of the tip's
        // name: the program says so and ends, as when its dialog cannot be created.
        ShowMessage(GetHwnd(), kTipsFailureText, Widen(lumisect::kMessageCaption),
                    MB_OK | MB_ICONSTOP);
        EndDialog(-1);
        return true;
    }
    CutWindowToFace();
    for (int n = 0; n < lumisect::kImageButtonCount; ++n) {
        m_rcButtons[static_cast<std::size_t>(n)] =
            ToRect(lumisect::kImageButtonRects[static_cast<std::size_t>(n)]);
    }
    AddTipTools();
    const HINSTANCE hInstance = GetModuleHandleW(nullptr);
    m_hCursorHand = LoadCursorW(hInstance, MAKEINTRESOURCEW(IDC_CURSOR_HAND));
    m_hCursorNo = LoadCursorW(hInstance, MAKEINTRESOURCEW(IDC_CURSOR_NO));

    SetResultReady(false);
    m_nMainPaneEdited = 0;
    m_partList.DestroyCellEditors();
    g_process.pMainDlg = this;
    m_partList.HookScrolling();

    LoadSettingsIntoFields();
    LoadPictures();
    m_bDragging = false;
    m_accel.Load(IDR_ACCELERATOR);
    m_fields.AllowDecimalNumbers();
    m_fields.CreateFractionFields(GetHwnd());
    ApplyDimensionFormat(false);
    MarkListClean();
    if (!m_strCmdLine.empty()) {
        LoadPartList(m_strCmdLine);
    }
    return true;
}

void CMainDlg::AttachControls() {
    const HWND hDlg = GetHwnd();
    m_fields.Attach(hDlg);
    m_partList.Attach(hDlg);
    m_checkRotation.Attach(hDlg, IDC_ROTATION);
    m_checkFewestPanes.Attach(hDlg, IDC_FEWEST_PANES);
}

void CMainDlg::AddAboutItemToSystemMenu() {
    const std::wstring strAbout = LoadResString(IDS_ABOUTBOX);
    const HMENU hMenu = GetSystemMenu(GetHwnd(), FALSE);
    if (strAbout.empty() || hMenu == nullptr) {
        return;
    }
    // The dialog has no menu of its own: the stock and cutting rules dialogs are opened from
    // here, above About.
    const std::wstring strStock = LoadResString(IDS_STOCK_MENU);
    const std::wstring strRules = LoadResString(IDS_RULES_MENU);
    if (!strStock.empty()) {
        AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(hMenu, MF_STRING, IDM_STOCK, strStock.c_str());
        if (!strRules.empty()) {
            AppendMenuW(hMenu, MF_STRING, IDM_RULES, strRules.c_str());
        }
    }
    AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(hMenu, MF_STRING, IDM_ABOUTBOX, strAbout.c_str());
}

// Caption and frame go: only the face's rounded rectangle over the client area stays.
void CMainDlg::CutWindowToFace() {
    POINT ptClient{0, 0};
    ClientToScreen(GetHwnd(), &ptClient);
    const RECT rcWindow = GetWindowRect();
    const int dx = ptClient.x - rcWindow.left;
    const int dy = ptClient.y - rcWindow.top;
    CRgn rgn = CRgn::RoundRect(RECT{dx, dy, dx + kFaceWidth, dy + kFaceHeight}, kFaceCornerDiameter,
                               kFaceCornerDiameter);
    if (SetWindowRgn(GetHwnd(), rgn.Get(), TRUE) != 0) {
        rgn.Release(); // the window owns it now
    }
}

void CMainDlg::LoadSettingsIntoFields() {
    LumisectSettings settings;
    if (!LoadSettings(settings)) {
        m_checkRotation.SetCheck(false);
    }
    m_fSawWidth = settings.sawWidth;
    g_process.mainWidth = settings.mainWidth;
    g_process.mainHeight = settings.mainHeight;
    g_process.dimensionFormat = settings.format;
    g_process.showCuts = settings.showCuts;
    m_fields.WriteDecimal(Dimension::SawWidth, static_cast<double>(settings.sawWidth));
    m_fields.WriteDecimal(Dimension::MainWidth, static_cast<double>(settings.mainWidth));
    m_fields.WriteDecimal(Dimension::MainHeight, static_cast<double>(settings.mainHeight));
    m_checkFewestPanes.SetCheck(settings.fewestPanes);
    m_bFewestPanesChoice = settings.fewestPanes;
    g_process.keepOffcuts =
        lumisect::OffcutSize{settings.keepOffcutWidth, settings.keepOffcutHeight};
    g_process.tableRules = settings.tableRules;
    LoadSettingsStock(settings.stockFile);
}

void CMainDlg::LoadSettingsStock(const std::wstring& strStockFile) {
    g_process.stock.clear();
    g_process.stockFile.clear();
    if (!strStockFile.empty()) {
        lumisect::StockReadResult read =
            lumisect::ReadStockFile(std::filesystem::path(strStockFile));
        if (read.error == lumisect::PartListError::None && !read.kinds.empty()) {
            g_process.stock = std::move(read.kinds);
            g_process.stockFile = strStockFile;
        }
    }
    UpdateModeBox();
}

bool CMainDlg::IsLeastCostForced() const {
    return lumisect::StockNeedsLeastCost(g_process.stock) || g_process.tableRules.Any();
}

void CMainDlg::UpdateModeBox() {
    const bool bForced = IsLeastCostForced();
    if (bForced && !m_bModeForced) {
        m_bFewestPanesChoice = m_checkFewestPanes.IsChecked();
    }
    if (bForced) {
        m_checkFewestPanes.SetCheck(true);
    } else if (m_bModeForced) {
        m_checkFewestPanes.SetCheck(m_bFewestPanesChoice);
    }
    m_checkFewestPanes.Enable(!bForced);
    m_bModeForced = bForced;
}

void CMainDlg::SetStock(std::vector<lumisect::StockKind> kinds, lumisect::OffcutSize keepOffcuts,
                        std::wstring strStockFile) {
    g_process.stock = std::move(kinds);
    g_process.keepOffcuts = keepOffcuts;
    g_process.stockFile = std::move(strStockFile);
    SetResultReady(false);
    UpdateModeBox();
}

bool CMainDlg::RunStockDialog(std::vector<lumisect::StockKind>& kinds,
                              lumisect::OffcutSize& keepOffcuts, std::wstring& strStockFile) {
    CStockDlg dlgStock(kinds, keepOffcuts, strStockFile);
    if (dlgStock.DoModal(GetHwnd()) != IDOK) {
        return false;
    }
    kinds = dlgStock.GetKinds();
    keepOffcuts = dlgStock.GetKeepOffcuts();
    strStockFile = dlgStock.GetStockFile();
    return true;
}

void CMainDlg::OnStock() {
    std::vector<lumisect::StockKind> kinds = g_process.stock;
    lumisect::OffcutSize keepOffcuts = g_process.keepOffcuts;
    std::wstring strStockFile = g_process.stockFile;
    if (RunStockDialog(kinds, keepOffcuts, strStockFile)) {
        SetStock(std::move(kinds), keepOffcuts, std::move(strStockFile));
    }
}

bool CMainDlg::RunRulesDialog(lumisect::TableRules& rules) {
    CRulesDlg dlgRules(rules, g_process.dimensionFormat);
    if (dlgRules.DoModal(GetHwnd()) != IDOK) {
        return false;
    }
    rules = dlgRules.GetRules();
    return true;
}

void CMainDlg::OnRules() {
    lumisect::TableRules rules = g_process.tableRules;
    if (RunRulesDialog(rules)) {
        SetTableRules(rules);
    }
}

void CMainDlg::SetTableRules(const lumisect::TableRules& rules) {
    g_process.tableRules = rules;
    SetResultReady(false);
    UpdateModeBox();
}

void CMainDlg::LoadPictures() {
    m_picBackground.Load(L"GIF", IDB_BACKGROUND);
    m_picShowReady.Load(L"GIF", IDB_SHOW_READY);
    m_picDecimalOff.Load(L"GIF", IDB_DECIMAL_OFF);
    m_picDecimalOn.Load(L"GIF", IDB_DECIMAL_ON);
    m_picFractionOff.Load(L"GIF", IDB_FRACTION_OFF);
    m_picFractionOn.Load(L"GIF", IDB_FRACTION_ON);
}

// ---------------------------------------------------------------------------------------
// Message routing

bool CMainDlg::PreTranslateMessage(MSG& msg) {
    m_toolTip.RelayEvent(&msg);
    if (m_accel.Translate(GetHwnd(), msg)) {
        return true;
    }
    // Enter and Escape in a cell editor end the edit, not the dialog.
    if (msg.message == WM_KEYDOWN && m_partList.OnCellEditorKey(msg)) {
        return true;
    }
    return CDialog::PreTranslateMessage(msg);
}

bool CMainDlg::OnMessage(UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (nMsg == WM_QUERYDRAGICON) {
        result = reinterpret_cast<LRESULT>(m_hIcon);
        return true;
    }
    if (OnCalculationMessage(nMsg, wParam)) {
        result = 0;
        return true;
    }
    return CDialog::OnMessage(nMsg, wParam, lParam, result);
}

bool CMainDlg::OnCommand(int nId, int nCode, HWND hCtl) {
    if (hCtl != nullptr) {
        if (nCode == EN_CHANGE) {
            switch (nId) {
            case IDC_MAIN_WIDTH:
                OnChangeMainWidth();
                return true;
            case IDC_MAIN_HEIGHT:
                OnChangeMainHeight();
                return true;
            case IDC_SAW_WIDTH:
                OnChangeSawWidth();
                return true;
            default:
                return false;
            }
        }
        if (nCode == EN_KILLFOCUS) {
            // A decimal field that loses the focus because the switch to fractional hides
            // it was not left by the user: its value goes to the fraction field unchecked,
            // as every fraction field's value does, and a shown result stays.
            if (!IsDecimal()) {
                return true;
            }
            switch (nId) {
            case IDC_MAIN_WIDTH:
                OnKillFocusMainWidth();
                return true;
            case IDC_MAIN_HEIGHT:
                OnKillFocusMainHeight();
                return true;
            default:
                return false;
            }
        }
        // The rotation check box is read when a part is added or replaced, the fewest-panes
        // one by Calculate and on leaving.
        return nId == IDC_ROTATION || nId == IDC_FEWEST_PANES;
    }
    for (const CommandEntry& entry : kCommands) {
        if (entry.nId == nId) {
            (this->*entry.pHandler)();
            return true;
        }
    }
    return false;
}

bool CMainDlg::OnNotify(NMHDR& header, LRESULT& result) {
    if (header.idFrom != IDC_LIST_PARTS || (header.code != NM_CLICK && header.code != NM_DBLCLK)) {
        return false;
    }
    // The row and column under the click, from the list itself.
    const auto& activate = reinterpret_cast<const NMITEMACTIVATE&>(header);
    int nColumn = -1;
    const int nRow = m_partList.HitTest(activate.ptAction, nColumn);
    if (nRow >= 0) {
        if (header.code == NM_DBLCLK) {
            OnDblClickList(nRow, nColumn);
        } else {
            OnClickList(nRow, nColumn);
        }
    }
    result = 0;
    return true;
}

bool CMainDlg::OnSysCommand(UINT nCommand, LPARAM) {
    // The About item opens the About box, the Stock item the stock dialog, the Cutting rules
    // item the rules dialog; the rest is the system's.
    if ((nCommand & 0xFFF0u) == IDM_STOCK) {
        OnStock();
        return true;
    }
    if ((nCommand & 0xFFF0u) == IDM_RULES) {
        OnRules();
        return true;
    }
    if ((nCommand & 0xFFF0u) != IDM_ABOUTBOX) {
        return false;
    }
    CAboutDlg dlgAbout;
    dlgAbout.DoModal(GetHwnd());
    return true;
}

// ---------------------------------------------------------------------------------------
// Leaving

void CMainDlg::OnExit() {
    // Text typed into a cell editor is part of the list.
    m_partList.CommitCellEditors();
    if (HasUnsavedChanges()) {
        const int nAnswer =
            ShowMessage(GetHwnd(), kUnsavedListQuestion, Widen(lumisect::kMessageCaption),
                        MB_YESNOCANCEL | MB_ICONQUESTION);
        if (nAnswer != IDNO && !(nAnswer == IDYES && SavePartList())) {
            return; // cancelled, or the list was not saved
        }
    }
    LumisectSettings settings;
    settings.sawWidth = m_fSawWidth;
    settings.mainWidth = g_process.mainWidth;
    settings.mainHeight = g_process.mainHeight;
    settings.format = g_process.dimensionFormat;
    settings.showCuts = g_process.showCuts;
    settings.fewestPanes = m_bModeForced ? m_bFewestPanesChoice : m_checkFewestPanes.IsChecked();
    settings.stockFile = g_process.stockFile;
    settings.keepOffcutWidth = g_process.keepOffcuts.width;
    settings.keepOffcutHeight = g_process.keepOffcuts.height;
    settings.tableRules = g_process.tableRules;
    SaveSettings(settings);
    EndDialog(IDCANCEL);
}

// ---------------------------------------------------------------------------------------
// Part list editing

bool CMainDlg::IsDecimal() const noexcept {
    return g_process.dimensionFormat == DimensionFormat::Decimal;
}

void CMainDlg::ShowInputMessage(std::string_view text) {
    ShowMessage(GetHwnd(), Widen(text), Widen(lumisect::kMessageCaption),
                MB_OK | MB_ICONEXCLAMATION);
}

bool CMainDlg::ReadAndCheckEntry(lumisect::PartListEntry& part) {
    part.width = static_cast<float>(m_fields.Read(Dimension::PartWidth));
    part.height = static_cast<float>(m_fields.Read(Dimension::PartHeight));
    part.rotationAllowed = m_checkRotation.IsChecked();
    const MainPaneSize mainPane = m_fields.ReadMainPane();
    g_process.mainWidth = mainPane.width;
    g_process.mainHeight = mainPane.height;

    const lumisect::PartCheck check =
        lumisect::CheckPartSize(part.width, part.height, g_process.mainWidth, g_process.mainHeight);
    if (check == lumisect::PartCheck::Ok) {
        return true;
    }
    ShowInputMessage(lumisect::PartCheckMessage(check));
    m_fields.Focus(check == lumisect::PartCheck::BadWidth ? Dimension::PartWidth
                                                          : Dimension::PartHeight);
    return false;
}

// Row numbers are 16-bit: a list that is full refuses the row out loud.
bool CMainDlg::IsListFull() {
    if (m_partList.GetRowCount() < lumisect::kMaxListRows) {
        return false;
    }
    ShowInputMessage(lumisect::ListFullMessage());
    return true;
}

void CMainDlg::MarkListClean() {
    m_listChanges.bRowsChanged = false;
    m_listChanges.cleanMainPane = m_fields.ReadMainPane();
}

bool CMainDlg::HasUnsavedChanges() const {
    return m_partList.GetRowCount() > 0 &&
           (m_listChanges.bRowsChanged || m_fields.ReadMainPane() != m_listChanges.cleanMainPane);
}

void CMainDlg::OnPartListChange(const PartListChange& change) {
    MarkRowsChanged();
    if (change.kind != PartListChange::Kind::CellEdited) {
        return; // the command that made the change withdraws the result itself
    }
    // The entry fields show the edited part as a click on its row would.
    if (change.nColumn == lumisect::kPartColumnWidth) {
        m_fields.ShowCell(Dimension::PartWidth, change.strText, static_cast<double>(change.value));
    } else if (change.nColumn == lumisect::kPartColumnHeight) {
        m_fields.ShowCell(Dimension::PartHeight, change.strText, static_cast<double>(change.value));
    }
    SetResultReady(false);
}

bool CMainDlg::OnAdd() {
    m_partList.PostKillFocusToCellEditors();
    lumisect::PartListEntry part;
    if (!ReadAndCheckEntry(part) || IsListFull()) {
        return false;
    }
    SetResultReady(false);
    m_partList.AppendRow(part);
    m_partList.EnsureVisible(m_partList.GetRowCount() - 1);
    return true;
}

void CMainDlg::OnAddRepeated() {
    CPartCountDlg dlgCount;
    dlgCount.DoModal(GetHwnd());
    const int nCopies = dlgCount.m_nCount;
    // The first copy shows what the checks of the entry say, as Add does; the same entry
    // passes them again for every further copy the list has room for. Those go in with the
    // wait cursor and the list drawn once, at the end, where the list then scrolls to; a list
    // that fills up says so after that.
    if (nCopies <= 0 || !OnAdd()) {
        return;
    }
    int nAdded = 1;
    {
        const CWaitCursor wait;
        const CRedrawOff redraw(m_partList.Window());
        for (; nAdded < nCopies && m_partList.GetRowCount() < lumisect::kMaxListRows; ++nAdded) {
            if (!OnAdd()) {
                return;
            }
        }
    }
    // The list scrolls to the last copy once it is drawn again.
    m_partList.EnsureVisible(m_partList.GetRowCount() - 1);
    if (nAdded < nCopies) {
        OnAdd();
    }
}

void CMainDlg::OnReplace() {
    lumisect::PartListEntry part;
    if (!ReadAndCheckEntry(part)) {
        return;
    }
    SetResultReady(false);
    const int nRow = m_partList.GetSelectedRow();
    if (nRow >= 0) {
        m_partList.WriteRow(nRow, part);
    }
}

void CMainDlg::OnDelete() {
    m_partList.DestroyCellEditors();
    SetResultReady(false);
    const int nRow = m_partList.GetSelectedRow();
    if (nRow >= 0) {
        m_partList.DeleteRow(nRow);
    }
}

void CMainDlg::OnNew() {
    {
        const CWaitCursor wait;
        const CRedrawOff redraw(m_partList.Window());
        m_partList.DeleteAllRows();
    }
    m_partList.PostKillFocusToCellEditors();
    SetResultReady(false);
    MarkListClean();
    m_bCsvFile = false;
    m_csvStyle = lumisect::kCommaCsv;
}

void CMainDlg::OnClickList(int nRow, int nColumn) {
    const std::wstring strWidth = m_partList.GetCellText(nRow, lumisect::kPartColumnWidth);
    const std::wstring strHeight = m_partList.GetCellText(nRow, lumisect::kPartColumnHeight);
    m_fields.ShowCell(Dimension::PartWidth, strWidth, lumisect::ParseFraction(Narrow(strWidth)));
    m_fields.ShowCell(Dimension::PartHeight, strHeight, lumisect::ParseFraction(Narrow(strHeight)));
    if (nColumn == lumisect::kPartColumnOrder || nColumn == lumisect::kPartColumnWidth) {
        m_fields.Focus(Dimension::PartWidth, true);
    } else if (nColumn == lumisect::kPartColumnHeight) {
        m_fields.Focus(Dimension::PartHeight, true);
    }
    m_checkRotation.SetCheck(lumisect::IsRotationAllowedText(
        Narrow(m_partList.GetCellText(nRow, lumisect::kPartColumnRotation))));
    if (nColumn == lumisect::kPartColumnRotation) {
        m_checkRotation.SetFocus();
    }
}

// Opens the in-place editor of a Width, Height or Rotation allowed cell over it.
void CMainDlg::OnDblClickList(int nRow, int nColumn) {
    m_partList.OpenCellEditor(nRow, nColumn);
}

void CMainDlg::OnChangeMainWidth() {
    m_nMainPaneEdited |= kMainWidthEdited;
    SetResultReady(false);
}

void CMainDlg::OnChangeMainHeight() {
    m_nMainPaneEdited |= kMainHeightEdited;
    SetResultReady(false);
}

void CMainDlg::OnChangeSawWidth() {
    SetResultReady(false);
}

// A main pane side typed in must hold the largest part of the list on that side; a smaller
// one is corrected to it.
void CMainDlg::CheckMainPaneSide(lumisect::PaneSide side) {
    const bool bWidth = side == lumisect::PaneSide::Width;
    const std::uint8_t nBit = bWidth ? kMainWidthEdited : kMainHeightEdited;
    if ((m_nMainPaneEdited & nBit) == 0) {
        return;
    }
    m_nMainPaneEdited = static_cast<std::uint8_t>(m_nMainPaneEdited & ~nBit);

    const Dimension field = bWidth ? Dimension::MainWidth : Dimension::MainHeight;
    const lumisect::PaneCorrection correction =
        lumisect::CorrectMainPane(m_fields.ReadDecimal(field), m_partList.ReadDecimalSizes(side));
    if (correction.corrected) {
        ShowInputMessage(lumisect::PaneCorrectionMessage(side));
        m_fields.WriteDecimal(field, correction.value);
        m_fields.Focus(field);
    }
    (bWidth ? g_process.mainWidth : g_process.mainHeight) = static_cast<float>(correction.value);
    SetResultReady(false);
}

void CMainDlg::SetResultReady(bool bReady) {
    m_bResultReady = bReady;
    InvalidateButton(ImageButton::Show);
}

void CMainDlg::InvalidateButton(ImageButton button) {
    InvalidateRect(m_rcButtons[static_cast<std::size_t>(button)], false);
}

// ---------------------------------------------------------------------------------------
// Part list files

void CMainDlg::LoadPartList(const std::wstring& strPath) {
    // Only a CSV file read without error makes the list's file one.
    m_bCsvFile = false;
    m_csvStyle = lumisect::kCommaCsv;
    if (lumisect::IsCsvPath(std::filesystem::path(strPath))) {
        LoadPartListCsv(strPath);
        return;
    }
    // Emptying and filling a long list takes a while: the wait cursor shows, and the list is
    // drawn once, filled. The messages come after that, with the cursor back.
    lumisect::PartListReadResult read;
    std::size_t nRows = 0;
    {
        const CWaitCursor wait;
        const CRedrawOff redraw(m_partList.Window());
        m_partList.DeleteAllRows();
        m_fields.ClearDecimal(Dimension::MainWidth);
        m_fields.ClearDecimal(Dimension::MainHeight);

        read = lumisect::ReadPartListFile(std::filesystem::path(strPath), g_process.mainWidth,
                                          g_process.mainHeight);
        if (read.error == lumisect::PartListError::None) {
            g_process.mainWidth = read.content.mainWidth;
            g_process.mainHeight = read.content.mainHeight;
            m_fields.ShowMainPane(read.content.mainWidth, read.content.mainHeight);
            nRows = std::min(read.content.parts.size(),
                             static_cast<std::size_t>(lumisect::kMaxListRows));
            m_partList.AppendRows(std::span(read.content.parts).first(nRows));
        }
    }
    if (read.error != lumisect::PartListError::None) {
        const wchar_t* pszCaption =
            read.error == lumisect::PartListError::WrongFormat ? L"ERROR" : L"Lumisect";
        ShowMessage(GetHwnd(), Widen(lumisect::PartListErrorText(read.error)), pszCaption,
                    MB_OK | MB_ICONSTOP);
        MarkListClean();
        return;
    }
    // The parts the list has no room for are left out, out loud.
    if (read.content.parts.size() > nRows) {
        IsListFull();
    }
    // The stock, flaw and stack lines that could not be read are named, as the rows of a CSV
    // file are.
    const std::string strLeftOut = lumisect::PartListLeftOutMessage(read);
    if (!strLeftOut.empty()) {
        ShowMessage(GetHwnd(), Widen(strLeftOut), Widen(lumisect::kMessageCaption),
                    MB_OK | MB_ICONSTOP);
    }
    // A list saved with its stock brings it back; one without leaves the stock as it is.
    if (!read.content.stock.empty()) {
        SetStock(std::move(read.content.stock), g_process.keepOffcuts, L"");
    }
    SetResultReady(false);
    MarkListClean();
}

// ---------------------------------------------------------------------------------------
// Display format

void CMainDlg::ApplyDimensionFormat(bool bConvert) {
    m_partList.PostKillFocusToCellEditors();
    m_fields.ShowFormat(bConvert);
    if (bConvert) {
        m_partList.ConvertListDimensions(g_process.dimensionFormat);
    }
}

void CMainDlg::ToggleDimensionFormat() {
    // The text being edited was typed in the format now left: it is read in that one.
    m_partList.CommitCellEditors();
    // The main pane shown in the other format may read back rounded: that is no change.
    const bool bMainPaneClean = m_fields.ReadMainPane() == m_listChanges.cleanMainPane;
    g_process.dimensionFormat =
        IsDecimal() ? DimensionFormat::Fractional : DimensionFormat::Decimal;
    InvalidateButton(ImageButton::Decimal);
    InvalidateButton(ImageButton::Fractional);
    ApplyDimensionFormat(true);
    if (bMainPaneClean) {
        m_listChanges.cleanMainPane = m_fields.ReadMainPane();
    }
}

// ---------------------------------------------------------------------------------------
// The face: painting, image buttons, dragging

bool CMainDlg::OnPaint() {
    CPaintDC dc(GetHwnd());
    const HDC hDC = dc.Get();
    SetMapMode(hDC, MM_TEXT);
    m_picBackground.Draw(hDC, 0, 0, kFaceWidth, kFaceHeight);
    const auto draw = [&](const CGifPicture& picture, ImageButton place) {
        const RECT& rc = m_rcButtons[static_cast<std::size_t>(place)];
        picture.Draw(hDC, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    };
    if (m_bResultReady) {
        draw(m_picShowReady, ImageButton::Show);
    }
    draw(IsDecimal() ? m_picDecimalOn : m_picDecimalOff, ImageButton::Decimal);
    draw(IsDecimal() ? m_picFractionOff : m_picFractionOn, ImageButton::Fractional);
    return true;
}

bool CMainDlg::OnLButtonDown(UINT, POINT point) {
    SetCapture(GetHwnd());
    const std::optional<ImageButton> button = lumisect::HitImageButton(point.x, point.y);
    if (button) {
        // Only a drag needs the capture; a button's action may open a window of its own,
        // which must get its clicks.
        ReleaseCapture();
        if (lumisect::ImageButtonReacts(*button, m_bResultReady, g_process.dimensionFormat)) {
            RunImageButton(*button);
        }
        return true;
    }
    if (point.y < lumisect::kDragStripHeight) {
        m_bDragging = true;
        m_ptDragStart = point;
    }
    return false;
}

bool CMainDlg::OnMouseMove(UINT, POINT point) {
    if (m_bDragging) {
        RECT rc = GetWindowRect();
        OffsetRect(&rc, point.x - m_ptDragStart.x, point.y - m_ptDragStart.y);
        Move(rc, true);
        return true;
    }
    switch (lumisect::FaceCursorAt(point.x, point.y, m_bResultReady, g_process.dimensionFormat)) {
    case lumisect::FaceCursor::Hand:
        SetCursor(m_hCursorHand);
        break;
    case lumisect::FaceCursor::No:
        SetCursor(m_hCursorNo);
        break;
    case lumisect::FaceCursor::Default:
        break;
    }
    return false;
}

bool CMainDlg::OnLButtonUp(UINT, POINT) {
    ReleaseCapture();
    m_bDragging = false;
    return false;
}

void CMainDlg::RunImageButton(ImageButton button) {
    switch (button) {
    case ImageButton::Exit:
        OnExit();
        break;
    case ImageButton::Add:
        OnAdd();
        break;
    case ImageButton::Replace:
        OnReplace();
        break;
    case ImageButton::Remove:
        OnDelete();
        break;
    case ImageButton::New:
        OnNew();
        break;
    case ImageButton::Open:
        OnOpen();
        break;
    case ImageButton::Save:
        OnSave();
        break;
    case ImageButton::Calculate:
        OnCalculate();
        break;
    case ImageButton::Show:
        OnShow();
        break;
    case ImageButton::Decimal:
    case ImageButton::Fractional:
        ToggleDimensionFormat();
        break;
    }
}
