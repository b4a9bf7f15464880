#include "optimizer/fewest/FewestPanes.h"
#include "optimizer/JobFill.h"
#include "optimizer/fewest/LowerBounds.h"
#include "optimizer/PlanCheck.h"

#include "GeneratedJobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace lumisect {
namespace {

struct Job {
    CuttingJob job;
    OptimizerState state;
};

Job MakeJob(float width, float height, float saw, const std::vector<PartRow>& rows) {
    Job made;
    FillJob(rows, JobSettings{width, height, {saw}}, made.job, made.state);
    return made;
}

// The mixed parts of the generated jobs, as a filled job.
Job MixedJob(float saw) {
    const test::GeneratedJob mixed = test::MixedJob(saw);
    return MakeJob(mixed.mainWidth, mixed.mainHeight, mixed.saw, mixed.rows);
}

// The independent plan checker takes the plan apart by through cuts of the saw; the pane
// count is the one the state reports.
void ExpectSound(const Job& job, const Solution& plan, int panes) {
    const PlanCheck check = CheckPlan(job.job, plan);
    EXPECT_TRUE(check.Sound()) << check.reason;
    int last = 0;
    for (const Placement& p : plan.placements) {
        last = std::max(last, static_cast<int>(p.pane));
    }
    EXPECT_EQ(last, panes);
}

OptimizerParameters Budget(unsigned threads, std::uint64_t steps, std::uint64_t seed = 7) {
    OptimizerParameters parameters;
    parameters.mode = SearchMode::FewestPanes;
    parameters.threads = threads;
    parameters.iterationLimit = steps;
    parameters.seed = seed;
    return parameters;
}

TEST(LowerBoundsTest, CountsAreaWithKerfAndPartsThatExcludeEachOther) {
    struct Case {
        float width, height, saw;
        std::vector<Part> parts;
        int continuous, incompatible;
    };
    const std::vector<Case> cases = {
        // Two halves fill one pane; with a saw cut between them they do not.
        {100, 50, 0, {{1, 50, 50, 0}, {2, 50, 50, 0}}, 1, 1},
        {100, 50, 1, {{1, 50, 50, 0}, {2, 50, 50, 0}}, 2, 2},
        // Three parts above half the pane each way: area says 2, no two share a pane.
        {100, 100, 0, {{1, 60, 60, 0}, {2, 60, 60, 0}, {3, 60, 60, 0}}, 2, 3},
        // Two 60 x 40 on 100 x 60 fit side by side only when one of them turns.
        {100, 60, 0, {{1, 60, 40, 0}, {2, 60, 40, 0}}, 1, 2},
        {100, 60, 0, {{1, 60, 40, 1}, {2, 60, 40, 0}}, 1, 1},
    };
    for (const Case& c : cases) {
        const PaneLowerBounds bounds = ComputeLowerBounds(c.parts, c.width, c.height, c.saw);
        EXPECT_EQ(bounds.continuous, c.continuous) << c.width << " x " << c.height;
        EXPECT_EQ(bounds.incompatible, c.incompatible) << c.width << " x " << c.height;
        EXPECT_EQ(bounds.best, std::max(c.continuous, c.incompatible));
    }
}

TEST(FewestPanesTest, PlansAreSoundAndNeverBelowTheBound) {
    for (const float saw : {0.0f, 1.0f, 3.5f}) {
        Job job = MixedJob(saw);
        SolutionList solutions;
        const OptimizerResult result = Optimize(job.job, job.state, solutions, Budget(2, 300));
        ASSERT_EQ(result.outcome, OptimizerOutcome::Completed);
        ASSERT_EQ(solutions.size(), 1u);
        EXPECT_EQ(job.state.solutionCount, 1);
        const int panes = job.state.bestPaneCount;
        EXPECT_GE(panes, result.lowerBound);
        EXPECT_EQ(result.provenOptimal, panes == result.lowerBound);
        ExpectSound(job, solutions[0], panes);
        std::set<int> used;
        for (const Placement& p : solutions[0].placements) {
            used.insert(p.pane);
        }
        EXPECT_EQ(static_cast<int>(used.size()), panes) << "panes numbered 1 to the count";
    }
}

TEST(FewestPanesTest, SameSeedAndBudgetGiveTheSamePlan) {
    auto run = [](unsigned threads, std::uint64_t seed) {
        Job job = MixedJob(1);
        SolutionList solutions;
        Optimize(job.job, job.state, solutions, Budget(threads, 400, seed));
        std::vector<std::uint64_t> trace;
        for (const Placement& p : solutions.at(0).placements) {
            trace.insert(trace.end(), {static_cast<std::uint64_t>(p.order), p.pane, p.asEntered,
                                       static_cast<std::uint64_t>(p.left * 4),
                                       static_cast<std::uint64_t>(p.top * 4)});
        }
        return trace;
    };
    EXPECT_EQ(run(1, 3), run(1, 3));
    EXPECT_EQ(run(3, 3), run(3, 3));
}

// The exact search's plan is a candidate: even after a single improvement step, a generated
// job never takes more panes than the exact search gives it, and never a worse plan of as many.
TEST(FewestPanesTest, NeverWorseThanTheExactSearch) {
    std::mt19937 random(41);
    for (int round = 0; round < 60; ++round) {
        const test::GeneratedJob g =
            round % 4 == 3 ? test::StagedJob(random) : test::SmallJob(random);
        Job exact = MakeJob(g.mainWidth, g.mainHeight, g.saw, g.rows);
        SolutionList exactPlans;
        ASSERT_EQ(Optimize(exact.job, exact.state, exactPlans).outcome,
                  OptimizerOutcome::Completed);
        Job fewest = MakeJob(g.mainWidth, g.mainHeight, g.saw, g.rows);
        SolutionList plans;
        const OptimizerResult result = Optimize(fewest.job, fewest.state, plans, Budget(1, 1));
        ASSERT_EQ(result.outcome, OptimizerOutcome::Completed);
        SCOPED_TRACE("job " + std::to_string(round));
        EXPECT_LE(fewest.state.bestPaneCount, exact.state.bestPaneCount);
        if (!result.provenOptimal) {
            EXPECT_FALSE(RanksBefore(exactPlans.at(0), plans.at(0), exact.job.ScrapThreshold()));
        }
        ExpectSound(fewest, plans.at(0), fewest.state.bestPaneCount);
    }
}

TEST(FewestPanesTest, PlanWithOnePaneFewerIsSound) {
    // The first packing takes three panes. With these seeds and budget the two-pane plan comes
    // from the search for one pane fewer, which takes parts off a pane's cuts, merges the room
    // they leave and puts the parts left over in it: its plan must cut as the packings' do.
    const std::vector<PartRow> rows = {{45, 22, true}, {63, 40, true}, {24, 58, true},
                                       {17, 23, true}, {22, 49, true}, {29, 60, true},
                                       {63, 23, true}, {24, 62, true}, {17, 57, true},
                                       {18, 23, true}, {29, 49, true}, {61, 43, true}};
    for (const std::uint64_t seed : {1u, 2u, 7u, 8u, 9u}) {
        Job job = MakeJob(100, 100, 1, rows);
        SolutionList solutions;
        const OptimizerResult result =
            Optimize(job.job, job.state, solutions, Budget(1, 200, seed));
        EXPECT_EQ(result.lowerBound, 2);
        EXPECT_EQ(job.state.bestPaneCount, 2) << "seed " << seed;
        EXPECT_TRUE(result.provenOptimal);
        ExpectSound(job, solutions.at(0), job.state.bestPaneCount);
    }
}

TEST(FewestPanesTest, EndsAtOnceAtTheLowerBound) {
    // Four quarters: the first packing already meets the area bound, no step is taken.
    Job job = MakeJob(
        100, 100, 0,
        {{50, 50, false}, {50, 50, false}, {50, 50, false}, {50, 50, false}, {100, 100, false}});
    SolutionList solutions;
    const OptimizerResult result = Optimize(job.job, job.state, solutions, Budget(2, 1000000));
    EXPECT_EQ(result.lowerBound, 2);
    EXPECT_EQ(job.state.bestPaneCount, 2);
    EXPECT_TRUE(result.provenOptimal);
    EXPECT_EQ(result.iterations, 0u);
    ExpectSound(job, solutions.at(0), 2);
}

// A long list: random parts up to 60 x 60 on a 600 x 321 pane, half of them turnable; on a
// coarse grid of sizes, where free rectangles of equal size and so ties are common, or with
// one decimal.
Job LongJob(int parts, unsigned seed = 21, float saw = 0.3f, bool coarse = false) {
    std::mt19937 random(seed);
    std::vector<PartRow> rows;
    const auto size = [&] {
        return coarse ? static_cast<float>(10 * (1 + random() % 6))
                      : static_cast<float>(1 + random() % 600) / 10;
    };
    for (int i = 0; i < parts; ++i) {
        const float width = size();
        rows.push_back(PartRow{width, size(), random() % 2 == 0});
    }
    return MakeJob(600, 321, saw, rows);
}

TEST(FewestPanesTest, GridOfFreeRectanglesFindsWhatTheScanFinds) {
    // Every packing of the first plan and of the steps with its free rectangles in a grid, or
    // with a look at every one: the same plans, tie for tie.
    struct Case {
        int parts;
        unsigned seed;
        float saw;
        bool coarse;
    };
    for (const Case& c : {Case{300, 1, 1, false}, Case{300, 2, 0, true}, Case{200, 3, 2.5f, true},
                          Case{400, 4, 0.3f, false}, Case{120, 5, 5, true}}) {
        std::vector<std::vector<Placement>> plans;
        for (const std::size_t from : {std::size_t{0}, std::numeric_limits<std::size_t>::max()}) {
            Job job = LongJob(c.parts, c.seed, c.saw, c.coarse);
            OptimizerParameters parameters = Budget(1, 150, c.seed);
            parameters.freeGridFrom = from;
            SolutionList solutions;
            Optimize(job.job, job.state, solutions, parameters);
            ASSERT_EQ(solutions.size(), 1u);
            ExpectSound(job, solutions[0], job.state.bestPaneCount);
            plans.push_back(solutions[0].placements);
        }
        ASSERT_EQ(plans[0].size(), plans[1].size()) << c.seed;
        for (std::size_t k = 0; k < plans[0].size(); ++k) {
            const Placement& a = plans[0][k];
            const Placement& b = plans[1][k];
            ASSERT_TRUE(a.order == b.order && a.pane == b.pane && a.left == b.left &&
                        a.top == b.top && a.asEntered == b.asEntered)
                << "seed " << c.seed << ", placement " << k;
        }
    }
}

TEST(FewestPanesTest, StopOrLimitDuringTheFirstPlanGivesTheFirstPacking) {
    // A stop asked for before the run, or a time limit that has passed before the first
    // packing ends: the first packing still comes to its end and is the plan, no other
    // packing and no improvement step follow.
    for (const bool stop : {true, false}) {
        Job job = LongJob(3000);
        std::atomic<bool> stopRequest{stop};
        OptimizerParameters parameters = Budget(2, 0);
        parameters.stopRequest = &stopRequest;
        parameters.timeLimit = stop ? 0 : 1e-9;
        SolutionList solutions;
        const OptimizerResult result = Optimize(job.job, job.state, solutions, parameters);
        ASSERT_EQ(result.outcome, OptimizerOutcome::Completed) << stop;
        EXPECT_EQ(result.firstPlanPackings, 1u) << stop;
        EXPECT_EQ(result.iterations, 0u) << stop;
        ASSERT_EQ(solutions.size(), 1u);
        ExpectSound(job, solutions[0], job.state.bestPaneCount);
    }
    // Without either, every packing is made.
    Job job = LongJob(3000);
    SolutionList solutions;
    const OptimizerResult result = Optimize(job.job, job.state, solutions, Budget(2, 1));
    EXPECT_GT(result.firstPlanPackings, 1u);
}

// Nine squares of 34 on a 100 x 100 pane: four fit a pane, so three panes are the best plan,
// while the area bound says two. No step can reach the bound: only a limit ends the run.
Job NineSquares() {
    return MakeJob(100, 100, 0, std::vector<PartRow>(9, PartRow{34, 34, false}));
}

TEST(FewestPanesTest, StopOrTimeLimitDuringTheStepsGivesTheBestPlanSoFar) {
    // A stop asked for once the progress shows steps made, or a time limit under a budget of
    // steps no run comes to the end of: either ends the steps, and the exact search beside
    // them, with the best plan found.
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stop" : "time limit");
        Job job = NineSquares();
        std::atomic<bool> stopRequest{false};
        SearchProgress progress;
        OptimizerParameters parameters = Budget(2, stop ? 0 : std::uint64_t{1} << 60);
        parameters.stopRequest = &stopRequest;
        parameters.progress = &progress;
        parameters.timeLimit = stop ? 0 : 0.2;
        std::atomic<bool> ended{false};
        std::uint64_t stepsSeen = 0;
        std::thread watcher([&] {
            while (stop && !ended && (stepsSeen = progress.searchCalls.load()) < 256) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            stopRequest = stop;
        });
        SolutionList solutions;
        const OptimizerResult result = Optimize(job.job, job.state, solutions, parameters);
        ended = true;
        watcher.join();
        ASSERT_EQ(result.outcome, OptimizerOutcome::Completed);
        EXPECT_EQ(result.lowerBound, 2);
        EXPECT_FALSE(result.provenOptimal);
        EXPECT_EQ(job.state.bestPaneCount, 3);
        if (stop) {
            EXPECT_GE(stepsSeen, 256u) << "the run ended before the stop";
            EXPECT_GE(result.iterations, stepsSeen);
        }
        ASSERT_EQ(solutions.size(), 1u);
        ExpectSound(job, solutions[0], 3);
        EXPECT_EQ(progress.bestPanes.load(), 3);
    }
}

// A job beyond 255 panes, every part filling one: no plan, and the list is emptied; 255 panes
// still fit, as the bound proves at once.
TEST(FewestPanesTest, JobBeyond255PanesHasNoPlan) {
    for (const std::size_t parts : {255u, 256u, 300u}) {
        SCOPED_TRACE(std::to_string(parts) + " parts");
        Job job = MakeJob(100, 50, 0, std::vector<PartRow>(parts, PartRow{100, 50, true}));
        SolutionList solutions(1);
        job.state.solutionCount = 1;
        const OptimizerResult result = Optimize(job.job, job.state, solutions, Budget(2, 100));
        if (parts <= 255) {
            ASSERT_EQ(result.outcome, OptimizerOutcome::Completed);
            EXPECT_EQ(job.state.bestPaneCount, 255);
            EXPECT_TRUE(result.provenOptimal);
            ASSERT_EQ(solutions.size(), 1u);
            ExpectSound(job, solutions[0], 255);
        } else {
            EXPECT_EQ(result.outcome, OptimizerOutcome::TooManyPanes);
            EXPECT_TRUE(solutions.empty());
            EXPECT_EQ(job.state.solutionCount, 0);
        }
    }
}

TEST(FewestPanesTest, HugeTimeLimitIsAVeryLongOne) {
    // A limit beyond what the clock counts to in nanoseconds runs the steps as no limit does.
    Job unlimited = MixedJob(1);
    SolutionList expected;
    const OptimizerResult free = Optimize(unlimited.job, unlimited.state, expected, Budget(1, 300));
    ASSERT_FALSE(free.provenOptimal) << "the job must keep its steps going";
    for (const double limit : {9.3e9, 1e300, std::numeric_limits<double>::infinity()}) {
        Job job = MixedJob(1);
        OptimizerParameters parameters = Budget(1, 300);
        parameters.timeLimit = limit;
        SolutionList solutions;
        const OptimizerResult result = Optimize(job.job, job.state, solutions, parameters);
        EXPECT_EQ(result.iterations, 300u) << limit;
        EXPECT_EQ(job.state.bestPaneCount, unlimited.state.bestPaneCount) << limit;
        ASSERT_EQ(solutions.size(), 1u);
        EXPECT_EQ(solutions[0].placements.size(), expected.at(0).placements.size());
        for (std::size_t k = 0; k < solutions[0].placements.size(); ++k) {
            const Placement& a = solutions[0].placements[k];
            const Placement& b = expected[0].placements[k];
            EXPECT_TRUE(a.order == b.order && a.pane == b.pane && a.left == b.left &&
                        a.top == b.top && a.asEntered == b.asEntered)
                << limit << ": placement " << k;
        }
    }
}

TEST(FewestPanesTest, RanksAsTheExactSearchDoes) {
    auto plan = [](int panes, std::vector<double> areas) {
        Solution s;
        s.placements.push_back(Placement{0, 0, 1, static_cast<std::uint8_t>(panes), 1});
        for (const double a : areas) {
            s.scraps.push_back(Scrap{0, 0, 1, 1, a, 1});
        }
        return s;
    };
    const float threshold = 10;
    EXPECT_TRUE(RanksBefore(plan(2, {50, 50}), plan(3, {}), threshold));
    // Fewer significant scraps first, scraps at or below the threshold not counting.
    EXPECT_TRUE(RanksBefore(plan(2, {5, 5, 50}), plan(2, {20, 50}), threshold));
    // As many: the larger scraps from the largest down.
    EXPECT_TRUE(RanksBefore(plan(2, {20, 60}), plan(2, {30, 50}), threshold));
    EXPECT_FALSE(RanksBefore(plan(2, {30, 50}), plan(2, {20, 60}), threshold));
    EXPECT_FALSE(RanksBefore(plan(2, {30, 50}), plan(2, {30, 50}), threshold));
}

} // namespace
} // namespace lumisect
