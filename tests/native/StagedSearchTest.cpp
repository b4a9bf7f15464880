// The staged search: plans of generated jobs under a cutting table's rules, checked by the
// plan checker and by the tests' own reading of the cut tree; the order parts come off the
// table, flaws, a stock that runs out, a stop before the run, an iteration limit, and which
// jobs come to it.
#include "optimizer/staged/StagedSearch.h"

#include "optimizer/PlanCheck.h"
#include "optimizer/Search.h"

#include "TableRulesCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

namespace lumisect {
namespace {

StockKind Sheet(float width, float height, int quantity = kUnlimited,
                std::vector<Flaw> flaws = {}) {
    StockKind kind = MainPaneStock(width, height);
    kind.quantity = quantity;
    kind.flaws = std::move(flaws);
    return kind;
}

struct Solved {
    OptimizerResult result;
    Solution plan;
};

Solved Solve(const CuttingJob& job, OptimizerParameters parameters = {}) {
    if (parameters.iterationLimit == 0 && parameters.timeLimit == 0) {
        parameters.iterationLimit = 3;
    }
    OptimizerState state;
    state.allParts.assign(job.Parts().begin(), job.Parts().end());
    SolutionList plans;
    Solved run;
    run.result = Optimize(job, state, plans, parameters);
    if (!plans.empty()) {
        run.plan = plans.front();
    }
    return run;
}

// Both checks of a plan: the plan checker's and the tests' own reading of the rules.
void ExpectKeepsTheRules(const CuttingJob& job, const Solution& plan, const std::string& what) {
    const PlanCheck check = CheckPlan(job, plan);
    EXPECT_TRUE(check.Sound()) << what << ": " << check.reason;
    const std::string fault = test::TableRulesFault(job, plan);
    EXPECT_EQ(fault, "") << what;
}

struct RuleCase {
    const char* what;
    TableRules table;
    float saw;
    bool stacks;
    bool flaws;
    int quantity; // of the one kind of sheet
};

TableRules Table(int stages, FirstCut first, bool trim, float stripMin = 0, float stripMax = 0,
                 float minDistance = 0, float minWaste = 0, bool inOrder = false) {
    TableRules t;
    t.stages = stages;
    t.firstCut = first;
    t.trimCut = trim;
    t.stripMin = stripMin;
    t.stripMax = stripMax;
    t.minCutDistance = minDistance;
    t.minWaste = minWaste;
    t.stockInOrder = inOrder;
    return t;
}

class StagedRuleCases : public ::testing::TestWithParam<RuleCase> {};

// Random jobs under each set of rules: every part placed once, every rule kept.
TEST_P(StagedRuleCases, GeneratedJobsKeepEveryRule) {
    const RuleCase& c = GetParam();
    std::mt19937 random(17);
    for (int round = 0; round < 12; ++round) {
        std::vector<Part> parts;
        std::vector<StackPlace> stacks;
        const int count = 5 + static_cast<int>(random() % 30);
        for (int i = 0; i < count; ++i) {
            Part p;
            p.width = static_cast<float>(10 + random() % 90);
            p.height = static_cast<float>(10 + random() % 60);
            p.rotationAllowed = random() % 3 != 0 ? 1 : 0;
            parts.push_back(p);
            stacks.push_back(
                StackPlace{static_cast<int>(random() % 4), static_cast<int>(random() % 10)});
        }
        std::vector<Flaw> flaws;
        if (c.flaws) {
            flaws = {{30, 40, 34, 43}, {150, 90, 151, 91}, {200, 0, 210, 8}};
        }
        CuttingRules rules;
        rules.sawWidth = c.saw;
        rules.table = c.table;
        const CuttingJob job({Sheet(240, 160, c.quantity, flaws)}, parts, rules, {},
                             c.stacks ? stacks : std::vector<StackPlace>{});
        const Solved run = Solve(job);
        const std::string what = std::string(c.what) + " round " + std::to_string(round);
        ASSERT_EQ(run.result.outcome, OptimizerOutcome::Completed) << what;
        ExpectKeepsTheRules(job, run.plan, what);
        if (c.quantity == kUnlimited) {
            EXPECT_TRUE(run.plan.unplaced.empty()) << what;
        }
        if (run.plan.unplaced.empty()) {
            EXPECT_GE(run.result.cost + 1e-6, run.result.costLowerBound) << what;
        }
        EXPECT_DOUBLE_EQ(run.result.cost, PlanCost(job, run.plan)) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StagedRuleCases,
    ::testing::Values(
        RuleCase{"three stages, trimmed, vertical first", Table(3, FirstCut::Vertical, true), 0,
                 false, false, kUnlimited},
        RuleCase{"three stages untrimmed, horizontal first", Table(3, FirstCut::Horizontal, false),
                 0, false, false, kUnlimited},
        RuleCase{"two stages, trimmed, either way", Table(2, FirstCut::Any, true), 2, false, false,
                 kUnlimited},
        RuleCase{"two stages untrimmed", Table(2, FirstCut::Vertical, false), 0, false, false,
                 kUnlimited},
        RuleCase{"strip limits, cut distance, least waste, saw",
                 Table(3, FirstCut::Vertical, true, 40, 120, 25, 6), 3, false, false, kUnlimited},
        RuleCase{"any number of stages, sheets in order, stacks",
                 Table(0, FirstCut::Any, false, 0, 0, 0, 5, true), 0, true, false, kUnlimited},
        RuleCase{"stacks and flaws, the challenge's rules in small",
                 Table(3, FirstCut::Vertical, true, 20, 150, 20, 4, true), 0, true, true,
                 kUnlimited},
        RuleCase{"a stock that runs out", Table(3, FirstCut::Vertical, true, 0, 0, 0, 3, true), 1,
                 true, true, 1}),
    [](const ::testing::TestParamInfo<RuleCase>& param) {
        return "Case" + std::to_string(param.index);
    });

// The parts of a stack come off in their sequence even when that is the reverse of how they
// would pack best; the other stack's part goes where it may.
TEST(StagedSearch, StacksComeOffInTheirSequence) {
    const std::vector<Part> parts = {
        {0, 20, 20, 0}, {0, 100, 60, 0}, {0, 50, 30, 0}, {0, 30, 30, 0}};
    const std::vector<StackPlace> stacks = {{7, 3}, {7, 1}, {7, 2}, {}};
    CuttingRules rules;
    rules.table = Table(3, FirstCut::Vertical, true);
    const CuttingJob job({Sheet(200, 100)}, parts, rules, {}, stacks);
    const Solved run = Solve(job);
    ExpectKeepsTheRules(job, run.plan, "stack");
    std::vector<int> stackOrder;
    for (const Placement& p : run.plan.placements) {
        if (p.order != 4) {
            stackOrder.push_back(p.order);
        }
    }
    EXPECT_EQ(stackOrder, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(PanesOfPlan(run.plan), 1);
}

// Parts clear of the flaws: one at the sheet's corner pushes the first part along, one in the
// middle sits in the waste between four parts that fill the sheet but for it.
TEST(StagedSearch, PartsStayClearOfFlaws) {
    struct FlawCase {
        const char* what;
        std::vector<Flaw> flaws;
    };
    const FlawCase cases[] = {
        {"at the corner", {{0, 0, 3, 3}}},
        {"in the middle", {{47, 47, 53, 53}}},
        {"on a part's edge", {{45, 46, 46, 47}}},
    };
    for (const FlawCase& c : cases) {
        const std::vector<Part> parts(4, Part{0, 45, 45, 0});
        CuttingRules rules;
        rules.table = Table(3, FirstCut::Vertical, true);
        const CuttingJob job({Sheet(100, 100, kUnlimited, c.flaws)}, parts, rules);
        const Solved run = Solve(job);
        ExpectKeepsTheRules(job, run.plan, c.what);
        EXPECT_EQ(PanesOfPlan(run.plan), 1) << c.what;
    }
}

// A stock of one sheet that holds two of the three parts: the third is left out, as the
// least-cost search leaves it; an unlimited stock that would need more than 255 sheets is
// too many panes.
TEST(StagedSearch, AStockThatRunsOutLeavesPartsOut) {
    CuttingRules rules;
    rules.table = Table(2, FirstCut::Vertical, true, 0, 0, 0, 0, true);
    const std::vector<Part> parts(3, Part{0, 50, 100, 0});
    const CuttingJob limited({Sheet(100, 100, 1)}, parts, rules);
    const Solved run = Solve(limited);
    ASSERT_EQ(run.result.outcome, OptimizerOutcome::Completed);
    ExpectKeepsTheRules(limited, run.plan, "limited");
    EXPECT_EQ(run.plan.unplaced.size(), 1u);
    EXPECT_EQ(run.plan.placements.size(), 2u);

    const std::vector<Part> many(256, Part{0, 100, 100, 0});
    const CuttingJob unlimited({Sheet(100, 100)}, many, rules);
    OptimizerParameters parameters;
    parameters.iterationLimit = 1;
    EXPECT_EQ(Solve(unlimited, parameters).result.outcome, OptimizerOutcome::TooManyPanes);
}

// A job of a hundred parts with the challenge's rules in small, for the run's own limits.
CuttingJob HundredParts() {
    std::mt19937 random(5);
    std::vector<Part> parts;
    std::vector<StackPlace> stacks;
    for (int i = 0; i < 100; ++i) {
        parts.push_back(Part{0, static_cast<float>(20 + random() % 200),
                             static_cast<float>(20 + random() % 150), 1});
        stacks.push_back(StackPlace{static_cast<int>(random() % 10), i});
    }
    CuttingRules rules;
    rules.table = Table(3, FirstCut::Any, true, 20, 300, 20, 5, true);
    return CuttingJob({Sheet(600, 321, kUnlimited, {{100, 100, 110, 110}})}, parts, rules, {},
                      stacks);
}

// A stop requested before the run still ends in a plan of every part (the first round's) and
// searches no round after it.
TEST(StagedSearch, AStopBeforeTheRunEndsWithTheFirstPlan) {
    const CuttingJob job = HundredParts();
    const std::atomic<bool> stop{true};
    OptimizerParameters parameters;
    parameters.stopRequest = &stop;
    parameters.threads = 2;
    parameters.timeLimit = 1000;
    const Solved run = Solve(job, parameters);
    ASSERT_EQ(run.result.outcome, OptimizerOutcome::Completed);
    ExpectKeepsTheRules(job, run.plan, "stopped");
    EXPECT_TRUE(run.plan.unplaced.empty());
    // The first round in each direction of the first cut with each guide.
    EXPECT_EQ(run.result.iterations, 4u);
}

// An iteration limit ends a run without a time limit, and the same limit on as many threads
// gives the same plan, no worse than the first round's.
TEST(StagedSearch, AnIterationLimitEndsTheRunTheSameEveryTime) {
    const CuttingJob job = HundredParts();
    OptimizerParameters parameters;
    parameters.threads = 2;
    parameters.iterationLimit = 3;
    const Solved a = Solve(job, parameters);
    const Solved b = Solve(job, parameters);
    ExpectKeepsTheRules(job, a.plan, "limited");
    EXPECT_EQ(a.result.iterations, 4u + 6u);
    EXPECT_EQ(a.result.cost, b.result.cost);
    ASSERT_EQ(a.plan.cutTree.size(), b.plan.cutTree.size());
    for (std::size_t i = 0; i < a.plan.cutTree.size(); ++i) {
        EXPECT_EQ(a.plan.cutTree[i].left, b.plan.cutTree[i].left);
        EXPECT_EQ(a.plan.cutTree[i].top, b.plan.cutTree[i].top);
        EXPECT_EQ(a.plan.cutTree[i].order, b.plan.cutTree[i].order);
    }
    const std::atomic<bool> stop{true};
    OptimizerParameters first = parameters;
    first.stopRequest = &stop;
    EXPECT_LE(a.result.cost, Solve(job, first).result.cost);
}

// A progress display reads the best plan's cost against the bound on the cost, as for every
// least-cost run.
TEST(StagedSearch, ItsProgressGivesTheBestCostAndItsBound) {
    const CuttingJob job = HundredParts();
    SearchProgress progress;
    OptimizerParameters parameters;
    parameters.iterationLimit = 3;
    parameters.progress = &progress;
    const Solved run = Solve(job, parameters);
    EXPECT_GT(progress.bestPanes.load(), 0);
    EXPECT_EQ(progress.bestCost.load(), PlanCost(job, run.plan));
    EXPECT_EQ(progress.costLowerBound.load(), run.result.costLowerBound);
    EXPECT_GT(progress.costLowerBound.load(), 0);
}

// Jobs with a table's rules or stacks take the staged search in either mode; others do not.
TEST(StagedSearch, OnlyJobsWithTableRulesComeToIt) {
    const std::vector<Part> parts = {{0, 40, 30, 1}, {0, 60, 20, 1}, {0, 25, 25, 0}};
    CuttingRules ruled;
    ruled.table.stages = 2;
    ruled.table.trimCut = true;
    const CuttingJob withRules({Sheet(100, 80)}, parts, ruled);
    const CuttingJob withStacks({Sheet(100, 80)}, parts, {}, {}, {{1, 2}, {1, 1}, {}});
    const CuttingJob plain({Sheet(100, 80)}, parts, {});
    for (const SearchMode mode : {SearchMode::Exact, SearchMode::FewestPanes}) {
        OptimizerParameters parameters;
        parameters.mode = mode;
        parameters.iterationLimit = 2;
        const Solved ruledRun = Solve(withRules, parameters);
        EXPECT_FALSE(ruledRun.plan.cutTree.empty());
        ExpectKeepsTheRules(withRules, ruledRun.plan, "rules");
        const Solved stackRun = Solve(withStacks, parameters);
        EXPECT_FALSE(stackRun.plan.cutTree.empty());
        ExpectKeepsTheRules(withStacks, stackRun.plan, "stacks");
        EXPECT_TRUE(Solve(plain, parameters).plan.cutTree.empty());
    }
}

} // namespace
} // namespace lumisect
