#include "app/MainDlg.h"

#include "app/PartCountDlg.h"
#include "app/PartListFile.h"
#include "app/ProcessData.h"
#include "app/Settings.h"
#include "framework/Gdi.h"
#include "framework/Text.h"
#include "res/resource.h"
#include "result/AboutDlg.h"

#include <algorithm>
#include <filesystem>
#include <vector>

using lumisect::DimensionFormat;
using lumisect::ImageButton;

namespace {

constexpr int kFaceWidth = 390;
constexpr int kFaceHeight = 418;
constexpr int kFaceCornerDiameter = 115;

constexpr int kColumnOrder = 0;
constexpr int kColumnWidth = 1;
constexpr int kColumnHeight = 2;
constexpr int kColumnRotation = 3;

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
    {ID_ADD, &CMainDlg::OnAddRepeated}, {ID_REPLACE, &CMainDlg::OnReplace},
    {ID_DELETE, &CMainDlg::OnDelete},   {ID_NEW, &CMainDlg::OnNew},
    {ID_OPEN, &CMainDlg::OnOpen},       {ID_SAVE, &CMainDlg::OnSave},
    {ID_CALCULATE, &CMainDlg::OnCalculate}, {ID_SHOW, &CMainDlg::OnShow},
    {ID_EXIT, &CMainDlg::OnExit},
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
    m_pCellEdit.reset();
    m_pCellCombo.reset();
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
    InsertListColumns();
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
        m_rcButtons[static_cast<std::size_t>(n)] = ToRect(lumisect::kImageButtonRects[
            static_cast<std::size_t>(n)]);
    }
    AddTipTools();
    const HINSTANCE hInstance = GetModuleHandleW(nullptr);
    m_hCursorHand = LoadCursorW(hInstance, MAKEINTRESOURCEW(IDC_CURSOR_HAND));
    m_hCursorNo = LoadCursorW(hInstance, MAKEINTRESOURCEW(IDC_CURSOR_NO));

    SetResultReady(false);
    m_nMainPaneEdited = 0;
    m_pCellEdit.reset();
    m_pCellCombo.reset();
    g_process.pMainDlg = this;
    m_hookList.Subclass(m_listParts.GetHwnd());

    LoadSettingsIntoFields();
    LoadPictures();
    m_bDragging = false;
    m_accel.Load(IDR_ACCELERATOR);
    for (const FieldPair& pair : FieldPairs()) {
        pair.pDecimal->AllowDecimalPoint(true);
        pair.pDecimal->AllowMinus(false);
        pair.pDecimal->SetPassThrough(false);
    }
    CreateFractionFields();
    ApplyDimensionFormat(false);
    MarkListClean();
    if (!m_strCmdLine.empty()) {
        LoadPartList(m_strCmdLine);
    }
    return true;
}

void CMainDlg::AttachControls() {
    const HWND hDlg = GetHwnd();
    m_editSawWidth.SubclassDlgItem(hDlg, IDC_SAW_WIDTH);
    m_editMainHeight.SubclassDlgItem(hDlg, IDC_MAIN_HEIGHT);
    m_editMainWidth.SubclassDlgItem(hDlg, IDC_MAIN_WIDTH);
    m_editPartHeight.SubclassDlgItem(hDlg, IDC_PART_HEIGHT);
    m_editPartWidth.SubclassDlgItem(hDlg, IDC_PART_WIDTH);
    m_listParts.Attach(hDlg, IDC_LIST_PARTS);
    m_checkRotation.Attach(hDlg, IDC_ROTATION);
}

void CMainDlg::AddAboutItemToSystemMenu() {
    const std::wstring strAbout = LoadResString(IDS_ABOUTBOX);
    const HMENU hMenu = GetSystemMenu(GetHwnd(), FALSE);
    if (strAbout.empty() || hMenu == nullptr) {
        return;
    }
    AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(hMenu, MF_STRING, IDM_ABOUTBOX, strAbout.c_str());
}

void CMainDlg::InsertListColumns() {
    m_listParts.InsertColumn(kColumnOrder, L"Order", 38);
    m_listParts.InsertColumn(kColumnWidth, L"Width", 61);
    m_listParts.InsertColumn(kColumnHeight, L"Height", 61);
    m_listParts.InsertColumn(kColumnRotation, L"Rotation allowed", 94);
    m_listParts.SetExtendedStyle(LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

// Caption and frame go: only the face's rounded rectangle over the client area stays.
void CMainDlg::CutWindowToFace() {
    POINT ptClient{0, 0};
    ClientToScreen(GetHwnd(), &ptClient);
    const RECT rcWindow = GetWindowRect();
    const int dx = ptClient.x - rcWindow.left;
    const int dy = ptClient.y - rcWindow.top;
    CRgn rgn = CRgn::RoundRect(RECT{dx, dy, dx + kFaceWidth, dy + kFaceHeight},
                               kFaceCornerDiameter, kFaceCornerDiameter);
    if (SetWindowRgn(GetHwnd(), rgn.Get(), TRUE) != 0) {
        rgn.Release(); // the window owns it now
    }
}

void CMainDlg::LoadSettingsIntoFields() {
    LumisectSettings settings;
    if (!LoadSettings(settings)) {
        m_checkRotation.SetCheck(false);
    }
    m_state.sawWidth = settings.sawWidth;
    g_process.job.mainWidth = settings.mainWidth;
    g_process.job.mainHeight = settings.mainHeight;
    g_process.dimensionFormat = settings.format;
    WriteDecimalField(m_editSawWidth, static_cast<double>(settings.sawWidth));
    WriteDecimalField(m_editMainWidth, static_cast<double>(settings.mainWidth));
    WriteDecimalField(m_editMainHeight, static_cast<double>(settings.mainHeight));
}

void CMainDlg::LoadPictures() {
    m_picBackground.Load(L"GIF", IDB_BACKGROUND);
    m_picShowReady.Load(L"GIF", IDB_SHOW_READY);
    m_picDecimalOff.Load(L"GIF", IDB_DECIMAL_OFF);
    m_picDecimalOn.Load(L"GIF", IDB_DECIMAL_ON);
    m_picFractionOff.Load(L"GIF", IDB_FRACTION_OFF);
    m_picFractionOn.Load(L"GIF", IDB_FRACTION_ON);
}

// Each fraction field lies exactly over its decimal twin, looks like it and shares its font;
// ApplyDimensionFormat then shows one of the two.
void CMainDlg::CreateFractionFields() {
    const DWORD dwStyle = m_editPartWidth.GetStyle();
    const DWORD dwExStyle = m_editPartWidth.GetExStyle();
    const HFONT hFont = reinterpret_cast<HFONT>(Send(WM_GETFONT));
    for (const FieldPair& pair : FieldPairs()) {
        pair.pFraction->Create(dwStyle, pair.pDecimal->GetRectInParent(), GetHwnd(),
                               pair.nFractionId, dwExStyle);
        pair.pFraction->SetFont(hFont);
    }
}

std::array<CMainDlg::FieldPair, 5> CMainDlg::FieldPairs() noexcept {
    return {{
        {&m_editPartWidth, &m_fracPartWidth, IDC_FRACTION_PART_WIDTH},
        {&m_editPartHeight, &m_fracPartHeight, IDC_FRACTION_PART_HEIGHT},
        {&m_editMainWidth, &m_fracMainWidth, IDC_FRACTION_MAIN_WIDTH},
        {&m_editMainHeight, &m_fracMainHeight, IDC_FRACTION_MAIN_HEIGHT},
        {&m_editSawWidth, &m_fracSawWidth, IDC_FRACTION_SAW_WIDTH},
    }};
}

// ---------------------------------------------------------------------------------------
// Message routing

bool CMainDlg::PreTranslateMessage(MSG& msg) {
    m_toolTip.RelayEvent(&msg);
    if (m_accel.Translate(GetHwnd(), msg)) {
        return true;
    }
    // Enter and Escape in a cell editor end the edit, not the dialog.
    if (msg.message == WM_KEYDOWN && OnCellEditorKey(msg)) {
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
            case IDC_MAIN_WIDTH: OnChangeMainWidth(); return true;
            case IDC_MAIN_HEIGHT: OnChangeMainHeight(); return true;
            case IDC_SAW_WIDTH: OnChangeSawWidth(); return true;
            default: return false;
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
            case IDC_MAIN_WIDTH: OnKillFocusMainWidth(); return true;
            case IDC_MAIN_HEIGHT: OnKillFocusMainHeight(); return true;
            default: return false;
            }
        }
        // The rotation check box is read when a part is added or replaced.
        return nId == IDC_ROTATION;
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
    if (header.idFrom != IDC_LIST_PARTS ||
        (header.code != NM_CLICK && header.code != NM_DBLCLK)) {
        return false;
    }
    // The row and column under the click, from the list itself.
    const auto& activate = reinterpret_cast<const NMITEMACTIVATE&>(header);
    int nColumn = -1;
    const int nRow = m_listParts.HitTest(activate.ptAction, &nColumn);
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
    // The About item opens the About box; the rest is the system's.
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
    CommitCellEditors();
    if (HasUnsavedChanges()) {
        const int nAnswer =
            ShowMessage(GetHwnd(), kUnsavedListQuestion, Widen(lumisect::kMessageCaption),
                        MB_YESNOCANCEL | MB_ICONQUESTION);
        if (nAnswer != IDNO && !(nAnswer == IDYES && SavePartList())) {
            return; // cancelled, or the list was not saved
        }
    }
    LumisectSettings settings;
    settings.sawWidth = m_state.sawWidth;
    settings.mainWidth = g_process.job.mainWidth;
    settings.mainHeight = g_process.job.mainHeight;
    settings.format = g_process.dimensionFormat;
    SaveSettings(settings);
    EndDialog(IDCANCEL);
}

// ---------------------------------------------------------------------------------------
// Part list editing

bool CMainDlg::IsDecimal() const noexcept {
    return g_process.dimensionFormat == DimensionFormat::Decimal;
}

double CMainDlg::ReadDecimalField(const CDimEdit& field) const {
    return lumisect::ParseDecimal(Narrow(field.GetText()));
}

void CMainDlg::WriteDecimalField(const CDimEdit& field, double value) const {
    field.SetText(Widen(lumisect::FormatDecimal(value)));
}

void CMainDlg::ShowInputMessage(std::string_view text) {
    ShowMessage(GetHwnd(), Widen(text), Widen(lumisect::kMessageCaption),
                MB_OK | MB_ICONEXCLAMATION);
}

bool CMainDlg::ReadAndCheckEntry(EnteredPart& part) {
    double width = 0;
    double height = 0;
    double mainWidth = 0;
    double mainHeight = 0;
    if (IsDecimal()) {
        width = ReadDecimalField(m_editPartWidth);
        height = ReadDecimalField(m_editPartHeight);
        mainWidth = ReadDecimalField(m_editMainWidth);
        mainHeight = ReadDecimalField(m_editMainHeight);
    } else {
        width = m_fracPartWidth.GetValue();
        height = m_fracPartHeight.GetValue();
        mainWidth = m_fracMainWidth.GetValue();
        mainHeight = m_fracMainHeight.GetValue();
    }
    part.width = static_cast<float>(width);
    part.height = static_cast<float>(height);
    part.bRotationAllowed = m_checkRotation.IsChecked();
    g_process.job.mainWidth = static_cast<float>(mainWidth);
    g_process.job.mainHeight = static_cast<float>(mainHeight);

    const lumisect::PartCheck check = lumisect::CheckPartSize(
        part.width, part.height, g_process.job.mainWidth, g_process.job.mainHeight);
    if (check == lumisect::PartCheck::Ok) {
        return true;
    }
    ShowInputMessage(lumisect::PartCheckMessage(check));
    const bool bWidth = check == lumisect::PartCheck::BadWidth;
    if (IsDecimal()) {
        (bWidth ? m_editPartWidth : m_editPartHeight).SetFocus();
    } else {
        (bWidth ? m_fracPartWidth : m_fracPartHeight).SetFocus();
    }
    return false;
}

// Row numbers are 16-bit: a list that is full refuses the row out loud.
bool CMainDlg::IsListFull() {
    if (m_listParts.GetItemCount() < lumisect::kMaxListRows) {
        return false;
    }
    ShowInputMessage(lumisect::ListFullMessage());
    return true;
}

void CMainDlg::WriteRowCells(int nRow, const EnteredPart& part) {
    const DimensionFormat format = g_process.dimensionFormat;
    m_listParts.SetItemText(nRow, kColumnWidth,
                            Widen(lumisect::DimensionCellText(part.width, format)));
    m_listParts.SetItemText(nRow, kColumnHeight,
                            Widen(lumisect::DimensionCellText(part.height, format)));
    m_listParts.SetItemText(nRow, kColumnRotation,
                            Widen(lumisect::RotationCellText(part.bRotationAllowed)));
}

void CMainDlg::AppendRow(const EnteredPart& part) {
    const int nRow = m_listParts.GetItemCount();
    m_listParts.InsertItem(nRow, Widen(lumisect::OrderCellText(nRow)));
    WriteRowCells(nRow, part);
}

CMainDlg::MainPaneSize CMainDlg::ReadMainPaneFields() const {
    if (IsDecimal()) {
        return {static_cast<float>(ReadDecimalField(m_editMainWidth)),
                static_cast<float>(ReadDecimalField(m_editMainHeight))};
    }
    return {static_cast<float>(m_fracMainWidth.GetValue()),
            static_cast<float>(m_fracMainHeight.GetValue())};
}

void CMainDlg::ShowMainPaneFields(float width, float height) {
    if (IsDecimal()) {
        WriteDecimalField(m_editMainWidth, static_cast<double>(width));
        WriteDecimalField(m_editMainHeight, static_cast<double>(height));
    } else {
        m_fracMainWidth.SetValue(static_cast<double>(width));
        m_fracMainHeight.SetValue(static_cast<double>(height));
    }
}

void CMainDlg::MarkListClean() {
    m_listChanges.bRowsChanged = false;
    m_listChanges.cleanMainPane = ReadMainPaneFields();
}

bool CMainDlg::HasUnsavedChanges() const {
    return m_listParts.GetItemCount() > 0 &&
           (m_listChanges.bRowsChanged || ReadMainPaneFields() != m_listChanges.cleanMainPane);
}

std::vector<lumisect::PartCells> CMainDlg::ReadListCells() const {
    std::vector<lumisect::PartCells> cells;
    const int nCount = m_listParts.GetItemCount();
    cells.reserve(static_cast<std::size_t>(nCount));
    for (int n = 0; n < nCount; ++n) {
        cells.push_back({Narrow(m_listParts.GetItemText(n, kColumnWidth)),
                         Narrow(m_listParts.GetItemText(n, kColumnHeight)),
                         Narrow(m_listParts.GetItemText(n, kColumnRotation))});
    }
    return cells;
}

void CMainDlg::PostKillFocusToCellEditors() {
    if (m_pCellEdit) {
        m_pCellEdit->Post(WM_KILLFOCUS);
    }
    if (m_pCellCombo) {
        m_pCellCombo->Post(WM_KILLFOCUS);
    }
}

bool CMainDlg::OnAdd() {
    PostKillFocusToCellEditors();
    EnteredPart part;
    if (!ReadAndCheckEntry(part) || IsListFull()) {
        return false;
    }
    SetResultReady(false);
    AppendRow(part);
    MarkRowsChanged();
    m_listParts.EnsureVisible(m_listParts.GetItemCount() - 1, true);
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
        const CRedrawOff redraw(m_listParts);
        for (; nAdded < nCopies && m_listParts.GetItemCount() < lumisect::kMaxListRows;
             ++nAdded) {
            if (!OnAdd()) {
                return;
            }
        }
    }
    // The list scrolls to the last copy once it is drawn again.
    m_listParts.EnsureVisible(m_listParts.GetItemCount() - 1, true);
    if (nAdded < nCopies) {
        OnAdd();
    }
}

void CMainDlg::OnReplace() {
    EnteredPart part;
    if (!ReadAndCheckEntry(part)) {
        return;
    }
    SetResultReady(false);
    const int nRow = m_listParts.GetNextSelected();
    if (nRow >= 0) {
        WriteRowCells(nRow, part);
        MarkRowsChanged();
    }
}

void CMainDlg::OnDelete() {
    m_pCellEdit.reset(); // each destroys its window first
    m_pCellCombo.reset();
    SetResultReady(false);
    const int nRow = m_listParts.GetNextSelected();
    if (nRow < 0) {
        return;
    }
    const CRedrawOff redraw(m_listParts);
    m_listParts.DeleteItem(nRow);
    MarkRowsChanged();
    const int nCount = m_listParts.GetItemCount();
    for (int n = nRow; n < nCount; ++n) {
        m_listParts.SetItemText(n, kColumnOrder, Widen(lumisect::OrderCellText(n)));
    }
}

void CMainDlg::OnNew() {
    {
        const CWaitCursor wait;
        const CRedrawOff redraw(m_listParts);
        m_listParts.DeleteAllItems();
    }
    PostKillFocusToCellEditors();
    SetResultReady(false);
    MarkListClean();
}

void CMainDlg::OnClickList(int nRow, int nColumn) {
    const std::wstring strWidth = m_listParts.GetItemText(nRow, kColumnWidth);
    const std::wstring strHeight = m_listParts.GetItemText(nRow, kColumnHeight);
    const bool bHeight = nColumn == kColumnHeight;
    const bool bWidth = nColumn == kColumnOrder || nColumn == kColumnWidth;
    if (IsDecimal()) {
        m_editPartWidth.SetText(strWidth);
        m_editPartHeight.SetText(strHeight);
        if (bWidth || bHeight) {
            CDimEdit& field = bHeight ? m_editPartHeight : m_editPartWidth;
            field.SelectAll();
            field.SetFocus();
        }
    } else {
        m_fracPartWidth.SetValue(lumisect::ParseFraction(Narrow(strWidth)));
        m_fracPartHeight.SetValue(lumisect::ParseFraction(Narrow(strHeight)));
        if (bWidth || bHeight) {
            (bHeight ? m_fracPartHeight : m_fracPartWidth).SetFocus();
        }
    }
    m_checkRotation.SetCheck(lumisect::IsRotationAllowedText(
        Narrow(m_listParts.GetItemText(nRow, kColumnRotation))));
    if (nColumn == kColumnRotation) {
        m_checkRotation.SetFocus();
    }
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

    const int nColumn = bWidth ? kColumnWidth : kColumnHeight;
    std::vector<double> cells;
    const int nCount = m_listParts.GetItemCount();
    cells.reserve(static_cast<std::size_t>(nCount));
    for (int n = 0; n < nCount; ++n) {
        cells.push_back(lumisect::ParseDecimal(Narrow(m_listParts.GetItemText(n, nColumn))));
    }
    CDimEdit& field = bWidth ? m_editMainWidth : m_editMainHeight;
    const lumisect::PaneCorrection correction =
        lumisect::CorrectMainPane(ReadDecimalField(field), cells);
    if (correction.corrected) {
        ShowInputMessage(lumisect::PaneCorrectionMessage(side));
        WriteDecimalField(field, correction.value);
        field.SetFocus();
    }
    (bWidth ? g_process.job.mainWidth : g_process.job.mainHeight) =
        static_cast<float>(correction.value);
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
    // Emptying and filling a long list takes a while: the wait cursor shows, and the list is
    // drawn once, filled. The messages come after that, with the cursor back.
    lumisect::PartListReadResult read;
    std::size_t nRows = 0;
    {
        const CWaitCursor wait;
        const CRedrawOff redraw(m_listParts);
        m_listParts.DeleteAllItems();
        m_editMainWidth.SetText(L"");
        m_editMainHeight.SetText(L"");

        read = lumisect::ReadPartListFile(std::filesystem::path(strPath),
                                          g_process.job.mainWidth, g_process.job.mainHeight);
        if (read.error == lumisect::PartListError::None) {
            g_process.job.mainWidth = read.content.mainWidth;
            g_process.job.mainHeight = read.content.mainHeight;
            ShowMainPaneFields(read.content.mainWidth, read.content.mainHeight);
            nRows = std::min(read.content.parts.size(),
                             static_cast<std::size_t>(lumisect::kMaxListRows));
            m_listParts.ReserveItems(static_cast<int>(nRows));
            for (std::size_t n = 0; n < nRows; ++n) {
                const lumisect::PartListEntry& entry = read.content.parts[n];
                AppendRow({entry.width, entry.height, entry.rotationAllowed});
            }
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
    SetResultReady(false);
    MarkListClean();
}

// ---------------------------------------------------------------------------------------
// Display format

void CMainDlg::ApplyDimensionFormat(bool bConvert) {
    PostKillFocusToCellEditors();
    const bool bDecimal = IsDecimal();
    for (const FieldPair& pair : FieldPairs()) {
        if (bDecimal) {
            if (bConvert) {
                WriteDecimalField(*pair.pDecimal, pair.pFraction->GetValue());
            }
        } else {
            pair.pFraction->SetValue(ReadDecimalField(*pair.pDecimal));
        }
        pair.pDecimal->Show(bDecimal ? SW_SHOW : SW_HIDE);
        pair.pFraction->Show(bDecimal ? SW_HIDE : SW_SHOW);
    }
    if (bConvert) {
        ConvertListDimensions();
    }
}

void CMainDlg::ToggleDimensionFormat() {
    // The text being edited was typed in the format now left: it is read in that one.
    CommitCellEditors();
    // The main pane shown in the other format may read back rounded: that is no change.
    const bool bMainPaneClean = ReadMainPaneFields() == m_listChanges.cleanMainPane;
    g_process.dimensionFormat =
        IsDecimal() ? DimensionFormat::Fractional : DimensionFormat::Decimal;
    InvalidateButton(ImageButton::Decimal);
    InvalidateButton(ImageButton::Fractional);
    ApplyDimensionFormat(true);
    if (bMainPaneClean) {
        m_listChanges.cleanMainPane = ReadMainPaneFields();
    }
}

void CMainDlg::ConvertListDimensions() {
    const CWaitCursor wait;
    const CRedrawOff redraw(m_listParts);
    const DimensionFormat format = g_process.dimensionFormat;
    const int nCount = m_listParts.GetItemCount();
    for (int n = 0; n < nCount; ++n) {
        for (int nColumn : {kColumnWidth, kColumnHeight}) {
            const std::string strOld = Narrow(m_listParts.GetItemText(n, nColumn));
            m_listParts.SetItemText(
                n, nColumn, Widen(lumisect::ConvertDimensionCell(strOld, format)));
        }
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
    switch (lumisect::FaceCursorAt(point.x, point.y, m_bResultReady,
                                   g_process.dimensionFormat)) {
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
    case ImageButton::Exit: OnExit(); break;
    case ImageButton::Add: OnAdd(); break;
    case ImageButton::Replace: OnReplace(); break;
    case ImageButton::Remove: OnDelete(); break;
    case ImageButton::New: OnNew(); break;
    case ImageButton::Open: OnOpen(); break;
    case ImageButton::Save: OnSave(); break;
    case ImageButton::Calculate: OnCalculate(); break;
    case ImageButton::Show: OnShow(); break;
    case ImageButton::Decimal:
    case ImageButton::Fractional: ToggleDimensionFormat(); break;
    }
}
