// The small dialog of Ctrl+A: how many copies of the entered part to add.
#pragma once

#include "framework/Dialog.h"

#include <cstdint>

class CPartCountDlg : public CDialog {
public:
    CPartCountDlg() noexcept;

    // 1 until OK reads the field; Escape leaves it there.
    std::int16_t m_nCount = 1;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
