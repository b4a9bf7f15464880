#include "framework/Window.h"

#include <windowsx.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// For a subclassed window the procedure it had. It is kept on the window so that messages can
// still reach it if another subclass was put over ours and ours could not be taken out again.
constexpr const wchar_t* kPrevProcProperty = L"Lumisect.PrevProc";

// The object of each bound window of the process. Every message a bound window gets looks
// its object up here, so the table stays in the process: a window property is asked of the
// window server on every read under wine, a few microseconds that a list of thousands of
// rows pays on each of its messages.
class CObjectTable {
public:
    CWindow* Find(HWND hWnd) noexcept {
        AcquireSRWLockShared(&m_lock);
        const auto found = m_objects.find(hWnd);
        CWindow* const pWindow = found != m_objects.end() ? found->second : nullptr;
        ReleaseSRWLockShared(&m_lock);
        return pWindow;
    }
    // The window's object from now on, in place of any it had; false when there is no
    // memory for the entry.
    bool Set(HWND hWnd, CWindow* pWindow) noexcept {
        AcquireSRWLockExclusive(&m_lock);
        bool bSet = false;
        try {
            m_objects.insert_or_assign(hWnd, pWindow);
            bSet = true;
        } catch (const std::bad_alloc&) {
            bSet = false;
        }
        ReleaseSRWLockExclusive(&m_lock);
        return bSet;
    }
    // Takes the window's entry out if it is still this object's.
    void Remove(HWND hWnd, const CWindow* pWindow) noexcept {
        AcquireSRWLockExclusive(&m_lock);
        const auto found = m_objects.find(hWnd);
        if (found != m_objects.end() && found->second == pWindow) {
            m_objects.erase(found);
        }
        ReleaseSRWLockExclusive(&m_lock);
    }

private:
    SRWLOCK m_lock = SRWLOCK_INIT;
    std::unordered_map<HWND, CWindow*> m_objects;
};

CObjectTable& Objects() noexcept {
    static CObjectTable s_objects;
    return s_objects;
}

// The object whose CreateEx is running on this thread: WM_NCCREATE binds only that one, so
// a window of one of our classes made some other way (a dialog template, a stray
// CreateWindow) never takes its creation data for an object.
thread_local CWindow* t_pCreating = nullptr;

bool IsGuiProgram() noexcept {
    const auto* base = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    return nt->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI;
}

void ReportAndEnd(const char* what) {
    std::string text = "An error reached a window procedure: ";
    text += what;
    text += '\n';
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    OutputDebugStringA(text.c_str());
    if (IsGuiProgram()) {
        MessageBoxA(nullptr, text.c_str(), "Lumisect", MB_OK | MB_ICONSTOP | MB_TASKMODAL);
    }
    // The state the exception left behind is unknown: no further message may run on it.
    TerminateProcess(GetCurrentProcess(), kCallbackFailureExitCode);
}

CallbackFailureHandler g_pfnCallbackFailure = ReportAndEnd;

} // namespace

CallbackFailureHandler SetCallbackFailureHandler(CallbackFailureHandler handler) {
    const CallbackFailureHandler previous = g_pfnCallbackFailure;
    g_pfnCallbackFailure = handler != nullptr ? handler : ReportAndEnd;
    return previous;
}

void ReportCallbackFailure() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        g_pfnCallbackFailure(e.what());
    } catch (...) {
        g_pfnCallbackFailure("an exception that is not a std::exception");
    }
}

CWindow::~CWindow() {
    const HWND hWnd = m_hWnd;
    const bool bOwns = m_bOwnsWindow;
    ReleaseWindow();
    if (bOwns && ::IsWindow(hWnd)) {
        ::DestroyWindow(hWnd);
    }
}

CWindow* CWindow::FromHandle(HWND hWnd) noexcept {
    if (hWnd == nullptr) {
        return nullptr;
    }
    return Objects().Find(hWnd);
}

void CWindow::Attach(HWND hWnd) noexcept {
    ReleaseWindow();
    m_hWnd = hWnd;
}

bool CWindow::Attach(HWND hDlg, int nId) noexcept {
    const HWND hWnd = ::GetDlgItem(hDlg, nId);
    Attach(hWnd);
    return hWnd != nullptr;
}

HWND CWindow::Detach() noexcept {
    const HWND hWnd = m_hWnd;
    ReleaseWindow();
    return hWnd;
}

bool CWindow::Subclass(HWND hWnd) noexcept {
    ReleaseWindow();
    if (hWnd == nullptr || FromHandle(hWnd) != nullptr) {
        return false; // one object per window
    }
    const auto prev = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hWnd, GWLP_WNDPROC));
    BindHandle(hWnd);
    m_pfnPrevProc = prev;
    SetPropW(hWnd, kPrevProcProperty, reinterpret_cast<HANDLE>(prev));
    SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWindow::WindowProc));
    return true;
}

bool CWindow::SubclassDlgItem(HWND hDlg, int nId) noexcept {
    return Subclass(::GetDlgItem(hDlg, nId));
}

void CWindow::Unsubclass() noexcept {
    if (m_pfnPrevProc != nullptr) {
        ReleaseWindow();
    }
}

bool CWindow::CreateEx(DWORD dwExStyle, const wchar_t* pszClassName, const wchar_t* pszTitle,
                       DWORD dwStyle, const RECT& rect, HWND hParent, UINT_PTR nId) noexcept {
    ReleaseWindow();
    CWindow* const pSaved = t_pCreating;
    t_pCreating = this;
    const HWND hWnd =
        CreateWindowExW(dwExStyle, pszClassName, pszTitle, dwStyle, rect.left, rect.top,
                        rect.right - rect.left, rect.bottom - rect.top, hParent,
                        reinterpret_cast<HMENU>(nId), GetModuleHandleW(nullptr), this);
    t_pCreating = pSaved;
    if (hWnd == nullptr || m_hWnd != hWnd) {
        // Either the creation failed (and WM_NCDESTROY has unbound us already), or the class
        // does not run our procedure: such a window is no object's.
        if (hWnd != nullptr) {
            ::DestroyWindow(hWnd);
        }
        ReleaseWindow();
        return false;
    }
    m_bOwnsWindow = true;
    return true;
}

bool CWindow::CreateControl(DWORD dwExStyle, const wchar_t* pszClassName, const wchar_t* pszTitle,
                            DWORD dwStyle, const RECT& rect, HWND hParent, int nId) noexcept {
    ReleaseWindow();
    const HWND hWnd = CreateWindowExW(dwExStyle, pszClassName, pszTitle, dwStyle, rect.left,
                                      rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                      hParent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(nId)),
                                      GetModuleHandleW(nullptr), nullptr);
    if (hWnd == nullptr) {
        return false;
    }
    m_hWnd = hWnd;
    m_bOwnsWindow = true;
    return true;
}

bool CWindow::DestroyWindow() noexcept {
    if (m_hWnd == nullptr) {
        return false;
    }
    const bool bDestroyed = ::DestroyWindow(m_hWnd) != FALSE;
    // A bound window let go at its WM_NCDESTROY; a wrapped one has no procedure of ours.
    if (bDestroyed) {
        ReleaseWindow();
    }
    return bDestroyed;
}

bool CWindow::RegisterWindowClass(const wchar_t* pszClassName, UINT nStyle, HCURSOR hCursor,
                                  HBRUSH hBackground, HICON hIcon, WNDPROC pfnProc) noexcept {
    const WNDPROC pfnClassProc = pfnProc != nullptr ? pfnProc : &CWindow::WindowProc;
    const HINSTANCE hInstance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(hInstance, pszClassName, &existing) != FALSE) {
        return existing.lpfnWndProc == pfnClassProc;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = nStyle;
    windowClass.lpfnWndProc = pfnClassProc;
    windowClass.hInstance = hInstance;
    windowClass.hCursor = hCursor;
    windowClass.hbrBackground = hBackground;
    windowClass.hIcon = hIcon;
    windowClass.lpszClassName = pszClassName;
    return RegisterClassExW(&windowClass) != 0;
}

LRESULT CALLBACK CWindow::WindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    CWindow* pWindow = FromHandle(hWnd);
    if (pWindow == nullptr && nMsg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* pPending = static_cast<CWindow*>(create->lpCreateParams);
        if (pPending != nullptr && pPending == t_pCreating) {
            t_pCreating = nullptr; // the windows its handlers create are not this one
            pPending->BindHandle(hWnd);
            pWindow = pPending;
        }
    }
    if (pWindow == nullptr) {
        const auto prev = reinterpret_cast<WNDPROC>(GetPropW(hWnd, kPrevProcProperty));
        if (nMsg == WM_NCDESTROY) {
            RemovePropW(hWnd, kPrevProcProperty);
        }
        return prev != nullptr ? CallWindowProcW(prev, hWnd, nMsg, wParam, lParam)
                               : DefWindowProcW(hWnd, nMsg, wParam, lParam);
    }
    return pWindow->HandleMessage(hWnd, nMsg, wParam, lParam);
}

LRESULT CWindow::HandleMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (nMsg == WM_NCDESTROY) {
        // The window's last message: the object lets go first, so that nothing the default
        // processing sends on can reach it, and hears last, with its window gone.
        const WNDPROC prev = m_pfnPrevProc;
        ReleaseWindow();
        const LRESULT result = prev != nullptr ? CallWindowProcW(prev, hWnd, nMsg, wParam, lParam)
                                               : DefWindowProcW(hWnd, nMsg, wParam, lParam);
        try {
            OnFinalMessage();
        } catch (...) {
            ReportCallbackFailure();
        }
        return result;
    }
    const WNDPROC prev = m_pfnPrevProc;
    LRESULT result = 0;
    if (Dispatch(nMsg, wParam, lParam, result)) {
        return result;
    }
    if (!m_bBound || m_hWnd != hWnd) {
        // The handler let the window go: a destroyed one needs no default processing, one
        // that is still there gets the procedure it had.
        if (!::IsWindow(hWnd)) {
            return 0;
        }
        return prev != nullptr ? CallWindowProcW(prev, hWnd, nMsg, wParam, lParam)
                               : DefWindowProcW(hWnd, nMsg, wParam, lParam);
    }
    return DefaultProc(nMsg, wParam, lParam);
}

bool CWindow::Dispatch(UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) noexcept {
    const CurrentMessage current{nMsg, wParam, lParam};
    const CurrentMessage* const pSaved = m_pCurrent;
    m_pCurrent = &current;
    bool bHandled = false;
    try {
        bHandled = OnMessage(nMsg, wParam, lParam, result);
    } catch (...) {
        ReportCallbackFailure();
        result = 0;
        bHandled = false;
    }
    m_pCurrent = pSaved;
    return bHandled;
}

LRESULT CWindow::Default() {
    if (m_pCurrent == nullptr) {
        return 0;
    }
    return DefaultProc(m_pCurrent->nMsg, m_pCurrent->wParam, m_pCurrent->lParam);
}

LRESULT CWindow::DefaultProc(UINT nMsg, WPARAM wParam, LPARAM lParam) {
    if (m_pfnPrevProc != nullptr) {
        return CallWindowProcW(m_pfnPrevProc, m_hWnd, nMsg, wParam, lParam);
    }
    return DefWindowProcW(m_hWnd, nMsg, wParam, lParam);
}

void CWindow::BindNewWindow(HWND hWnd) noexcept {
    BindHandle(hWnd);
    SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWindow::WindowProc));
    m_bOwnsWindow = true;
}

void CWindow::BindHandle(HWND hWnd) noexcept {
    m_hWnd = hWnd;
    m_bBound = Objects().Set(hWnd, this);
}

void CWindow::UnbindHandle() noexcept {
    ReleaseWindow();
}

void CWindow::ReleaseWindow() noexcept {
    if (m_hWnd != nullptr && m_bBound) {
        Objects().Remove(m_hWnd, this);
        if (m_pfnPrevProc != nullptr && GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC) ==
                                            reinterpret_cast<LONG_PTR>(&CWindow::WindowProc)) {
            SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnPrevProc));
            RemovePropW(m_hWnd, kPrevProcProperty);
        }
    }
    m_hWnd = nullptr;
    m_pfnPrevProc = nullptr;
    m_bBound = false;
    m_bOwnsWindow = false;
}

std::wstring CWindow::GetText() const {
    const int nLength = GetWindowTextLengthW(m_hWnd);
    if (nLength <= 0) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(nLength) + 1, L'\0');
    const int nCopied = GetWindowTextW(m_hWnd, text.data(), nLength + 1);
    text.resize(static_cast<std::size_t>(nCopied > 0 ? nCopied : 0));
    return text;
}

bool CWindow::SetText(const std::wstring& text) const noexcept {
    return SetWindowTextW(m_hWnd, text.c_str()) != FALSE;
}

RECT CWindow::GetClientRect() const noexcept {
    RECT rect{};
    ::GetClientRect(m_hWnd, &rect);
    return rect;
}

RECT CWindow::GetWindowRect() const noexcept {
    RECT rect{};
    ::GetWindowRect(m_hWnd, &rect);
    return rect;
}

RECT CWindow::GetRectInParent() const noexcept {
    RECT rect = GetWindowRect();
    MapWindowPoints(HWND_DESKTOP, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool CWindow::Move(const RECT& rect, bool bRepaint) const noexcept {
    return MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                      bRepaint ? TRUE : FALSE) != FALSE;
}

void CWindow::ModifyExStyle(DWORD dwRemove, DWORD dwAdd) const noexcept {
    const DWORD dwStyle = (GetExStyle() & ~dwRemove) | dwAdd;
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(dwStyle));
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CWindow::OnMessage(UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const auto nFlags = static_cast<UINT>(wParam);
    switch (nMsg) {
    case WM_CREATE:
        result = OnCreate(*reinterpret_cast<CREATESTRUCTW*>(lParam)) ? 0 : -1;
        return true;
    case WM_DESTROY:
        OnDestroy();
        return false;
    case WM_SIZE:
        return OnSize(nFlags, LOWORD(lParam), HIWORD(lParam));
    case WM_PAINT:
        return OnPaint();
    case WM_ERASEBKGND:
        if (OnEraseBkgnd(reinterpret_cast<HDC>(wParam))) {
            result = 1;
            return true;
        }
        return false;
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_NOTIFY:
        return OnNotify(*reinterpret_cast<NMHDR*>(lParam), result);
    case WM_TIMER:
        return OnTimer(wParam);
    case WM_SETFOCUS:
        return OnSetFocus(reinterpret_cast<HWND>(wParam));
    case WM_KILLFOCUS:
        return OnKillFocus(reinterpret_cast<HWND>(wParam));
    case WM_ENABLE:
        return OnEnable(wParam != 0);
    case WM_SETFONT:
        return OnSetFont(reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0);
    case WM_CHAR:
        return OnChar(static_cast<wchar_t>(wParam), lParam);
    case WM_KEYDOWN:
        return OnKeyDown(nFlags, lParam);
    case WM_MOUSEMOVE:
        return OnMouseMove(nFlags, point);
    case WM_LBUTTONDOWN:
        return OnLButtonDown(nFlags, point);
    case WM_LBUTTONDBLCLK:
        return OnLButtonDblClk(nFlags, point);
    case WM_LBUTTONUP:
        return OnLButtonUp(nFlags, point);
    case WM_SYSCOMMAND:
        return OnSysCommand(nFlags, lParam);
    default:
        return false;
    }
}

// The defaults handle nothing, so the default processing runs; WM_CREATE succeeds.
bool CWindow::OnCreate(CREATESTRUCTW&) {
    return true;
}
bool CWindow::OnSize(UINT, int, int) {
    return false;
}
bool CWindow::OnEraseBkgnd(HDC) {
    return false;
}
bool CWindow::OnCommand(int, int, HWND) {
    return false;
}
bool CWindow::OnNotify(NMHDR&, LRESULT&) {
    return false;
}
bool CWindow::OnTimer(UINT_PTR) {
    return false;
}
bool CWindow::OnSetFocus(HWND) {
    return false;
}
bool CWindow::OnKillFocus(HWND) {
    return false;
}
bool CWindow::OnEnable(bool) {
    return false;
}
bool CWindow::OnSetFont(HFONT, bool) {
    return false;
}
bool CWindow::OnChar(wchar_t, LPARAM) {
    return false;
}
bool CWindow::OnKeyDown(UINT, LPARAM) {
    return false;
}
bool CWindow::OnMouseMove(UINT, POINT) {
    return false;
}
bool CWindow::OnLButtonDown(UINT, POINT) {
    return false;
}
bool CWindow::OnLButtonDblClk(UINT nFlags, POINT point) {
    return OnLButtonDown(nFlags, point);
}
bool CWindow::OnLButtonUp(UINT, POINT) {
    return false;
}
bool CWindow::OnSysCommand(UINT, LPARAM) {
    return false;
}
