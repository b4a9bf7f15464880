#include "result/AboutDlg.h"

#include "framework/App.h"
#include "res/resource.h"

#include <shellapi.h>

#include <cwctype>
#include <utility>

namespace {

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) noexcept {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::towlower(text[i]) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// The characters a URL is written in: letters and digits, the unreserved and reserved marks
// and the percent sign of an escape. No blank, quote, backslash or control character, which
// could end the address inside a command line.
bool IsUrlCharacter(wchar_t ch) noexcept {
    if ((ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9')) {
        return true;
    }
    return std::wstring_view(L"-._~:/?#[]@!$&'()*+,;=%").find(ch) != std::wstring_view::npos;
}

} // namespace

std::wstring ProductWebAddress() {
    return LoadResString(IDS_PRODUCT_WEB_ADDRESS);
}

bool IsWebPageAddress(std::wstring_view address) {
    std::size_t nHost = 0;
    if (StartsWithNoCase(address, L"https://")) {
        nHost = 8;
    } else if (StartsWithNoCase(address, L"http://")) {
        nHost = 7;
    } else {
        return false;
    }
    const std::size_t nHostEnd = address.find_first_of(L"/?#", nHost);
    const std::size_t nHostLength =
        (nHostEnd == std::wstring_view::npos ? address.size() : nHostEnd) - nHost;
    if (nHostLength == 0) {
        return false;
    }
    for (const wchar_t ch : address) {
        if (!IsUrlCharacter(ch)) {
            return false;
        }
    }
    return true;
}

CAboutDlg::CAboutDlg(std::wstring strWebAddress)
    : CDialog(IDD_ABOUTBOX), m_strWebAddress(std::move(strWebAddress)) {}

bool CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The link takes over the static's text: the address after one space.
    const HWND hStatic = GetDlgItem(IDC_WEB_LINK);
    SetWindowTextW(hStatic, (L" " + m_strWebAddress).c_str());
    m_link.ReplaceStatic(hStatic);
    return true;
}

bool CAboutDlg::OnCommand(int nId, int nCode, HWND) {
    if (nId == IDC_WEB_LINK && nCode == 0) {
        OnWebPage();
        return true;
    }
    return false;
}

void CAboutDlg::OnWebPage() {
    if (IsWebPageAddress(m_strWebAddress)) {
        OpenWebPage(m_strWebAddress);
    }
}

void CAboutDlg::OpenWebPage(const std::wstring& strAddress) {
    // Whether a browser came up is the shell's business: nothing is reported either way.
    static_cast<void>(
        ShellExecuteW(GetHwnd(), nullptr, strAddress.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}
