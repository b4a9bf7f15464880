/*
 * Carries out the control wrappers' calls by sending each control its own window messages, packing
 * arguments into the message parameters or a structure on the stack and converting the reply.
 * Nothing is cached here: text, selection and rows live in the control, so a wrapper must be
 * attached to its window before these calls mean anything. Rows and columns count from 0, and
 * failure comes back as the control's own reply, mostly -1 or false.
 */
#include "framework/Controls.h"

#include <vector>

// A start of 0 with an end of -1 selects all the text; a start of -1 removes the selection.
void CEdit::SetSel(int nStart, int nEnd) const noexcept {
    Send(EM_SETSEL, static_cast<WPARAM>(nStart), nEnd);
}

void CEdit::GetSel(int& nStart, int& nEnd) const noexcept {
    DWORD dwStart = 0;
    DWORD dwEnd = 0;
    // The positions come back through the pointers because the message's return value has only 16
    // bits for each. Equal positions mean a caret with nothing selected.
    Send(EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), reinterpret_cast<LPARAM>(&dwEnd));
    nStart = static_cast<int>(dwStart);
    nEnd = static_cast<int>(dwEnd);
}

void CEdit::ReplaceSel(const std::wstring& text) const noexcept {
    // TRUE lets the user undo the replacement.
    Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

// Limits what the user can type or paste; text set by the program may be longer.
void CEdit::LimitText(int nChars) const noexcept {
    Send(EM_LIMITTEXT, static_cast<WPARAM>(nChars));
}

void CEdit::SetReadOnly(bool bReadOnly) const noexcept {
    Send(EM_SETREADONLY, bReadOnly ? TRUE : FALSE);
}

int CComboBox::AddString(const std::wstring& text) const noexcept {
    return static_cast<int>(Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

int CComboBox::SelectString(int nStartAfter, const std::wstring& prefix) const noexcept {
    return static_cast<int>(Send(CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter),
                                 reinterpret_cast<LPARAM>(prefix.c_str())));
}

std::wstring CComboBox::GetItemText(int nIndex) const {
    const LRESULT nLength = Send(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex));
    if (nLength == CB_ERR || nLength <= 0) {
        return {};
    }
    // The reported length excludes the terminator that the control also writes, so a text of 5
    // characters needs a buffer of 6. The resize below drops it again.
    std::wstring text(static_cast<std::size_t>(nLength) + 1, L'\0');
    const LRESULT nCopied =
        Send(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(text.data()));
    text.resize(nCopied > 0 ? static_cast<std::size_t>(nCopied) : 0);
    return text;
}

// Only the styles in dwMask change, except that a mask of 0 applies dwStyle as a whole.
void CListView::SetExtendedStyle(DWORD dwMask, DWORD dwStyle) const noexcept {
    Send(LVM_SETEXTENDEDLISTVIEWSTYLE, dwMask, static_cast<LPARAM>(dwStyle));
}

DWORD CListView::GetExtendedStyle() const noexcept {
    return static_cast<DWORD>(Send(LVM_GETEXTENDEDLISTVIEWSTYLE));
}

int CListView::InsertColumn(int nColumn, const std::wstring& heading, int nWidth,
                            int nFormat) const noexcept {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = nFormat;
    column.cx = nWidth;
    column.pszText = const_cast<wchar_t*>(heading.c_str());
    column.iSubItem = nColumn;
    return static_cast<int>(Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(nColumn),
                                 reinterpret_cast<LPARAM>(&column)));
}

int CListView::GetColumnWidth(int nColumn) const noexcept {
    return static_cast<int>(Send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nColumn)));
}

// Fills column 0 only; the other cells are set with SetItemText. Use the returned index for that,
// since a sorting list may place the row elsewhere than nRow.
int CListView::InsertItem(int nRow, const std::wstring& text, LPARAM lParam) const noexcept {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = nRow;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    item.lParam = lParam;
    return static_cast<int>(Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

LPARAM CListView::GetItemData(int nRow) const noexcept {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = nRow;
    // A failed query gives 0, the same as a row stored with 0.
    return Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != FALSE ? item.lParam : 0;
}

bool CListView::DeleteItem(int nRow) const noexcept {
    return Send(LVM_DELETEITEM, static_cast<WPARAM>(nRow)) != FALSE;
}

std::wstring CListView::GetItemText(int nRow, int nColumn) const {
    // LVM_GETITEMTEXT does not tell the length: grow the buffer until the text fits in it
    // with room to spare.
    std::vector<wchar_t> buffer(64);
    for (;;) {
        LVITEMW item{};
        item.iSubItem = nColumn;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(buffer.size());
        const auto nLength = static_cast<std::size_t>(Send(
            LVM_GETITEMTEXTW, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&item)));
        // A reply that fills the buffer may be a cut text. With 64 characters, a length of 62 is
        // accepted, while 63 leads to another try with 128.
        if (nLength + 1 < buffer.size()) {
            return std::wstring(buffer.data(), nLength);
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool CListView::SetItemText(int nRow, int nColumn, const std::wstring& text) const noexcept {
    LVITEMW item{};
    item.iSubItem = nColumn;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    return Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(nRow),
                reinterpret_cast<LPARAM>(&item)) != FALSE;
}

// The search starts behind nAfter, so passing each result back in walks through the selection.
int CListView::GetNextSelected(int nAfter) const noexcept {
    return static_cast<int>(
        Send(LVM_GETNEXTITEM, static_cast<WPARAM>(nAfter), MAKELPARAM(LVNI_SELECTED, 0)));
}

void CListView::SetSelected(int nRow, bool bSelected) const noexcept {
    LVITEMW item{};
    // The mask confines the change to these two bits. Focus moves along with the selection, and a
    // row of -1 addresses all rows.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = bSelected ? LVIS_SELECTED | LVIS_FOCUSED : 0;
    Send(LVM_SETITEMSTATE, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&item));
}

int CListView::HitTest(POINT point, int* pnColumn) const noexcept {
    LVHITTESTINFO info{};
    info.pt = point;
    Send(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info));
    if (pnColumn != nullptr) {
        *pnColumn = info.iItem >= 0 ? info.iSubItem : -1;
    }
    return info.iItem;
}

bool CListView::EnsureVisible(int nRow, bool bPartialOk) const noexcept {
    return Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(nRow), bPartialOk ? TRUE : FALSE) !=
           FALSE;
}

bool CListView::GetItemRect(int nRow, RECT& rect, int nCode) const noexcept {
    rect = RECT{};
    // The message reads the wanted part from left before it overwrites the rectangle, so this must
    // come after the clearing.
    rect.left = nCode;
    return Send(LVM_GETITEMRECT, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&rect)) !=
           FALSE;
}

bool CListView::GetSubItemRect(int nRow, int nColumn, RECT& rect, int nCode) const noexcept {
    rect = RECT{};
    // Here top carries the column in and left the wanted part; both are overwritten by the result.
    rect.top = nColumn;
    rect.left = nCode;
    return Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(nRow),
                reinterpret_cast<LPARAM>(&rect)) != FALSE;
}

bool CAnimate::Open(UINT nResourceId) const noexcept {
    return Send(ACM_OPENW, reinterpret_cast<WPARAM>(GetModuleHandleW(nullptr)),
                reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(nResourceId))) != FALSE;
}

bool CAnimate::Play(int nFrom, int nTo, int nRepeat) const noexcept {
    // Each frame number keeps its low 16 bits, so an nTo of -1 travels as 65535, which the control
    // takes as the last frame.
    return Send(ACM_PLAY, static_cast<WPARAM>(nRepeat),
                MAKELPARAM(static_cast<WORD>(nFrom), static_cast<WORD>(nTo))) != FALSE;
}
