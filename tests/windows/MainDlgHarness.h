// The main dialog of the window tests: created modeless in the test process from the
// program's own template, with the file dialogs of Open and Save answered by the test, and
// what the tests around it share: message boxes caught and dismissed, temporary part list
// files, the settings key cleared.
#pragma once

#include "WindowTestSupport.h"

#include "app/ImageButtons.h"
#include "app/MainDlg.h"
#include "framework/Controls.h"
#include "measure/FractionEditCtl.h"
#include "res/resource.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumisect_test {

inline const wchar_t* const kSettingsKey = L"Software\\Quillmere\\Lumisect";

inline void DeleteSettingsKeys() {
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSettingsKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
}

// ---------------------------------------------------------------------------------------
// Message boxes: found by caption from a timer, read and answered: with the watcher's button
// where the box has it, else with OK.

struct SeenBox {
    std::wstring caption;
    std::wstring text;
    bool bExclamation = false;
    bool bStop = false;
    bool bQuestion = false;
    bool bInformation = false;
};
inline std::vector<SeenBox> g_boxes;
inline int g_nBoxAnswer = IDOK;

inline void CALLBACK DismissMessageBoxes(HWND, UINT, UINT_PTR, DWORD) {
    for (const wchar_t* pszCaption : {L"Lumisect", L"ERROR"}) {
        const HWND hBox = FindWindowW(L"#32770", pszCaption);
        if (hBox == nullptr || !IsWindowVisible(hBox)) {
            continue;
        }
        SeenBox box;
        box.caption = pszCaption;
        wchar_t text[512]{};
        GetDlgItemTextW(hBox, 0xFFFF, text, 512);
        box.text = text;
        // The box's icon control is its only static with an icon.
        for (HWND hChild = GetWindow(hBox, GW_CHILD); hChild != nullptr;
             hChild = GetWindow(hChild, GW_HWNDNEXT)) {
            const auto hIcon = reinterpret_cast<HICON>(SendMessageW(hChild, STM_GETICON, 0, 0));
            if (hIcon != nullptr) {
                box.bExclamation = hIcon == LoadIconW(nullptr, IDI_EXCLAMATION);
                box.bStop = hIcon == LoadIconW(nullptr, IDI_HAND);
                box.bQuestion = hIcon == LoadIconW(nullptr, IDI_QUESTION);
                box.bInformation = hIcon == LoadIconW(nullptr, IDI_ASTERISK);
            }
        }
        g_boxes.push_back(box);
        const HWND hAnswer = GetDlgItem(hBox, g_nBoxAnswer);
        SendMessageW(hAnswer != nullptr ? hAnswer : GetDlgItem(hBox, IDOK), BM_CLICK, 0, 0);
    }
}

// Dismisses every message box shown while it lives and keeps what they said.
class CBoxWatcher {
public:
    explicit CBoxWatcher(int nAnswer = IDOK) {
        g_boxes.clear();
        g_nBoxAnswer = nAnswer;
        m_nTimer = SetTimer(nullptr, 0, 15, DismissMessageBoxes);
    }
    ~CBoxWatcher() { KillTimer(nullptr, m_nTimer); }
    CBoxWatcher(const CBoxWatcher&) = delete;
    CBoxWatcher& operator=(const CBoxWatcher&) = delete;

private:
    UINT_PTR m_nTimer = 0;
};

// While it lives the tooltip's class name is taken by a class of another window procedure,
// so that no tooltip can be created. The class of the tooltips goes first, which needs all
// tooltip windows gone; the next Create after this registers it again.
class CForeignTipClass {
public:
    CForeignTipClass() {
        const HINSTANCE hInstance = GetModuleHandleW(nullptr);
        UnregisterClassW(CRichToolTip::kClassName, hInstance);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = hInstance;
        windowClass.lpszClassName = CRichToolTip::kClassName;
        m_bRegistered = RegisterClassExW(&windowClass) != 0;
    }
    ~CForeignTipClass() { UnregisterClassW(CRichToolTip::kClassName, GetModuleHandleW(nullptr)); }
    CForeignTipClass(const CForeignTipClass&) = delete;
    CForeignTipClass& operator=(const CForeignTipClass&) = delete;
    bool IsRegistered() const noexcept { return m_bRegistered; }

private:
    bool m_bRegistered = false;
};

// A part list file of the test, removed at the end of the scope.
class CTempFile {
public:
    explicit CTempFile(const std::string& text) {
        wchar_t dir[MAX_PATH]{};
        wchar_t path[MAX_PATH]{};
        GetTempPathW(MAX_PATH, dir);
        GetTempFileNameW(dir, L"lms", 0, path);
        m_strPath = path;
        std::ofstream(std::filesystem::path(m_strPath), std::ios::binary) << text;
    }
    ~CTempFile() { DeleteFileW(m_strPath.c_str()); }
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;
    const std::wstring& Path() const { return m_strPath; }

private:
    std::wstring m_strPath;
};

// The main dialog with its file dialogs answered by the test: what m_chooseFile returns is
// the chosen path; without it, every dialog is cancelled. No real file dialog ever opens.
class CTestMainDlg : public CMainDlg {
public:
    std::function<std::optional<std::wstring>(PartListDialog)> m_chooseFile;
    int m_nFileDialogs = 0;
    // The stock dialog's part: what it would hand back on OK (true); without it, every stock
    // dialog is cancelled. No real stock dialog ever opens.
    std::function<bool(std::vector<lumisect::StockKind>&, lumisect::OffcutSize&, std::wstring&)>
        m_runStockDialog;
    // The same for the cutting rules dialog.
    std::function<bool(lumisect::TableRules&)> m_runRulesDialog;

    // The program's own file dialog, as the dialog runs it without a test.
    std::optional<std::wstring> ChooseInTheFileDialog(PartListDialog kind) {
        return CMainDlg::ChoosePartListFile(kind);
    }

protected:
    std::optional<std::wstring> ChoosePartListFile(PartListDialog kind) override {
        ++m_nFileDialogs;
        return m_chooseFile ? m_chooseFile(kind) : std::nullopt;
    }
    bool RunStockDialog(std::vector<lumisect::StockKind>& kinds, lumisect::OffcutSize& keepOffcuts,
                        std::wstring& strStockFile) override {
        return m_runStockDialog && m_runStockDialog(kinds, keepOffcuts, strStockFile);
    }
    bool RunRulesDialog(lumisect::TableRules& rules) override {
        return m_runRulesDialog && m_runRulesDialog(rules);
    }
};

using Table = std::vector<std::vector<std::wstring>>;

// Each test opens the dialog itself (with a command line if it likes); no settings are
// stored before a test, and none are left after it.
class CMainDlgHarness : public testing::Test {
protected:
    void SetUp() override {
        LUMISECT_REQUIRE_DISPLAY();
        DeleteSettingsKeys();
        ASSERT_TRUE(CFractionEditCtl::RegisterWindowClasses());
    }
    void TearDown() override {
        Close();
        DeleteSettingsKeys();
    }

    void Open(const std::wstring& strCmdLine = L"") {
        m_pDlg = std::make_unique<CTestMainDlg>();
        m_pDlg->SetCommandLine(strCmdLine);
        ASSERT_TRUE(m_pDlg->Create(nullptr));
        m_hDlg = m_pDlg->GetHwnd();
        m_list.Attach(m_hDlg, IDC_LIST_PARTS);
        PumpWaitingMessages();
    }
    void Close() {
        if (m_pDlg && m_pDlg->IsWindow()) {
            m_pDlg->DestroyWindow();
        }
        m_pDlg.reset();
    }

    HWND Item(int nId) const { return GetDlgItem(m_hDlg, nId); }
    std::wstring Text(int nId) const {
        wchar_t text[128]{};
        GetDlgItemTextW(m_hDlg, nId, text, 128);
        return text;
    }
    void SetText(int nId, const wchar_t* pszText) const { SetDlgItemTextW(m_hDlg, nId, pszText); }
    CFractionEditCtl& Fraction(int nId) const {
        CFractionEditCtl* pControl = CFractionEditCtl::FromHandle(Item(nId));
        EXPECT_NE(pControl, nullptr) << nId;
        return *pControl;
    }
    void Command(int nId) const { SendMessageW(m_hDlg, WM_COMMAND, MAKEWPARAM(nId, 0), 0); }
    // A press of the mouse button at a client point of the face, and its release.
    void Click(int x, int y) const {
        SendMessageW(m_hDlg, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(m_hDlg, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    void Press(lumisect::ImageButton button) const {
        const lumisect::RectEdges& rc = lumisect::ImageButtonRect(button);
        Click(rc.left, rc.top);
    }
    void Enter(const wchar_t* pszWidth, const wchar_t* pszHeight, bool bRotation = false) {
        SetText(IDC_PART_WIDTH, pszWidth);
        SetText(IDC_PART_HEIGHT, pszHeight);
        SendMessageW(Item(IDC_ROTATION), BM_SETCHECK, bRotation ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    // Every row's cells, order first.
    Table Rows() const {
        Table rows;
        for (int n = 0; n < m_list.GetItemCount(); ++n) {
            rows.push_back({m_list.GetItemText(n, 0), m_list.GetItemText(n, 1),
                            m_list.GetItemText(n, 2), m_list.GetItemText(n, 3)});
        }
        return rows;
    }

    std::unique_ptr<CTestMainDlg> m_pDlg;
    HWND m_hDlg = nullptr;
    CListView m_list;
};

} // namespace lumisect_test
