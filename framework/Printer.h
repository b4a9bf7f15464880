// The system's default printer, found the way the print dialog finds its defaults, without
// showing anything: a device context for it and the printer's setup (DEVMODE) and names
// (DEVNAMES), all owned here and released when the object goes.
#pragma once

#include "framework/Gdi.h"

#include <windows.h>

#include <string>

class CDefaultPrinter {
public:
    CDefaultPrinter() noexcept = default;
    CDefaultPrinter(const CDefaultPrinter&) = delete;
    CDefaultPrinter& operator=(const CDefaultPrinter&) = delete;

    // Asks for the default printer with a device context; false when there is none or no
    // device context came (GetError says why: a CommDlgExtendedError code, 0 without one).
    bool Open(HWND hOwner = nullptr) noexcept;

    HDC GetDC() const noexcept { return m_dc.Get(); }
    DWORD GetError() const noexcept { return m_dwError; }
    // The device name of the printer, from DEVNAMES; empty before Open succeeded.
    std::wstring GetDeviceName() const;

private:
    CGlobalMemory m_devMode;
    CGlobalMemory m_devNames;
    COwnedDC m_dc;
    DWORD m_dwError = 0;
};
