// Dialogs: the modal loop of our own (ended from a timer, PreTranslateMessage and
// accelerators while a child has the focus, Escape, WM_QUIT), modeless dialogs and their
// keyboard routing, WM_NOTIFY results.
#include "WindowTestSupport.h"

#include "framework/App.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "res/resource.h"

namespace {

constexpr int kEditId = 100;
constexpr int kSecondEditId = 101;
// OnTimer tells the two timers apart by these ids: the end timer closes the dialog with 42, the
// safety timer with kTimedOut.
constexpr UINT_PTR kEndTimer = 1;
constexpr UINT_PTR kSafetyTimer = 2;
// Differs from the results the tests wait for (42, 40001, IDCANCEL and -1), so a dialog that timed
// out fails its comparison.
constexpr INT_PTR kTimedOut = -2;

// Both edits carry WS_TABSTOP, and the order of the AddItem calls is their tab order. The keyboard
// test relies on it when Tab goes from kEditId to kSecondEditId.
CDialogTemplate TwoEditTemplate() {
    CDialogTemplate dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 160, 60,
                           L"Framework dialog");
    dialog.AddItem(L"EDIT", kEditId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 60, 12);
    dialog.AddItem(L"EDIT", kSecondEditId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 80, 10, 60,
                   12);
    return dialog;
}

// Ends itself from a timer; a second timer ends a test that would otherwise hang.
class CTestDialog : public CDialog {
public:
    explicit CTestDialog(const DLGTEMPLATE* pTemplate) : CDialog(pTemplate) {}

    UINT m_nEndAfter = 0; // ms; 0: no end timer
    HWND m_hOwner = nullptr;
    // Sampled in OnTimer while the modal loop still runs; once DoModal has returned the owner is
    // enabled again and there is nothing left to see.
    bool m_bOwnerDisabledWhileRunning = false;
    bool m_bQuitAtStart = false;
    CEdit m_edit;

protected:
    bool OnInitDialog() override {
        // Attached first, since the focus call below and the Post calls of the derived dialogs go
        // through m_edit.
        m_edit.Attach(GetHwnd(), kEditId);
        if (m_nEndAfter != 0) {
            SetTimer(kEndTimer, m_nEndAfter);
        }
        // Derived dialogs get this timer by calling the base OnInitDialog, so a loop that misses
        // its key ends after 3 seconds.
        SetTimer(kSafetyTimer, 3000);
        if (m_bQuitAtStart) {
            // The exit code 3 is what the quit test looks for in the queue after DoModal has
            // returned.
            PostQuitMessage(3);
        }
        m_edit.SetFocus();
        // For WM_INITDIALOG false means that the focus is already set; with true the dialog
        // manager would choose the control itself.
        return false;
    }
    bool OnTimer(UINT_PTR nId) override {
        // Read before EndDialog, because ending the dialog gives the owner back.
        if (m_hOwner != nullptr) {
            m_bOwnerDisabledWhileRunning = IsWindowEnabled(m_hOwner) == FALSE;
        }
        EndDialog(nId == kEndTimer ? 42 : kTimedOut);
        return true;
    }
};

class DialogTest : public testing::Test {
protected:
    void SetUp() override { LUMISECT_REQUIRE_DISPLAY(); }
    // The dialogs get a pointer from m_template.Get(). As a fixture member the template outlives
    // each dialog that is a local of a test body.
    CDialogTemplate m_template = TwoEditTemplate();
};

TEST_F(DialogTest, ModalDialogEndsWithItsResultAndGivesItsOwnerBack) {
    const HWND hOwner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 0, 0,
                                        50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hOwner, nullptr);
    CTestDialog dialog(m_template.Get());
    dialog.m_nEndAfter = 20;
    dialog.m_hOwner = hOwner;
    // The end timer fires after 20 ms, long before the 3000 ms of the safety timer, so 42 shows
    // that the loop ended by EndDialog in time.
    EXPECT_EQ(dialog.DoModal(hOwner), 42);
    EXPECT_TRUE(dialog.m_bOwnerDisabledWhileRunning);
    EXPECT_TRUE(IsWindowEnabled(hOwner));
    EXPECT_EQ(dialog.GetHwnd(), nullptr);
    DestroyWindow(hOwner);
}

constexpr WORD kAcceleratedCommand = 40001;

// Counts the key messages PreTranslateMessage sees and translates Ctrl+A like the main
// dialog's accelerator table.
class CAcceleratedDialog : public CTestDialog {
public:
    using CTestDialog::CTestDialog;
    int m_nKeyTargetId = 0;
    CAccelerator m_accel;

protected:
    bool OnInitDialog() override {
        // The base attaches m_edit and starts the safety timer; both must be there before the key
        // is posted.
        const bool bResult = CTestDialog::OnInitDialog();
        // With FVIRTKEY the 'A' is a virtual key code, and FCONTROL makes the entry match only
        // while Control is down, which the test provides with CHeldKeys.
        ACCEL entry{FVIRTKEY | FCONTROL, 'A', kAcceleratedCommand};
        m_accel.Create(&entry, 1);
        // Posted to the edit and not to the dialog, so the loop retrieves a message whose window
        // is the child, as with real typing.
        m_edit.Post(WM_KEYDOWN, 'A', 1);
        return bResult;
    }
    bool PreTranslateMessage(MSG& msg) override {
        if (msg.message == WM_KEYDOWN) {
            // Noted before the translation, so the test can tell that the key was addressed to the
            // edit and still reached this dialog.
            m_nKeyTargetId = ::GetDlgCtrlID(msg.hwnd);
        }
        // The command goes to the dialog's window although the key belongs to the edit, and
        // arrives in OnCommand. A true result means the key is used up.
        return m_accel.Translate(GetHwnd(), msg);
    }
    bool OnCommand(int nId, int, HWND) override {
        if (nId == kAcceleratedCommand) {
            EndDialog(nId);
            return true;
        }
        return false;
    }
};

TEST_F(DialogTest, AcceleratorsWorkWhileAChildFieldHasTheFocus) {
    // Must live until DoModal returns, because the key state is looked at when the loop translates
    // the posted key.
    const CHeldKeys control({VK_CONTROL});
    CAcceleratedDialog dialog(m_template.Get());
    EXPECT_EQ(dialog.DoModal(), kAcceleratedCommand);
    EXPECT_EQ(dialog.m_nKeyTargetId, kEditId);
}

TEST_F(DialogTest, AcceleratorTableOfTheResourcesTranslatesItsKeys) {
    CAccelerator accel;
    ASSERT_TRUE(accel.Load(IDR_ACCELERATOR));
    const HWND hTarget = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                         nullptr, nullptr, nullptr);
    ASSERT_NE(hTarget, nullptr);
    // Handed to Translate directly, without a message loop, so the test depends on the loaded
    // table and the key state alone.
    MSG key{hTarget, WM_KEYDOWN, 'A', 1, 0, {}};
    EXPECT_FALSE(accel.Translate(hTarget, key)); // without Control
    {
        const CHeldKeys control({VK_CONTROL});
        EXPECT_TRUE(accel.Translate(hTarget, key));
    }
    DestroyWindow(hTarget);
}

class CEscapeDialog : public CTestDialog {
public:
    using CTestDialog::CTestDialog;
    int m_nCancels = 0;

protected:
    bool OnInitDialog() override {
        const bool bResult = CTestDialog::OnInitDialog();
        // The edit has the focus and gets the key, yet the dialog keyboard has to turn it into a
        // cancel that arrives in OnCancel.
        m_edit.Post(WM_KEYDOWN, VK_ESCAPE, 1);
        return bResult;
    }
    void OnCancel() override {
        ++m_nCancels;
        // The base ends the dialog with IDCANCEL; without this call the loop would run on until
        // the safety timer.
        CTestDialog::OnCancel();
    }
};

TEST_F(DialogTest, EscapeInAFieldCancelsTheModalDialog) {
    CEscapeDialog dialog(m_template.Get());
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_nCancels, 1);
}

TEST_F(DialogTest, QuitEndsTheModalLoopAndIsPostedAgain) {
    CTestDialog dialog(m_template.Get());
    dialog.m_bQuitAtStart = true;
    EXPECT_EQ(dialog.DoModal(), -1);
    MSG msg{};
    // The modal loop has taken WM_QUIT out of the queue, so it must post it again for the loop
    // outside to end too. PM_REMOVE also keeps it away from the loops of later tests.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

class CNotifiedDialog : public CDialog {
public:
    explicit CNotifiedDialog(const DLGTEMPLATE* pTemplate) : CDialog(pTemplate) {}

protected:
    // A true return says that result holds the answer. It has to reach the sender of WM_NOTIFY,
    // which a dialog procedure cannot do with its plain return value.
    bool OnNotify(NMHDR& header, LRESULT& result) override {
        if (header.code != 1234) {
            return false;
        }
        result = 7;
        return true;
    }
};

TEST_F(DialogTest, ModelessDialogAnswersNotificationsAndEndsByDestruction) {
    CNotifiedDialog dialog(m_template.Get());
    ASSERT_TRUE(dialog.Create());
    const HWND hDlg = dialog.GetHwnd();
    EXPECT_FALSE(dialog.IsModal());

    NMHDR header{GetDlgItem(hDlg, kEditId), kEditId, 1234};
    EXPECT_EQ(SendMessageW(hDlg, WM_NOTIFY, kEditId, reinterpret_cast<LPARAM>(&header)), 7);
    // OnNotify leaves this code alone, so the sender gets 0 and not the 7 of the call before.
    header.code = 99;
    EXPECT_EQ(SendMessageW(hDlg, WM_NOTIFY, kEditId, reinterpret_cast<LPARAM>(&header)), 0);

    // No modal loop is waiting for a result here, so OK has to destroy the window, and the object
    // must let go of its handle.
    SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindow(hDlg));
    EXPECT_EQ(dialog.GetHwnd(), nullptr);
}

TEST_F(DialogTest, MessageLoopsRouteTheKeyboardOfModelessDialogs) {
    CDialog dialog(m_template.Get());
    ASSERT_TRUE(dialog.Create());
    dialog.Show(SW_SHOW);
    const HWND hFirst = dialog.GetDlgItem(kEditId);
    const HWND hSecond = dialog.GetDlgItem(kSecondEditId);
    SetFocus(hFirst);
    // If the focus were elsewhere at the start, the wait below would prove nothing about Tab.
    ASSERT_EQ(GetFocus(), hFirst);
    // A single-line edit ignores Tab itself: only the dialog keyboard moves the focus.
    PostMessageW(hFirst, WM_KEYDOWN, VK_TAB, 1);
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == hSecond; }));
}

} // namespace
