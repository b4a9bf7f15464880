// The plan store must rank exactly as comparing a new plan with every kept plan in order.
#include "optimizer/PlanStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace lumisect {
namespace {

// The rank rules written out plainly over a list of plans.
PlanStore::Position LocateByScanning(const SolutionList& plans, const std::vector<Scrap>& scraps) {
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const PlanRank rank = ComparePlans(scraps, plans[i].scraps);
        // Stops at the first plan the new one does not rank after, so an equal plan further down
        // is not reported when an earlier one already ranks behind the new plan. This matters once
        // the list is out of rank order.
        if (rank != PlanRank::After) {
            return PlanStore::Position{i, rank == PlanRank::Duplicate};
        }
    }
    return PlanStore::Position{plans.size(), false};
}

// Ascending areas from a few values, so that ties and shared prefixes are common; lengths vary
// more than a block's bounds can note.
std::vector<Scrap> RandomScraps(std::mt19937& random, unsigned values = 6) {
    // Lengths run from 0 to 8, so plans without scraps are ranked too.
    std::vector<Scrap> scraps(random() % 9);
    for (Scrap& s : scraps) {
        // Whole numbers are exact in a double, so equal draws give truly equal areas.
        s.area = static_cast<double>(1 + random() % values);
        s.pane = static_cast<std::uint8_t>(1 + random() % 3);
    }
    std::sort(scraps.begin(), scraps.end(),
              [](const Scrap& a, const Scrap& b) { return a.area < b.area; });
    return scraps;
}

TEST(PlanStore, RanksLikeAScanOverEveryPlanThroughInsertsAndRemovals) {
    // A fixed seed makes the same sequence of plans on every run, so a failing step number can be
    // reproduced.
    std::mt19937 random(3);
    PlanStore store;
    SolutionList mirror;
    for (int step = 0; step < 20000; ++step) {
        const std::vector<Scrap> scraps = RandomScraps(random);
        const PlanStore::Position expected = LocateByScanning(mirror, scraps);
        const PlanStore::Position found = store.Locate(scraps);
        ASSERT_EQ(found.index, expected.index) << "step " << step;
        ASSERT_EQ(found.duplicate, expected.duplicate) << "step " << step;
        // About one step in seven removes a plan. The size check guards both lists, as pop_back on
        // an empty vector is undefined.
        if (random() % 7 == 0 && store.Size() > 0) {
            store.PopBack();
            mirror.pop_back();
        } else if (!found.duplicate) {
            // Not always at its rank: the store must hold any order it is given.
            const std::size_t at = random() % 4 == 0 ? random() % (mirror.size() + 1) : found.index;
            // Zero to two placements, so that neighbouring plans differ in this length as well as
            // in their scraps.
            const std::vector<Placement> placements(random() % 3, Placement{1, 2, 3, 1, 1});
            store.Insert(at, scraps, placements);
            mirror.insert(mirror.begin() + static_cast<std::ptrdiff_t>(at),
                          Solution{scraps, placements});
        }
        // Copies the whole store at steps 0, 997, 1994 and so on up to 19940, 21 times in all, as
        // doing so at every step would be slow.
        if (step % 997 == 0) {
            SolutionList copy;
            store.CopyTo(copy);
            // The sizes must match before the loops below index both lists.
            ASSERT_EQ(copy.size(), mirror.size());
            for (std::size_t i = 0; i < copy.size(); ++i) {
                ASSERT_EQ(copy[i].scraps.size(), mirror[i].scraps.size());
                ASSERT_EQ(copy[i].placements.size(), mirror[i].placements.size());
                for (std::size_t j = 0; j < copy[i].scraps.size(); ++j) {
                    EXPECT_EQ(copy[i].scraps[j].area, mirror[i].scraps[j].area);
                    EXPECT_EQ(copy[i].scraps[j].pane, mirror[i].scraps[j].pane);
                }
            }
        }
    }
    EXPECT_GT(store.Size(), 300u) << "the list should have grown over many blocks";
}

// Thousands of plans, over many blocks and groups of blocks, ranked and removed.
TEST(PlanStore, RanksLikeAScanOverThousandsOfPlans) {
    std::mt19937 random(5);
    PlanStore store;
    SolutionList mirror;
    for (int step = 0; step < 20000; ++step) {
        // Forty area values instead of six make duplicates rarer, so far more plans are kept.
        const std::vector<Scrap> scraps = RandomScraps(random, 40);
        const PlanStore::Position expected = LocateByScanning(mirror, scraps);
        const PlanStore::Position found = store.Locate(scraps);
        ASSERT_EQ(found.index, expected.index) << "step " << step;
        ASSERT_EQ(found.duplicate, expected.duplicate) << "step " << step;
        if (random() % 20 == 0 && store.Size() > 0) {
            store.PopBack();
            mirror.pop_back();
        } else if (!found.duplicate) {
            // Here each plan goes in at the rank just found, unlike in the test above.
            store.Insert(found.index, scraps, {});
            mirror.insert(mirror.begin() + static_cast<std::ptrdiff_t>(found.index),
                          Solution{scraps, {}});
        }
    }
    EXPECT_GT(store.Size(), 6000u) << "the list should have grown over several groups";
}

// Each round inserts at the front and, past ten plans, drops the oldest from the back, so 5000
// plans pass through while at most 11 are held.
TEST(PlanStore, ManyRemovalsCompactTheSharedArraysWithoutLosingPlans) {
    PlanStore store;
    std::vector<Scrap> scraps(40);
    for (std::size_t i = 0; i < scraps.size(); ++i) {
        scraps[i].area = static_cast<double>(i);
    }
    for (int round = 0; round < 5000; ++round) {
        // The other areas are 0 to 38, so the last one keeps the list ascending and also tells
        // which round the plan came from.
        scraps.back().area = 1000.0 + round;
        store.Insert(0, scraps, {});
        if (store.Size() > 10) {
            store.PopBack();
        }
    }
    ASSERT_EQ(store.Size(), 10u);
    for (std::size_t i = 0; i < store.Size(); ++i) {
        // The newest plan comes first: index 0 holds round 4999 with area 5999, index 9 holds
        // round 4990 with 5990.
        EXPECT_EQ(store.Scraps(i).back().area, 1000.0 + 4999 - static_cast<double>(i));
    }
}

} // namespace
} // namespace lumisect
