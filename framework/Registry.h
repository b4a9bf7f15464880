// An open registry key, closed with its owner. Predefined roots (HKEY_CURRENT_USER and the
// like) are never put into one: they are not ours to close.
#pragma once

#include "framework/OwnedHandle.h"

#include <windows.h>

class CRegKey : public COwnedHandle<HKEY, &RegCloseKey> {
public:
    using COwnedHandle::COwnedHandle;

    // The key pszPath under hRoot with the access asked for; false, and no key, when it
    // cannot be opened. Open finds an existing key, Create makes it when it is not there.
    bool Open(HKEY hRoot, const wchar_t* pszPath, REGSAM access) noexcept {
        HKEY hKey = nullptr;
        const bool bOpened = RegOpenKeyExW(hRoot, pszPath, 0, access, &hKey) == ERROR_SUCCESS;
        Reset(bOpened ? hKey : nullptr);
        return bOpened;
    }
    bool Create(HKEY hRoot, const wchar_t* pszPath, REGSAM access) noexcept {
        HKEY hKey = nullptr;
        const bool bCreated = RegCreateKeyExW(hRoot, pszPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                              access, nullptr, &hKey, nullptr) == ERROR_SUCCESS;
        Reset(bCreated ? hKey : nullptr);
        return bCreated;
    }
};
