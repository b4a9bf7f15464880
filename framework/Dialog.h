// Dialogs from templates, modal and modeless, on the window base. Modal dialogs run our own
// message loop rather than DialogBox's, so that PreTranslateMessage sees every message on
// its way to the dialog and its controls: accelerators and tooltip relays work whichever
// field has the focus.
#pragma once

#include "framework/Window.h"

class CDialog : public CWindow {
public:
    // A template from the program's resources, or one in memory that outlives the creation.
    explicit CDialog(UINT nTemplateId) noexcept;
    explicit CDialog(const DLGTEMPLATE* pTemplate) noexcept;
    ~CDialog() override;

    // Runs the dialog with its owner disabled until EndDialog, and returns EndDialog's
    // result; -1 when the dialog could not be created. A WM_QUIT ends the loop too (with -1)
    // and is posted again for the loop outside.
    INT_PTR DoModal(HWND hOwner = nullptr);
    // Creates the dialog modeless. Message loops route its messages through
    // RouteModelessMessage; it ends by being destroyed.
    bool Create(HWND hParent = nullptr);
    // Ends a modal dialog's loop with the result; destroys a modeless dialog.
    void EndDialog(INT_PTR nResult);
    bool IsModal() const noexcept { return m_bModal; }

    // Gives a message to the modeless dialog of this thread that it belongs to:
    // its PreTranslateMessage, then IsDialogMessage. true: the message is taken.
    static bool RouteModelessMessage(MSG& msg);

protected:
    // true: the system puts the focus on the first tab stop; false: the handler set it.
    virtual bool OnInitDialog();
    // IDOK and IDCANCEL clicks that OnCommand leaves; Enter, Escape and Close come here.
    // Both end the dialog (EndDialog), which destroys a modeless one: a modeless dialog whose
    // end must do more, or that Enter must not end, overrides them.
    virtual void OnOK();
    virtual void OnCancel();
    // A message on its way to this dialog or one of its windows, before the dialog
    // keyboard handling; true: it goes no further.
    virtual bool PreTranslateMessage(MSG& msg);

    bool OnMessage(UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND hDlg, UINT nMsg, WPARAM wParam, LPARAM lParam);
    bool CreateFromTemplate(HWND hParent);
    bool TranslateDialogMessage(MSG& msg);
    void Forget() noexcept;

    UINT m_nTemplateId = 0;
    const DLGTEMPLATE* m_pTemplate = nullptr;
    INT_PTR m_nResult = -1;
    bool m_bModal = false;
    bool m_bEnded = false;
};

// Runs the thread's messages, modeless dialogs routed, until WM_QUIT; returns its code.
int RunMessageLoop();
// Runs the messages waiting now, modeless dialogs routed; false when one was WM_QUIT (which
// is posted again).
bool PumpWaitingMessages();
