// The part list of the main dialog: its list control, which is the list's only store, and the
// in-place editing of its cells. A double click opens an edit box (Width, Height) or a Yes/No
// drop-down list (Rotation allowed) exactly over the cell; the editor commits when it loses
// the focus, inside that focus change, and is gone afterwards. The list's scrolling closes it
// the same way; Enter commits it and Escape throws the edit away, both leaving the focus on
// the list. Every change of the rows is reported through one handler, once per change.
#pragma once

#include "app/MessageHook.h"
#include "app/PartRowText.h"
#include "framework/Controls.h"
#include "partlist/PartListCells.h"
#include "partlist/PartListFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

// What changed in the rows. CellEdited comes from an editor's commit, which no command of the
// dialog asked for; it carries the cell and what it now holds.
struct PartListChange {
    enum class Kind { RowsAdded, RowReplaced, RowDeleted, RowsRemoved, CellEdited };
    Kind kind = Kind::RowsAdded;
    int nRow = -1;        // RowReplaced, RowDeleted, CellEdited: the row
    int nColumn = -1;     // CellEdited: the column
    std::wstring strText; // CellEdited: the cell's new text
    float value = 0;      // CellEdited in a dimension column: the value typed
};

class CPartListCtrl {
public:
    using ChangeHandler = std::function<void(const PartListChange&)>;

    explicit CPartListCtrl(ChangeHandler onChange) : m_onChange(std::move(onChange)) {}
    ~CPartListCtrl() { DestroyCellEditors(); }
    CPartListCtrl(const CPartListCtrl&) = delete;
    CPartListCtrl& operator=(const CPartListCtrl&) = delete;

    // The list control of the dialog's template; its messages are the dialog's.
    void Attach(HWND hDlg);
    // Order, Width, Height, Rotation allowed; full-row selection.
    void InsertColumns() const;
    // From now on the list's scrolling commits an open editor.
    void HookScrolling();
    // The list control, for drawing guards and the help tip.
    CListView& Window() noexcept { return m_listParts; }
    const CListView& Window() const noexcept { return m_listParts; }

    int GetRowCount() const noexcept { return m_listParts.GetItemCount(); }
    int GetSelectedRow() const noexcept { return m_listParts.GetNextSelected(); }
    // The row and column under a client point of the list; -1 for a point on no row.
    int HitTest(POINT point, int& nColumn) const noexcept {
        return m_listParts.HitTest(point, &nColumn);
    }
    std::wstring GetCellText(int nRow, int nColumn) const {
        return m_listParts.GetItemText(nRow, nColumn);
    }
    void EnsureVisible(int nRow) const noexcept { m_listParts.EnsureVisible(nRow, true); }

    // A row at the end with the next order number, its sizes in the display format.
    void AppendRow(const lumisect::PartListEntry& part);
    // The rows of a file at the end, room made for all of them first; one report.
    void AppendRows(std::span<const lumisect::PartListEntry> parts);
    // The row's Width, Height and Rotation allowed cells; its order number and its stack
    // stay.
    void WriteRow(int nRow, const lumisect::PartListEntry& part);
    // The rows after it move up and are numbered again.
    void DeleteRow(int nRow);
    void DeleteAllRows();
    // Every row's Width and Height cells rewritten in the format now shown. The parts stay
    // what they were: no report.
    void ConvertListDimensions(lumisect::DimensionFormat format);

    // Every row's Width, Height and Rotation allowed texts and its stack, in list order.
    std::vector<lumisect::PartCells> ReadCells() const;
    // Whether some row's part is in a stack.
    bool HasStacks() const;
    // Every row's width (or height) read by the decimal conversion.
    std::vector<double> ReadDecimalSizes(lumisect::PaneSide side) const;

    // Opens the editor of a Width, Height or Rotation allowed cell over it.
    void OpenCellEditor(int nRow, int nColumn);
    // Open cell editors commit when the posted kill-focus reaches them.
    void PostKillFocusToCellEditors();
    // Open cell editors commit now, before the caller goes on.
    void CommitCellEditors();
    // Open cell editors close without writing their text to the list.
    void CancelCellEditors();
    // Open cell editors go, each its window first, without a commit or a focus move.
    void DestroyCellEditors() noexcept;
    // Enter or Escape on its way to an open cell editor: Enter commits it as leaving the cell
    // does, Escape throws the edit away; true when the key was one of these.
    bool OnCellEditorKey(const MSG& msg);

private:
    void InsertRow(const lumisect::PartListEntry& part);
    // The Width, Height and Rotation allowed cells of a row, in the display format.
    void WriteCells(int nRow, const lumisect::PartListEntry& part);
    void Report(PartListChange::Kind kind, int nRow = -1, int nColumn = -1,
                std::wstring strText = {}, float value = 0) const;
    void OpenCellEdit(const RECT& rect, const std::wstring& strText);
    void OpenCellCombo(const RECT& rect, const std::wstring& strText);
    // The replacement window procedures of the edit box, the combo box and the list; true
    // when the message is handled and goes no further.
    bool CellEditProc(UINT nMsg);
    bool CellComboProc(UINT nMsg);
    bool ListScrollProc(UINT nMsg);
    void CommitCellEdit();
    void CommitCellCombo();
    // The edited cell's row still exists and the dialog is still shown.
    bool CanCommitCell() const;

    ChangeHandler m_onChange;
    HWND m_hDlg = nullptr;
    CListView m_listParts;
    std::int16_t m_nEditRow = -1;
    std::int16_t m_nEditColumn = -1;
    // The in-place cell editors; none until cell editing opens them.
    std::unique_ptr<CEdit> m_pCellEdit;
    std::unique_ptr<CComboBox> m_pCellCombo;
    CMessageHook m_hookCellEdit{[this](UINT nMsg) { return CellEditProc(nMsg); }};
    CMessageHook m_hookCellCombo{[this](UINT nMsg) { return CellComboProc(nMsg); }};
    CMessageHook m_hookList{[this](UINT nMsg) { return ListScrollProc(nMsg); }};
};
