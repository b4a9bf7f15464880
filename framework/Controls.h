// Wrappers of the standard and common controls the dialogs use. A dialog owns them by value
// and attaches them to its template's controls in OnInitDialog (Attach(hDlg, nId)); a
// wrapper that handles messages of its control subclasses it instead.
#pragma once

#include "framework/Window.h"

#include <commctrl.h>

#include <string>

class CEdit : public CWindow {
public:
    void SetSel(int nStart, int nEnd) const noexcept;
    void SelectAll() const noexcept { SetSel(0, -1); }
    // The selection's start and end character positions.
    void GetSel(int& nStart, int& nEnd) const noexcept;
    void ReplaceSel(const std::wstring& text) const noexcept;
    void LimitText(int nChars) const noexcept;
    void SetReadOnly(bool bReadOnly) const noexcept;
    bool IsReadOnly() const noexcept { return (GetStyle() & ES_READONLY) != 0; }
    void ScrollCaret() const noexcept { Send(EM_SCROLLCARET); }
};

class CButton : public CWindow {
public:
    void Click() const noexcept { Send(BM_CLICK); }
};

class CCheckBox : public CButton {
public:
    bool IsChecked() const noexcept { return Send(BM_GETCHECK) == BST_CHECKED; }
    void SetCheck(bool bChecked) const noexcept {
        Send(BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED);
    }
};

class CStatic : public CWindow {};

class CComboBox : public CWindow {
public:
    int AddString(const std::wstring& text) const noexcept;
    void ResetContent() const noexcept { Send(CB_RESETCONTENT); }
    int GetCount() const noexcept { return static_cast<int>(Send(CB_GETCOUNT)); }
    // CB_ERR (-1) when nothing is selected.
    int GetCurSel() const noexcept { return static_cast<int>(Send(CB_GETCURSEL)); }
    void SetCurSel(int nIndex) const noexcept { Send(CB_SETCURSEL, static_cast<WPARAM>(nIndex)); }
    // Selects the first item after nStartAfter (-1: from the top) whose text begins with the
    // prefix, ignoring case, and returns its index; CB_ERR when none does.
    int SelectString(int nStartAfter, const std::wstring& prefix) const noexcept;
    std::wstring GetItemText(int nIndex) const;
    void ShowDropDown(bool bShow) const noexcept { Send(CB_SHOWDROPDOWN, bShow ? TRUE : FALSE); }
};

// A report-view list control.
class CListView : public CWindow {
public:
    void SetExtendedStyle(DWORD dwMask, DWORD dwStyle) const noexcept;
    DWORD GetExtendedStyle() const noexcept;
    // Returns the column's index, -1 on failure.
    int InsertColumn(int nColumn, const std::wstring& heading, int nWidth,
                     int nFormat = LVCFMT_LEFT) const noexcept;
    int GetColumnWidth(int nColumn) const noexcept;

    int GetItemCount() const noexcept { return static_cast<int>(Send(LVM_GETITEMCOUNT)); }
    // Makes room for nCount rows ahead of inserting them one by one.
    void ReserveItems(int nCount) const noexcept {
        Send(LVM_SETITEMCOUNT, static_cast<WPARAM>(nCount));
    }
    // Returns the new row's index, -1 on failure. lParam is the row's own value, which stays
    // with the row wherever it moves.
    int InsertItem(int nRow, const std::wstring& text, LPARAM lParam = 0) const noexcept;
    LPARAM GetItemData(int nRow) const noexcept;
    bool DeleteItem(int nRow) const noexcept;
    bool DeleteAllItems() const noexcept { return Send(LVM_DELETEALLITEMS) != FALSE; }
    std::wstring GetItemText(int nRow, int nColumn) const;
    bool SetItemText(int nRow, int nColumn, const std::wstring& text) const noexcept;

    // The first selected row after nAfter (-1: from the top), or -1.
    int GetNextSelected(int nAfter = -1) const noexcept;
    void SetSelected(int nRow, bool bSelected) const noexcept;
    // The row and column under a client point; -1 for a point on no row.
    int HitTest(POINT point, int* pnColumn = nullptr) const noexcept;
    bool EnsureVisible(int nRow, bool bPartialOk) const noexcept;
    // The row's rectangle (LVIR_BOUNDS and the like) in client coordinates.
    bool GetItemRect(int nRow, RECT& rect, int nCode = LVIR_BOUNDS) const noexcept;
    // A cell's rectangle; for column 0 LVIR_BOUNDS gives the whole row, as the control has it.
    bool GetSubItemRect(int nRow, int nColumn, RECT& rect,
                        int nCode = LVIR_BOUNDS) const noexcept;
};

// The animation control playing an AVI from the program's resources.
class CAnimate : public CWindow {
public:
    bool Open(UINT nResourceId) const noexcept;
    // nRepeat -1 loops for ever; nTo -1 plays to the last frame.
    bool Play(int nFrom = 0, int nTo = -1, int nRepeat = -1) const noexcept;
    bool Stop() const noexcept { return Send(ACM_STOP) != FALSE; }
    void Close() const noexcept { Send(ACM_OPENW, 0, 0); }
};

// The wait cursor while it lives, for a command the user waits for: shown at once, and the
// cursor there was before put back at the end.
class CWaitCursor {
public:
    CWaitCursor() noexcept : m_hPrevious(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~CWaitCursor() { SetCursor(m_hPrevious); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    HCURSOR m_hPrevious;
};

// A window that is not drawn while it lives, for a change of many rows at once: each change
// would draw on its own, and the list control takes its scroll bars up to date at each one.
// At the end the window is drawn once, whole. Not nested: the inner one would turn drawing
// on again.
class CRedrawOff {
public:
    explicit CRedrawOff(const CWindow& window) noexcept : m_window(window) {
        m_window.Send(WM_SETREDRAW, FALSE);
    }
    ~CRedrawOff() {
        m_window.Send(WM_SETREDRAW, TRUE);
        m_window.Invalidate();
    }
    CRedrawOff(const CRedrawOff&) = delete;
    CRedrawOff& operator=(const CRedrawOff&) = delete;

private:
    const CWindow& m_window;
};
