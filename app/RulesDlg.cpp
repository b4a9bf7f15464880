/*
 * Moves a set of table rules into the dialog's controls and back. Opening fills the two boxes with
 * their choices and then shows the rules as texts and selections; OK collects the same controls
 * into one RulesEntryTexts and leaves the parsing and checking to ReadRulesEntry. The display
 * format given at construction serves both directions, so a length is read in the form it was
 * shown in.
 */
#include "app/RulesDlg.h"

#include "app/PartRowText.h"
#include "framework/App.h"
#include "framework/Text.h"
#include "res/resource.h"

using lumisect::RulesEntryField;

namespace {

// Maps a refused field to its control; None shares the least strip width's control, so there is a
// valid id for each value.
int FieldId(RulesEntryField field) {
    switch (field) {
    case RulesEntryField::StripMax:
        return IDC_RULES_STRIP_MAX;
    case RulesEntryField::MinCutDistance:
        return IDC_RULES_CUT_DISTANCE;
    case RulesEntryField::MinWaste:
        return IDC_RULES_MIN_WASTE;
    case RulesEntryField::None:
    case RulesEntryField::StripMin:
        break;
    }
    return IDC_RULES_STRIP_MIN;
}

} // namespace

CRulesDlg::CRulesDlg(const lumisect::TableRules& rules, lumisect::DimensionFormat format) noexcept
    : CDialog(IDD_RULES), m_rules(rules), m_format(format) {}

bool CRulesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const HWND hDlg = GetHwnd();
    m_comboStages.Attach(hDlg, IDC_RULES_STAGES);
    m_comboFirstCut.Attach(hDlg, IDC_RULES_FIRST_CUT);
    m_checkTrimCut.Attach(hDlg, IDC_RULES_TRIM_CUT);
    m_checkInOrder.Attach(hDlg, IDC_RULES_IN_ORDER);
    // The strings go in before any selection is made, since an empty combo box has nothing to
    // select. Their positions are the indexes that RulesEntryTexts carries.
    for (const char* pszChoice : lumisect::kStageChoices) {
        m_comboStages.AddString(Widen(pszChoice));
    }
    for (const char* pszChoice : lumisect::kFirstCutChoices) {
        m_comboFirstCut.AddString(Widen(pszChoice));
    }
    const lumisect::RulesEntryTexts texts = lumisect::RulesEntryOf(m_rules, m_format);
    m_comboStages.SetCurSel(texts.stages);
    m_comboFirstCut.SetCurSel(texts.firstCut);
    m_checkTrimCut.SetCheck(texts.trimCut);
    m_checkInOrder.SetCheck(texts.stockInOrder);
    SetDlgItemTextW(hDlg, IDC_RULES_STRIP_MIN, Widen(texts.stripMin).c_str());
    SetDlgItemTextW(hDlg, IDC_RULES_STRIP_MAX, Widen(texts.stripMax).c_str());
    SetDlgItemTextW(hDlg, IDC_RULES_CUT_DISTANCE, Widen(texts.minCutDistance).c_str());
    SetDlgItemTextW(hDlg, IDC_RULES_MIN_WASTE, Widen(texts.minWaste).c_str());
    return true;
}

std::wstring CRulesDlg::FieldText(int nId) const {
    CWindow field;
    field.Attach(GetHwnd(), nId);
    return field.GetText();
}

void CRulesDlg::OnOK() {
    lumisect::RulesEntryTexts texts;
    // A box without a selection gives -1, which ReadRulesEntry takes as the first choice, no
    // restriction.
    texts.stages = m_comboStages.GetCurSel();
    texts.firstCut = m_comboFirstCut.GetCurSel();
    texts.trimCut = m_checkTrimCut.IsChecked();
    texts.stripMin = Narrow(FieldText(IDC_RULES_STRIP_MIN));
    texts.stripMax = Narrow(FieldText(IDC_RULES_STRIP_MAX));
    texts.minCutDistance = Narrow(FieldText(IDC_RULES_CUT_DISTANCE));
    texts.minWaste = Narrow(FieldText(IDC_RULES_MIN_WASTE));
    texts.stockInOrder = m_checkInOrder.IsChecked();
    // m_rules is written only when the entry is accepted, so after a refusal it still holds the
    // earlier rules.
    const lumisect::RulesEntryCheck check = lumisect::ReadRulesEntry(texts, m_format, m_rules);
    if (!check.message.empty()) {
        ShowMessage(GetHwnd(), Widen(check.message), Widen(lumisect::kMessageCaption),
                    MB_OK | MB_ICONEXCLAMATION);
        // The refused text is selected whole, so typing replaces it. Returning without EndDialog
        // keeps the dialog open with everything else as entered.
        const HWND hField = ::GetDlgItem(GetHwnd(), FieldId(check.field));
        ::SetFocus(hField);
        SendMessageW(hField, EM_SETSEL, 0, -1);
        return;
    }
    EndDialog(IDOK);
}
