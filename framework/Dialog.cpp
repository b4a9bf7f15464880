/*
 * Runs modal and modeless dialogs over the same creation path: the system creates both as
 * modeless, and DoModal adds the disabled owner and a message loop of its own. DialogProc ties the
 * object to its window at WM_INITDIALOG, hands messages to Dispatch and lets go at WM_NCDESTROY.
 * The loops offer a message to the dialog it belongs to before dispatching it, finding modeless
 * ones in a list kept per thread. A dialog therefore has to be created on the thread whose loop
 * serves it.
 */
#include "framework/Dialog.h"

#include <algorithm>
#include <vector>

namespace {

// The live modeless dialogs of this thread, for the message loops to route to.
thread_local std::vector<CDialog*> t_modeless;

bool BelongsTo(HWND hDlg, HWND hWnd) noexcept {
    return hWnd == hDlg || IsChild(hDlg, hWnd) != FALSE;
}

// Messages whose result a dialog procedure returns itself instead of in DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT nMsg) noexcept {
    switch (nMsg) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        return true;
    default:
        return false;
    }
}

} // namespace

CDialog::CDialog(UINT nTemplateId) noexcept : m_nTemplateId(nTemplateId) {}

CDialog::CDialog(const DLGTEMPLATE* pTemplate) noexcept : m_pTemplate(pTemplate) {}

CDialog::~CDialog() {
    Forget();
}

// Does nothing for a dialog that is not listed, so both WM_NCDESTROY and the destructor can call
// it.
void CDialog::Forget() noexcept {
    t_modeless.erase(std::remove(t_modeless.begin(), t_modeless.end(), this), t_modeless.end());
}

bool CDialog::CreateFromTemplate(HWND hParent) {
    const HINSTANCE hInstance = GetModuleHandleW(nullptr);
    // Comes back as the lParam of WM_INITDIALOG, where DialogProc binds the object; OnInitDialog
    // has thus already run when the create call returns.
    const auto param = reinterpret_cast<LPARAM>(this);
    const HWND hDlg =
        m_pTemplate != nullptr
            ? CreateDialogIndirectParamW(hInstance, m_pTemplate, hParent, DialogProc, param)
            : CreateDialogParamW(hInstance, MAKEINTRESOURCEW(m_nTemplateId), hParent,
                                 DialogProc, param);
    if (hDlg == nullptr) {
        return false;
    }
    // Still bound, so the window outlived its initialisation. A modal dialog ended in OnInitDialog
    // passes here too, since EndDialog then just sets a flag.
    if (GetHwnd() == hDlg) {
        SetOwnsWindow();
        return true;
    }
    // Ended (destroyed) inside its own initialisation: a modeless dialog that is already
    // over, a modal one whose result is set.
    return m_bModal && m_bEnded;
}

bool CDialog::Create(HWND hParent) {
    m_bModal = false;
    if (!CreateFromTemplate(hParent)) {
        return false;
    }
    t_modeless.push_back(this);
    return true;
}

INT_PTR CDialog::DoModal(HWND hOwner) {
    // Like DialogBox: the owner is the top-level window, and it stays disabled while we run.
    const HWND hRoot = hOwner != nullptr ? GetAncestor(hOwner, GA_ROOT) : nullptr;
    // Set before the creation, because OnInitDialog may already call EndDialog, which reads
    // m_bModal and whose result a later reset would wipe out.
    m_bModal = true;
    m_bEnded = false;
    m_nResult = -1;
    if (!CreateFromTemplate(hRoot)) {
        m_bModal = false;
        return -1;
    }
    // An owner that was already disabled, say by another modal dialog, is left so at the end.
    const bool bReenable = hRoot != nullptr && IsWindowEnabled(hRoot) != FALSE;
    if (bReenable) {
        EnableWindow(hRoot, FALSE);
    }
    if (!m_bEnded && IsWindow()) {
        Show(SW_SHOW);
    }

    MSG msg{};
    while (!m_bEnded && IsWindow()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) {
            break;
        }
        // This loop has taken WM_QUIT out of the queue, so it is posted again for the loop
        // outside; DoModal then returns -1 unless EndDialog was called.
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!TranslateDialogMessage(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // The owner comes back before the dialog goes, so that it is the window activated next.
    if (bReenable) {
        EnableWindow(hRoot, TRUE);
    }
    if (IsWindow()) {
        SetWindowPos(GetHwnd(), nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        DestroyWindow();
    }
    m_bModal = false;
    return m_bEnded ? m_nResult : -1;
}

bool CDialog::TranslateDialogMessage(MSG& msg) {
    if (IsWindow() && BelongsTo(GetHwnd(), msg.hwnd)) {
        // PreTranslateMessage goes first, since IsDialogMessage would use up keys such as Tab,
        // Enter and Escape. True means the message is done and must not be dispatched.
        return PreTranslateMessage(msg) || IsDialogMessageW(GetHwnd(), &msg) != FALSE;
    }
    return RouteModelessMessage(msg);
}

// A modal dialog keeps its window until DoModal has left its loop, so the calling handler can
// still use the controls; a modeless one is destroyed within this call.
void CDialog::EndDialog(INT_PTR nResult) {
    m_nResult = nResult;
    if (m_bModal) {
        m_bEnded = true;
        // Wakes our loop should this be called from outside any message it dispatches.
        ::PostMessageW(GetHwnd(), WM_NULL, 0, 0);
    } else {
        DestroyWindow();
    }
}

bool CDialog::RouteModelessMessage(MSG& msg) {
    if (msg.hwnd == nullptr) {
        return false;
    }
    for (CDialog* pDialog : t_modeless) {
        const HWND hDlg = pDialog->GetHwnd();
        if (hDlg != nullptr && BelongsTo(hDlg, msg.hwnd)) {
            // Returns without going on through the list: the handlers may close or create a
            // modeless dialog, and changing the vector invalidates the loop's iterators.
            return pDialog->PreTranslateMessage(msg) || IsDialogMessageW(hDlg, &msg) != FALSE;
        }
    }
    return false;
}

bool CDialog::OnInitDialog() {
    return true;
}

void CDialog::OnOK() {
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

bool CDialog::PreTranslateMessage(MSG&) {
    return false;
}

bool CDialog::OnMessage(UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (nMsg == WM_INITDIALOG) {
        // TRUE lets the system set the focus to the first control; an OnInitDialog that sets it
        // itself returns false.
        result = OnInitDialog() ? TRUE : FALSE;
        return true;
    }
    if (nMsg == WM_COMMAND) {
        const int nId = LOWORD(wParam);
        const int nCode = HIWORD(wParam);
        if (OnCommand(nId, nCode, reinterpret_cast<HWND>(lParam))) {
            return true;
        }
        // Reached when OnCommand declined. Escape comes this way as well: IsDialogMessage turns it
        // into a command with IDCANCEL and code 0, which equals BN_CLICKED.
        if (nCode == BN_CLICKED && (nId == IDOK || nId == IDCANCEL)) {
            if (nId == IDOK) {
                OnOK();
            } else {
                OnCancel();
            }
            return true;
        }
        return false;
    }
    return CWindow::OnMessage(nMsg, wParam, lParam, result);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hDlg, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    auto* pDialog = dynamic_cast<CDialog*>(FromHandle(hDlg));
    if (pDialog == nullptr) {
        // Messages before WM_INITDIALOG (WM_SETFONT and the creation) are DefDlgProc's.
        if (nMsg != WM_INITDIALOG) {
            return FALSE;
        }
        pDialog = reinterpret_cast<CDialog*>(lParam);
        pDialog->BindHandle(hDlg);
    }
    // The window's last message. The object is unbound and unlisted before OnFinalMessage, and
    // pDialog is not used after it; an exception must not pass into the system's code that called
    // us.
    if (nMsg == WM_NCDESTROY) {
        pDialog->UnbindHandle();
        pDialog->Forget();
        try {
            pDialog->OnFinalMessage();
        } catch (...) {
            ReportCallbackFailure();
        }
        return FALSE;
    }
    LRESULT result = 0;
    if (!pDialog->Dispatch(nMsg, wParam, lParam, result)) {
        return FALSE;
    }
    if (ReturnsResultDirectly(nMsg)) {
        return static_cast<INT_PTR>(result);
    }
    // The handler may have destroyed the window. The result is stored last, as messages handled in
    // between could overwrite it.
    if (::IsWindow(hDlg)) {
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, result);
    }
    return TRUE;
}

int RunMessageLoop() {
    MSG msg{};
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            return got == 0 ? static_cast<int>(msg.wParam) : -1;
        }
        if (!CDialog::RouteModelessMessage(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

bool PumpWaitingMessages() {
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        // PeekMessage hands out WM_QUIT like any other message. It is posted again for the main
        // loop, and false tells the caller to stop its work.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (!CDialog::RouteModelessMessage(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}
