#include "CalculationFixture.h"

#include "optimizer/PlanCheck.h"
#include "optimizer/exact/Optimizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <set>

namespace lumisect::test {
namespace {

// Extents of a placement along x and y.
std::pair<double, double> Extents(const CuttingJob& job, const Placement& p) {
    const auto i = static_cast<std::size_t>(p.order - 1);
    const double w = job.Parts()[i].width;
    const double h = job.Parts()[i].height;
    return p.asEntered ? std::pair{w, h} : std::pair{h, w};
}

// Edges in pane coordinates with y growing downward, so bottom is at least top. Doubles, so that
// adding an extent to a position brings in no further single-precision rounding.
struct Box {
    double left, top, right, bottom;
};

// The boxes must cut into each other by more than eps on both axes. Parts that share an edge, as
// happens with a saw width of 0, therefore do not overlap, nor do edges that differ by rounding.
bool Overlap(const Box& a, const Box& b) {
    constexpr double eps = 1e-4;
    return a.left < b.right - eps && b.left < a.right - eps && a.top < b.bottom - eps &&
           b.top < a.bottom - eps;
}

// Everything a finished plan must satisfy, whatever the search chose.
void ExpectSoundPlan(const Calculation& c, const Solution& s) {
    const std::size_t n = c.job.PartCount();
    ASSERT_EQ(s.placements.size(), n);
    std::set<int> orders;
    std::set<int> panes;
    std::vector<std::pair<int, Box>> parts;
    for (const Placement& p : s.placements) {
        orders.insert(p.order);
        panes.insert(p.pane);
        const auto [dx, dy] = Extents(c.job, p);
        const Box box{p.left, p.top, p.left + dx, p.top + dy};
        EXPECT_GE(box.left, 0);
        EXPECT_GE(box.top, 0);
        EXPECT_LE(box.right, c.job.MainPane().width + 1e-3);
        EXPECT_LE(box.bottom, c.job.MainPane().height + 1e-3);
        const auto part = std::find_if(c.state.allParts.begin(), c.state.allParts.end(),
                                       [&](const Part& q) { return q.order == p.order; });
        ASSERT_NE(part, c.state.allParts.end());
        EXPECT_TRUE(p.asEntered || part->rotationAllowed) << "part " << p.order << " turned";
        for (const auto& [pane, other] : parts) {
            EXPECT_FALSE(pane == p.pane && Overlap(box, other)) << "parts overlap on pane " << pane;
        }
        parts.emplace_back(p.pane, box);
    }
    EXPECT_EQ(orders.size(), n);
    EXPECT_EQ(*orders.begin(), 1);
    EXPECT_EQ(*orders.rbegin(), static_cast<int>(n));
    ASSERT_EQ(panes.size(), c.state.bestPaneCount);
    EXPECT_EQ(*panes.begin(), 1);
    EXPECT_EQ(*panes.rbegin(), c.state.bestPaneCount);

    int significant = 0;
    for (std::size_t i = 0; i < s.scraps.size(); ++i) {
        const Scrap& scrap = s.scraps[i];
        EXPECT_GT(scrap.area, 0);
        EXPECT_EQ(scrap.area, RectangleArea(scrap.top, scrap.left, scrap.right, scrap.bottom));
        if (i > 0) {
            EXPECT_LE(s.scraps[i - 1].area, scrap.area) << "scraps not by ascending area";
        }
        significant += scrap.area > c.job.ScrapThreshold() ? 1 : 0;
        const Box box{scrap.left, scrap.top, scrap.right, scrap.bottom};
        for (const auto& [pane, other] : parts) {
            EXPECT_FALSE(pane == scrap.pane && Overlap(box, other)) << "scrap covers a part";
        }
    }
    EXPECT_EQ(significant, c.state.bestScrapCount);
}

TEST(Optimizer, TwoHalvesFillOnePaneWithoutSaw) {
    // Without a saw width 50 + 50 = 100 fills the pane exactly, and the used-up space must not
    // remain as a scrap of zero area.
    const Calculation c = Calculate(100, 50, 0, Rows(2, 50, 50, false));
    ASSERT_EQ(c.outcome, OptimizerOutcome::Completed);
    EXPECT_EQ(c.state.bestPaneCount, 1);
    EXPECT_EQ(c.state.bestScrapCount, 0);
    // Every later plan is as good and leaves no significant scrap: none of them is kept.
    EXPECT_EQ(c.state.solutionCount, 1);
    ASSERT_EQ(c.solutions.size(), 1u);
    const Solution& s = c.solutions[0];
    EXPECT_TRUE(s.scraps.empty());
    ASSERT_EQ(s.placements.size(), 2u);
    EXPECT_EQ(s.placements[0].left, 0);
    EXPECT_EQ(s.placements[1].left, 50);
    EXPECT_EQ(s.placements[1].pane, 1);
    ExpectSoundPlan(c, s);
}

TEST(Optimizer, SawWidthPushesTheSecondHalfOntoANewPane) {
    const Calculation c = Calculate(100, 50, 1, Rows(2, 50, 50, false));
    ASSERT_EQ(c.outcome, OptimizerOutcome::Completed);
    EXPECT_EQ(c.job.ScrapThreshold(), 500.0f);
    EXPECT_EQ(c.state.bestPaneCount, 2);
    EXPECT_EQ(c.state.bestScrapCount, 2);
    // The horizontal-first plans leave the same scrap areas and are dropped as duplicates.
    EXPECT_EQ(c.state.solutionCount, 1);
    ASSERT_EQ(c.solutions.size(), 1u);
    const Solution& s = c.solutions[0];
    ASSERT_EQ(s.scraps.size(), 2u);
    for (const Scrap& scrap : s.scraps) {
        EXPECT_EQ(scrap.left, 51);
        EXPECT_EQ(scrap.right, 100);
        EXPECT_EQ(scrap.top, 0);
        EXPECT_EQ(scrap.bottom, 50);
        EXPECT_EQ(scrap.area, 49.0 * 50.0);
    }
    EXPECT_EQ(s.scraps[0].pane, 1);
    EXPECT_EQ(s.scraps[1].pane, 2);
    ExpectSoundPlan(c, s);
}

TEST(Optimizer, PartThatFitsOnlyTurnedTriesOnlyTheTurnedBranches) {
    // The first part leaves a strip of 100 x 40; the second fits it only turned.
    const Calculation c = Calculate(100, 100, 0, {PartRow{100, 60, false}, PartRow{30, 90, true}});
    ASSERT_EQ(c.outcome, OptimizerOutcome::Completed);
    ASSERT_FALSE(c.solutions.empty());
    for (const Solution& s : c.solutions) {
        // The second placement is the smaller part: 100 x 60 = 6000 goes before 30 x 90 = 2700.
        EXPECT_EQ(s.placements[1].order, 2);
        // Upright its height of 90 exceeds the 40 left; turned it takes 90 x 30.
        EXPECT_EQ(s.placements[1].asEntered, 0);
        EXPECT_EQ(s.placements[1].top, 60);
    }
    // Root, new pane, two branches for the first part, two turned ones under each.
    EXPECT_EQ(c.statistics.searchCalls, 1u + 1u + 2u + 4u);
}

TEST(Optimizer, SquarePartMarkedForRotationIsOnlyTriedUpright) {
    const Calculation c = Calculate(100, 100, 0, {PartRow{60, 60, true}});
    // Turning a square changes nothing, so the mark is cleared before the search and the duplicate
    // branches never arise.
    EXPECT_EQ(c.state.allParts[0].rotationAllowed, 0);
    // Root, new pane and two upright branches: 1 + 1 + 2. A part still marked as turnable would
    // add turned branches.
    EXPECT_EQ(c.statistics.searchCalls, 4u);
    EXPECT_EQ(c.solutions[0].placements[0].asEntered, 1);
}

// One staging job and the number of parts expected in each stage, in the order the stages run. The
// name becomes part of the test's name, so it may hold letters and digits only.
struct StageCase {
    const char* name;
    std::string kinds; // one letter a part, in list order: F fixed, T turnable
    std::vector<std::size_t> stageSizes;
};

// Builds the kinds string in list order: Kinds(15, 5, 3) gives 15 F, 5 T and 3 F.
std::string Kinds(std::size_t fixed, std::size_t turnable, std::size_t fixedAfter = 0) {
    return std::string(fixed, 'F') + std::string(turnable, 'T') + std::string(fixedAfter, 'F');
}

class Staging : public ::testing::TestWithParam<StageCase> {};

// Parts as large as the pane: each takes a pane of its own, leaves no scrap and cannot be
// turned, so the stages are what the weights say and every stage is quick to search.
TEST_P(Staging, ClosesAStageOnceItsWeightExceeds22) {
    const StageCase& t = GetParam();
    std::vector<PartRow> rows;
    for (const char kind : t.kinds) {
        rows.push_back(PartRow{100, 50, kind == 'T'});
    }
    const Calculation c = Calculate(100, 50, 0, rows);
    ASSERT_EQ(c.outcome, OptimizerOutcome::Completed);
    EXPECT_EQ(c.statistics.stageSizes, t.stageSizes);
    EXPECT_EQ(c.state.bestPaneCount, rows.size());
    ExpectSoundPlan(c, c.solutions.at(0));
}

// A fixed part weighs 1, a turnable one 1.4. 23 fixed parts are the first to exceed 22, and so are
// 16 turnable ones with 16 x 1.4 = 22.4. The cases with 24 fixed and 17 turnable parts show the
// exception: a single part left over joins the stage instead of forming one of its own, while two
// left over, as with 25 and 18, do make a new stage.
INSTANTIATE_TEST_SUITE_P(
    Weights, Staging,
    ::testing::Values(StageCase{"TwentyFourFixedInOneStage", Kinds(24, 0), {24}},
                      StageCase{"TwentyFiveFixedSplitAfter23", Kinds(25, 0), {23, 2}},
                      StageCase{"ThirtyFixedSplitAfter23", Kinds(30, 0), {23, 7}},
                      StageCase{"SeventeenTurnableInOneStage", Kinds(0, 17), {17}},
                      StageCase{"EighteenTurnableSplitAfter16", Kinds(0, 18), {16, 2}},
                      StageCase{"FortyFiveTurnableInThreeStages", Kinds(0, 45), {16, 16, 13}},
                      // 15 + 5 x 1.4 makes 22, which does not close the stage; the next does.
                      StageCase{"WeightOfExactly22StaysOpen", Kinds(15, 5, 3), {21, 2}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Optimizer, LaterStagePlacesItsPartsIntoTheFrozenPlansScraps) {
    // 16 long parts (turnable, but too long to fit turned) fill an intermediate stage of 16
    // panes; the 7 small ones follow in the final stage and fit into the scraps those panes
    // left, so no pane is added.
    std::vector<PartRow> rows = Rows(16, 900, 90, true);
    const std::vector<PartRow> small = Rows(7, 50, 5, false);
    // Inserted in the middle, the small parts get the orders 11 to 17. That they are still placed
    // last shows that the area decides the sequence, not the list.
    rows.insert(rows.begin() + 10, small.begin(), small.end());
    const Calculation c = Calculate(1000, 100, 0, rows);
    ASSERT_EQ(c.outcome, OptimizerOutcome::Completed);
    EXPECT_EQ(c.statistics.stageSizes, (std::vector<std::size_t>{16, 7}));
    EXPECT_EQ(c.state.bestPaneCount, 16);
    const Solution& s = c.solutions.at(0);
    // The final stage adds its placements behind those of the frozen plan, so the first 16 entries
    // are the long parts.
    for (std::size_t i = 0; i < s.placements.size(); ++i) {
        const bool isSmall = s.placements[i].order >= 11 && s.placements[i].order <= 17;
        EXPECT_EQ(isSmall, i >= 16) << "placement " << i;
    }
    ExpectSoundPlan(c, s);
}

TEST(Optimizer, JobBeyond255PanesIsAnErrorInTheFinalStage) {
    // Every part fills a pane; 15 intermediate stages of 16 take 240 panes, the final 16
    // parts would need pane 256.
    const Calculation c = Calculate(100, 50, 0, Rows(256, 100, 50, true));
    EXPECT_EQ(c.outcome, OptimizerOutcome::TooManyPanes);
    EXPECT_TRUE(c.solutions.empty());
}

TEST(Optimizer, JobBeyond255PanesIsAnErrorInAnIntermediateStage) {
    // Fifteen stages of 16 again use 240 panes, but here 60 parts are left, so the sixteenth stage
    // is an intermediate one and needs pane 256.
    const Calculation c = Calculate(100, 50, 0, Rows(300, 100, 50, true));
    EXPECT_EQ(c.outcome, OptimizerOutcome::TooManyPanes);
    EXPECT_TRUE(c.solutions.empty());
    EXPECT_EQ(c.statistics.stageSizes.size(), 16u) << "stopped in the stage that overflows";
}

TEST(Optimizer, ExactlyTwoHundredFiftyFivePanesStillFit) {
    // 15 stages of 16 parts and a final one of 15: 240 + 15 = 255, the highest pane number
    // allowed.
    const Calculation c = Calculate(100, 50, 0, Rows(255, 100, 50, true));
    ASSERT_EQ(c.outcome, OptimizerOutcome::Completed);
    EXPECT_EQ(c.state.bestPaneCount, 255);
    ExpectSoundPlan(c, c.solutions.at(0));
}

// Small random jobs of every kind: whatever the search picks must be a sound plan, and every
// kept plan must be as good as the best.
TEST(Optimizer, RandomJobsGiveSoundPlans) {
    // The fixed seed repeats the same jobs on every run with one standard library; the
    // distributions may give other values with another library.
    std::mt19937 random(20261218);
    for (int round = 0; round < 60; ++round) {
        std::uniform_int_distribution<int> partCount(1, 8);
        std::uniform_real_distribution<float> size(5, 60);
        std::uniform_int_distribution<int> coin(0, 1);
        std::vector<PartRow> rows;
        const int n = partCount(random);
        for (int i = 0; i < n; ++i) {
            // Sides are whole numbers from 5 to 60, so every part fits the 100 x 80 pane either
            // way and each job must complete. The braces fix the order of the three draws as
            // width, height, rotation.
            rows.push_back(
                PartRow{std::round(size(random)), std::round(size(random)), coin(random) == 1});
        }
        // Runs through saw widths 0, 1, 2 and 3 in turn.
        const float saw = static_cast<float>(round % 4);
        const Calculation c = Calculate(100, 80, saw, rows);
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(c.outcome, OptimizerOutcome::Completed);
        ASSERT_EQ(c.solutions.size(), static_cast<std::size_t>(c.state.solutionCount));
        for (const Solution& s : c.solutions) {
            ExpectSoundPlan(c, s);
        }
    }
}

// A job that keeps many equally good plans.
std::vector<PartRow> ManyEqualPlansJob() {
    return {PartRow{213, 203, true}, PartRow{253, 250, true}, PartRow{212, 222, true},
            PartRow{256, 259, true}, PartRow{229, 205, true}};
}

TEST(Optimizer, FullListKeepsTheBestRankedPlansAndItsCountStays) {
    // The reference run, with no limit passed. It must keep more than 12 plans, or the limited run
    // below would never have to drop one.
    const Calculation all = Calculate(700, 500, 4, ManyEqualPlansJob());
    ASSERT_EQ(all.outcome, OptimizerOutcome::Completed);
    ASSERT_GT(all.solutions.size(), 12u) << "the job must keep more plans than the limit below";
    EXPECT_EQ(static_cast<std::size_t>(all.state.solutionCount), all.solutions.size());

    const std::size_t limit = 12;
    const Calculation capped = Calculate(700, 500, 4, ManyEqualPlansJob(), limit);
    EXPECT_EQ(capped.state.solutionCount, static_cast<std::int16_t>(limit));
    ASSERT_EQ(capped.solutions.size(), limit);
    // The limited list must equal the first 12 ranks of the full one. Scrap areas are compared
    // because they are what plans are ranked by.
    for (std::size_t i = 0; i < limit; ++i) {
        EXPECT_EQ(capped.solutions[i].placements.size(), all.solutions[i].placements.size());
        for (std::size_t j = 0; j < all.solutions[i].scraps.size(); ++j) {
            EXPECT_EQ(capped.solutions[i].scraps.at(j).area, all.solutions[i].scraps[j].area);
        }
    }
}

bool SamePlan(const Solution& a, const Solution& b) {
    return std::equal(a.scraps.begin(), a.scraps.end(), b.scraps.begin(), b.scraps.end(),
                      [](const Scrap& x, const Scrap& y) {
                          return x.top == y.top && x.left == y.left && x.right == y.right &&
                                 x.bottom == y.bottom && x.area == y.area && x.pane == y.pane;
                      }) &&
           std::equal(a.placements.begin(), a.placements.end(), b.placements.begin(),
                      b.placements.end(), [](const Placement& x, const Placement& y) {
                          return x.top == y.top && x.left == y.left && x.order == y.order &&
                                 x.pane == y.pane && x.asEntered == y.asEntered;
                      });
}

// On a 3210 x 2250 pane with saw 4: a large part each makes the first stage and leaves two
// scraps on every pane, which the plans of the last stage share; that one has 1163 equally
// good plans and is long enough to be searched on several threads.
std::vector<PartRow> StagedManyEqualPlansJob() {
    std::vector<PartRow> rows = Rows(23, 3100, 2100, false);
    for (const PartRow& row :
         {PartRow{243, 240, true}, PartRow{250, 249, true}, PartRow{226, 219, true},
          PartRow{232, 249, true}, PartRow{227, 203, true}, PartRow{249, 214, true},
          PartRow{212, 241, true}, PartRow{235, 241, true}}) {
        rows.push_back(row);
    }
    return rows;
}

TEST(Optimizer, MemoryLimitKeepsTheFirstPlansOfTheListAndSaysSo) {
    const std::vector<PartRow> job = StagedManyEqualPlansJob();
    const Calculation all = Calculate(3210, 2250, 4, job);
    ASSERT_EQ(all.outcome, OptimizerOutcome::Completed);
    ASSERT_EQ(all.statistics.stageSizes, (std::vector<std::size_t>{23, 8}));
    ASSERT_EQ(all.solutions.size(), 1163u);
    EXPECT_FALSE(all.plansCappedByMemory);

    for (const unsigned threads : {1u, 2u}) {
        std::size_t previous = 0;
        for (const std::size_t limit : {std::size_t{1}, std::size_t{64} << 10,
                                        std::size_t{512} << 10, std::size_t{1} << 40}) {
            OptimizerParameters parameters;
            parameters.threads = threads;
            parameters.memoryLimit = limit;
            const Calculation c = Calculate(3210, 2250, 4, job, parameters);
            const std::string what =
                std::to_string(threads) + " threads, limit " + std::to_string(limit);
            ASSERT_EQ(c.outcome, OptimizerOutcome::Completed) << what;
            const std::size_t kept = c.solutions.size();
            EXPECT_EQ(c.plansCappedByMemory, kept < all.solutions.size()) << what;
            EXPECT_EQ(static_cast<std::size_t>(c.state.solutionCount), kept) << what;
            EXPECT_EQ(c.state.bestPaneCount, all.state.bestPaneCount) << what;
            EXPECT_EQ(c.state.bestScrapCount, all.state.bestScrapCount) << what;
            if (limit == 1) {
                EXPECT_EQ(kept, 1u) << "at least the best plan is kept";
            }
            EXPECT_GE(kept, previous) << what << ": a larger limit keeps no fewer plans";
            previous = kept;
            ASSERT_LE(kept, all.solutions.size()) << what;
            for (std::size_t i = 0; i < kept; ++i) {
                EXPECT_TRUE(SamePlan(c.solutions[i], all.solutions[i])) << what << ", plan " << i;
                EXPECT_TRUE(CheckPlan(c.job, c.solutions[i]).Sound()) << what << ", plan " << i;
            }
        }
        EXPECT_EQ(previous, all.solutions.size()) << "under the limit the list is the same";
    }
    // Between the smallest and the largest limits, some keep part of the list.
    OptimizerParameters parameters;
    parameters.memoryLimit = std::size_t{512} << 10;
    const Calculation part = Calculate(3210, 2250, 4, job, parameters);
    EXPECT_TRUE(part.plansCappedByMemory);
    EXPECT_GT(part.solutions.size(), 1u);
    EXPECT_LT(part.solutions.size(), all.solutions.size());
}

// The memory limit is the whole run's: the plans take what the search's own budgets (its
// table of situations and, on several threads, the leaves held back) leave of it, and never
// less than a quarter of it, so that a small limit still keeps plans.
TEST(Optimizer, MemoryLimitIsTheWholeRunsAndThePlansTakeWhatIsLeft) {
    for (const unsigned threads : {1u, 4u}) {
        for (const std::size_t limit : {std::size_t{1} << 10, std::size_t{64} << 20,
                                        kDefaultMemoryLimit, std::size_t{1} << 40}) {
            OptimizerParameters parameters;
            parameters.threads = threads;
            parameters.memoryLimit = limit;
            const std::size_t working =
                kSituationBytes + (threads > 1 ? 2 * parameters.bufferLimit : 0);
            const std::size_t plans = PlansMemory(parameters);
            SCOPED_TRACE(std::to_string(threads) + " threads, limit " + std::to_string(limit));
            EXPECT_GE(plans, limit / 4);
            if (limit >= 4 * working) {
                EXPECT_LE(plans + working, limit);
            }
        }
    }
    OptimizerParameters several;
    several.threads = 4;
    EXPECT_LT(PlansMemory(several), PlansMemory(OptimizerParameters{}))
        << "the leaves held back on several threads come out of the plans' share";
}

TEST(Optimizer, StopRequestUnwindsEveryChange) {
    // The job has more than 32767 equally good plans, so the search meets at least as many
    // leaves: a stop after 1000 or 20000 nodes comes in the middle of it, however fast it is.
    // A node limit stops the search where a stop request does; the request here is there
    // from the first node.
    std::vector<PartRow> rows;
    for (int i = 0; i < 17; ++i) {
        rows.push_back(
            PartRow{static_cast<float>(200 + 3 * i), static_cast<float>(260 - 2 * i), true});
    }
    const struct {
        bool bStopRequested;
        std::uint64_t nodeLimit;
    } stops[] = {{true, 0}, {false, 1000}, {false, 20000}};
    for (const auto& stopAt : stops) {
        CuttingJob job;
        OptimizerState state;
        FillJob(rows, JobSettings{3210, 2250, {4}}, job, state);
        SolutionList solutions;
        const std::atomic<bool> stop{stopAt.bStopRequested};
        OptimizerParameters parameters;
        parameters.stopRequest = &stop;
        parameters.nodeLimit = stopAt.nodeLimit;
        Optimizer optimizer(job, state, solutions, parameters);
        optimizer.SortPartsByArea();
        const std::vector<Part> sorted = state.allParts;
        const OptimizerOutcome outcome = optimizer.RunOptimizer();
        SCOPED_TRACE("stop after " + std::to_string(stopAt.nodeLimit) + " nodes");
        EXPECT_EQ(outcome, OptimizerOutcome::Stopped);
        // One stage: the root call had every part remaining and nothing placed.
        ASSERT_EQ(state.remainingParts.size(), sorted.size());
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            EXPECT_EQ(state.remainingParts[i].order, sorted[i].order);
        }
        EXPECT_TRUE(state.openScraps.empty());
        EXPECT_TRUE(state.placements.empty());
        EXPECT_TRUE(solutions.empty()) << "a stopped run records nothing";
    }
}

// Ranking of a new plan against stored ones, by their scrap areas (ascending).
struct RankCase {
    const char* name;
    std::vector<double> candidate;
    // Goes into the solution list exactly as written, not sorted by rank, so a case can also
    // describe a list the search itself would not build.
    std::vector<std::vector<double>> stored;
    std::size_t expectedPosition; // where the candidate lands; npos: not stored
};

// All rectangles are the same and only the areas differ, so nothing but the areas can decide the
// rank. The areas need not match the rectangles.
std::vector<Scrap> ScrapsOfAreas(const std::vector<double>& areas) {
    std::vector<Scrap> scraps;
    for (const double a : areas) {
        scraps.push_back(Scrap{0, 0, 1, 1, a, 1});
    }
    return scraps;
}

class Ranking : public ::testing::TestWithParam<RankCase> {};

TEST_P(Ranking, PlacesTheCandidateAsTheScrapAreasSay) {
    const RankCase& t = GetParam();
    CuttingJob job;
    OptimizerState state;
    SolutionList solutions;
    for (const auto& areas : t.stored) {
        solutions.push_back(Solution{ScrapsOfAreas(areas), {}});
    }
    // The count already includes the candidate when RecordSolution is called; a rejected duplicate
    // has to lower it again.
    state.solutionCount = static_cast<std::int16_t>(solutions.size() + 1);
    state.openScraps = ScrapsOfAreas(t.candidate);
    Optimizer optimizer(job, state, solutions);
    optimizer.RecordSolution(true);
    optimizer.PublishSolutions();

    if (t.expectedPosition == std::string::npos) {
        EXPECT_EQ(solutions.size(), t.stored.size());
        EXPECT_EQ(state.solutionCount, static_cast<std::int16_t>(t.stored.size()))
            << "a duplicate takes its count back";
        return;
    }
    ASSERT_EQ(solutions.size(), t.stored.size() + 1);
    EXPECT_EQ(solutions[t.expectedPosition].scraps.size(), t.candidate.size());
    for (std::size_t i = 0; i < t.candidate.size(); ++i) {
        EXPECT_EQ(solutions[t.expectedPosition].scraps[i].area, t.candidate[i]);
    }
}

// The largest size_t value, which no list position can reach.
constexpr std::size_t kNotStored = std::string::npos;

// Areas are compared from the stored plan's last index downward, and the larger one ranks first.
// {5, 40} against {10, 40} ties at 40, then 5 is below 10, so it goes behind. {10, 40, 70} against
// {10, 40} never looks at 70 and counts as a duplicate, while {40} has nothing at index 1 and goes
// in front. A stored plan without scraps is passed by. The candidate takes the place of the first
// plan it beats, so {10, 45} stops at {10, 40} and is not compared with {10, 60}.
INSTANTIATE_TEST_SUITE_P(
    Scraps, Ranking,
    ::testing::Values(
        RankCase{"LargerLastScrapRanksFirst", {10, 50}, {{10, 40}}, 0},
        RankCase{"SmallerLastScrapRanksAfter", {10, 30}, {{10, 40}}, 1},
        RankCase{"TieBrokenByTheNextIndexDown", {5, 40}, {{10, 40}}, 1},
        RankCase{"EqualAreasAreADuplicate", {10, 40}, {{10, 40}}, kNotStored},
        RankCase{"MoreScrapsWithTheSamePrefixAreADuplicate", {10, 40, 70}, {{10, 40}}, kNotStored},
        RankCase{"FewerScrapsThanTheStoredPlanRankFirst", {40}, {{10, 40}}, 0},
        RankCase{"PlanWithoutScrapsIsPassedBy", {10}, {{}, {5}}, 1},
        RankCase{"ScanStopsAtTheFirstPlanRankedAfter", {10, 45}, {{10, 50}, {10, 40}, {10, 60}}, 1},
        RankCase{"AppendedBehindEveryBetterPlan", {1, 2}, {{10, 50}, {10, 40}}, 2}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Optimizer, IntermediateStageKeepsOnlyAPlanThatRanksFirst) {
    CuttingJob job;
    OptimizerState state;
    // In stage mode the list holds a single plan: a better candidate replaces it instead of being
    // inserted before it.
    state.stageMode = true;
    SolutionList solutions{Solution{ScrapsOfAreas({10, 40}), {}}};
    Optimizer optimizer(job, state, solutions);

    // 30 is below the stored 40, so this plan would rank second and is dropped.
    state.openScraps = ScrapsOfAreas({10, 30});
    optimizer.RecordSolution(true);
    optimizer.PublishSolutions();
    ASSERT_EQ(solutions.size(), 1u);
    EXPECT_EQ(solutions[0].scraps[1].area, 40);

    // 50 beats 40, so the stored plan is replaced and the list still has one entry.
    state.openScraps = ScrapsOfAreas({10, 50});
    optimizer.RecordSolution(true);
    optimizer.PublishSolutions();
    ASSERT_EQ(solutions.size(), 1u);
    EXPECT_EQ(solutions[0].scraps[1].area, 50);
}

} // namespace
} // namespace lumisect::test
