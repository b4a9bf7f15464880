// The cutting rules dialog driven with real messages (its fields in the display format, a
// refused length), and the main dialog's rules: from the system menu to the settings and back,
// the mode box, and into the job Calculate runs.
#include <gtest/gtest.h>

#include "MainDlgHarness.h"

#include "app/ProcessData.h"
#include "app/RulesDlg.h"
#include "app/Settings.h"
#include "framework/Text.h"

#include <chrono>

using namespace std::chrono_literals;
using lumisect::DimensionFormat;
using lumisect::TableRules;
using lumisect_test::CBoxWatcher;
using lumisect_test::g_boxes;

namespace {

// Gives a value to each of the eight fields ExpectSameRules compares, so a field dropped between
// dialog, settings and job shows up as a difference. The lengths are exact in binary floating
// point, 12.5 included, so they can be compared with plain equality.
TableRules SampleRules() {
    TableRules rules;
    rules.stages = 3;
    rules.firstCut = lumisect::FirstCut::Vertical;
    rules.trimCut = true;
    rules.stripMin = 100;
    rules.stripMax = 3500;
    rules.minCutDistance = 20;
    rules.minWaste = 12.5f;
    rules.stockInOrder = true;
    return rules;
}

// Goes field by field with EXPECT, so one run reports every field that differs. A field added to
// TableRules is not compared until it has a line here.
void ExpectSameRules(const TableRules& actual, const TableRules& expected) {
    EXPECT_EQ(actual.stages, expected.stages);
    EXPECT_EQ(actual.firstCut, expected.firstCut);
    EXPECT_EQ(actual.trimCut, expected.trimCut);
    EXPECT_EQ(actual.stripMin, expected.stripMin);
    EXPECT_EQ(actual.stripMax, expected.stripMax);
    EXPECT_EQ(actual.minCutDistance, expected.minCutDistance);
    EXPECT_EQ(actual.minWaste, expected.minWaste);
    EXPECT_EQ(actual.stockInOrder, expected.stockInOrder);
}

class RulesDlgTest : public testing::Test {
protected:
    void SetUp() override { LUMISECT_REQUIRE_DISPLAY(); }
    void TearDown() override {
        // OK closes the window itself, while a refused OK leaves it open, so only a window that
        // still exists is destroyed. The pointer is null when a test stopped before Open.
        if (m_pDlg && m_pDlg->IsWindow()) {
            m_pDlg->DestroyWindow();
        }
    }
    void Open(const TableRules& rules, DimensionFormat format) {
        m_pDlg = std::make_unique<CRulesDlg>(rules, format);
        ASSERT_TRUE(m_pDlg->Create(nullptr));
        m_hDlg = m_pDlg->GetHwnd();
        PumpWaitingMessages();
    }
    std::wstring Text(int nId) const {
        // The zeroed buffer makes a blank field read as an empty string; a longer text is cut to
        // 127 characters and the terminator.
        wchar_t text[128]{};
        GetDlgItemTextW(m_hDlg, nId, text, 128);
        return text;
    }
    void SetText(int nId, const wchar_t* pszText) const { SetDlgItemTextW(m_hDlg, nId, pszText); }
    LRESULT Selection(int nId) const {
        return SendMessageW(GetDlgItem(m_hDlg, nId), CB_GETCURSEL, 0, 0);
    }
    bool Checked(int nId) const {
        return SendMessageW(GetDlgItem(m_hDlg, nId), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    // The click is sent, not posted, so the dialog has handled the button by the time this
    // returns.
    void Click(int nId) const { SendMessageW(GetDlgItem(m_hDlg, nId), BM_CLICK, 0, 0); }

    std::unique_ptr<CRulesDlg> m_pDlg;
    HWND m_hDlg = nullptr;
};

TEST_F(RulesDlgTest, TheFieldsShowTheRulesInTheDisplayFormatAndOkReadsThemBack) {
    Open(SampleRules(), DimensionFormat::Fractional);
    EXPECT_EQ(Selection(IDC_RULES_STAGES), 2); // "3"
    EXPECT_EQ(Selection(IDC_RULES_FIRST_CUT), 1);
    EXPECT_TRUE(Checked(IDC_RULES_TRIM_CUT));
    EXPECT_TRUE(Checked(IDC_RULES_IN_ORDER));
    EXPECT_EQ(Text(IDC_RULES_STRIP_MAX), L"3500\"");
    EXPECT_EQ(Text(IDC_RULES_MIN_WASTE), L"12\" 1/2");
    SetText(IDC_RULES_CUT_DISTANCE, L"8\" 3/4");
    // Index 1 is a stage count of 2: index 0 stands for no rule, so 2 and 3 stages sit at 1 and 2.
    SendMessageW(GetDlgItem(m_hDlg, IDC_RULES_STAGES), CB_SETCURSEL, 1, 0);
    Click(IDOK);
    // Only the window is gone after OK; the dialog object lives on in m_pDlg, and the accepted
    // rules are read from it.
    EXPECT_FALSE(m_pDlg->IsWindow());
    TableRules expected = SampleRules();
    expected.stages = 2;
    // 8" 3/4 is 8 + 0.75. The untouched lengths must survive the trip through text as well, 12"
    // 1/2 coming back as 12.5.
    expected.minCutDistance = 8.75f;
    ExpectSameRules(m_pDlg->GetRules(), expected);

    // No rules: every length blank, every box at its first choice.
    Open(TableRules{}, DimensionFormat::Decimal);
    EXPECT_EQ(Selection(IDC_RULES_STAGES), 0);
    EXPECT_EQ(Selection(IDC_RULES_FIRST_CUT), 0);
    EXPECT_EQ(Text(IDC_RULES_STRIP_MIN), L"");
    EXPECT_FALSE(Checked(IDC_RULES_IN_ORDER));
}

TEST_F(RulesDlgTest, ARefusedLengthIsSaidAndTheDialogStaysWithTheFocusOnIt) {
    Open(SampleRules(), DimensionFormat::Decimal);
    // 4000 is above the sample's greatest width of 3500, so the two strip widths contradict each
    // other.
    SetText(IDC_RULES_STRIP_MIN, L"4000");
    // The watcher has to exist before the click, which is what brings the box up.
    const CBoxWatcher watcher;
    Click(IDOK);
    PumpUntil([] { return !g_boxes.empty(); });
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, L"The greatest strip width must not be less than the least one");
    EXPECT_EQ(g_boxes[0].caption, L"Lumisect");
    EXPECT_TRUE(g_boxes[0].bExclamation);
    EXPECT_TRUE(m_pDlg->IsWindow());
    // The focus goes to the greatest width, the field the message names, although the least one
    // was edited.
    EXPECT_EQ(GetFocus(), GetDlgItem(m_hDlg, IDC_RULES_STRIP_MAX));
    // A refused OK takes over nothing: the rules are still those the dialog was opened with, not
    // 4000.
    ExpectSameRules(m_pDlg->GetRules(), SampleRules());
}

// ---------------------------------------------------------------------------------------
// The main dialog's rules

class MainDlgRulesTest : public lumisect_test::CMainDlgHarness {
protected:
    void TearDown() override {
        CMainDlgHarness::TearDown();
        // g_process outlives the test, and rules left in it would break the next test that expects
        // none at the start.
        g_process.tableRules = {};
    }
    bool IsModeBoxTicked() const {
        return SendMessageW(Item(IDC_FEWEST_PANES), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    bool IsModeBoxEnabled() const { return IsWindowEnabled(Item(IDC_FEWEST_PANES)) != FALSE; }
};

TEST_F(MainDlgRulesTest, TheRulesGoFromTheSystemMenuIntoTheSettingsAndIntoTheJob) {
    Open();
    EXPECT_FALSE(g_process.tableRules.Any()) << "a first start has no rules";
    EXPECT_TRUE(IsModeBoxEnabled());
    // The item stands after the Stock item.
    const HMENU hMenu = GetSystemMenu(m_hDlg, FALSE);
    wchar_t item[64]{};
    GetMenuStringW(hMenu, IDM_RULES, item, 64, MF_BYCOMMAND);
    EXPECT_STREQ(item, L"Cutting &rules...");

    // The hook stands in for the modal dialog: it gets the current rules by reference, and
    // returning true counts as OK.
    m_pDlg->m_runRulesDialog = [](TableRules& rules) {
        EXPECT_FALSE(rules.Any()) << "the dialog opens on the rules there are";
        rules = SampleRules();
        return true;
    };
    SendMessageW(m_hDlg, WM_SYSCOMMAND, IDM_RULES, 0);
    ExpectSameRules(g_process.tableRules, SampleRules());
    EXPECT_TRUE(IsModeBoxTicked()) << "rules take the least-cost search";
    EXPECT_FALSE(IsModeBoxEnabled());

    Enter(L"300", L"200");
    m_pDlg->OnAdd();
    Enter(L"250", L"250");
    m_pDlg->OnAdd();
    Command(ID_CALCULATE);
    // The calculation goes on after the command returns, so messages are pumped until it ends, for
    // 60 seconds at most, before the job is read.
    ASSERT_TRUE(PumpUntil([&] { return !m_pDlg->IsCalculationRunning(); }, 60s));
    EXPECT_TRUE(g_process.job.HasTableRules());
    ExpectSameRules(g_process.job.Table(), SampleRules());

    {
        // The list is not saved.
        const CBoxWatcher watcher(IDNO);
        m_pDlg->OnExit();
    }
    LumisectSettings settings;
    ASSERT_TRUE(LoadSettings(settings));
    ExpectSameRules(settings.tableRules, SampleRules());
    // The tick seen earlier came from the rules; the stored mode stays the user's own choice.
    EXPECT_FALSE(settings.fewestPanes) << "the user never ticked the box";

    // Cleared first, so that the rules found after the second Open can only have come from the
    // settings.
    g_process.tableRules = {};
    Open();
    ExpectSameRules(g_process.tableRules, SampleRules());
    EXPECT_TRUE(IsModeBoxTicked());

    // A cancelled dialog changes nothing; rules taken off give the box back.
    m_pDlg->m_runRulesDialog = [](TableRules& rules) {
        // The hook empties the rules and still returns false, which shows that a cancelled
        // dialog's changes are dropped.
        rules = {};
        return false;
    };
    SendMessageW(m_hDlg, WM_SYSCOMMAND, IDM_RULES, 0);
    ExpectSameRules(g_process.tableRules, SampleRules());
    m_pDlg->SetTableRules({});
    EXPECT_FALSE(IsModeBoxTicked());
    EXPECT_TRUE(IsModeBoxEnabled());
    Enter(L"300", L"200");
    m_pDlg->OnAdd();
    Command(ID_CALCULATE);
    ASSERT_TRUE(PumpUntil([&] { return !m_pDlg->IsCalculationRunning(); }, 60s));
    // The earlier job carried rules, so this also shows that Calculate built the new one from the
    // current, empty rules.
    EXPECT_FALSE(g_process.job.HasTableRules());
}

} // namespace
