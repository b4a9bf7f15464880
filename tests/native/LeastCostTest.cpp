// The least-cost search on stocks of several kinds, limited quantities and trims, and the plan
// checker's faults for a plan's stock and the parts it leaves out.
#include "optimizer/fewest/LeastCost.h"

#include "optimizer/JobFill.h"
#include "optimizer/PlanCheck.h"
#include "optimizer/Search.h"
#include "result/CutTree.h"

#include "GeneratedJobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <vector>

namespace lumisect {
namespace {

StockKind Kind(float width, float height, int quantity, double cost, EdgeTrims trims = {}) {
    StockKind kind;
    kind.width = width;
    kind.height = height;
    kind.quantity = quantity;
    kind.cost = cost;
    kind.trims = trims;
    return kind;
}

struct Solved {
    CuttingJob job;
    OptimizerResult result;
    Solution plan;
};

// The job of these parts on this stock, built as a front end builds it, solved in the
// fewest-panes mode with a budget of steps.
Solved Solve(const std::vector<StockKind>& stock, const std::vector<PartRow>& rows, float saw = 0,
             unsigned threads = 1) {
    Solved s;
    OptimizerState state;
    const FillResult fill = FillJob(rows, JobSettings{0, 0, {saw}, stock}, s.job, state);
    EXPECT_EQ(fill.status, FillStatus::Filled);
    OptimizerParameters parameters;
    parameters.mode = SearchMode::FewestPanes;
    parameters.iterationLimit = 2000;
    parameters.threads = threads;
    SolutionList plans;
    s.result = Optimize(s.job, state, plans, parameters);
    EXPECT_EQ(s.result.outcome, OptimizerOutcome::Completed);
    if (!plans.empty()) {
        s.plan = plans.front();
    }
    return s;
}

std::vector<PartRow> Rows(int count, float width, float height, bool turns = false) {
    return std::vector<PartRow>(static_cast<std::size_t>(count), PartRow{width, height, turns});
}

// The glazier's cases: what kinds the plan takes, what it costs, and that it is sound.
struct StockCase {
    const char* what;
    std::vector<StockKind> stock;
    std::vector<PartRow> rows;
    double cost;                      // the plan's cost
    std::vector<std::uint16_t> kinds; // each pane's kind, sorted
    std::size_t unplaced;             // parts left out
};

class LeastCostCases : public ::testing::TestWithParam<StockCase> {};

TEST_P(LeastCostCases, TakesTheCheapestStockThatHoldsTheParts) {
    const StockCase& c = GetParam();
    const Solved s = Solve(c.stock, c.rows);
    const PlanCheck check = CheckPlan(s.job, s.plan);
    EXPECT_TRUE(check.Sound()) << check.reason;
    EXPECT_DOUBLE_EQ(PlanCost(s.job, s.plan), c.cost);
    EXPECT_DOUBLE_EQ(s.result.cost, c.cost);
    std::vector<std::uint16_t> kinds;
    for (int pane = 1; pane <= PanesOfPlan(s.plan); ++pane) {
        kinds.push_back(
            static_cast<std::uint16_t>(&s.job.StockOfPane(s.plan, pane) - s.job.Stock().data()));
    }
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(s.plan.unplaced.size(), c.unplaced);
}

INSTANTIATE_TEST_SUITE_P(
    Stock, LeastCostCases,
    ::testing::Values(
        // An offcut of cost 0 that holds both parts comes before a jumbo sheet.
        StockCase{"offcut first",
                  {Kind(6000, 3210, kUnlimited, 6000.0 * 3210), Kind(1000, 2100, 1, 0)},
                  Rows(2, 1000, 1000),
                  0,
                  {1},
                  0},
        StockCase{"quantity kept",
                  {Kind(1000, 1000, kUnlimited, 500), Kind(1000, 1000, 2, 100)},
                  Rows(3, 900, 900),
                  700,
                  {0, 1, 1},
                  0},
        // A small sheet that holds everything beats a large one that costs more.
        StockCase{"smaller sheet",
                  {Kind(3000, 3000, kUnlimited, 9), Kind(1000, 1000, kUnlimited, 1)},
                  Rows(4, 500, 500),
                  1,
                  {1},
                  0},
        // A limited stock that runs out: two sheets of one part each, the third part left out.
        StockCase{"stock runs out", {Kind(1000, 1000, 2, 1)}, Rows(3, 800, 800), 2, {0, 0}, 1},
        // The trims leave 900 x 900: one part of 900 per sheet, though the sheet holds two.
        StockCase{"trims kept",
                  {Kind(1000, 1900, kUnlimited, 1, EdgeTrims{50, 50, 500, 500})},
                  Rows(2, 900, 800),
                  2,
                  {0, 0},
                  0}),
    [](const ::testing::TestParamInfo<StockCase>& param) {
        std::string name = param.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// On a trimmed sheet every part lies within the trims, in the sheet's own coordinates, and
// the cut tree cuts the usable area into the plan's pieces.
TEST(LeastCost, PartsLieInsideTheTrimsAndTheCutTreeCutsThem) {
    const EdgeTrims trims{10, 20, 30, 40};
    const Solved s = Solve({Kind(500, 400, kUnlimited, 1, trims)}, Rows(9, 110, 90, true), 4);
    ASSERT_TRUE(CheckPlan(s.job, s.plan).Sound()) << CheckPlan(s.job, s.plan).reason;
    for (const Placement& p : s.plan.placements) {
        const PlacedSize size = PlacedSizeOf(s.job, p);
        EXPECT_GE(p.left, trims.left);
        EXPECT_GE(p.top, trims.top);
        EXPECT_LE(p.left + size.dx, 500 - trims.right);
        EXPECT_LE(p.top + size.dy, 400 - trims.bottom);
    }
    for (const Scrap& scrap : s.plan.scraps) {
        EXPECT_GE(scrap.left, trims.left);
        EXPECT_GE(scrap.top, trims.top);
        EXPECT_LE(scrap.right, 500 - trims.right);
        EXPECT_LE(scrap.bottom, 400 - trims.bottom);
    }
    for (int pane = 1; pane <= PanesOfPlan(s.plan); ++pane) {
        const PaneCutTree tree = CutTreeOfPane(s.job, s.plan, pane);
        EXPECT_FALSE(tree.pieces.empty()) << "pane " << pane;
    }
}

// The bound: a plan that meets it is proven optimal; one kind of cost 1 per sheet needs as
// many sheets as the parts' area asks.
TEST(LeastCost, APlanAtTheCostBoundIsProvenOptimal) {
    const Solved s =
        Solve({Kind(1000, 1000, 3, 1), Kind(2000, 1000, kUnlimited, 5)}, Rows(4, 500, 500));
    EXPECT_DOUBLE_EQ(s.result.costLowerBound, 1);
    EXPECT_DOUBLE_EQ(s.result.cost, 1);
    EXPECT_TRUE(s.result.provenOptimal);
    const Solved limited = Solve({Kind(1000, 1000, 2, 1)}, Rows(3, 800, 800));
    EXPECT_FALSE(limited.result.provenOptimal) << "a plan that leaves parts out proves nothing";
}

// Parts that need more than 255 sheets of a stock that has them are no plan; a limited
// stock of fewer sheets places what they hold.
TEST(LeastCost, MoreThan255PanesIsNoPlanAndASpentStockLeavesPartsOut) {
    CuttingJob job;
    OptimizerState state;
    ASSERT_EQ(
        FillJob(Rows(256, 900, 900),
                JobSettings{0, 0, {}, {Kind(1000, 1000, kUnlimited, 2), Kind(950, 950, 300, 1)}},
                job, state)
            .status,
        FillStatus::Filled);
    OptimizerParameters parameters;
    parameters.mode = SearchMode::FewestPanes;
    parameters.iterationLimit = 10;
    SolutionList plans;
    EXPECT_EQ(Optimize(job, state, plans, parameters).outcome, OptimizerOutcome::TooManyPanes);
    EXPECT_TRUE(plans.empty());

    const Solved spent = Solve({Kind(1000, 1000, 20, 1)}, Rows(256, 900, 900));
    EXPECT_TRUE(CheckPlan(spent.job, spent.plan).Sound());
    EXPECT_EQ(PanesOfPlan(spent.plan), 20);
    EXPECT_EQ(spent.plan.unplaced.size(), 236u);
}

// A run without limits whose plan cannot meet the bound ends at a stop, on one thread and on
// three, with its best plan so far: one that is sound.
TEST(LeastCost, AStopEndsARunWithoutLimits) {
    for (const unsigned threads : {1u, 3u}) {
        CuttingJob job;
        OptimizerState state;
        ASSERT_EQ(
            FillJob(Rows(7, 600, 400, true),
                    JobSettings{0, 0, {}, {Kind(1000, 1000, kUnlimited, 3), Kind(1300, 700, 2, 2)}},
                    job, state)
                .status,
            FillStatus::Filled);
        std::atomic<bool> stop{true};
        OptimizerParameters parameters;
        parameters.mode = SearchMode::FewestPanes;
        parameters.threads = threads;
        parameters.stopRequest = &stop;
        SolutionList plans;
        const OptimizerResult result = Optimize(job, state, plans, parameters);
        ASSERT_EQ(result.outcome, OptimizerOutcome::Completed);
        ASSERT_EQ(plans.size(), 1u);
        EXPECT_TRUE(CheckPlan(job, plans.front()).Sound());
        EXPECT_FALSE(result.provenOptimal);
    }
}

// Generated jobs on generated stocks of several kinds, limited and trimmed, on one and on
// several threads: every plan is sound and costs no less than the bound.
TEST(LeastCost, PlansOfGeneratedMultiKindJobsAreSound) {
    std::mt19937 random(23);
    for (int round = 0; round < 40; ++round) {
        const test::GeneratedJob g = test::SmallJob(random);
        std::vector<StockKind> stock;
        const int kinds = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < kinds; ++k) {
            const float grow = 1 + static_cast<float>(random() % 100) / 100;
            const float trim = static_cast<float>(random() % 3);
            const float width = g.mainWidth * grow + 2 * trim;
            const float height = g.mainHeight * (2.5f - grow) + 2 * trim;
            const int quantity =
                random() % 3 == 0 ? 1 + static_cast<int>(random() % 3) : kUnlimited;
            stock.push_back(Kind(width, height, quantity,
                                 static_cast<double>(width) * height *
                                     (0.5 + static_cast<double>(random() % 10) / 10.0),
                                 EdgeTrims{trim, trim, trim, trim}));
        }
        // The last kind holds any part and never runs out, so that nothing is left out.
        stock.push_back(
            Kind(g.mainWidth * 3, g.mainHeight * 3, round % 2 == 0 ? kUnlimited : 1, 1e9));
        const Solved s = Solve(stock, g.rows, g.saw, 1 + static_cast<unsigned>(round % 3));
        const PlanCheck check = CheckPlan(s.job, s.plan);
        ASSERT_TRUE(check.Sound()) << "job " << round << ": " << check.reason;
        EXPECT_GE(PlanCost(s.job, s.plan) * (1 + 1e-9), s.result.costLowerBound) << "job " << round;
        EXPECT_EQ(s.plan.unplaced.size() + s.plan.placements.size(), g.rows.size());
    }
}

double KeptArea(const CuttingJob& job, const Solution& plan) {
    double area = 0;
    for (const NewOffcut& o : NewOffcutsOf(job, plan)) {
        area += static_cast<double>(o.width) * o.height;
    }
    return area;
}

// With new offcuts kept, of plans of equal cost the search takes one whose leftovers keep
// more as offcuts: the same jobs solved without keeping any leave less in pieces of that size.
TEST(LeastCost, KeepingOffcutsPrefersLeftoversThatFormThem) {
    const std::vector<std::vector<PartRow>> jobs = {
        {{450, 111, true},
         {418, 388, false},
         {400, 227, false},
         {409, 347, true},
         {159, 384, false},
         {191, 229, false}},
        {{175, 324, true}, {460, 334, true}, {450, 489, true}},
        {{312, 414, false}, {414, 104, true}, {116, 453, true}},
    };
    const std::vector<StockKind> stock = {Kind(1000, 1000, kUnlimited, 1), Kind(1000, 1000, 1, 1)};
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        Solution plans[2];
        CuttingJob keepJob;
        for (int keep = 0; keep < 2; ++keep) {
            CuttingJob job;
            OptimizerState state;
            const OffcutSize size = keep != 0 ? OffcutSize{400, 400} : OffcutSize{};
            ASSERT_EQ(FillJob(jobs[j], JobSettings{0, 0, {0, size}, stock}, job, state).status,
                      FillStatus::Filled);
            OptimizerParameters parameters;
            parameters.mode = SearchMode::FewestPanes;
            parameters.iterationLimit = 300;
            SolutionList solved;
            Optimize(job, state, solved, parameters);
            ASSERT_EQ(solved.size(), 1u);
            plans[keep] = solved.front();
            if (keep != 0) {
                keepJob = job;
            }
        }
        EXPECT_EQ(PlanCost(keepJob, plans[0]), PlanCost(keepJob, plans[1])) << "job " << j;
        EXPECT_GT(KeptArea(keepJob, plans[1]), KeptArea(keepJob, plans[0])) << "job " << j;
        EXPECT_TRUE(CheckPlan(keepJob, plans[1]).Sound()) << "job " << j;
    }
}

// Hand-made plans with one fault each in their stock or the parts they leave out: each named
// for its fault.
struct FaultCase {
    const char* what;
    Solution plan;
    PlanFault fault;
    const char* reason;
};

class LeastCostFaults : public ::testing::TestWithParam<FaultCase> {};

// Two kinds: a 100 x 100 sheet, unlimited, and an offcut of 100 x 100 trimmed 10 at every
// side, of which there is one. Parts 1 and 2 are 80 x 80.
CuttingJob FaultJob() {
    std::vector<Part> parts = {{1, 80, 80, 0}, {2, 80, 80, 0}};
    return CuttingJob({Kind(100, 100, kUnlimited, 1), Kind(100, 100, 1, 0, {10, 10, 10, 10})},
                      parts, CuttingRules{});
}

// A pane of kind `kind` with part `order` at (left, top) and its two scraps in a 100 x 100
// sheet whose usable area starts at `from` and is 80 + `room` wide and high.
void AddPane(Solution& plan, std::uint8_t pane, std::int16_t order, float from, float room) {
    plan.placements.push_back(Placement{from, from, order, pane, 1});
    const float end = from + 80 + room;
    if (room > 0) {
        plan.scraps.push_back(Scrap{from, from + 80, end, from + 80, 0, pane});
        plan.scraps.push_back(Scrap{from + 80, from, end, end, 0, pane});
    }
}

Solution Sorted(Solution plan) {
    for (Scrap& s : plan.scraps) {
        s.area = RectangleArea(s.top, s.left, s.right, s.bottom);
    }
    std::stable_sort(plan.scraps.begin(), plan.scraps.end(),
                     [](const Scrap& a, const Scrap& b) { return a.area < b.area; });
    return plan;
}

Solution Plan(std::vector<std::uint16_t> kinds, std::vector<std::int16_t> unplaced,
              std::vector<std::int16_t> placed) {
    Solution plan;
    for (std::size_t p = 0; p < placed.size(); ++p) {
        const bool trimmed = p < kinds.size() && kinds[p] == 1;
        AddPane(plan, static_cast<std::uint8_t>(p + 1), placed[p], trimmed ? 10.0f : 0.0f,
                trimmed ? 0.0f : 20.0f);
    }
    plan.paneStock = std::move(kinds);
    plan.unplaced = std::move(unplaced);
    return Sorted(plan);
}

TEST_P(LeastCostFaults, AreEachFound) {
    const FaultCase& c = GetParam();
    const PlanCheck check = CheckPlan(FaultJob(), c.plan);
    EXPECT_EQ(check.fault, c.fault) << check.reason;
    EXPECT_EQ(check.reason, c.reason);
}

Solution InTrimPlan() {
    // Part 2 at the sheet's corner of the trimmed offcut: inside the sheet, over its trim.
    Solution plan = Plan({0, 1}, {}, {1});
    plan.placements.push_back(Placement{0, 0, 2, 2, 1});
    plan.scraps.push_back(Scrap{0, 80, 100, 80, 0, 2});
    plan.scraps.push_back(Scrap{80, 0, 100, 100, 0, 2});
    return Sorted(plan);
}

INSTANTIATE_TEST_SUITE_P(
    Stock, LeastCostFaults,
    ::testing::Values(
        FaultCase{"sound", Plan({0, 1}, {}, {1, 2}), PlanFault::None, ""},
        FaultCase{"sound with a part left out", Plan({1}, {2}, {1}), PlanFault::None, ""},
        FaultCase{"kinds for too few panes", Plan({0}, {}, {1, 2}), PlanFault::UnknownStock,
                  "the plan names the stock of 1 panes, and it has 2"},
        FaultCase{"unknown kind", Plan({0, 2}, {}, {1, 2}), PlanFault::UnknownStock,
                  "pane 2 is cut from stock kind 3, and the job has 2"},
        FaultCase{"kind cut too often", Plan({1, 1}, {}, {1, 2}), PlanFault::StockExceeded,
                  "stock kind 2 is cut 2 times, and there are 1"},
        FaultCase{"part over the trim", InTrimPlan(), PlanFault::InTrim,
                  "pane 2: part 2 (x 0 to 80, y 0 to 80) lies over the sheet's trimmed edge"},
        FaultCase{"left out twice", Plan({0}, {2, 2}, {1}), PlanFault::UnplacedTwice,
                  "part 2 is listed as left out more than once"},
        FaultCase{"placed and left out", Plan({0, 0}, {2}, {1, 2}), PlanFault::PlacedAndUnplaced,
                  "part 2 is placed and listed as left out"},
        FaultCase{"left out unknown", Plan({0}, {2, 3}, {1}), PlanFault::UnknownPart,
                  "the plan leaves out part 3, which the job does not have"},
        FaultCase{"neither placed nor left out", Plan({0}, {}, {1}), PlanFault::PartMissing,
                  "part 2 is not placed"}),
    [](const ::testing::TestParamInfo<FaultCase>& param) {
        std::string name = param.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

} // namespace
} // namespace lumisect
