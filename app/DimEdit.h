// A decimal dimension field: an edit that lets through only what can be part of a number,
// the characters of a class the field accepts. Typed characters are filtered, pasted text is
// not (the dialog parses the field when it reads it). The dialog attaches it with
// SubclassDlgItem(hDlg, id).
#pragma once

#include "framework/Controls.h"

#include <cstdint>

class CDimEdit : public CEdit {
public:
    void AllowDecimalPoint(bool bAllow);
    void AllowMinus(bool bAllow);
    // Lets every character through unfiltered while set.
    void SetPassThrough(bool bPassThrough);
    // A typed character was refused: tells the parent (WM_COMMAND with the notification code
    // 0x8000) and beeps unless the parent answers -1.
    virtual void OnBadChar();
protected:
    bool OnChar(wchar_t ch, LPARAM flags) override;
private:
    std::uint16_t m_nAcceptMask = 1;
    bool m_bAllowDecimalPoint = false;
    bool m_bAllowMinus = false;
    bool m_bPassThrough = false;
};
