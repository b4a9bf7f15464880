// The plan store must rank exactly as comparing a new plan with every kept plan in order.
#include "SameBits.h"
#include "optimizer/exact/PlanStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>

namespace lumisect {
namespace {

// The rank rules written out plainly over a list of plans.
PlanStore::Position LocateByScanning(const SolutionList& plans, const std::vector<Scrap>& scraps) {
    // The first plan that the new one does not rank after decides the result, and later plans are
    // not looked at. In a list that is out of rank order this differs from a binary search, and
    // the first test below does build such lists.
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const PlanRank rank = ComparePlans(scraps, plans[i].scraps);
        if (rank != PlanRank::After) {
            return PlanStore::Position{i, rank == PlanRank::Duplicate};
        }
    }
    // The new plan ranks after every kept one, or the list is empty: its place is the end, and it
    // can be no duplicate.
    return PlanStore::Position{plans.size(), false};
}

// Ascending areas from a few values, so that ties and shared prefixes are common; lengths vary
// more than a block's bounds can note.
std::vector<Scrap> RandomScraps(std::mt19937& random, unsigned values = 6) {
    // From 0 to 8 scraps, so a plan without scraps turns up too.
    std::vector<Scrap> scraps(random() % 9);
    for (Scrap& s : scraps) {
        // Areas are whole numbers from 1 to `values`, which a double holds exactly, so equal areas
        // compare equal without a tolerance.
        s.area = static_cast<double>(1 + random() % values);
        s.pane = static_cast<std::uint8_t>(1 + random() % 3);
    }
    // Only the area is ordered; the panes of scraps with equal areas may stand in any order.
    std::sort(scraps.begin(), scraps.end(),
              [](const Scrap& a, const Scrap& b) { return a.area < b.area; });
    return scraps;
}

TEST(PlanStore, RanksLikeAScanOverEveryPlanThroughInsertsAndRemovals) {
    // The fixed seed and the plain remainders repeat the same draws on each run, so the step named
    // in a failure can be reached again.
    std::mt19937 random(3);
    PlanStore store;
    SolutionList mirror;
    for (int step = 0; step < 20000; ++step) {
        const std::vector<Scrap> scraps = RandomScraps(random);
        const PlanStore::Position expected = LocateByScanning(mirror, scraps);
        const PlanStore::Position found = store.Locate(scraps);
        ASSERT_EQ(found.index, expected.index) << "step " << step;
        ASSERT_EQ(found.duplicate, expected.duplicate) << "step " << step;
        // About one step in seven removes the last plan instead of inserting; the scraps drawn for
        // that step then serve only the comparison of ranks above. Store and mirror must change
        // together, or every later rank is compared against the wrong list.
        if (random() % 7 == 0 && store.Size() > 0) {
            store.PopBack();
            mirror.pop_back();
        } else if (!found.duplicate) {
            // Not always at its rank: the store must hold any order it is given.
            const std::size_t at = random() % 4 == 0 ? random() % (mirror.size() + 1) : found.index;
            // None, one or two placements, so that neighbouring plans have lists of different
            // lengths and a mixed-up length shows in the comparison of sizes below.
            const std::vector<Placement> placements(random() % 3, Placement{1, 2, 3, 1, 1});
            store.Insert(at, scraps, placements);
            mirror.insert(mirror.begin() + static_cast<std::ptrdiff_t>(at),
                          Solution{scraps, placements});
        }
        // Comparing whole lists at each step would be slow, so it is done at steps 0, 997, 1994
        // and so on up to 19940. The ranks are compared at every step.
        if (step % 997 == 0) {
            SolutionList copy;
            store.CopyTo(copy);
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
    // Guards the test itself: with too many duplicates or removals the list would stay short and
    // the steps above would prove little.
    EXPECT_GT(store.Size(), 300u) << "the list should have grown over many blocks";
}

// Thousands of plans, over many blocks and groups of blocks, ranked and removed.
TEST(PlanStore, RanksLikeAScanOverThousandsOfPlans) {
    std::mt19937 random(5);
    PlanStore store;
    SolutionList mirror;
    for (int step = 0; step < 20000; ++step) {
        // With 40 areas to draw from instead of 6, duplicates are rarer, and with one removal in
        // twenty steps the list can pass the 6000 plans asked for at the end.
        const std::vector<Scrap> scraps = RandomScraps(random, 40);
        const PlanStore::Position expected = LocateByScanning(mirror, scraps);
        const PlanStore::Position found = store.Locate(scraps);
        ASSERT_EQ(found.index, expected.index) << "step " << step;
        ASSERT_EQ(found.duplicate, expected.duplicate) << "step " << step;
        if (random() % 20 == 0 && store.Size() > 0) {
            store.PopBack();
            mirror.pop_back();
        } else if (!found.duplicate) {
            // Here each plan goes in at the rank just found, unlike in the test before, which also
            // inserts at random places.
            store.Insert(found.index, scraps, {});
            mirror.insert(mirror.begin() + static_cast<std::ptrdiff_t>(found.index),
                          Solution{scraps, {}});
        }
    }
    EXPECT_GT(store.Size(), 6000u) << "the list should have grown over several groups";
}

// Keeps the ten newest plans while 5000 go through: rounds 0 to 9 only insert, and each later
// round inserts one and removes one. Of the 200000 scraps handed in, 400 belong to kept plans at
// the end.
TEST(PlanStore, ManyRemovalsCompactTheSharedArraysWithoutLosingPlans) {
    PlanStore store;
    std::vector<Scrap> scraps(40);
    for (std::size_t i = 0; i < scraps.size(); ++i) {
        scraps[i].area = static_cast<double>(i);
    }
    for (int round = 0; round < 5000; ++round) {
        // The last area tells the rounds apart. It stays above the other 39, which run from 0 to
        // 38, so the list remains ascending.
        scraps.back().area = 1000.0 + round;
        store.Insert(0, scraps, {});
        if (store.Size() > 10) {
            store.PopBack();
        }
    }
    ASSERT_EQ(store.Size(), 10u);
    for (std::size_t i = 0; i < store.Size(); ++i) {
        // The newest plan is at the front: plan 0 comes from round 4999 and ends in 5999, plan 9
        // from round 4990 and ends in 5990.
        EXPECT_EQ(store.Scraps(i).back().area, 1000.0 + 4999 - static_cast<double>(i));
    }
}

using test::SamePlacement;
using test::SameScrap;

// The four-iterator form of std::equal also fails on lists of different lengths. An ASSERT here
// leaves only this function, so the calling test runs on after a failure.
void ExpectSameLists(const SolutionList& actual, const SolutionList& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        ASSERT_TRUE(std::equal(actual[i].scraps.begin(), actual[i].scraps.end(),
                               expected[i].scraps.begin(), expected[i].scraps.end(), SameScrap))
            << "scraps of plan " << i;
        ASSERT_TRUE(std::equal(actual[i].placements.begin(), actual[i].placements.end(),
                               expected[i].placements.begin(), expected[i].placements.end(),
                               SamePlacement))
            << "placements of plan " << i;
    }
}

// What a last stage makes of a frozen plan: most of its scraps stay in their order, a few go
// (the parts went into them), and new smaller ones come in at their places by area; its
// placements come first, then the stage's own. Now and then a plan is quite another.
struct FrozenPlan {
    // Ascending by area, which LastStagePlan relies on when it inserts further scraps.
    std::vector<Scrap> scraps;
    std::vector<Placement> placements;
};

// Spreads the scraps over 200 panes in rows 10 apart: scrap 450 is on pane 51 with its top at 20.
// Heights are at most 4, so scraps on one pane do not overlap. `placements` must not be 0, because
// LastStagePlan changes the first one, and must fit the 16-bit order.
FrozenPlan MakeFrozenPlan(std::mt19937& random, std::size_t scraps, std::size_t placements) {
    FrozenPlan frozen;
    for (std::size_t i = 0; i < scraps; ++i) {
        Scrap scrap;
        scrap.pane = static_cast<std::uint8_t>(1 + i % 200);
        scrap.top = static_cast<float>(i / 200 * 10);
        scrap.left = 0;
        scrap.right = static_cast<float>(1 + random() % 50);
        scrap.bottom = scrap.top + static_cast<float>(1 + random() % 4);
        scrap.area = RectangleArea(scrap.top, scrap.left, scrap.right, scrap.bottom);
        frozen.scraps.push_back(scrap);
    }
    // Areas are whole numbers up to 200, so 1500 scraps have many ties. The stable sort keeps tied
    // scraps in the order they were made, which gives the same frozen plan with any library.
    std::stable_sort(frozen.scraps.begin(), frozen.scraps.end(),
                     [](const Scrap& a, const Scrap& b) { return a.area < b.area; });
    for (std::size_t i = 0; i < placements; ++i) {
        frozen.placements.push_back(Placement{static_cast<float>(i), 2.5f,
                                              static_cast<std::int16_t>(i + 1),
                                              static_cast<std::uint8_t>(1 + i % 200), 1});
    }
    return frozen;
}

Solution LastStagePlan(std::mt19937& random, const FrozenPlan& frozen) {
    Solution plan;
    // About one plan in 25 has scraps drawn independently of the frozen list, so a store that
    // shares lists must also cope with a plan that has little or nothing in common with it.
    if (random() % 25 == 0) {
        plan.scraps = RandomScraps(random);
    } else {
        for (const Scrap& scrap : frozen.scraps) {
            // Each scrap is dropped with a chance of one in 100, about 15 of 1500, which breaks
            // the frozen list into runs of kept scraps.
            if (random() % 100 != 0) {
                plan.scraps.push_back(scrap);
            }
        }
        for (int n = static_cast<int>(random() % 12); n > 0; --n) {
            Scrap scrap;
            scrap.pane = static_cast<std::uint8_t>(1 + random() % 200);
            scrap.top = 5;
            scrap.right = static_cast<float>(1 + random() % 50);
            scrap.bottom = 5.0f + static_cast<float>(1 + random() % 4);
            scrap.area = RectangleArea(scrap.top, scrap.left, scrap.right, scrap.bottom);
            // The place after all scraps of equal area keeps the list ascending. The search needs
            // a sorted list, which both branches above provide.
            const auto at =
                std::upper_bound(plan.scraps.begin(), plan.scraps.end(), scrap,
                                 [](const Scrap& a, const Scrap& b) { return a.area < b.area; });
            plan.scraps.insert(at, scrap);
        }
    }
    plan.placements = frozen.placements;
    if (random() % 25 == 0) {
        plan.placements.front().left = 7; // another plan from the first placement on
    }
    // One to eight placements of the stage's own. They have 0 as their last value where the frozen
    // ones have 1, so none can pass for a frozen placement.
    for (int n = static_cast<int>(1 + random() % 8); n > 0; --n) {
        plan.placements.push_back(Placement{static_cast<float>(random() % 100), 1,
                                            static_cast<std::int16_t>(1 + random() % 5000), 1, 0});
    }
    return plan;
}

TEST(PlanStore, SharedListsGiveTheSamePlansRanksAndACompactStore) {
    std::mt19937 random(11);
    const FrozenPlan frozen = MakeFrozenPlan(random, 1500, 1200);
    PlanStore plain;
    PlanStore shared;
    // The frozen lists are handed over before the first insert, and only to this store; `plain`
    // gets the same plans without them and serves as the measure for the byte counts below.
    shared.Share(frozen.scraps, frozen.placements);
    SolutionList mirror;
    for (int step = 0; step < 3000; ++step) {
        const Solution plan = LastStagePlan(random, frozen);
        const PlanStore::Position expected = LocateByScanning(mirror, plan.scraps);
        const PlanStore::Position found = shared.Locate(plan.scraps);
        ASSERT_EQ(found.index, expected.index) << "step " << step;
        ASSERT_EQ(found.duplicate, expected.duplicate) << "step " << step;
        // All three lists take the same step, so they hold the same plans in the same order. Only
        // `shared` is asked for ranks; `plain` is given the index it found.
        if (random() % 6 == 0 && !mirror.empty()) {
            shared.PopBack();
            plain.PopBack();
            mirror.pop_back();
        } else if (!found.duplicate) {
            shared.Insert(found.index, plan.scraps, plan.placements);
            plain.Insert(found.index, plan.scraps, plan.placements);
            mirror.insert(mirror.begin() + static_cast<std::ptrdiff_t>(found.index), plan);
        }
    }
    // Enough plans for the byte comparison to mean something; it also ensures that the middle and
    // last indices below exist.
    ASSERT_GT(mirror.size(), 1000u);
    SolutionList fromShared;
    ASSERT_TRUE(shared.CopyTo(fromShared));
    ExpectSameLists(fromShared, mirror);
    // Reads single plans at the front, in the middle and at the end directly from the store,
    // without going through CopyTo.
    for (const std::size_t i : {std::size_t{0}, mirror.size() / 2, mirror.size() - 1}) {
        const std::span<const Scrap> scraps = shared.Scraps(i);
        EXPECT_TRUE(std::equal(scraps.begin(), scraps.end(), mirror[i].scraps.begin(),
                               mirror[i].scraps.end(), SameScrap));
        const std::span<const Placement> placements = shared.Placements(i);
        EXPECT_TRUE(std::equal(placements.begin(), placements.end(), mirror[i].placements.begin(),
                               mirror[i].placements.end(), SamePlacement));
    }

    // Both count what CopyTo makes of them alike; the sharing store holds the frozen plan
    // once and of every other plan a small part, where the other holds every list whole.
    EXPECT_EQ(shared.ListBytes(), plain.ListBytes());
    // Adds up the size of each plan from its list lengths alone, as a count independent of the
    // totals the stores keep.
    std::size_t listed = 0;
    for (const Solution& plan : mirror) {
        listed += PlanStore::ListBytes(plan.scraps.size(), plan.placements.size());
    }
    EXPECT_EQ(shared.ListBytes(), listed);
    EXPECT_GT(plain.Bytes(), shared.ListBytes());
    EXPECT_LT(shared.Bytes(), shared.ListBytes() / 8);

    // Plans come and go until the removed ones' runs and lists are dropped from the arrays.
    for (int step = 0; step < 30000; ++step) {
        // Each step puts one plan in front and drops the last, so the size stays the same. The
        // mirror has at most 3000 plans, so 30000 steps replace every plan several times over. No
        // rank is asked for, and the list need not be in rank order.
        const Solution plan = LastStagePlan(random, frozen);
        shared.Insert(0, plan.scraps, plan.placements);
        mirror.insert(mirror.begin(), plan);
        shared.PopBack();
        mirror.pop_back();
    }
    // `fromShared` still holds the plans of the first copy, so CopyTo has to replace them rather
    // than add to them.
    ASSERT_TRUE(shared.CopyTo(fromShared));
    ExpectSameLists(fromShared, mirror);
}

TEST(PlanStore, CopyToGivesUpAtAStopWithTheListAsItWas) {
    std::mt19937 random(5);
    PlanStore store;
    for (int i = 0; i < 50; ++i) {
        const std::vector<Scrap> scraps = RandomScraps(random);
        const PlanStore::Position at = store.Locate(scraps);
        if (!at.duplicate) {
            store.Insert(at.index, scraps, {});
        }
    }
    // Three empty plans stand for a list already in use, so that any change made by the stopped
    // copy would show in its size.
    SolutionList list(3);
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(store.CopyTo(list, &stop));
    EXPECT_EQ(list.size(), 3u);
    // A flag that is given but not set must not hinder the copy. The three old plans are gone
    // afterwards: the size is that of the store, not three more.
    const std::atomic<bool> go{false};
    EXPECT_TRUE(store.CopyTo(list, &go));
    EXPECT_EQ(list.size(), store.Size());
}

} // namespace
} // namespace lumisect
