// The five dimension fields of the main dialog, each a pair at the same place: a decimal
// text field of the dialog's template and a fraction field made over it. The display format
// shows one of each pair; what is read or written goes to the one shown, unless the call
// names the decimal field.
#pragma once

#include "app/DimEdit.h"
#include "measure/FractionEditCtl.h"

#include <array>
#include <string>

enum class Dimension { PartWidth, PartHeight, MainWidth, MainHeight, SawWidth };

// The main pane as its fields hold it in the display format.
struct MainPaneSize {
    float width = 0;
    float height = 0;
    bool operator==(const MainPaneSize&) const = default;
};

class CDimensionFields {
public:
    // The template's decimal fields: a decimal point may be typed, a minus sign not.
    void Attach(HWND hDlg);
    void AllowDecimalNumbers();
    // Each fraction field lies exactly over its decimal twin, looks like it and has the
    // dialog's font.
    void CreateFractionFields(HWND hDlg);
    // Shows the fields of the display format. The fraction fields take the decimal fields'
    // values whenever they are shown; the decimal fields take the fraction fields' only with
    // bConvert, after a switch of format.
    void ShowFormat(bool bConvert);

    // The field of the display format: its decimal text read by the decimal conversion, or
    // the fraction field's value.
    double Read(Dimension dimension) const;
    // "%g" of the value in the decimal field, or the value in the fraction field.
    void Write(Dimension dimension, double value);
    // A part list cell in the field: its text as it stands, or its value in the fraction
    // field.
    void ShowCell(Dimension dimension, const std::wstring& strText, double value);
    // The focus into the field; a decimal field with bSelectAll gets its text selected.
    void Focus(Dimension dimension, bool bSelectAll = false);

    // The decimal field whatever the format: what the settings fill in at start, the texts
    // the main pane's check reads and corrects, the main pane cleared before a file is read.
    double ReadDecimal(Dimension dimension) const;
    void WriteDecimal(Dimension dimension, double value);
    void ClearDecimal(Dimension dimension);

    MainPaneSize ReadMainPane() const;
    void ShowMainPane(float width, float height);

private:
    // The decimal field and the fraction field of one dimension, at the same place.
    struct FieldPair {
        CDimEdit* pDecimal;
        CFractionEditCtl* pFraction;
        int nFractionId;
    };
    // Part width, part height, main pane width, main pane height, saw width.
    std::array<FieldPair, 5> FieldPairs() noexcept;
    CDimEdit& DecimalField(Dimension dimension) noexcept;
    const CDimEdit& DecimalField(Dimension dimension) const noexcept;
    CFractionEditCtl& FractionField(Dimension dimension) noexcept;
    const CFractionEditCtl& FractionField(Dimension dimension) const noexcept;

    CFractionEditCtl m_fracPartWidth;
    CFractionEditCtl m_fracPartHeight;
    CFractionEditCtl m_fracMainWidth;
    CFractionEditCtl m_fracMainHeight;
    CFractionEditCtl m_fracSawWidth;
    CDimEdit m_editSawWidth;
    CDimEdit m_editMainHeight;
    CDimEdit m_editMainWidth;
    CDimEdit m_editPartHeight;
    CDimEdit m_editPartWidth;
};
