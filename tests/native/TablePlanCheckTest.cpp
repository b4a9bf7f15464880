// The plan checker on plans a cutting table runs by their own cut trees: a sound hand-made
// plan, and the same plan changed to break one rule at a time, each rejected for that rule.
#include "optimizer/PlanCheck.h"

#include "CalculationFixture.h"
#include "GeneratedJobs.h"
#include "HandJobs.h"
#include "optimizer/JobFill.h"
#include "optimizer/Search.h"
#include "result/CutTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace lumisect::test {
namespace {

// The job is asked of t anew for each check, so a test may change the rules, stacks or stock
// between two checks and the second one sees the change.
PlanCheck Check(const TablePlan& t) {
    return CheckPlan(t.Job(), t.plan);
}

TEST(TablePlanCheck, ASoundPlanAndTheRulesItKeepsOnlyJust) {
    TablePlan base;
    EXPECT_TRUE(Check(base).Sound()) << Check(base).reason;

    // The residual is 500 wide, more than the largest strip, and exempt; the waste of 50
    // below part 2 is exempt from the distance between stage-2 cuts; strips of exactly the
    // least and largest widths, waste of exactly the least size, are kept.
    TablePlan edges = base;
    // The strips are 200 and 300 wide and the smallest waste counted is 20 high, so the three
    // values lie exactly on the plan's own sizes and show that the limits are inclusive.
    edges.rules.table.stripMin = 200;
    edges.rules.table.stripMax = 300;
    edges.rules.table.minWaste = 20;
    EXPECT_TRUE(Check(edges).Sound()) << Check(edges).reason;

    // Any number of stages, either first cut: the trimming cut is then just a cut.
    TablePlan any = base;
    // With 0 stages there is no limit, so the cut of stage 4, which breaks a limit of 3 once the
    // trimming cut is off (TooManyStages below), is allowed here.
    any.rules.table.stages = 0;
    any.rules.table.trimCut = false;
    any.rules.table.firstCut = FirstCut::Any;
    EXPECT_TRUE(Check(any).Sound()) << Check(any).reason;
}

struct RuleCase {
    const char* name;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing; a case can therefore change just the plan it is handed.
    void (*change)(TablePlan&);
    PlanFault fault;
    const char* reason; // found in the verdict's reason
};

// Each limit is set between sizes the sound plan already has. A least strip of 250 fails the strip
// of 200 but not the one of 300, and a largest of 250 does the reverse; a distance of 220 fails
// cuts 200 apart, and a least waste of 25 fails one 20 high. A change to the hand-made plan means
// new numbers in both the changes and the reasons.
const RuleCase kRuleCases[] = {
    {"NoTree", [](TablePlan& t) { t.plan.cutTree.clear(); }, PlanFault::CutTreeMissing,
     "the plan has no cut tree of its own"},
    {"StripTooNarrow", [](TablePlan& t) { t.rules.table.stripMin = 250; },
     PlanFault::StripTooNarrow,
     "pane 1: strip at x 300 is 200 wide, less than the least strip width 250"},
    {"StripTooWide", [](TablePlan& t) { t.rules.table.stripMax = 250; }, PlanFault::StripTooWide,
     "pane 1: strip at x 0 is 300 wide, more than the largest strip width 250"},
    {"CutsTooClose", [](TablePlan& t) { t.rules.table.minCutDistance = 220; },
     PlanFault::CutsTooClose,
     "pane 1: the stage-2 cuts at y 0 and 200 are 200 apart, less than the least distance "
     "between stage-2 cuts 220"},
    {"WasteTooSmall", [](TablePlan& t) { t.rules.table.minWaste = 25; }, PlanFault::WasteTooSmall,
     "pane 1: waste at x 300 to 480, y 460 to 480 is 180 x 20, less than the least waste 25"},
    {"TooManyStages", [](TablePlan& t) { t.rules.table.trimCut = false; }, PlanFault::TooManyStages,
     "is freed by a cut of stage 4, and the table cuts at most 3 stages"},
    {"TrimCutOfAPiece", [](TablePlan& t) { t.rules.table.stages = 2; }, PlanFault::TrimCut,
     "pane 1: the trimming cut of the piece at x 300 to 500, y 0 to 480 (depth 2) makes 2 "
     "pieces that are not one part and one waste"},
    {"FirstCutHorizontal", [](TablePlan& t) { t.rules.table.firstCut = FirstCut::Horizontal; },
     PlanFault::FirstCutDirection,
     "pane 1: the first stage cuts vertically, and the rules have it cut horizontally"},
    {"TouchesAFlaw",
     [](TablePlan& t) {
         // The flaw starts at x 300, exactly where part 1 ends, so touching alone is enough to
         // reject. It also lies inside part 3, at x 300 to 480, but part 1 is the one reported.
         t.stock[0].flaws.push_back(Flaw{300, 150, 310, 160});
     },
     PlanFault::OnFlaw, "pane 1: part 1 (x 0 to 300, y 0 to 200) covers or touches the flaw"},
    {"StackOrder", [](TablePlan& t) { t.stacks[0].sequence = 3; }, PlanFault::StackOrder,
     "pane 1: part 2 (stack 0, sequence 2) comes off after part 1 (sequence 3)"},
    {"SheetOutOfOrder", [](TablePlan& t) { t.plan.paneStock = {1}; }, PlanFault::SheetOrder,
     "pane 1 is cut from stock kind 2, and the next sheet in the stock's order is of stock "
     "kind 1"},
    {"ResidualInsideAStrip", [](TablePlan& t) { t.Node(10).kind = CutNodeKind::Residual; },
     PlanFault::ResidualPlace, "is not beyond the sheet's last stage-1 cut"},
    {"ChildrenApart", [](TablePlan& t) { t.Node(5).left = 310; }, PlanFault::CutTreeShape,
     "do not lie side by side along x"},
    {"RootNotTheSheet", [](TablePlan& t) { t.Node(0).right = 990; }, PlanFault::CutTreeShape,
     "is not the sheet's usable area"},
    {"DepthJump", [](TablePlan& t) { t.Node(2).depth = 3; }, PlanFault::CutTreeShape,
     "follows a node at depth 1"},
    {"UndividedPiece", [](TablePlan& t) { t.Node(2).kind = CutNodeKind::Piece; },
     PlanFault::CutTreeShape, "is a piece that is not cut further"},
    {"CutPart", [](TablePlan& t) { t.Node(7).kind = CutNodeKind::Part; }, PlanFault::CutTreeShape,
     "is cut further, and only a piece is"},
    {"SawMissing", [](TablePlan& t) { t.rules.sawWidth = 2; }, PlanFault::CutTreeShape,
     "the saw width apart"},
    {"PartNodeNotItsPart", [](TablePlan& t) { t.Node(2).order = 3; }, PlanFault::CutTreeParts,
     "is part 3, which the plan places at x 300 to 480, y 0 to 460"},
    {"WasteNotAScrap", [](TablePlan& t) { t.plan.scraps.erase(t.plan.scraps.begin()); },
     PlanFault::CutTreeScraps, "the waste at x 300 to 480, y 460 to 480 (depth 4) is not one"},
    {"NodesOnAnEmptyPane",
     [](TablePlan& t) {
         // A node for pane 2 while the parts are all on pane 1: a tree may not describe a sheet
         // the plan does not cut.
         t.plan.cutTree.push_back({0, 0, 1000, 500, 0, 2, 0, CutNodeKind::Waste});
     },
     PlanFault::CutTreeShape, "nodes on pane 2, which holds no part"},
};

class TablePlanFault : public testing::TestWithParam<RuleCase> {};

TEST_P(TablePlanFault, IsRejectedForItsRule) {
    // Each case starts from a fresh sound plan, so changes do not add up from one case to the
    // next.
    TablePlan t;
    GetParam().change(t);
    const PlanCheck verdict = Check(t);
    // Many cases share the fault CutTreeShape, so the fault alone would not show that the intended
    // rule was hit; the fragment of the reason below tells them apart.
    EXPECT_EQ(verdict.fault, GetParam().fault) << verdict.reason;
    EXPECT_NE(verdict.reason.find(GetParam().reason), std::string::npos) << verdict.reason;
    // The reason is a single line, so it can stand within another message.
    EXPECT_EQ(verdict.reason.find('\n'), std::string::npos);
}

// The case's name becomes part of the test's name, so it has to be unique in the table and made of
// letters and digits, without spaces.
INSTANTIATE_TEST_SUITE_P(OneRuleBroken, TablePlanFault, testing::ValuesIn(kRuleCases),
                         [](const testing::TestParamInfo<RuleCase>& param) {
                             return std::string(param.param.name);
                         });

// Without table rules, stacks and flaws, a plan is checked by its pieces as always, with no
// tree of its own; with the least rule it must have one.
TEST(TablePlanCheck, APlanWithoutRulesIsCheckedByItsPieces) {
    TablePlan t;
    // The rules, stacks and flaws have to go together: any one left would call for a cut tree, and
    // the tree is cleared here too.
    t.rules.table = {};
    t.stacks.clear();
    t.stock[0].flaws.clear();
    t.plan.cutTree.clear();
    EXPECT_TRUE(Check(t).Sound()) << Check(t).reason;
    // This flaw lies beyond x 500, in the residual and clear of the parts. The plan is still
    // rejected, since a flaw anywhere in the stock makes a cut tree necessary.
    t.stock[0].flaws.push_back(Flaw{700, 100, 710, 110});
    EXPECT_EQ(Check(t).fault, PlanFault::CutTreeMissing) << Check(t).reason;
}

// Flaws alone, with no table rule and no stack, take the search that keeps clear of them.
TEST(TablePlanCheck, AStockWithFlawsAloneIsCutClearOfThem) {
    // Six parts of 1000 x 1000 fill a sheet of 3000 x 2000 completely, 3 by 2, and would cover the
    // flaw at 500. A search that ignored flaws and packed one full sheet would therefore be caught
    // by the check.
    StockKind kind = MainPaneStock(3000, 2000);
    kind.flaws = {Flaw{500, 500, 520, 520}};
    const std::vector<PartRow> rows(6, PartRow{1000, 1000, false});
    Calculation c;
    ASSERT_EQ(FillJob(rows, JobSettings{0, 0, {}, {kind}}, c.job, c.state).status,
              FillStatus::Filled);
    OptimizerParameters parameters;
    // Soundness is tested here, not the quality of the plan, so two iterations will do.
    parameters.iterationLimit = 2;
    ASSERT_EQ(Optimize(c.job, c.state, c.solutions, parameters).outcome,
              OptimizerOutcome::Completed);
    // Asserted, not merely expected, because front() of an empty list is undefined.
    ASSERT_FALSE(c.solutions.empty());
    const PlanCheck verdict = CheckPlan(c.job, c.solutions.front());
    EXPECT_TRUE(verdict.Sound()) << verdict.reason;
}

// The plans the search makes of generated jobs under random rules, stacks and flaws keep every
// rule, as the checker reads them.
TEST(TablePlanCheck, EveryPlanOfGeneratedJobsWithRulesIsSound) {
    // The fixed seed repeats the same jobs in each run. The draws below share this one generator,
    // so adding, removing or reordering a draw changes every job after it.
    std::mt19937 random(24);
    int solved = 0;
    for (int round = 0; round < 120; ++round) {
        GeneratedJob g = SmallJob(random);
        JobSettings settings{g.mainWidth, g.mainHeight, {g.saw}};
        TableRules& table = settings.rules.table;
        // With 3 listed twice, half of the draws give three stages, a quarter two and a quarter no
        // limit.
        const int stages[] = {0, 2, 3, 3};
        table.stages = stages[random() % 4];
        table.firstCut = static_cast<FirstCut>(random() % 3);
        // The trimming cut comes on top of a stage limit, so it is not set without one. With 0
        // stages the second draw is skipped altogether.
        table.trimCut = table.stages != 0 && random() % 2 == 0;
        // In this and the next three rules 0 switches the rule off; a stripMax of 0 does not mean
        // strips of no width.
        table.stripMin = random() % 2 == 0 ? 0.0f : 8.0f;
        table.stripMax = random() % 3 == 0 ? 90.0f : 0.0f;
        table.minCutDistance = random() % 2 == 0 ? 0.0f : 6.0f;
        table.minWaste = random() % 2 == 0 ? 0.0f : 2.5f;
        table.stockInOrder = random() % 2 == 0;
        if (random() % 2 == 0) {
            for (PartRow& row : g.rows) {
                // Three stacks with four sequence numbers, so parts of one stack can share a
                // number. Values in braces are evaluated from left to right, which fixes which
                // draw gives the stack.
                row.stack =
                    StackPlace{static_cast<int>(random() % 3), static_cast<int>(random() % 4)};
            }
        }
        if (random() % 3 == 0) {
            // Two sheets with flaws, then flawless ones.
            const float width = std::max(g.mainWidth, 140.0f);
            const float height = std::max(g.mainHeight, 120.0f);
            StockKind flawed = MainPaneStock(width, height);
            // Two flawed sheets, then a kind without limit or flaws, so the job cannot run out of
            // sheets. On the smallest sheet, 140 x 120, the flaw covers x 70 to 71 and y 40 to 42.
            flawed.quantity = 2;
            flawed.flaws = {Flaw{width / 2, height / 3, width / 2 + 1, height / 3 + 2}};
            settings.stock = {flawed, MainPaneStock(width, height)};
        }
        Calculation c;
        // A random job that cannot be filled is passed over, not counted as a failure; the count
        // after the loop keeps this from emptying the test.
        if (FillJob(g.rows, settings, c.job, c.state).status != FillStatus::Filled) {
            continue;
        }
        OptimizerParameters parameters;
        parameters.iterationLimit = 2;
        c.outcome = Optimize(c.job, c.state, c.solutions, parameters).outcome;
        const std::string what = "job " + std::to_string(round);
        // The job's number is in each message, since the settings are drawn and do not appear in
        // the code.
        ASSERT_EQ(c.outcome, OptimizerOutcome::Completed) << what;
        ASSERT_FALSE(c.solutions.empty()) << what;
        // All the plans the search returns are checked, not just the first.
        for (const Solution& plan : c.solutions) {
            const PlanCheck verdict = CheckPlan(c.job, plan);
            EXPECT_TRUE(verdict.Sound()) << what << ": " << verdict.reason;
            // Its cut trees free every part, in no more stages than the rules allow.
            for (const PaneCutTree& tree : CutTreesOfPlan(c.job, plan, PanesOfPlan(plan))) {
                EXPECT_TRUE(tree.cuttable) << what << ": " << tree.fault;
                const auto parts = std::count_if(
                    tree.pieces.begin(), tree.pieces.end(),
                    [](const CutPiece& piece) { return piece.kind == CutPieceKind::Part; });
                const auto placed =
                    std::count_if(plan.placements.begin(), plan.placements.end(),
                                  [&](const Placement& p) { return p.pane == tree.pane; });
                // As many parts in the tree as placements on its pane, so the cuts neither lose a
                // part nor free one twice.
                EXPECT_EQ(parts, placed) << what << ", pane " << tree.pane;
                if (table.stages != 0) {
                    // The trimming cut adds one level: 3 stages allow 4 levels with it and 3
                    // without. With 0 stages there is no limit to compare with.
                    EXPECT_LE(tree.levels, table.stages + (table.trimCut ? 1 : 0)) << what;
                }
            }
        }
        ++solved;
    }
    // More than two thirds of the 120 rounds have to reach this point, or the test fails for
    // having checked too little.
    EXPECT_GT(solved, 80);
}

} // namespace
} // namespace lumisect::test
