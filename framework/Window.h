// The window base of our Win32 layer. One window procedure for every window that has an
// object: windows of our own classes bind their object when they are created, existing
// windows (the controls of a dialog template) when they are subclassed. The procedure
// decodes the messages into the virtual On... handlers; a handler returns whether it handled
// its message, and what it leaves is passed on to the default processing.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// What becomes of an exception that reaches a window or dialog procedure: Win32 cannot carry
// it through its own frames, so the procedure catches it and hands it here. The default
// handler writes it to stderr and the debugger, shows it in a message box in a program with
// windows of its own (not in a console program such as the tests, where no one would press
// OK) and ends the process with kCallbackFailureExitCode. A handler that returns lets the
// message end as unhandled.
using CallbackFailureHandler = void (*)(const char* what);
CallbackFailureHandler SetCallbackFailureHandler(CallbackFailureHandler handler);
constexpr UINT kCallbackFailureExitCode = 70;

// Reports the exception being handled; called inside a catch block.
void ReportCallbackFailure() noexcept;

class CWindow {
public:
    CWindow() noexcept = default;
    // Unbinds first, so that the messages of a window destroyed here find no object whose
    // derived parts are already gone; then destroys a window created by this object. A class
    // that wants its handlers to see its own window's destruction destroys it earlier.
    virtual ~CWindow();

    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    HWND GetHwnd() const noexcept { return m_hWnd; }
    bool IsWindow() const noexcept { return m_hWnd != nullptr && ::IsWindow(m_hWnd) != FALSE; }

    // The object bound to a window by this layer, or none.
    static CWindow* FromHandle(HWND hWnd) noexcept;

    // Wraps a window without taking it over: no messages, no destruction.
    void Attach(HWND hWnd) noexcept;
    bool Attach(HWND hDlg, int nId) noexcept;
    HWND Detach() noexcept;

    // Replaces the window procedure of an existing window (a dialog's control) with ours;
    // what the handlers leave goes to the procedure it had. Unsubclass puts that one back,
    // the destructor and the window's destruction do so too. The window stays its owner's.
    bool Subclass(HWND hWnd) noexcept;
    bool SubclassDlgItem(HWND hDlg, int nId) noexcept;
    void Unsubclass() noexcept;

    // Creates a window of a class registered with WindowProc, bound to this object from its
    // WM_NCCREATE on. The object owns the window. nId is the child id or the menu.
    bool CreateEx(DWORD dwExStyle, const wchar_t* pszClassName, const wchar_t* pszTitle,
                  DWORD dwStyle, const RECT& rect, HWND hParent, UINT_PTR nId) noexcept;
    // Creates a window of a system class (EDIT, COMBOBOX ...) and wraps it, owned by this
    // object; Subclass it afterwards to handle its messages.
    bool CreateControl(DWORD dwExStyle, const wchar_t* pszClassName, const wchar_t* pszTitle,
                       DWORD dwStyle, const RECT& rect, HWND hParent, int nId) noexcept;
    bool DestroyWindow() noexcept;

    // Registers a window class whose windows run WindowProc (or the procedure given); false
    // also when it exists with another procedure. Registering the same class again succeeds.
    static bool RegisterWindowClass(const wchar_t* pszClassName, UINT nStyle, HCURSOR hCursor,
                                    HBRUSH hBackground, HICON hIcon = nullptr,
                                    WNDPROC pfnProc = nullptr) noexcept;
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

    // Not SendMessage and PostMessage: windows.h makes those names macros.
    LRESULT Send(UINT nMsg, WPARAM wParam = 0, LPARAM lParam = 0) const noexcept {
        return ::SendMessageW(m_hWnd, nMsg, wParam, lParam);
    }
    bool Post(UINT nMsg, WPARAM wParam = 0, LPARAM lParam = 0) const noexcept {
        return ::PostMessageW(m_hWnd, nMsg, wParam, lParam) != FALSE;
    }

    std::wstring GetText() const;
    bool SetText(const std::wstring& text) const noexcept;
    int GetDlgCtrlID() const noexcept { return ::GetDlgCtrlID(m_hWnd); }
    HWND GetParent() const noexcept { return ::GetParent(m_hWnd); }
    HWND GetDlgItem(int nId) const noexcept { return ::GetDlgItem(m_hWnd, nId); }
    bool Show(int nCmdShow) const noexcept { return ::ShowWindow(m_hWnd, nCmdShow) != FALSE; }
    bool IsVisible() const noexcept { return ::IsWindowVisible(m_hWnd) != FALSE; }
    bool Enable(bool bEnable) const noexcept {
        return ::EnableWindow(m_hWnd, bEnable ? TRUE : FALSE) != FALSE;
    }
    bool IsEnabled() const noexcept { return ::IsWindowEnabled(m_hWnd) != FALSE; }
    HWND SetFocus() const noexcept { return ::SetFocus(m_hWnd); }
    void SetFont(HFONT hFont, bool bRedraw = true) const noexcept {
        Send(WM_SETFONT, reinterpret_cast<WPARAM>(hFont), MAKELPARAM(bRedraw, 0));
    }
    HFONT GetFont() const noexcept { return reinterpret_cast<HFONT>(Send(WM_GETFONT)); }
    RECT GetClientRect() const noexcept;
    RECT GetWindowRect() const noexcept; // screen coordinates
    // The window's rectangle in its parent's client coordinates.
    RECT GetRectInParent() const noexcept;
    bool Move(const RECT& rect, bool bRepaint = true) const noexcept;
    bool Invalidate(bool bErase = true) const noexcept {
        return ::InvalidateRect(m_hWnd, nullptr, bErase ? TRUE : FALSE) != FALSE;
    }
    bool InvalidateRect(const RECT& rect, bool bErase = true) const noexcept {
        return ::InvalidateRect(m_hWnd, &rect, bErase ? TRUE : FALSE) != FALSE;
    }
    DWORD GetStyle() const noexcept {
        return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    }
    DWORD GetExStyle() const noexcept {
        return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE));
    }
    // Sets and clears extended styles and lets the frame follow (SWP_FRAMECHANGED).
    void ModifyExStyle(DWORD dwRemove, DWORD dwAdd) const noexcept;
    UINT_PTR SetTimer(UINT_PTR nId, UINT nElapse) const noexcept {
        return ::SetTimer(m_hWnd, nId, nElapse, nullptr);
    }
    bool KillTimer(UINT_PTR nId) const noexcept { return ::KillTimer(m_hWnd, nId) != FALSE; }

protected:
    // The first look at every message. The base decodes the messages below into their
    // handlers; an override handles what they do not cover and calls the base for the rest.
    // result is what the window procedure returns for a handled message.
    virtual bool OnMessage(UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // false fails the creation (CreateWindow returns no window).
    virtual bool OnCreate(CREATESTRUCTW& create);
    virtual void OnDestroy() {}
    virtual bool OnSize(UINT nType, int cx, int cy);
    virtual bool OnPaint() { return false; }
    // true: the background is erased.
    virtual bool OnEraseBkgnd(HDC hDC);
    virtual bool OnCommand(int nId, int nCode, HWND hCtl);
    virtual bool OnNotify(NMHDR& header, LRESULT& result);
    virtual bool OnTimer(UINT_PTR nId);
    virtual bool OnSetFocus(HWND hOldFocus);
    virtual bool OnKillFocus(HWND hNewFocus);
    virtual bool OnEnable(bool bEnabled);
    virtual bool OnSetFont(HFONT hFont, bool bRedraw);
    virtual bool OnChar(wchar_t ch, LPARAM flags);
    virtual bool OnKeyDown(UINT nVirtKey, LPARAM flags);
    virtual bool OnMouseMove(UINT nFlags, POINT point);
    virtual bool OnLButtonDown(UINT nFlags, POINT point);
    // A press that follows the last one within the double-click time arrives as a double
    // click in a window whose class asks for them (every dialog's does). It is a press all
    // the same: the default hands it to OnLButtonDown.
    virtual bool OnLButtonDblClk(UINT nFlags, POINT point);
    virtual bool OnLButtonUp(UINT nFlags, POINT point);
    virtual bool OnSysCommand(UINT nCommand, LPARAM lParam);

    // After WM_NCDESTROY, with the window gone and the object unbound: the place for an
    // object that lives as long as its window to delete itself.
    virtual void OnFinalMessage() {}

    // The default processing of the message being handled: the subclassed window's own
    // procedure or DefWindowProc. A handler that must run after it calls it first.
    LRESULT Default();
    // The default processing of any message. A dialog has none to call: what its handlers
    // leave, DefDlgProc does after they return, so a dialog handler never calls these.
    LRESULT DefaultProc(UINT nMsg, WPARAM wParam, LPARAM lParam);

    // Binds a new window to this object from inside its creation, for a class procedure
    // that makes its objects itself; the window then runs WindowProc.
    void BindNewWindow(HWND hWnd) noexcept;

    // Binding for the dialog base, whose procedure is its own.
    void BindHandle(HWND hWnd) noexcept;
    void SetOwnsWindow() noexcept { m_bOwnsWindow = true; }
    void UnbindHandle() noexcept;

    // Dispatches one message to this object with exception containment; used by both
    // trampolines. Returns whether it was handled.
    bool Dispatch(UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) noexcept;

private:
    struct CurrentMessage {
        UINT nMsg;
        WPARAM wParam;
        LPARAM lParam;
    };

    LRESULT HandleMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
    void ReleaseWindow() noexcept;

    HWND m_hWnd = nullptr;
    WNDPROC m_pfnPrevProc = nullptr; // the subclassed window's own procedure
    const CurrentMessage* m_pCurrent = nullptr;
    bool m_bBound = false;      // messages reach this object
    bool m_bOwnsWindow = false; // created here, destroyed here
};
