// In-place editing of the part list's cells: a double click opens an edit box (Width,
// Height) or a Yes/No drop-down list (Rotation allowed) exactly over the cell. The editor
// commits when it loses the focus, inside that focus change, and is gone afterwards; the
// list's scrolling and the commands that change the list close it first. Enter commits it
// the same way and Escape throws the edit away, both leaving the focus on the list. What a
// commit decides is in app/CellEditing.h; this file moves texts between the windows.
#include "app/MainDlg.h"

#include "app/CellEditing.h"
#include "app/ProcessData.h"
#include "framework/Gdi.h"
#include "framework/Text.h"
#include "res/resource.h"

void CMainDlg::OnDblClickList(int nRow, int nColumn) {
    // A double click that brought no focus change (one sent by a program) finds the last
    // editor still open: it commits before the row and column are taken over.
    CommitCellEditors();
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
    const RECT rect = ToRect(lumisect::CellEditorRect(editor, ToRectEdges(rcCell)));
    const std::wstring strText = m_listParts.GetItemText(nRow, nColumn);
    if (editor == lumisect::CellEditor::Rotation) {
        OpenCellCombo(rect, strText);
    } else {
        OpenCellEdit(rect, strText);
    }
}

void CMainDlg::OpenCellEdit(const RECT& rect, const std::wstring& strText) {
    auto pEdit = std::make_unique<CEdit>();
    if (!pEdit->CreateControl(0, L"EDIT", strText.c_str(),
                              WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rect,
                              m_listParts.GetHwnd(), IDC_CELL_EDIT)) {
        return;
    }
    pEdit->SetFont(GetFont());
    m_pCellEdit = std::move(pEdit);
    m_hookCellEdit.Subclass(m_pCellEdit->GetHwnd());
    m_pCellEdit->SetFocus();
    m_pCellEdit->SelectAll();
    m_pCellEdit->ScrollCaret();
}

void CMainDlg::OpenCellCombo(const RECT& rect, const std::wstring& strText) {
    auto pCombo = std::make_unique<CComboBox>();
    if (!pCombo->CreateControl(0, L"COMBOBOX", L"",
                               WS_CHILD | WS_VISIBLE | WS_BORDER | CBS_DROPDOWNLIST, rect,
                               m_listParts.GetHwnd(), IDC_CELL_COMBO)) {
        return;
    }
    pCombo->SetFont(GetFont());
    pCombo->AddString(Widen(lumisect::RotationCellText(true)));
    pCombo->AddString(Widen(lumisect::RotationCellText(false)));
    pCombo->SetCurSel(lumisect::RotationSelectionOf(Narrow(strText)));
    m_pCellCombo = std::move(pCombo);
    m_hookCellCombo.Subclass(m_pCellCombo->GetHwnd());
    m_pCellCombo->SetFocus();
}

void CMainDlg::CommitCellEditors() {
    if (m_pCellEdit) {
        m_pCellEdit->Send(WM_KILLFOCUS);
    }
    if (m_pCellCombo) {
        m_pCellCombo->Send(WM_KILLFOCUS);
    }
}

bool CMainDlg::OnCellEditorKey(const MSG& msg) {
    if (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE) {
        return false;
    }
    const HWND hEditor = m_pCellEdit    ? m_pCellEdit->GetHwnd()
                         : m_pCellCombo ? m_pCellCombo->GetHwnd()
                                        : nullptr;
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

void CMainDlg::CancelCellEditors() {
    // Out of the members first: the loss of focus that follows then finds no editor to
    // commit. The windows go when these go out of scope, after the focus has moved.
    const std::unique_ptr<CEdit> pEdit = std::move(m_pCellEdit);
    const std::unique_ptr<CComboBox> pCombo = std::move(m_pCellCombo);
    if (pEdit || pCombo) {
        m_listParts.SetFocus();
    }
}

bool CMainDlg::CellEditProc(UINT nMsg) {
    if (nMsg != WM_KILLFOCUS) {
        return false;
    }
    CommitCellEdit();
    return true;
}

bool CMainDlg::CellComboProc(UINT nMsg) {
    if (nMsg != WM_KILLFOCUS) {
        return false;
    }
    CommitCellCombo();
    return true;
}

bool CMainDlg::ListScrollProc(UINT nMsg) {
    // The wheel scrolls the list without a scroll message; the editor would stay behind
    // over a cell that is no longer the edited one.
    if (nMsg == WM_HSCROLL || nMsg == WM_VSCROLL || nMsg == WM_MOUSEWHEEL) {
        PostKillFocusToCellEditors();
    }
    return false;
}

bool CMainDlg::CanCommitCell() {
    // After New the edited row is gone; a dialog on its way out (hidden first) takes no
    // more edits and shows no more messages.
    return m_nEditRow >= 0 && m_nEditRow < m_listParts.GetItemCount() &&
           IsWindowVisible(GetHwnd()) != FALSE;
}

void CMainDlg::CommitCellEdit() {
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
        g_process.dimensionFormat, g_process.job.mainWidth, g_process.job.mainHeight);
    switch (commit.outcome) {
    case lumisect::CommitOutcome::Unchanged:
        return;
    case lumisect::CommitOutcome::Rejected:
        ShowInputMessage(commit.message);
        return;
    case lumisect::CommitOutcome::Accepted:
        break;
    }
    // The entry fields show the edited part as a click on its row would.
    const bool bWidth = nColumn == lumisect::kPartColumnWidth;
    if (IsDecimal()) {
        (bWidth ? m_editPartWidth : m_editPartHeight).SetText(Widen(commit.text));
    } else {
        (bWidth ? m_fracPartWidth : m_fracPartHeight).SetValue(static_cast<double>(commit.value));
    }
    m_listParts.SetItemText(nRow, nColumn, Widen(commit.text));
    MarkRowsChanged();
    SetResultReady(false);
}

void CMainDlg::CommitCellCombo() {
    std::unique_ptr<CComboBox> pCombo = std::move(m_pCellCombo);
    if (!pCombo) {
        return;
    }
    const int nSelection = pCombo->GetCurSel();
    pCombo.reset();
    if (!CanCommitCell()) {
        return;
    }
    const lumisect::RotationCommit commit = lumisect::CommitRotationCell(
        Narrow(m_listParts.GetItemText(m_nEditRow, m_nEditColumn)), nSelection);
    if (commit.changed) {
        m_listParts.SetItemText(m_nEditRow, m_nEditColumn, Widen(commit.text));
        MarkRowsChanged();
        SetResultReady(false);
    }
}
