// The fraction edit control: one dialog field for a dimension in fractional inches, made of
// three small edits (whole inches, numerator, denominator) with the inch sign and the slash
// drawn between them. Dialog templates can hold it by the class name "FractionEdit"; a
// dialog that creates it itself owns it by value and calls Create.
#pragma once

#include "framework/Controls.h"

class CFractionEditCtl;

// One of the three fields. It is a multi-line edit so that the dialog hands it Tab, Enter and
// the arrow keys; what it does not keep it reports to its control.
class CFractionFieldEdit : public CEdit {
public:
    bool m_bIsDenominator = false;
    CFractionEditCtl* m_pOwner = nullptr;

protected:
    bool OnChar(wchar_t ch, LPARAM flags) override;
    bool OnKeyDown(UINT nVirtKey, LPARAM flags) override;

private:
    int GetCaretCharIndex() const noexcept;
};

class CFractionEditCtl : public CWindow {
public:
    // wParam non-zero makes the fields read-only, zero editable; returns 1.
    static constexpr UINT kSetReadOnlyMessage = WM_USER + 2;
    static constexpr const wchar_t* kClassName = L"FractionEdit";
    // The fields' child ids, left to right.
    static constexpr int kWholeId = 1;
    static constexpr int kNumeratorId = 2;
    static constexpr int kDenominatorId = 3;

    // The keys a field hands on.
    enum class FieldKey { Tab, BackTab, Left, Right, Ignored };

    // Registers "FractionEdit" (a global class, for templates) and the class Create uses;
    // once at program start, again does no harm.
    static bool RegisterWindowClasses() noexcept;
    static CFractionEditCtl* FromHandle(HWND hWnd) noexcept;

    bool Create(DWORD dwStyle, const RECT& rect, HWND hParent, int nId, DWORD dwExStyle = 0);
    void SetValue(double value);
    double GetValue() const;

    void OnFieldKey(const CFractionFieldEdit& field, FieldKey key);

protected:
    bool OnMessage(UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool OnCreate(CREATESTRUCTW& create) override;
    bool OnSize(UINT nType, int cx, int cy) override;
    bool OnPaint() override;
    bool OnEraseBkgnd(HDC hDC) override;
    bool OnEnable(bool bEnabled) override;
    bool OnSetFont(HFONT hFont, bool bRedraw) override;
    bool OnSetFocus(HWND hOldFocus) override;
    void OnFinalMessage() override;

private:
    static LRESULT CALLBACK TemplateClassProc(HWND hWnd, UINT nMsg, WPARAM wParam,
                                              LPARAM lParam);
    CFractionFieldEdit* FieldById(int nId) noexcept;
    void FocusField(int nId, bool bSelectAll);
    void FocusNeighbourControl(bool bPrevious);

    CFractionFieldEdit m_editWhole;
    CFractionFieldEdit m_editNumerator;
    CFractionFieldEdit m_editDenominator;
    RECT m_rcFields[3]{};
    RECT m_rcSeparators[2]{}; // inch sign, slash
    bool m_bEnabled = true;
    bool m_bReadOnly = false;
    bool m_bDeleteWithWindow = false; // made by the template class for its window
};
