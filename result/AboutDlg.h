// The About box (template 129): the program's icon, its name and version, and a link to the
// product's web page that opens in the user's browser.
#pragma once

#include "framework/Dialog.h"
#include "result/HyperLink.h"

#include <string>
#include <string_view>

// ProductWebAddress: the address of the product's web page, a string of the string table.
std::wstring ProductWebAddress();

// Whether the shell may be handed the address: an http or https URL with a host, made of
// nothing but the characters of a URL. Anything else could make the shell start a program
// or hand the browser options of its own.
bool IsWebPageAddress(std::wstring_view address);

class CAboutDlg : public CDialog {
public:
    // Template 129, no parent. The link shows the address after one space and opens it.
    explicit CAboutDlg(std::wstring strWebAddress = ProductWebAddress());

    const std::wstring& GetWebAddress() const noexcept { return m_strWebAddress; }
    const CHyperLink& GetLink() const noexcept { return m_link; }

    // The link's command: the web page in the user's browser, if the address is a web
    // page's. Nothing is reported when the shell cannot open it.
    void OnWebPage();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int nId, int nCode, HWND hCtl) override;
    // Asks the shell to open the address with its default verb; tests look at it instead.
    virtual void OpenWebPage(const std::wstring& strAddress);

private:
    std::wstring m_strWebAddress;
    CHyperLink m_link;
};
