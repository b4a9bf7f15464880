/*
 * Routes each dimension to one of two twin edit fields, decimal or fraction, by the format in
 * g_process, which the caller sets before calling ShowFormat. Attach must come first, because
 * CreateFractionFields copies style and position from the attached fields; ShowFormat needs both
 * done. Ordinary writes reach one twin only. Values cross between twins in ShowFormat alone, so
 * the hidden field may hold an older value.
 */
#include "app/DimensionFields.h"

#include "app/ProcessData.h"
#include "framework/Text.h"
#include "measure/DimensionText.h"
#include "res/resource.h"

#include <utility>

namespace {

bool IsDecimal() noexcept {
    return g_process.dimensionFormat == lumisect::DimensionFormat::Decimal;
}

} // namespace

void CDimensionFields::Attach(HWND hDlg) {
    m_editSawWidth.SubclassDlgItem(hDlg, IDC_SAW_WIDTH);
    m_editMainHeight.SubclassDlgItem(hDlg, IDC_MAIN_HEIGHT);
    m_editMainWidth.SubclassDlgItem(hDlg, IDC_MAIN_WIDTH);
    m_editPartHeight.SubclassDlgItem(hDlg, IDC_PART_HEIGHT);
    m_editPartWidth.SubclassDlgItem(hDlg, IDC_PART_WIDTH);
}

void CDimensionFields::AllowDecimalNumbers() {
    for (const FieldPair& pair : FieldPairs()) {
        pair.pDecimal->AllowDecimalPoint(true);
        pair.pDecimal->AllowMinus(false);
        pair.pDecimal->SetPassThrough(false);
    }
}

void CDimensionFields::CreateFractionFields(HWND hDlg) {
    // The part width field's style serves all five fraction fields; only the rectangle comes from
    // each field's own twin.
    const DWORD dwStyle = m_editPartWidth.GetStyle();
    const DWORD dwExStyle = m_editPartWidth.GetExStyle();
    // A newly created control does not take over the dialog's font by itself, so it is handed on
    // here.
    const HFONT hFont = reinterpret_cast<HFONT>(SendMessageW(hDlg, WM_GETFONT, 0, 0));
    for (const FieldPair& pair : FieldPairs()) {
        pair.pFraction->Create(dwStyle, pair.pDecimal->GetRectInParent(), hDlg,
                               pair.nFractionId, dwExStyle);
        pair.pFraction->SetFont(hFont);
    }
}

// The table is built anew on each call and points into this object, so its pointers must not
// outlive it.
std::array<CDimensionFields::FieldPair, 5> CDimensionFields::FieldPairs() noexcept {
    return {{
        {&m_editPartWidth, &m_fracPartWidth, IDC_FRACTION_PART_WIDTH},
        {&m_editPartHeight, &m_fracPartHeight, IDC_FRACTION_PART_HEIGHT},
        {&m_editMainWidth, &m_fracMainWidth, IDC_FRACTION_MAIN_WIDTH},
        {&m_editMainHeight, &m_fracMainHeight, IDC_FRACTION_MAIN_HEIGHT},
        {&m_editSawWidth, &m_fracSawWidth, IDC_FRACTION_SAW_WIDTH},
    }};
}

CDimEdit& CDimensionFields::DecimalField(Dimension dimension) noexcept {
    // The switch lives in the const overload alone. Casting const away is valid here because this
    // overload is called on a non-const object.
    return const_cast<CDimEdit&>(std::as_const(*this).DecimalField(dimension));
}

const CDimEdit& CDimensionFields::DecimalField(Dimension dimension) const noexcept {
    switch (dimension) {
    case Dimension::PartWidth: return m_editPartWidth;
    case Dimension::PartHeight: return m_editPartHeight;
    case Dimension::MainWidth: return m_editMainWidth;
    case Dimension::MainHeight: return m_editMainHeight;
    case Dimension::SawWidth: break;
    }
    return m_editSawWidth;
}

CFractionEditCtl& CDimensionFields::FractionField(Dimension dimension) noexcept {
    return const_cast<CFractionEditCtl&>(std::as_const(*this).FractionField(dimension));
}

const CFractionEditCtl& CDimensionFields::FractionField(Dimension dimension) const noexcept {
    switch (dimension) {
    case Dimension::PartWidth: return m_fracPartWidth;
    case Dimension::PartHeight: return m_fracPartHeight;
    case Dimension::MainWidth: return m_fracMainWidth;
    case Dimension::MainHeight: return m_fracMainHeight;
    case Dimension::SawWidth: break;
    }
    return m_fracSawWidth;
}

void CDimensionFields::ShowFormat(bool bConvert) {
    const bool bDecimal = IsDecimal();
    for (const FieldPair& pair : FieldPairs()) {
        if (bDecimal) {
            if (bConvert) {
                // Skipped without bConvert: at start-up the settings are already in the decimal
                // fields and the fraction fields are newly made, so copying would overwrite the
                // settings.
                pair.pDecimal->SetText(Widen(lumisect::FormatDecimal(pair.pFraction->GetValue())));
            }
        } else {
            // Runs whatever bConvert says, so a repeated call in fractional format replaces the
            // fraction fields' values with those of their decimal twins.
            pair.pFraction->SetValue(lumisect::ParseDecimal(Narrow(pair.pDecimal->GetText())));
        }
        // Visibility changes after the value is copied. Hiding the focused field can send the
        // dialog EN_KILLFOCUS from here, which its handler recognizes by the format already
        // switched.
        pair.pDecimal->Show(bDecimal ? SW_SHOW : SW_HIDE);
        pair.pFraction->Show(bDecimal ? SW_HIDE : SW_SHOW);
    }
}

double CDimensionFields::Read(Dimension dimension) const {
    return IsDecimal() ? ReadDecimal(dimension) : FractionField(dimension).GetValue();
}

void CDimensionFields::Write(Dimension dimension, double value) {
    if (IsDecimal()) {
        WriteDecimal(dimension, value);
    } else {
        FractionField(dimension).SetValue(value);
    }
}

void CDimensionFields::ShowCell(Dimension dimension, const std::wstring& strText, double value) {
    if (IsDecimal()) {
        // The text goes in unformatted, so a cell reading "12.50" is not shortened to "12.5" as
        // Write would do.
        DecimalField(dimension).SetText(strText);
    } else {
        FractionField(dimension).SetValue(value);
    }
}

void CDimensionFields::Focus(Dimension dimension, bool bSelectAll) {
    if (IsDecimal()) {
        const CDimEdit& field = DecimalField(dimension);
        if (bSelectAll) {
            field.SelectAll();
        }
        field.SetFocus();
    } else {
        FractionField(dimension).SetFocus();
    }
}

double CDimensionFields::ReadDecimal(Dimension dimension) const {
    return lumisect::ParseDecimal(Narrow(DecimalField(dimension).GetText()));
}

// In fractional format this reaches only the hidden twin; the visible fraction field keeps its
// value until the next ShowFormat.
void CDimensionFields::WriteDecimal(Dimension dimension, double value) {
    DecimalField(dimension).SetText(Widen(lumisect::FormatDecimal(value)));
}

void CDimensionFields::ClearDecimal(Dimension dimension) {
    DecimalField(dimension).SetText(L"");
}

MainPaneSize CDimensionFields::ReadMainPane() const {
    // Both sides are narrowed to float, so the exact comparison in MainPaneSize works on values of
    // one precision.
    return {static_cast<float>(Read(Dimension::MainWidth)),
            static_cast<float>(Read(Dimension::MainHeight))};
}

void CDimensionFields::ShowMainPane(float width, float height) {
    Write(Dimension::MainWidth, static_cast<double>(width));
    Write(Dimension::MainHeight, static_cast<double>(height));
}
