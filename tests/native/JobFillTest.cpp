/*
 * Runs FillJob, which turns a part list and a saw width into the cutting job and the optimizer
 * state a search starts from. It writes into the job and state passed to it and returns a status
 * and a pane flag, so the tests read back all three. Each test builds its own job and state, so
 * none depends on another having run.
 */
#include "optimizer/JobFill.h"

#include <gtest/gtest.h>

namespace lumisect {
namespace {

TEST(FillJob, FillsPartsInListOrderAndResetsTheState) {
    // The job and state start with leftovers, so a fill that appended would give widths 9, 40, 20,
    // 10, 8.
    CuttingJob job{100, 50, {9}, {9}};
    OptimizerState state;
    state.openScraps.push_back(Scrap{});
    state.placements.push_back(Placement{});
    state.remainingParts.push_back(Part{});
    state.bestPaneCount = 3;
    state.bestScrapCount = 1;
    state.solutionCount = 7;
    state.panesUsed = 2;
    const std::vector<PartRow> rows{{40, 30, true}, {20, 20, true}, {10, 5, false}, {8, 4, false}};

    const FillResult result = FillJob(rows, 4, job, state);

    EXPECT_EQ(result.status, FillStatus::Filled);
    EXPECT_FALSE(result.mainPaneGrew);
    EXPECT_EQ(job.partWidths, (std::vector<float>{40, 20, 10, 8}));
    EXPECT_EQ(job.partHeights, (std::vector<float>{30, 20, 5, 4}));
    ASSERT_EQ(state.allParts.size(), 4u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Order numbers start at 1, so the part at index 0 has order 1.
        EXPECT_EQ(state.allParts[i].order, static_cast<std::int16_t>(i + 1));
    }
    // Only a part that may be turned and is not square is turned.
    EXPECT_EQ(state.allParts[0].rotationAllowed, 1);
    EXPECT_EQ(state.allParts[1].rotationAllowed, 0);
    EXPECT_EQ(state.allParts[2].rotationAllowed, 0);
    EXPECT_EQ(state.allParts[3].rotationAllowed, 0);
    EXPECT_TRUE(state.openScraps.empty());
    EXPECT_TRUE(state.placements.empty());
    EXPECT_TRUE(state.remainingParts.empty());
    EXPECT_EQ(state.sawWidth, 4);
    EXPECT_EQ(state.panesUsed, 0);
    // The best counts restart high, unlike the counters that go back to 0, so a state that is
    // merely zeroed fails here.
    EXPECT_EQ(state.bestPaneCount, 255);
    EXPECT_EQ(state.bestScrapCount, 32000);
    EXPECT_EQ(state.solutionCount, 0);
}

TEST(FillJob, MainPaneGrowsToTheLargestWidthAndHeightSeparately) {
    CuttingJob job{100, 50, {}, {}};
    OptimizerState state;
    // The new sides come from different rows: 120 from the first, 70 from the second.
    const std::vector<PartRow> rows{{120, 30, true}, {20, 70, false}, {110, 60, false}};
    const FillResult result = FillJob(rows, 0, job, state);
    EXPECT_TRUE(result.mainPaneGrew);
    EXPECT_EQ(job.mainWidth, 120);
    // Compared upright: the turnable 120 x 30 does not count as 30 wide.
    EXPECT_EQ(job.mainHeight, 70);
}

TEST(FillJob, RefusesMoreRowsThanOrderNumbersCanCount) {
    CuttingJob job{100, 50, {1}, {1}};
    OptimizerState state;
    // One row over the limit must be refused; exactly kMaxParts rows, tried below on the same job,
    // must be accepted.
    const std::vector<PartRow> rows(static_cast<std::size_t>(kMaxParts) + 1, PartRow{1, 1, false});
    EXPECT_EQ(FillJob(rows, 0, job, state).status, FillStatus::TooManyParts);
    EXPECT_EQ(job.partWidths.size(), 1u) << "nothing is changed";
    const std::vector<PartRow> most(static_cast<std::size_t>(kMaxParts), PartRow{1, 1, false});
    ASSERT_EQ(FillJob(most, 0, job, state).status, FillStatus::Filled);
    EXPECT_EQ(state.allParts.back().order, kMaxParts);
}

} // namespace
} // namespace lumisect
