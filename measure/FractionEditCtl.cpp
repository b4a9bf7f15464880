#include "measure/FractionEditCtl.h"

#include "framework/Gdi.h"
#include "framework/Text.h"
#include "measure/FractionFields.h"
#include "measure/RectEdgesGdi.h"

#include <new>

namespace {

// The class Create makes its windows of. It has the template class's styles and cursor, but
// our common procedure, since the object comes with the window.
constexpr const wchar_t* kCreateClassName = L"Lumisect.FractionEditCtl";
constexpr UINT kClassStyle = CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;

bool IsDialogWindow(HWND hWnd) noexcept {
    return GetClassLongPtrW(hWnd, GCW_ATOM) == reinterpret_cast<ULONG_PTR>(WC_DIALOG);
}

bool IsShiftDown() noexcept {
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

} // namespace

bool CFractionFieldEdit::OnChar(wchar_t ch, LPARAM) {
    if (ch == L'\t' || ch == L'.' || ch == L' ' || ch == L'\r') {
        using Key = CFractionEditCtl::FieldKey;
        const Key key = ch != L'\t' ? Key::Ignored : IsShiftDown() ? Key::BackTab : Key::Tab;
        m_pOwner->OnFieldKey(*this, key);
        return true;
    }
    const bool bDigit = ch >= L'0' && ch <= L'9';
    const bool bControl = ch < L' ';
    if (!bDigit && !bControl) {
        MessageBeep(MB_OK);
        return true;
    }
    // A read-only denominator is left to the edit, which refuses the key as it refuses any.
    if (!m_bIsDenominator || IsReadOnly()) {
        return false;
    }
    const std::string_view denominator = lumisect::DenominatorForKey(ch);
    if (denominator.empty()) {
        MessageBeep(MB_OK);
        return true;
    }
    // A denominator is one key stroke, so the next one belongs to the next control.
    SetText(Widen(denominator));
    m_pOwner->OnFieldKey(*this, CFractionEditCtl::FieldKey::Tab);
    return true;
}

bool CFractionFieldEdit::OnKeyDown(UINT nVirtKey, LPARAM) {
    if (nVirtKey == VK_LEFT && GetCaretCharIndex() == 0) {
        m_pOwner->OnFieldKey(*this, CFractionEditCtl::FieldKey::Left);
    } else if (nVirtKey == VK_RIGHT && GetCaretCharIndex() == GetWindowTextLengthW(GetHwnd())) {
        m_pOwner->OnFieldKey(*this, CFractionEditCtl::FieldKey::Right);
    }
    // The edit moves its caret in every case; after a move to the neighbour it moves in the
    // field just left, which nobody sees.
    return false;
}

int CFractionFieldEdit::GetCaretCharIndex() const noexcept {
    // The caret's point tells which end of a selection the caret stands at, which the
    // selection alone does not. Only the focused field has a caret.
    POINT caret{};
    if (GetFocus() == GetHwnd() && GetCaretPos(&caret) != FALSE) {
        const LRESULT nChar = Send(EM_CHARFROMPOS, 0, MAKELPARAM(caret.x, caret.y));
        if (nChar != -1) {
            return LOWORD(nChar);
        }
    }
    int nStart = 0;
    int nEnd = 0;
    GetSel(nStart, nEnd);
    return nEnd;
}

bool CFractionEditCtl::RegisterWindowClasses() noexcept {
    const HCURSOR hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    // One class for windows this object creates, and one whose procedure makes the object
    // itself, for dialog templates that name the control.
    return RegisterWindowClass(kCreateClassName, kClassStyle, hCursor, nullptr) &&
           RegisterWindowClass(kClassName, kClassStyle, hCursor, nullptr, nullptr,
                               &CFractionEditCtl::TemplateClassProc);
}

LRESULT CALLBACK CFractionEditCtl::TemplateClassProc(HWND hWnd, UINT nMsg, WPARAM wParam,
                                                     LPARAM lParam) {
    if (nMsg != WM_NCCREATE) {
        return DefWindowProcW(hWnd, nMsg, wParam, lParam);
    }
    // A window made from a template has no object yet: it gets one that lives as long as
    // it does, and from now on runs the common procedure like every other window of ours.
    auto* pControl = new (std::nothrow) CFractionEditCtl;
    if (pControl == nullptr) {
        return FALSE;
    }
    pControl->m_bDeleteWithWindow = true;
    pControl->BindNewWindow(hWnd);
    return CWindow::WindowProc(hWnd, nMsg, wParam, lParam);
}

CFractionEditCtl* CFractionEditCtl::FromHandle(HWND hWnd) noexcept {
    return dynamic_cast<CFractionEditCtl*>(CWindow::FromHandle(hWnd));
}

bool CFractionEditCtl::Create(DWORD dwStyle, const RECT& rect, HWND hParent, int nId,
                              DWORD dwExStyle) {
    return CreateEx(dwExStyle, kCreateClassName, L"", dwStyle | WS_CHILD, rect, hParent,
                    static_cast<UINT_PTR>(nId));
}

void CFractionEditCtl::SetValue(double value) {
    const lumisect::FractionFieldTexts texts = lumisect::FractionFieldTextsOf(value);
    m_editWhole.SetText(Widen(texts.whole));
    m_editNumerator.SetText(Widen(texts.numerator));
    m_editDenominator.SetText(Widen(texts.denominator));
}

double CFractionEditCtl::GetValue() const {
    return lumisect::FractionFieldsValue(Narrow(m_editWhole.GetText()),
                                         Narrow(m_editNumerator.GetText()),
                                         Narrow(m_editDenominator.GetText()));
}

CFractionFieldEdit* CFractionEditCtl::FieldById(int nId) noexcept {
    switch (nId) {
    case kWholeId:
        return &m_editWhole;
    case kNumeratorId:
        return &m_editNumerator;
    case kDenominatorId:
        return &m_editDenominator;
    default:
        return nullptr;
    }
}

void CFractionEditCtl::FocusField(int nId, bool bSelectAll) {
    CFractionFieldEdit* pField = FieldById(nId);
    if (pField == nullptr) {
        return;
    }
    pField->SetFocus();
    if (bSelectAll) {
        pField->SelectAll();
        pField->ScrollCaret();
    }
}

void CFractionEditCtl::FocusNeighbourControl(bool bPrevious) {
    const HWND hParent = GetParent();
    const HWND hNext = GetNextDlgTabItem(hParent, GetHwnd(), bPrevious ? TRUE : FALSE);
    if (hNext == nullptr || hNext == GetHwnd()) {
        return;
    }
    // Through the dialog, so that it keeps its default button and selects an edit's text
    // as Tab does.
    if (IsDialogWindow(hParent)) {
        ::SendMessageW(hParent, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hNext), TRUE);
    } else {
        ::SetFocus(hNext);
    }
}

void CFractionEditCtl::OnFieldKey(const CFractionFieldEdit& field, FieldKey key) {
    const int nId = field.GetDlgCtrlID();
    switch (key) {
    case FieldKey::Tab:
        if (nId == kDenominatorId) {
            FocusNeighbourControl(false);
        } else {
            FocusField(nId + 1, true);
        }
        break;
    case FieldKey::BackTab:
        if (nId == kWholeId) {
            FocusNeighbourControl(true);
        } else {
            FocusField(nId - 1, true);
        }
        break;
    case FieldKey::Left:
        FocusField(nId - 1, false);
        break;
    case FieldKey::Right:
        FocusField(nId + 1, false);
        break;
    case FieldKey::Ignored:
        break;
    }
}

bool CFractionEditCtl::OnMessage(UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (nMsg == kSetReadOnlyMessage) {
        m_bReadOnly = wParam != 0;
        for (CFractionFieldEdit* pField : {&m_editWhole, &m_editNumerator, &m_editDenominator}) {
            pField->SetReadOnly(m_bReadOnly);
        }
        Invalidate(true);
        result = 1;
        return true;
    }
    if (nMsg == WM_CLOSE) {
        // A multi-line edit in a dialog answers Escape by closing its parent, which is us:
        // the dialog is meant, as for Escape in any other of its fields.
        const HWND hParent = GetParent();
        if (hParent != nullptr) {
            ::PostMessageW(hParent, WM_CLOSE, 0, 0);
        }
        return true;
    }
    return CWindow::OnMessage(nMsg, wParam, lParam, result);
}

bool CFractionEditCtl::OnCreate(CREATESTRUCTW&) {
    if (Default() == -1) {
        return false;
    }
    ModifyExStyle(0, WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY);
    const HINSTANCE hInstance = GetModuleHandleW(nullptr);
    int nId = kWholeId;
    for (CFractionFieldEdit* pField : {&m_editWhole, &m_editNumerator, &m_editDenominator}) {
        const HWND hField = CreateWindowExW(
            0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_CENTER | ES_MULTILINE, 0, 0, 0, 0,
            GetHwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(nId)), hInstance, nullptr);
        if (hField == nullptr || !pField->Subclass(hField)) {
            return false;
        }
        pField->m_pOwner = this;
        ++nId;
    }
    m_editNumerator.LimitText(2);
    m_editDenominator.LimitText(2);
    m_editDenominator.m_bIsDenominator = true;
    return true;
}

bool CFractionEditCtl::OnSize(UINT, int, int) {
    Default();
    // Measured with the control's own font, not the one set on the fields: the separators
    // are drawn with it.
    SIZE slash{};
    {
        const CClientDC dc(GetHwnd());
        GetTextExtentPoint32W(dc.Get(), L"/", 1, &slash);
    }
    const RECT client = GetClientRect();
    const lumisect::FractionLayout layout =
        lumisect::LayOutFractionFields(client.right - client.left, client.bottom - client.top,
                                       slash.cx, GetSystemMetrics(SM_CYEDGE));
    m_rcFields[0] = ToRect(layout.whole);
    m_rcFields[1] = ToRect(layout.numerator);
    m_rcFields[2] = ToRect(layout.denominator);
    m_rcSeparators[0] = ToRect(layout.inchSign);
    m_rcSeparators[1] = ToRect(layout.slash);
    m_editWhole.Move(m_rcFields[0]);
    m_editNumerator.Move(m_rcFields[1]);
    m_editDenominator.Move(m_rcFields[2]);
    return true;
}

bool CFractionEditCtl::OnPaint() {
    const CPaintDC dc(GetHwnd());
    SetBkMode(dc.Get(), TRANSPARENT);
    SetTextColor(dc.Get(), GetSysColor(m_bEnabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    constexpr UINT kFormat = DT_SINGLELINE | DT_BOTTOM | DT_CENTER;
    DrawTextW(dc.Get(), L"\"", 1, &m_rcSeparators[0], kFormat);
    DrawTextW(dc.Get(), L"/", 1, &m_rcSeparators[1], kFormat);
    return true;
}

bool CFractionEditCtl::OnEraseBkgnd(HDC hDC) {
    const RECT client = GetClientRect();
    const int nColor = m_bEnabled && !m_bReadOnly ? COLOR_WINDOW : COLOR_BTNFACE;
    FillRect(hDC, &client, GetSysColorBrush(nColor));
    return true;
}

bool CFractionEditCtl::OnEnable(bool bEnabled) {
    Default();
    if (bEnabled != m_bEnabled) {
        m_bEnabled = bEnabled;
        for (CFractionFieldEdit* pField : {&m_editWhole, &m_editNumerator, &m_editDenominator}) {
            pField->Enable(bEnabled);
        }
    }
    Invalidate(true);
    return true;
}

bool CFractionEditCtl::OnSetFont(HFONT hFont, bool bRedraw) {
    for (CFractionFieldEdit* pField : {&m_editWhole, &m_editNumerator, &m_editDenominator}) {
        pField->SetFont(hFont, bRedraw);
    }
    return true;
}

bool CFractionEditCtl::OnSetFocus(HWND) {
    Default();
    FocusField(kWholeId, true);
    return true;
}

void CFractionEditCtl::OnFinalMessage() {
    if (m_bDeleteWithWindow) {
        delete this;
    }
}
