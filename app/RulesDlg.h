// The cutting rules dialog (template 163): the rules of the cutting table that the plans
// keep (the stages of cuts and the first cut's direction, the trimming cut, the strip widths,
// the least distance between cuts, the minimum break-off width, the sheets cut in the stock's
// order), its lengths in the display format. OK hands the rules back to the opener, after a
// refused length has been said; Cancel leaves them as they were.
#pragma once

#include "app/RulesEntry.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "optimizer/CuttingJob.h"

#include <string>

class CRulesDlg : public CDialog {
public:
    CRulesDlg(const lumisect::TableRules& rules, lumisect::DimensionFormat format) noexcept;

    // After OK: the rules read from the fields.
    const lumisect::TableRules& GetRules() const noexcept { return m_rules; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::wstring FieldText(int nId) const;

    lumisect::TableRules m_rules;
    lumisect::DimensionFormat m_format;
    CComboBox m_comboStages;
    CComboBox m_comboFirstCut;
    CCheckBox m_checkTrimCut;
    CCheckBox m_checkInOrder;
};
