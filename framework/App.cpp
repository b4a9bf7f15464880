#include "framework/App.h"

#include "framework/Dialog.h"

#include <commctrl.h>

int CApp::Run(CDialog& dialog) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_ANIMATE_CLASS |
                     ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    return dialog.DoModal(nullptr) == -1 ? 1 : 0;
}

std::wstring CApp::GetCommandArguments() {
    return std::wstring(ArgumentsOf(GetCommandLineW()));
}

std::wstring_view CApp::ArgumentsOf(std::wstring_view commandLine) noexcept {
    // The program's name is quoted when it holds blanks; a quoted one ends at the next quote
    // and an unquoted one at the first blank, as the C runtime splits it.
    std::size_t i = 0;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        const std::size_t close = commandLine.find(L'"', 1);
        i = close == std::wstring_view::npos ? commandLine.size() : close + 1;
    } else {
        while (i < commandLine.size() && commandLine[i] != L' ' && commandLine[i] != L'\t') {
            ++i;
        }
    }
    while (i < commandLine.size() && (commandLine[i] == L' ' || commandLine[i] == L'\t')) {
        ++i;
    }
    return commandLine.substr(i);
}

CAccelerator::~CAccelerator() {
    Reset();
}

void CAccelerator::Reset() noexcept {
    if (m_hAccel != nullptr && m_bCreated) {
        DestroyAcceleratorTable(m_hAccel);
    }
    m_hAccel = nullptr;
    m_bCreated = false;
}

bool CAccelerator::Load(UINT nResourceId) noexcept {
    Reset();
    m_hAccel = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(nResourceId));
    return m_hAccel != nullptr;
}

bool CAccelerator::Create(const ACCEL* pEntries, int nCount) noexcept {
    Reset();
    m_hAccel = CreateAcceleratorTableW(const_cast<ACCEL*>(pEntries), nCount);
    m_bCreated = m_hAccel != nullptr;
    return m_hAccel != nullptr;
}

bool CAccelerator::Translate(HWND hWnd, MSG& msg) const noexcept {
    return m_hAccel != nullptr && TranslateAcceleratorW(hWnd, m_hAccel, &msg) != 0;
}

int ShowMessage(HWND hOwner, const std::wstring& text, const std::wstring& caption,
                UINT nFlags) noexcept {
    return MessageBoxW(hOwner, text.c_str(), caption.c_str(), nFlags);
}

std::wstring LoadResString(UINT nId) {
    // With a buffer size of 0 LoadString hands out a pointer to the resource itself, which
    // is not terminated, and returns its length.
    const wchar_t* pText = nullptr;
    const int nLength = LoadStringW(GetModuleHandleW(nullptr), nId,
                                    reinterpret_cast<wchar_t*>(&pText), 0);
    if (nLength <= 0 || pText == nullptr) {
        return {};
    }
    return std::wstring(pText, static_cast<std::size_t>(nLength));
}
