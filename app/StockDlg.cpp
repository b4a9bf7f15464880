/*
 * Runs the stock dialog on a working copy of the sheet kinds, m_kinds, whose order the rows of the
 * list control follow one for one. A click on a row copies that kind into the entry fields and its
 * flaws into m_entryFlaws. Add and Replace take both back through ReadEntry, which leaves the
 * parsing and the checks to the functions of StockEntry and shows what they refuse. Opening a file
 * replaces the whole list, saving writes it as it stands, and OK checks the offcut size before the
 * dialog closes.
 */
#include "app/StockDlg.h"

#include "app/PartRowText.h"
#include "framework/App.h"
#include "framework/Text.h"
#include "partlist/PartListFile.h"
#include "partlist/StockFile.h"
#include "partlist/StockLine.h"
#include "res/resource.h"

#include <filesystem>

using lumisect::StockEntryField;

namespace {

// The column widths in pixels: the id takes what the numbers leave.
constexpr int kColumnWidths[lumisect::kStockColumnCount] = {90, 56, 56, 58, 70, 42, 76};

// Maps the field a check names to the control that gets the focus. None and Width both end at the
// width field, so a refusal without a field of its own still lands somewhere.
int FieldId(StockEntryField field) {
    switch (field) {
    case StockEntryField::Id:
        return IDC_STOCK_ID;
    case StockEntryField::Height:
        return IDC_STOCK_HEIGHT;
    case StockEntryField::Quantity:
        return IDC_STOCK_QUANTITY;
    case StockEntryField::Cost:
        return IDC_STOCK_COST;
    case StockEntryField::TrimLeft:
        return IDC_TRIM_LEFT;
    case StockEntryField::TrimRight:
        return IDC_TRIM_RIGHT;
    case StockEntryField::TrimTop:
        return IDC_TRIM_TOP;
    case StockEntryField::TrimBottom:
        return IDC_TRIM_BOTTOM;
    case StockEntryField::Flaws:
        return IDC_FLAW_LIST;
    case StockEntryField::FlawLeft:
        return IDC_FLAW_LEFT;
    case StockEntryField::FlawTop:
        return IDC_FLAW_TOP;
    case StockEntryField::FlawWidth:
        return IDC_FLAW_WIDTH;
    case StockEntryField::FlawHeight:
        return IDC_FLAW_HEIGHT;
    case StockEntryField::None:
    case StockEntryField::Width:
        break;
    }
    return IDC_STOCK_WIDTH;
}

// The flaw list: left, top, width and height.
constexpr const wchar_t* kFlawColumnNames[] = {L"Left", L"Top", L"Width", L"Height"};
constexpr int kFlawColumnWidth = 54;

constexpr const char* kBadOffcutSizeText =
    "The size of the offcuts to keep must be a number of 0 or more";

} // namespace

// Both the list and the path are taken by value and moved in, so the dialog edits its own copy and
// the opener sees changes only by asking for them after OK.
CStockDlg::CStockDlg(std::vector<lumisect::StockKind> kinds, lumisect::OffcutSize keepOffcuts,
                     std::wstring strStockFile) noexcept
    : CDialog(IDD_STOCK), m_kinds(std::move(kinds)), m_keepOffcuts(keepOffcuts),
      m_strStockFile(std::move(strStockFile)) {}

bool CStockDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The list, the check box and the flaw list are used through their wrappers from here on, so
    // they must be attached before the first column goes in.
    AttachControls();
    for (int n = 0; n < lumisect::kStockColumnCount; ++n) {
        m_list.InsertColumn(n, Widen(lumisect::kStockColumnNames[static_cast<std::size_t>(n)]),
                            kColumnWidths[n]);
    }
    // Without full-row selection a click selects a row only in its first column, and Replace and
    // Remove work on the selected row.
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    for (int n = 0; n < 4; ++n) {
        m_flawList.InsertColumn(n, kFlawColumnNames[n], kFlawColumnWidth);
    }
    m_flawList.SetExtendedStyle(LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    FillList();
    const auto size = [](float value) { return Widen(lumisect::ExactNumberText(value)); };
    SetDlgItemTextW(GetHwnd(), IDC_KEEP_WIDTH, size(m_keepOffcuts.width).c_str());
    SetDlgItemTextW(GetHwnd(), IDC_KEEP_HEIGHT, size(m_keepOffcuts.height).c_str());
    return true;
}

void CStockDlg::AttachControls() {
    m_list.Attach(GetHwnd(), IDC_STOCK_LIST);
    m_checkOffcut.Attach(GetHwnd(), IDC_STOCK_OFFCUT);
    m_flawList.Attach(GetHwnd(), IDC_FLAW_LIST);
}

// Rebuilds the flaw list from m_entryFlaws, so that row n shows flaw n; OnRemoveFlaw uses the row
// number as an index and relies on this.
void CStockDlg::FillFlawList() {
    const CRedrawOff redraw(m_flawList);
    m_flawList.DeleteAllItems();
    for (std::size_t n = 0; n < m_entryFlaws.size(); ++n) {
        const auto cells = lumisect::FlawCells(m_entryFlaws[n]);
        // InsertItem creates the row with its first column only; the other three can be set only
        // once the row exists.
        const int nRow = m_flawList.InsertItem(static_cast<int>(n), Widen(cells[0]));
        for (int c = 1; c < 4; ++c) {
            m_flawList.SetItemText(nRow, c, Widen(cells[static_cast<std::size_t>(c)]));
        }
    }
}

// Rebuilds every row from m_kinds in order. Row n must stay kind n: Replace, Remove and a click on
// a row index m_kinds with the row number, so sorting the control alone would make them hit the
// wrong kind.
void CStockDlg::FillList() {
    const CRedrawOff redraw(m_list);
    m_list.DeleteAllItems();
    for (std::size_t n = 0; n < m_kinds.size(); ++n) {
        const int nRow = m_list.InsertItem(static_cast<int>(n), L"");
        WriteRow(nRow, m_kinds[n]);
    }
}

void CStockDlg::WriteRow(int nRow, const lumisect::StockKind& kind) {
    const auto cells = lumisect::StockCells(kind);
    for (int n = 0; n < lumisect::kStockColumnCount; ++n) {
        m_list.SetItemText(nRow, n, Widen(cells[static_cast<std::size_t>(n)]));
    }
}

std::wstring CStockDlg::FieldText(int nId) const {
    CWindow field;
    field.Attach(GetHwnd(), nId);
    return field.GetText();
}

// Loads the kind of a row into the fields. A row of -1 or one past the end changes nothing, so a
// click beside the rows keeps what the user has typed.
void CStockDlg::ShowKindInFields(int nRow) {
    if (nRow < 0 || static_cast<std::size_t>(nRow) >= m_kinds.size()) {
        return;
    }
    const lumisect::StockEntryTexts texts =
        lumisect::StockEntryOf(m_kinds[static_cast<std::size_t>(nRow)]);
    const HWND hDlg = GetHwnd();
    SetDlgItemTextW(hDlg, IDC_STOCK_ID, Widen(texts.id).c_str());
    SetDlgItemTextW(hDlg, IDC_STOCK_WIDTH, Widen(texts.width).c_str());
    SetDlgItemTextW(hDlg, IDC_STOCK_HEIGHT, Widen(texts.height).c_str());
    SetDlgItemTextW(hDlg, IDC_STOCK_QUANTITY, Widen(texts.quantity).c_str());
    SetDlgItemTextW(hDlg, IDC_STOCK_COST, Widen(texts.cost).c_str());
    m_checkOffcut.SetCheck(texts.offcut);
    SetDlgItemTextW(hDlg, IDC_TRIM_LEFT, Widen(texts.trimLeft).c_str());
    SetDlgItemTextW(hDlg, IDC_TRIM_RIGHT, Widen(texts.trimRight).c_str());
    SetDlgItemTextW(hDlg, IDC_TRIM_TOP, Widen(texts.trimTop).c_str());
    SetDlgItemTextW(hDlg, IDC_TRIM_BOTTOM, Widen(texts.trimBottom).c_str());
    // The entry texts carry no flaws, so these are copied separately. It is a copy: adding or
    // removing a flaw leaves the kind in the list alone until Replace.
    m_entryFlaws = m_kinds[static_cast<std::size_t>(nRow)].flaws;
    FillFlawList();
}

// Builds a kind from the fields and m_entryFlaws. On a refusal it shows the message, selects the
// text of the field at fault and returns false; kind may already be filled by then if only the
// flaws were refused, so callers must not use it.
bool CStockDlg::ReadEntry(lumisect::StockKind& kind) {
    lumisect::StockEntryTexts texts;
    texts.id = Narrow(FieldText(IDC_STOCK_ID));
    texts.width = Narrow(FieldText(IDC_STOCK_WIDTH));
    texts.height = Narrow(FieldText(IDC_STOCK_HEIGHT));
    texts.quantity = Narrow(FieldText(IDC_STOCK_QUANTITY));
    texts.cost = Narrow(FieldText(IDC_STOCK_COST));
    texts.offcut = m_checkOffcut.IsChecked();
    texts.trimLeft = Narrow(FieldText(IDC_TRIM_LEFT));
    texts.trimRight = Narrow(FieldText(IDC_TRIM_RIGHT));
    texts.trimTop = Narrow(FieldText(IDC_TRIM_TOP));
    texts.trimBottom = Narrow(FieldText(IDC_TRIM_BOTTOM));
    lumisect::StockEntryCheck check = lumisect::ReadStockEntry(texts, kind);
    if (check.message.empty()) {
        // ReadStockEntry overwrites the whole kind, flaws included, so the flaws can be put in
        // only after it. They are checked again here because the width or height may have been
        // changed since they were added: a flaw reaching to 900 no longer fits once the width is
        // set to 800.
        kind.flaws = m_entryFlaws;
        check = lumisect::CheckKindFlaws(kind);
    }
    if (check.message.empty()) {
        return true;
    }
    ShowInputMessage(check.message);
    const HWND hField = ::GetDlgItem(GetHwnd(), FieldId(check.field));
    ::SetFocus(hField);
    SendMessageW(hField, EM_SETSEL, 0, -1);
    return false;
}

void CStockDlg::ShowInputMessage(std::string_view text) const {
    ShowMessage(GetHwnd(), Widen(text), Widen(lumisect::kMessageCaption),
                MB_OK | MB_ICONEXCLAMATION);
}

// Used for file results with a stop sign, where refused input gets an exclamation mark; a file of
// the wrong format also gets a caption of its own.
void CStockDlg::ShowFileMessage(std::string_view text, bool bWrongFormat) const {
    ShowMessage(GetHwnd(), Widen(text), bWrongFormat ? L"ERROR" : Widen(lumisect::kMessageCaption),
                MB_OK | MB_ICONSTOP);
}

void CStockDlg::OnAdd() {
    // The limit is tested before the fields are read, so a full list is reported even when the
    // fields would be refused too.
    if (m_kinds.size() >= static_cast<std::size_t>(lumisect::kMaxStockKinds)) {
        ShowInputMessage("The stock list is full");
        return;
    }
    lumisect::StockKind kind;
    if (!ReadEntry(kind)) {
        return;
    }
    m_kinds.push_back(kind);
    // The new kind is the last of m_kinds, so its row goes in at size - 1: the fourth kind becomes
    // row 3.
    const int nRow = m_list.InsertItem(static_cast<int>(m_kinds.size() - 1), L"");
    WriteRow(nRow, kind);
    m_list.EnsureVisible(nRow, false);
}

void CStockDlg::OnReplace() {
    const int nRow = m_list.GetNextSelected();
    lumisect::StockKind kind;
    // The fields are read first, so a bad entry is reported even when no row is selected; good
    // fields without a selection change nothing.
    if (!ReadEntry(kind) || nRow < 0) {
        return;
    }
    m_kinds[static_cast<std::size_t>(nRow)] = kind;
    WriteRow(nRow, kind);
}

void CStockDlg::OnRemove() {
    const int nRow = m_list.GetNextSelected();
    if (nRow < 0) {
        return;
    }
    // The kind and its row go together; removing just one would shift every later row against
    // m_kinds.
    m_kinds.erase(m_kinds.begin() + nRow);
    m_list.DeleteItem(nRow);
}

// Adds the flaw in the flaw fields to the kind being edited. The other fields must form a valid
// kind first, because the flaw is checked against that sheet's size.
void CStockDlg::OnAddFlaw() {
    lumisect::StockKind sheet;
    if (!ReadEntry(sheet)) {
        return;
    }
    const lumisect::FlawEntryTexts texts{
        Narrow(FieldText(IDC_FLAW_LEFT)), Narrow(FieldText(IDC_FLAW_TOP)),
        Narrow(FieldText(IDC_FLAW_WIDTH)), Narrow(FieldText(IDC_FLAW_HEIGHT))};
    lumisect::Flaw flaw;
    const lumisect::StockEntryCheck check = lumisect::ReadFlawEntry(texts, sheet, flaw);
    if (!check.message.empty()) {
        ShowInputMessage(check.message);
        const HWND hField = ::GetDlgItem(GetHwnd(), FieldId(check.field));
        ::SetFocus(hField);
        SendMessageW(hField, EM_SETSEL, 0, -1);
        return;
    }
    // Tested after the flaw itself, so a faulty flaw is reported as such even when the flaws are
    // already at the limit.
    if (m_entryFlaws.size() >= lumisect::kKeptFlaws) {
        ShowInputMessage("The stock kind has as many flaws as a stock file keeps");
        return;
    }
    m_entryFlaws.push_back(flaw);
    FillFlawList();
}

void CStockDlg::OnRemoveFlaw() {
    const int nRow = m_flawList.GetNextSelected();
    if (nRow < 0 || static_cast<std::size_t>(nRow) >= m_entryFlaws.size()) {
        return;
    }
    m_entryFlaws.erase(m_entryFlaws.begin() + nRow);
    FillFlawList();
}

// Opening needs no file type, as the reader goes by the file. Saving starts from the text type and
// notes the CSV style for OnSave; any type but the semicolon one gives the comma style.
std::optional<std::wstring> CStockDlg::ChooseStockFile(PartListDialog kind) {
    if (kind == PartListDialog::Open) {
        return RunPartListDialog(kind, GetHwnd(), nullptr, FileDialogSubject::Stock);
    }
    SaveFileType type = SaveFileType::Text;
    std::optional<std::wstring> strPath =
        RunPartListDialog(kind, GetHwnd(), &type, FileDialogSubject::Stock);
    m_saveCsvStyle =
        type == SaveFileType::CsvSemicolon ? lumisect::kSemicolonCsv : lumisect::kCommaCsv;
    return strPath;
}

void CStockDlg::OnOpen() {
    if (const std::optional<std::wstring> strPath = ChooseStockFile(PartListDialog::Open)) {
        LoadStockFile(*strPath);
    }
}

void CStockDlg::OnSave() {
    // Reset before each save, since an override of ChooseStockFile may return a path without
    // setting the style, and the last save's semicolons would otherwise carry over.
    m_saveCsvStyle = lumisect::kCommaCsv;
    if (const std::optional<std::wstring> strPath = ChooseStockFile(PartListDialog::Save)) {
        SaveStockFile(*strPath, m_saveCsvStyle);
    }
}

bool CStockDlg::LoadStockFile(const std::wstring& strPath) {
    lumisect::StockReadResult read;
    {
        // The block ends the wait cursor before a message box can open.
        const CWaitCursor wait;
        read = lumisect::ReadStockFile(std::filesystem::path(strPath));
    }
    // Nothing of the dialog has been changed up to here, so a failed read keeps both the old list
    // and the old file name.
    if (read.error != lumisect::PartListError::None) {
        ShowFileMessage(lumisect::StockErrorMessage(read),
                        read.error == lumisect::PartListError::WrongFormat);
        return false;
    }
    m_kinds = std::move(read.kinds);
    m_strStockFile = strPath;
    FillList();
    // Skipped rows do not make the read fail: the kinds that could be read are already in the
    // list, and the message tells what was left out.
    const std::string strSkipped = lumisect::StockSkippedMessage(read);
    if (!strSkipped.empty()) {
        ShowFileMessage(strSkipped, false);
    }
    return true;
}

bool CStockDlg::SaveStockFile(const std::wstring& strPath, lumisect::CsvStyle style) {
    const std::filesystem::path path(strPath);
    if (lumisect::IsCsvPath(path)) {
        // Writing over a CSV file would drop columns the stock list does not keep, so the user is
        // asked first. Any answer but Yes leaves the file untouched and returns false.
        const std::vector<std::string> columns = lumisect::StockCsvColumnsNotKept(path);
        if (!columns.empty() &&
            ShowMessage(
                GetHwnd(),
                Widen(lumisect::CsvColumnsLostQuestion(Narrow(path.filename().wstring()), columns)),
                Widen(lumisect::kMessageCaption), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            return false;
        }
    }
    const lumisect::PartListError error = lumisect::WriteStockFile(path, m_kinds, style);
    if (error != lumisect::PartListError::None) {
        ShowFileMessage(lumisect::PartListErrorText(error), false);
        return false;
    }
    // The file is remembered only after a successful write, so a failed save does not change which
    // file is read at the next start.
    m_strStockFile = strPath;
    return true;
}

// Closes the dialog only when both offcut sizes can be read; 0 is accepted. When both are bad the
// width gets the focus, and m_keepOffcuts is not changed until both are good.
void CStockDlg::OnOK() {
    const auto read = [this](int nId) { return lumisect::ReadStockLength(Narrow(FieldText(nId))); };
    const std::optional<float> width = read(IDC_KEEP_WIDTH);
    const std::optional<float> height = read(IDC_KEEP_HEIGHT);
    if (!width || !height) {
        ShowInputMessage(kBadOffcutSizeText);
        const HWND hField = ::GetDlgItem(GetHwnd(), !width ? IDC_KEEP_WIDTH : IDC_KEEP_HEIGHT);
        ::SetFocus(hField);
        SendMessageW(hField, EM_SETSEL, 0, -1);
        return;
    }
    m_keepOffcuts = lumisect::OffcutSize{*width, *height};
    if (m_kinds.empty()) {
        m_strStockFile.clear();
    }
    EndDialog(IDOK);
}

// Runs the handler of a clicked button from the table and returns true; false means the command
// was not one of these.
bool CStockDlg::OnCommand(int nId, int nCode, HWND hCtl) {
    struct CommandEntry {
        int nId;
        void (CStockDlg::*pHandler)();
    };
    static constexpr CommandEntry kButtons[] = {
        {IDC_STOCK_ADD, &CStockDlg::OnAdd},          {IDC_STOCK_REPLACE, &CStockDlg::OnReplace},
        {IDC_STOCK_REMOVE, &CStockDlg::OnRemove},    {IDC_STOCK_OPEN, &CStockDlg::OnOpen},
        {IDC_STOCK_SAVE, &CStockDlg::OnSave},        {IDC_FLAW_ADD, &CStockDlg::OnAddFlaw},
        {IDC_FLAW_REMOVE, &CStockDlg::OnRemoveFlaw},
    };
    // BN_CLICKED is 0, which is also the code of a menu command, so the control's handle is what
    // tells a real button click apart.
    if (hCtl == nullptr || nCode != BN_CLICKED) {
        return false;
    }
    for (const CommandEntry& entry : kButtons) {
        if (entry.nId == nId) {
            (this->*entry.pHandler)();
            return true;
        }
    }
    return false;
}

// Loads the clicked row into the fields. It takes the row from the click position rather than from
// the selection, so a click outside the rows is told apart from one on the selected row.
bool CStockDlg::OnNotify(NMHDR& header, LRESULT& result) {
    if (header.idFrom != IDC_STOCK_LIST || header.code != NM_CLICK) {
        return false;
    }
    const auto& activate = reinterpret_cast<const NMITEMACTIVATE&>(header);
    ShowKindInFields(m_list.HitTest(activate.ptAction));
    result = 0;
    return true;
}
