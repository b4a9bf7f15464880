#include "app/DimEdit.h"

#include "app/DimCharFilter.h"

namespace {

// The notification code of a refused character; above the edit's own EN_ codes.
constexpr WORD kBadCharNotification = 0x8000;

} // namespace

void CDimEdit::AllowDecimalPoint(bool bAllow) {
    m_bAllowDecimalPoint = bAllow;
}

void CDimEdit::AllowMinus(bool bAllow) {
    m_bAllowMinus = bAllow;
}

void CDimEdit::SetPassThrough(bool bPassThrough) {
    m_bPassThrough = bPassThrough;
}

bool CDimEdit::OnChar(wchar_t ch, LPARAM) {
    if (m_bPassThrough) {
        return false;
    }
    lumisect::DimCharContext context;
    context.allowDecimalPoint = m_bAllowDecimalPoint;
    context.allowMinus = m_bAllowMinus;
    // The text and the selection are asked for only by a field that allows what they decide.
    if (m_bAllowDecimalPoint) {
        context.textHasDecimalPoint = GetText().find(L'.') != std::wstring::npos;
    }
    if (m_bAllowMinus) {
        int nStart = 0;
        int nEnd = 0;
        GetSel(nStart, nEnd);
        context.selectionStartsAtZero = nStart == 0;
    }
    const lumisect::DimCharClass charClass =
        lumisect::ClassifyDimChar(static_cast<char32_t>(ch), context);
    if (lumisect::DimCharPasses(charClass, m_nAcceptMask)) {
        return false; // the edit control takes it
    }
    OnBadChar();
    return true;
}

void CDimEdit::OnBadChar() {
    // The parent may make its own noise or none: -1 tells the field to keep quiet.
    const HWND hParent = GetParent();
    const WPARAM wParam =
        MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), kBadCharNotification);
    const LRESULT answer = hParent != nullptr
        ? ::SendMessageW(hParent, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(GetHwnd()))
        : 0;
    if (answer != -1) {
        MessageBeep(MB_OK);
    }
}
