/*
 * Asks for a number of copies: the field starts at 1, and OK turns its text into m_nCount.
 */
#include "app/PartCountDlg.h"

#include "app/PartRowText.h"
#include "framework/Text.h"
#include "res/resource.h"

CPartCountDlg::CPartCountDlg() noexcept : CDialog(IDD_PART_COUNT) {}

bool CPartCountDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Set again so that a repeated run starts from 1 too.
    m_nCount = 1;
    SetDlgItemTextW(GetHwnd(), IDC_PART_WIDTH, L"1");
    return true;
}

void CPartCountDlg::OnOK() {
    CWindow field;
    field.Attach(GetHwnd(), IDC_PART_WIDTH);
    // Read before EndDialog, while the field still exists.
    m_nCount = lumisect::PartCountOf(Narrow(field.GetText()));
    EndDialog(IDOK);
}
