/*
 * Asks PrintDlgW for the default printer without a dialog and keeps the handles it returns in the
 * object's owners, where the name is later read.
 */
#include "framework/Printer.h"

#include <commdlg.h>

bool CDefaultPrinter::Open(HWND hOwner) noexcept {
    m_dc.Reset();
    m_devNames.Reset();
    m_devMode.Reset();
    PRINTDLGW query{};
    query.lStructSize = sizeof(query);
    query.hwndOwner = hOwner;
    query.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    const BOOL bFound = PrintDlgW(&query);
    m_dwError = bFound ? 0 : CommDlgExtendedError();
    // Whatever the query handed over is ours now, also when it failed half-way.
    m_devMode.Reset(query.hDevMode);
    m_devNames.Reset(query.hDevNames);
    m_dc.Reset(query.hDC);
    return bFound && m_dc;
}

std::wstring CDefaultPrinter::GetDeviceName() const {
    std::wstring name;
    if (!m_devNames) {
        return name;
    }
    const auto* pNames = static_cast<const DEVNAMES*>(GlobalLock(m_devNames.Get()));
    if (pNames != nullptr) {
        // wDeviceOffset counts characters, not bytes, so the pointer becomes wchar_t* before the
        // addition; the name is copied while the block is still locked.
        name = reinterpret_cast<const wchar_t*>(pNames) + pNames->wDeviceOffset;
        GlobalUnlock(m_devNames.Get());
    }
    return name;
}
