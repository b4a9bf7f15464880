// The part list's rows and the in-place editing of its cells. What a commit decides is in
// app/CellEditing.h; this file moves texts between the windows.
#include "app/PartListCtrl.h"

#include "app/CellEditing.h"
#include "app/ProcessData.h"
#include "framework/App.h"
#include "framework/Gdi.h"
#include "framework/Text.h"
#include "measure/RectEdgesGdi.h"
#include "res/resource.h"

#include <cstdint>
#include <utility>

using lumisect::kPartColumnHeight;
using lumisect::kPartColumnOrder;
using lumisect::kPartColumnRotation;
using lumisect::kPartColumnWidth;

// ---------------------------------------------------------------------------------------
// The list control and its rows

void CPartListCtrl::Attach(HWND hDlg) {
    // Kept beside the list because the editors take their font from the dialog, CanCommitCell asks
    // whether it is visible, and the rejection message is shown over it.
    m_hDlg = hDlg;
    m_listParts.Attach(hDlg, IDC_LIST_PARTS);
}

void CPartListCtrl::InsertColumns() const {
    m_listParts.InsertColumn(kPartColumnOrder, L"Order", 38);
    m_listParts.InsertColumn(kPartColumnWidth, L"Width", 61);
    m_listParts.InsertColumn(kPartColumnHeight, L"Height", 61);
    m_listParts.InsertColumn(kPartColumnRotation, L"Rotation allowed", 94);
    m_listParts.SetExtendedStyle(LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

// Attach has to come first, since the hook needs the window handle of the list.
void CPartListCtrl::HookScrolling() {
    m_hookList.Subclass(m_listParts.GetHwnd());
}

void CPartListCtrl::Report(PartListChange::Kind kind, int nRow, int nColumn, std::wstring strText,
                           float value) const {
    if (m_onChange) {
        m_onChange(PartListChange{kind, nRow, nColumn, std::move(strText), value});
    }
}

// Sends no report itself: InsertRow and WriteRow share it, and their callers report one change of
// their own kind. The texts follow the display format in force at this moment.
void CPartListCtrl::WriteCells(int nRow, const lumisect::PartListEntry& part) {
    const lumisect::DimensionFormat format = g_process.dimensionFormat;
    m_listParts.SetItemText(nRow, kPartColumnWidth,
                            Widen(lumisect::DimensionCellText(part.width, format)));
    m_listParts.SetItemText(nRow, kPartColumnHeight,
                            Widen(lumisect::DimensionCellText(part.height, format)));
    m_listParts.SetItemText(nRow, kPartColumnRotation,
                            Widen(lumisect::RotationCellText(part.rotationAllowed)));
}

namespace {

// A row's stack as the row's own value: 0 for a part in no stack, which every row inserted
// without one has; the stack (from 1) in the high half, the sequence in the low.
LPARAM StackItemData(lumisect::StackPlace stack) {
    if (!stack.InStack()) {
        return 0;
    }
    const std::uint64_t value = (static_cast<std::uint64_t>(stack.stack) + 1) << 32 |
                                static_cast<std::uint32_t>(stack.sequence);
    return static_cast<LPARAM>(value);
}

lumisect::StackPlace StackOfItemData(LPARAM lParam) {
    const auto value = static_cast<std::uint64_t>(lParam);
    if (value >> 32 == 0) {
        return {};
    }
    return {static_cast<int>((value >> 32) - 1), static_cast<int>(value & 0xFFFFFFFFu)};
}

} // namespace

void CPartListCtrl::InsertRow(const lumisect::PartListEntry& part) {
    const int nRow = m_listParts.GetItemCount();
    m_listParts.InsertItem(nRow, Widen(lumisect::OrderCellText(nRow)), StackItemData(part.stack));
    WriteCells(nRow, part);
}

void CPartListCtrl::AppendRow(const lumisect::PartListEntry& part) {
    InsertRow(part);
    Report(PartListChange::Kind::RowsAdded);
}

void CPartListCtrl::AppendRows(std::span<const lumisect::PartListEntry> parts) {
    m_listParts.ReserveItems(static_cast<int>(parts.size()));
    for (const lumisect::PartListEntry& part : parts) {
        InsertRow(part);
    }
    // Outside the loop, so a file of many rows reaches the handler as one change; an empty span is
    // reported too.
    Report(PartListChange::Kind::RowsAdded);
}

void CPartListCtrl::WriteRow(int nRow, const lumisect::PartListEntry& part) {
    WriteCells(nRow, part);
    Report(PartListChange::Kind::RowReplaced, nRow);
}

void CPartListCtrl::DeleteRow(int nRow) {
    // The guard lives until the function returns, so it still holds while the handler runs.
    const CRedrawOff redraw(m_listParts);
    m_listParts.DeleteItem(nRow);
    const int nCount = m_listParts.GetItemCount();
    // Rows from the deleted index on have moved up by one and carry stale order numbers. Deleting
    // row 1 of 4 leaves 3 rows, and rows 1 and 2 are renumbered; deleting the last row leaves
    // nothing to do.
    for (int n = nRow; n < nCount; ++n) {
        m_listParts.SetItemText(n, kPartColumnOrder, Widen(lumisect::OrderCellText(n)));
    }
    // The index is that of the row that is gone; in the list it now belongs to the row that
    // followed, if there was one.
    Report(PartListChange::Kind::RowDeleted, nRow);
}

void CPartListCtrl::DeleteAllRows() {
    m_listParts.DeleteAllItems();
    Report(PartListChange::Kind::RowsRemoved);
}

void CPartListCtrl::ConvertListDimensions(lumisect::DimensionFormat format) {
    const CWaitCursor wait;
    const CRedrawOff redraw(m_listParts);
    const int nCount = m_listParts.GetItemCount();
    for (int n = 0; n < nCount; ++n) {
        for (int nColumn : {kPartColumnWidth, kPartColumnHeight}) {
            const std::string strOld = Narrow(m_listParts.GetItemText(n, nColumn));
            m_listParts.SetItemText(n, nColumn,
                                    Widen(lumisect::ConvertDimensionCell(strOld, format)));
        }
    }
}

bool CPartListCtrl::HasStacks() const {
    const int nRows = m_listParts.GetItemCount();
    for (int n = 0; n < nRows; ++n) {
        if (StackOfItemData(m_listParts.GetItemData(n)).InStack()) {
            return true;
        }
    }
    return false;
}

std::vector<lumisect::PartCells> CPartListCtrl::ReadCells() const {
    std::vector<lumisect::PartCells> cells;
    const int nCount = m_listParts.GetItemCount();
    cells.reserve(static_cast<std::size_t>(nCount));
    for (int n = 0; n < nCount; ++n) {
        cells.push_back({Narrow(m_listParts.GetItemText(n, kPartColumnWidth)),
                         Narrow(m_listParts.GetItemText(n, kPartColumnHeight)),
                         Narrow(m_listParts.GetItemText(n, kPartColumnRotation)),
                         StackOfItemData(m_listParts.GetItemData(n))});
    }
    return cells;
}

// The result has one entry per row, so an index into it is also a row index.
std::vector<double> CPartListCtrl::ReadDecimalSizes(lumisect::PaneSide side) const {
    const int nColumn = side == lumisect::PaneSide::Width ? kPartColumnWidth : kPartColumnHeight;
    std::vector<double> sizes;
    const int nCount = m_listParts.GetItemCount();
    sizes.reserve(static_cast<std::size_t>(nCount));
    for (int n = 0; n < nCount; ++n) {
        sizes.push_back(lumisect::ParseDecimal(Narrow(m_listParts.GetItemText(n, nColumn))));
    }
    return sizes;
}

// ---------------------------------------------------------------------------------------
// In-place cell editing

void CPartListCtrl::OpenCellEditor(int nRow, int nColumn) {
    // A double click that brought no focus change (one sent by a program) finds the last
    // editor still open: it commits before the row and column are taken over.
    CommitCellEditors();
    // Set before the editor exists, because a commit takes its target cell from these members
    // alone. They change even when no editor opens below; that does no harm, since a commit
    // without an editor returns early.
    m_nEditRow = static_cast<std::int16_t>(nRow);
    m_nEditColumn = static_cast<std::int16_t>(nColumn);
    const lumisect::CellEditor editor = lumisect::EditorForColumn(nColumn);
    if (editor == lumisect::CellEditor::None) {
        return;
    }
    RECT rcCell{};
    if (!m_listParts.GetSubItemRect(nRow, nColumn, rcCell)) {
        return;
    }
    // The rectangle is in the list's client coordinates, and the editors are created as children
    // of the list, so it needs no conversion to the dialog.
    const RECT rect = ToRect(lumisect::CellEditorRect(editor, ToRectEdges(rcCell)));
    const std::wstring strText = m_listParts.GetItemText(nRow, nColumn);
    if (editor == lumisect::CellEditor::Rotation) {
        OpenCellCombo(rect, strText);
    } else {
        OpenCellEdit(rect, strText);
    }
}

void CPartListCtrl::OpenCellEdit(const RECT& rect, const std::wstring& strText) {
    auto pEdit = std::make_unique<CEdit>();
    if (!pEdit->CreateControl(0, L"EDIT", strText.c_str(),
                              WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rect,
                              m_listParts.GetHwnd(), IDC_CELL_EDIT)) {
        return;
    }
    // The dialog's font, as every field of the dialog has it.
    pEdit->SetFont(reinterpret_cast<HFONT>(SendMessageW(m_hDlg, WM_GETFONT, 0, 0)));
    // The member is filled only after the window was created, and before the hook and the focus:
    // the hook's commit looks for the editor there and would do nothing if it were empty.
    m_pCellEdit = std::move(pEdit);
    m_hookCellEdit.Subclass(m_pCellEdit->GetHwnd());
    m_pCellEdit->SetFocus();
    m_pCellEdit->SelectAll();
    m_pCellEdit->ScrollCaret();
}

void CPartListCtrl::OpenCellCombo(const RECT& rect, const std::wstring& strText) {
    auto pCombo = std::make_unique<CComboBox>();
    if (!pCombo->CreateControl(0, L"COMBOBOX", L"",
                               WS_CHILD | WS_VISIBLE | WS_BORDER | CBS_DROPDOWNLIST, rect,
                               m_listParts.GetHwnd(), IDC_CELL_COMBO)) {
        return;
    }
    pCombo->SetFont(reinterpret_cast<HFONT>(SendMessageW(m_hDlg, WM_GETFONT, 0, 0)));
    // The order of these two strings fixes the selection indexes: 0 is the text for allowed, 1 the
    // text for not allowed. RotationSelectionOf and CommitRotationCell work with the same indexes,
    // so the order must not change alone.
    pCombo->AddString(Widen(lumisect::RotationCellText(true)));
    pCombo->AddString(Widen(lumisect::RotationCellText(false)));
    pCombo->SetCurSel(lumisect::RotationSelectionOf(Narrow(strText)));
    m_pCellCombo = std::move(pCombo);
    m_hookCellCombo.Subclass(m_pCellCombo->GetHwnd());
    m_pCellCombo->SetFocus();
}

// Posting lets the message being handled finish first; the commit, which may show a message box,
// runs later from the message queue.
void CPartListCtrl::PostKillFocusToCellEditors() {
    if (m_pCellEdit) {
        m_pCellEdit->Post(WM_KILLFOCUS);
    }
    if (m_pCellCombo) {
        m_pCellCombo->Post(WM_KILLFOCUS);
    }
}

// Sending runs the hooked procedure before this returns, so the list already holds the committed
// text when the caller goes on.
void CPartListCtrl::CommitCellEditors() {
    if (m_pCellEdit) {
        m_pCellEdit->Send(WM_KILLFOCUS);
    }
    if (m_pCellCombo) {
        m_pCellCombo->Send(WM_KILLFOCUS);
    }
}

// reset empties the member before it deletes the object, so a kill-focus sent while the window is
// being destroyed finds no editor and commits nothing.
void CPartListCtrl::DestroyCellEditors() noexcept {
    m_pCellEdit.reset(); // each destroys its window first
    m_pCellCombo.reset();
}

// Looks only at the key code and the target window, not at the kind of message, so the caller must
// pass key messages only.
bool CPartListCtrl::OnCellEditorKey(const MSG& msg) {
    if (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE) {
        return false;
    }
    const HWND hEditor = m_pCellEdit    ? m_pCellEdit->GetHwnd()
                         : m_pCellCombo ? m_pCellCombo->GetHwnd()
                                        : nullptr;
    // The key counts if it is meant for the editor or a window inside it; keys for other controls
    // are left to the caller.
    if (hEditor == nullptr || (msg.hwnd != hEditor && IsChild(hEditor, msg.hwnd) == FALSE)) {
        return false;
    }
    // An open drop-down list takes the key itself: it closes, and the editor stays.
    if (m_pCellCombo && m_pCellCombo->Send(CB_GETDROPPEDSTATE) != FALSE) {
        return false;
    }
    if (msg.wParam == VK_ESCAPE) {
        CancelCellEditors();
    } else {
        m_listParts.SetFocus(); // the editor loses the focus and commits
    }
    return true;
}

void CPartListCtrl::CancelCellEditors() {
    // Out of the members first: the loss of focus that follows then finds no editor to
    // commit. The windows go when these go out of scope, after the focus has moved.
    const std::unique_ptr<CEdit> pEdit = std::move(m_pCellEdit);
    const std::unique_ptr<CComboBox> pCombo = std::move(m_pCellCombo);
    // The focus moves only if an editor was open, so a call without one does not pull it away from
    // another control.
    if (pEdit || pCombo) {
        m_listParts.SetFocus();
    }
}

bool CPartListCtrl::CellEditProc(UINT nMsg) {
    if (nMsg != WM_KILLFOCUS) {
        return false;
    }
    // The commit destroys the edit window, so the message must not go on to the control's own
    // procedure; hence true, even when no editor was left to commit.
    CommitCellEdit();
    return true;
}

bool CPartListCtrl::CellComboProc(UINT nMsg) {
    if (nMsg != WM_KILLFOCUS) {
        return false;
    }
    CommitCellCombo();
    return true;
}

bool CPartListCtrl::ListScrollProc(UINT nMsg) {
    // The wheel scrolls the list without a scroll message; the editor would stay behind
    // over a cell that is no longer the edited one.
    if (nMsg == WM_HSCROLL || nMsg == WM_VSCROLL || nMsg == WM_MOUSEWHEEL) {
        PostKillFocusToCellEditors();
    }
    // False in every case: the list must still get the message, or it would not scroll.
    return false;
}

bool CPartListCtrl::CanCommitCell() const {
    // After New the edited row is gone; a dialog on its way out (hidden first) takes no
    // more edits and shows no more messages.
    return m_nEditRow >= 0 && m_nEditRow < m_listParts.GetItemCount() &&
           IsWindowVisible(m_hDlg) != FALSE;
}

void CPartListCtrl::CommitCellEdit() {
    // Taken out of the member first: destroying a window that has the focus sends it one
    // more kill-focus, which then finds no editor.
    std::unique_ptr<CEdit> pEdit = std::move(m_pCellEdit);
    if (!pEdit) {
        return;
    }
    const std::string strTyped = Narrow(pEdit->GetText());
    pEdit.reset(); // the window first, then the object
    if (!CanCommitCell()) {
        return;
    }
    const int nRow = m_nEditRow;
    const int nColumn = m_nEditColumn;
    const lumisect::DimensionCommit commit = lumisect::CommitDimensionCell(
        Narrow(m_listParts.GetItemText(nRow, nColumn)), strTyped, nColumn,
        g_process.dimensionFormat, g_process.mainWidth, g_process.mainHeight);
    switch (commit.outcome) {
    case lumisect::CommitOutcome::Unchanged:
        return;
    case lumisect::CommitOutcome::Rejected:
        ShowMessage(m_hDlg, Widen(commit.message), Widen(lumisect::kMessageCaption),
                    MB_OK | MB_ICONEXCLAMATION);
        return;
    case lumisect::CommitOutcome::Accepted:
        break;
    }
    std::wstring strText = Widen(commit.text);
    m_listParts.SetItemText(nRow, nColumn, strText);
    Report(PartListChange::Kind::CellEdited, nRow, nColumn, std::move(strText), commit.value);
}

void CPartListCtrl::CommitCellCombo() {
    std::unique_ptr<CComboBox> pCombo = std::move(m_pCellCombo);
    if (!pCombo) {
        return;
    }
    const int nSelection = pCombo->GetCurSel();
    pCombo.reset();
    if (!CanCommitCell()) {
        return;
    }
    const int nRow = m_nEditRow;
    const int nColumn = m_nEditColumn;
    const lumisect::RotationCommit commit =
        lumisect::CommitRotationCell(Narrow(m_listParts.GetItemText(nRow, nColumn)), nSelection);
    if (commit.changed) {
        std::wstring strText = Widen(commit.text);
        m_listParts.SetItemText(nRow, nColumn, strText);
        Report(PartListChange::Kind::CellEdited, nRow, nColumn, std::move(strText));
    }
}
