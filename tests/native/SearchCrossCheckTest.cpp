// The program's search must give exactly what the plain oracle gives, plan for plan and bit
// for bit, on many generated jobs.
#include "optimizer/JobFill.h"
#include "optimizer/exact/Optimizer.h"
#include "optimizer/exact/PathSearch.h"
#include "oracle/ReferenceOptimizer.h"

#include "GeneratedJobs.h"
#include "SameBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <type_traits>

namespace lumisect::test {
namespace {

struct Result {
    OptimizerOutcome outcome{};
    OptimizerState state;
    SolutionList solutions;
    SearchStatistics statistics;
    float threshold = 0; // of significant scraps: the job's, or the oracle's own
};

struct Threads {
    unsigned count = 1;
    std::size_t bufferLimit = std::size_t{256} << 20;
};

template <typename Search>
Result Solve(const GeneratedJob& g, Threads threads = {}, SequentialSwitch inOrder = {},
             SituationRule situations = SituationRule::On) {
    Result r;
    CuttingJob job;
    FillJob(g.rows, JobSettings{g.mainWidth, g.mainHeight, {g.saw}}, job, r.state);
    if constexpr (std::is_same_v<Search, Optimizer>) {
        OptimizerParameters parameters;
        parameters.threads = threads.count;
        parameters.bufferLimit = threads.bufferLimit;
        parameters.sequentialSwitch = inOrder;
        parameters.situations = situations;
        const OptimizerResult result = Optimize(job, r.state, r.solutions, parameters);
        r.outcome = result.outcome;
        r.statistics = result.statistics;
        r.threshold = job.ScrapThreshold();
    } else {
        Search search(job, r.state, r.solutions);
        search.SortPartsByArea();
        r.outcome = search.RunOptimizer();
        r.statistics = search.Statistics();
        r.threshold = search.ScrapThreshold();
    }
    return r;
}

void ExpectSameResult(const Result& fast, const Result& oracle) {
    ASSERT_EQ(fast.outcome, oracle.outcome);
    EXPECT_EQ(fast.state.bestPaneCount, oracle.state.bestPaneCount);
    EXPECT_EQ(fast.state.bestScrapCount, oracle.state.bestScrapCount);
    EXPECT_EQ(fast.state.solutionCount, oracle.state.solutionCount);
    EXPECT_TRUE(SameBits(fast.threshold, oracle.threshold));
    EXPECT_EQ(fast.statistics.stageSizes, oracle.statistics.stageSizes);
    ASSERT_EQ(fast.solutions.size(), oracle.solutions.size());
    for (std::size_t i = 0; i < fast.solutions.size(); ++i) {
        const Solution& f = fast.solutions[i];
        const Solution& o = oracle.solutions[i];
        ASSERT_EQ(f.scraps.size(), o.scraps.size()) << "plan " << i;
        ASSERT_EQ(f.placements.size(), o.placements.size()) << "plan " << i;
        for (std::size_t j = 0; j < f.scraps.size(); ++j) {
            EXPECT_TRUE(SameScrap(f.scraps[j], o.scraps[j])) << "plan " << i << " scrap " << j;
        }
        for (std::size_t j = 0; j < f.placements.size(); ++j) {
            EXPECT_TRUE(SamePlacement(f.placements[j], o.placements[j]))
                << "plan " << i << " placement " << j;
        }
    }
}

TEST(SearchCrossCheck, SmallJobsMatchTheOracle) {
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        const GeneratedJob g = SmallJob(random);
        SCOPED_TRACE("small job " + std::to_string(round));
        ExpectSameResult(Solve<Optimizer>(g), Solve<reference::ReferenceOptimizer>(g));
        if (HasFatalFailure()) {
            return;
        }
    }
}

// The bounds of the search hold only for positive sizes and a saw that takes something or
// nothing; without them (a negative saw makes pieces larger than their scrap) the search must
// still give what the oracle gives.
TEST(SearchCrossCheck, JobsOutsideTheBoundsMatchTheOracle) {
    std::mt19937 random(11);
    const float saws[] = {-0.5f, -3, -20};
    for (int round = 0; round < 120; ++round) {
        GeneratedJob g = SmallJob(random);
        g.saw = saws[round % 3];
        SCOPED_TRACE("job " + std::to_string(round) + " saw " + std::to_string(g.saw));
        ExpectSameResult(Solve<Optimizer>(g), Solve<reference::ReferenceOptimizer>(g));
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Enough parts for the threads to split the tree.
GeneratedJob MediumJob(std::mt19937& random) {
    GeneratedJob g = SmallJob(random);
    while (g.rows.size() < 8 + random() % 3) {
        g.rows.push_back(PartRow{static_cast<float>(10 + random() % 50),
                                 static_cast<float>(10 + random() % 50), random() % 3 == 0});
    }
    return g;
}

// Several threads, with room to hold their leaves back and with almost none, so that they
// must hand their leaves over in order.
TEST(SearchCrossCheck, ThreadsGiveTheSequentialResult) {
    std::mt19937 random(13);
    const Threads settings[] = {{4, std::size_t{64} << 20}, {3, 2048}, {7, 1}};
    for (int round = 0; round < 60; ++round) {
        const GeneratedJob g = round % 4 == 3 ? StagedJob(random) : MediumJob(random);
        const Result oracle = Solve<reference::ReferenceOptimizer>(g);
        for (const Threads& threads : settings) {
            SCOPED_TRACE("job " + std::to_string(round) + ", " + std::to_string(threads.count) +
                         " threads, buffer " + std::to_string(threads.bufferLimit));
            ExpectSameResult(Solve<Optimizer>(g, threads), oracle);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

// A staged or a medium job with at least `rows` parts, so that many threads run out of tasks.
GeneratedJob LargeJob(std::mt19937& random, bool staged, std::size_t rows) {
    GeneratedJob g = staged ? StagedJob(random) : MediumJob(random);
    while (g.rows.size() < rows) {
        g.rows.push_back(PartRow{static_cast<float>(10 + random() % 40),
                                 static_cast<float>(10 + random() % 40), random() % 2 != 0});
    }
    return g;
}

// Many threads on jobs large enough to run out of tasks: idle threads take subtrees from busy
// ones, and with small buffers tasks are cut short and go on as new tasks, down to one leaf
// each. Leaves that repeat the scrap areas of the one before are not passed on, which must
// not change the count of equal plans either.
TEST(SearchCrossCheck, SplitAndCutTasksGiveTheSequentialResult) {
    std::mt19937 random(17);
    const Threads settings[] = {{15, 1}, {15, 4096}, {2, 1}};
    SearchStatistics total;
    // Whether a task is cut short or given away depends on how the threads interleave, which a
    // loaded machine changes: past the first ten jobs, further ones run until each of these was
    // seen.
    const auto seenEverything = [&] {
        return total.subtreesGivenAway > 0 && total.tasksCutShort > 0 && total.repeatedLeaves > 0;
    };
    for (int round = 0; round < 10 || (round < 40 && !seenEverything()); ++round) {
        const GeneratedJob g = LargeJob(random, round % 3 == 2, 12);
        const Result oracle = Solve<reference::ReferenceOptimizer>(g);
        for (const Threads& threads : settings) {
            SCOPED_TRACE("job " + std::to_string(round) + ", " + std::to_string(threads.count) +
                         " threads, buffer " + std::to_string(threads.bufferLimit));
            const Result fast = Solve<Optimizer>(g, threads);
            ExpectSameResult(fast, oracle);
            if (HasFatalFailure()) {
                return;
            }
            total.subtreesGivenAway += fast.statistics.subtreesGivenAway;
            total.tasksCutShort += fast.statistics.tasksCutShort;
            total.repeatedLeaves += fast.statistics.repeatedLeaves;
        }
    }
    EXPECT_GT(total.subtreesGivenAway, 0u) << "no thread gave work to an idle one";
    EXPECT_GT(total.tasksCutShort, 0u) << "no task was cut short";
    EXPECT_GT(total.repeatedLeaves, 0u) << "no leaf repeated the scrap areas of the one before";
}

// A stage that goes on one task at a time from wherever the threads were: right at the first
// leaf, or after some nodes, with room for leaves or with tasks cut short besides.
TEST(SearchCrossCheck, StagesGoingOnInOrderGiveTheSequentialResult) {
    struct Setting {
        Threads threads;
        SequentialSwitch inOrder;
    };
    const Setting settings[] = {{{15, std::size_t{64} << 20}, {0, 0}},
                                {{4, 4096}, {0, 0}},
                                {{8, std::size_t{64} << 20}, {1e-4, 200}}};
    std::mt19937 random(19);
    std::uint64_t inOrder[std::size(settings)] = {};
    for (int round = 0; round < 16; ++round) {
        const GeneratedJob g = LargeJob(random, round % 4 == 3, 11);
        const Result oracle = Solve<reference::ReferenceOptimizer>(g);
        for (std::size_t s = 0; s < std::size(settings); ++s) {
            const Setting& setting = settings[s];
            SCOPED_TRACE("job " + std::to_string(round) + ", setting " + std::to_string(s));
            const Result fast = Solve<Optimizer>(g, setting.threads, setting.inOrder);
            ExpectSameResult(fast, oracle);
            if (HasFatalFailure()) {
                return;
            }
            inOrder[s] += fast.statistics.stagesInOrder;
        }
    }
    for (std::size_t s = 0; s < std::size(settings); ++s) {
        EXPECT_GT(inOrder[s], 0u) << "setting " << s << " never went on in order";
    }
}

// Intermediate stages on many threads: tasks keep only the leaves that change the one plan a
// stage keeps, and those sorted out against a plan that changed before their turn are
// searched once more, leaving out what they gave away.
TEST(SearchCrossCheck, StagesSortingOutLeavesGiveTheSequentialResult) {
    std::mt19937 random(23);
    const Threads settings[] = {{15, 1}, {15, std::size_t{256} << 20}, {3, 4096}};
    SearchStatistics total;
    for (int round = 0; round < 8; ++round) {
        const GeneratedJob g = LargeJob(random, true, 22);
        const Result sequential = Solve<Optimizer>(g);
        ASSERT_GE(sequential.statistics.stageSizes.size(), 2u) << "the job should have stages";
        for (const Threads& threads : settings) {
            SCOPED_TRACE("job " + std::to_string(round) + ", " + std::to_string(threads.count) +
                         " threads, buffer " + std::to_string(threads.bufferLimit));
            const Result fast = Solve<Optimizer>(g, threads);
            ExpectSameResult(fast, sequential);
            if (HasFatalFailure()) {
                return;
            }
            total.tasksSortedOut += fast.statistics.tasksSortedOut;
            total.tasksSearchedAgain += fast.statistics.tasksSearchedAgain;
            total.subtreesGivenAway += fast.statistics.subtreesGivenAway;
        }
    }
    EXPECT_GT(total.tasksSortedOut, 0u) << "no task sorted its leaves out";
    EXPECT_GT(total.tasksSearchedAgain, 0u) << "no task was searched again";
    EXPECT_GT(total.subtreesGivenAway, 0u) << "no thread gave work to an idle one";
}

TEST(SearchCrossCheck, StagedJobsMatchTheOracle) {
    std::mt19937 random(11);
    for (int round = 0; round < 12; ++round) {
        const GeneratedJob g = StagedJob(random);
        SCOPED_TRACE("staged job " + std::to_string(round));
        const Result fast = Solve<Optimizer>(g);
        EXPECT_GE(fast.statistics.stageSizes.size(), 2u) << "the job should have stages";
        ExpectSameResult(fast, Solve<reference::ReferenceOptimizer>(g));
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Jobs whose trees meet the same situation again and again: parts that need a pane each
// (their pieces fit no other part, so which part lies on which pane does not matter), a few
// sizes repeated, parts as wide as the pane (both cuts leave the same piece), and enough
// parts for an intermediate stage now and then.
GeneratedJob RepeatingJob(std::mt19937& random) {
    GeneratedJob g;
    g.mainWidth = 100;
    g.mainHeight = 80;
    g.saw = random() % 3 == 0 ? 2.0f : 0.0f;
    // 16 turnable parts make a stage; these are too wide to turn in the pane.
    const bool staged = random() % 3 == 0;
    const int large =
        staged ? 18 + static_cast<int>(random() % 2) : 3 + static_cast<int>(random() % 4);
    const int sizes = 2 + static_cast<int>(random() % 2);
    std::vector<PartRow> kinds;
    for (int k = 0; k < sizes; ++k) {
        const bool wide = staged || random() % 2 == 0;
        const float w = random() % 4 == 0
                            ? g.mainWidth
                            : static_cast<float>(wide ? 81 + random() % 19 : 55 + random() % 20);
        const float h = static_cast<float>(45 + random() % 30);
        kinds.push_back(PartRow{w, h, true});
    }
    for (int i = 0; i < large; ++i) {
        g.rows.push_back(kinds[random() % kinds.size()]);
    }
    const int small = 1 + static_cast<int>(random() % (staged ? 2 : 3));
    for (int i = 0; i < small; ++i) {
        const float w = static_cast<float>(10 + 5 * (random() % 5));
        g.rows.push_back(PartRow{w, random() % 2 ? w : 2 * w, random() % 2 != 0});
    }
    std::shuffle(g.rows.begin(), g.rows.end(), random);
    return g;
}

// Parts of a few sizes on a coarse grid: many scraps of equal areas and other shapes, whose
// order in the sorted list decides where the search goes on.
GeneratedJob GridJob(std::mt19937& random) {
    GeneratedJob g;
    g.mainWidth = 100;
    g.mainHeight = random() % 2 ? 100.0f : 80.0f;
    const float sizes[] = {10, 20, 25, 40, 50};
    const int count = 7 + static_cast<int>(random() % 4);
    for (int i = 0; i < count; ++i) {
        g.rows.push_back(PartRow{sizes[random() % 5], sizes[random() % 5], random() % 2 != 0});
    }
    return g;
}

// Subtrees in a situation searched before are left out when no leaf below them could count,
// or when none could replace the plan an intermediate stage keeps, kept with the same scrap
// areas as then; on one thread and on several the plans stay the oracle's.
TEST(SearchCrossCheck, SkippedSituationsChangeNoPlan) {
    std::mt19937 random(29);
    const Threads settings[] = {{1}, {4, std::size_t{64} << 20}, {6, 4096}};
    SearchStatistics total[std::size(settings)];
    int staged = 0;
    for (int round = 0; round < 36; ++round) {
        const GeneratedJob g = RepeatingJob(random);
        const Result oracle = Solve<reference::ReferenceOptimizer>(g);
        staged += oracle.statistics.stageSizes.size() > 1 ? 1 : 0;
        for (std::size_t s = 0; s < std::size(settings); ++s) {
            SCOPED_TRACE("job " + std::to_string(round) + ", " + std::to_string(settings[s].count) +
                         " threads");
            const Result fast = Solve<Optimizer>(g, settings[s]);
            ExpectSameResult(fast, oracle);
            if (HasFatalFailure()) {
                return;
            }
            total[s].situationsSkipped += fast.statistics.situationsSkipped;
            total[s].situationsSkippedAsKept += fast.statistics.situationsSkippedAsKept;
        }
    }
    EXPECT_GE(staged, 4) << "too few jobs with an intermediate stage";
    for (std::size_t s = 0; s < std::size(settings); ++s) {
        EXPECT_GT(total[s].situationsSkipped, 0u) << "setting " << s;
        EXPECT_GT(total[s].situationsSkippedAsKept, 0u) << "setting " << s;
    }
}

// Each rule that leaves subtrees out is needed as it stands: without one part of it the
// search gives other plans than without the table on some jobs of the kind that needs it.
TEST(SearchCrossCheck, ABrokenSituationRuleChangesPlans) {
    struct Case {
        SituationRule rule;
        GeneratedJob (*job)(std::mt19937&);
        int rounds;
    };
    const Case cases[] = {
        {SituationRule::BrokenWithoutBound, RepeatingJob, 20},
        {SituationRule::BrokenWithoutScrapOrder, GridJob, 400},
        {SituationRule::BrokenWithoutAsideAreas, RepeatingJob, 60},
    };
    for (const Case& c : cases) {
        std::mt19937 random(29);
        bool differs = false;
        for (int round = 0; round < c.rounds && !differs; ++round) {
            const GeneratedJob g = c.job(random);
            const Result plain = Solve<Optimizer>(g, {}, {}, SituationRule::Off);
            const Result broken = Solve<Optimizer>(g, {}, {}, c.rule);
            const auto samePlacements = [](const Solution& a, const Solution& b) {
                return std::equal(a.placements.begin(), a.placements.end(), b.placements.begin(),
                                  b.placements.end(), SamePlacement);
            };
            differs = broken.state.solutionCount != plain.state.solutionCount ||
                      broken.state.bestPaneCount != plain.state.bestPaneCount ||
                      broken.state.bestScrapCount != plain.state.bestScrapCount ||
                      !std::equal(broken.solutions.begin(), broken.solutions.end(),
                                  plain.solutions.begin(), plain.solutions.end(), samePlacements);
        }
        EXPECT_TRUE(differs) << "broken rule " << static_cast<int>(c.rule) << " went unnoticed";
    }
}

// At every leaf the open scraps the search lists are sorted by area, and its ranking against
// a plan, which reads them only as far as it needs, is what ComparePlans says of the list.
// The search starts on pieces of a pane that earlier parts left, some of which no part fits.
struct RankCheckSink {
    std::mt19937* random = nullptr;
    std::vector<std::vector<Scrap>> earlier; // scraps of earlier leaves, and variations
    int leaves = 0;
    bool AdmitsPane(int pane) const { return pane <= 3; }
    bool LeavesCannotCount(int, int) const { return false; }
    void Leaf(int, const LeafScraps& scraps) {
        ++leaves;
        const std::span<const Scrap> list = scraps();
        const std::vector<Scrap> copy(list.begin(), list.end());
        ASSERT_TRUE(std::is_sorted(copy.begin(), copy.end(),
                                   [](const Scrap& a, const Scrap& b) { return a.area < b.area; }));
        for (const std::vector<Scrap>& stored : earlier) {
            ASSERT_EQ(scraps.RankAgainst(stored), ComparePlans(copy, stored))
                << "leaf " << leaves << ", " << copy.size() << " scraps against " << stored.size();
        }
        // Keep the list, a shorter and a longer one, and one that differs in a single area.
        if (earlier.size() > 24) {
            earlier.erase(earlier.begin(), earlier.begin() + 4);
        }
        earlier.push_back(copy);
        std::vector<Scrap> shorter(copy.begin() + static_cast<std::ptrdiff_t>(copy.size() / 3),
                                   copy.end());
        earlier.push_back(shorter);
        std::vector<Scrap> longer = copy;
        longer.insert(longer.begin(), Scrap{0, 0, 1, 1, 1, 1});
        earlier.push_back(longer);
        if (!copy.empty()) {
            std::vector<Scrap> changed = copy;
            changed[(*random)() % changed.size()].area += (*random)() % 2 ? 1 : -1;
            std::sort(changed.begin(), changed.end(),
                      [](const Scrap& a, const Scrap& b) { return a.area < b.area; });
            earlier.push_back(changed);
        }
    }
};

TEST(SearchCrossCheck, LeavesRankAsTheirListsOfScraps) {
    std::mt19937 random(17);
    int leaves = 0;
    for (int round = 0; round < 40; ++round) {
        const float width = 100;
        const float height = 80;
        // The start: a pane cut into strips, the low ones too low for any part.
        std::vector<Scrap> start;
        float top = 0;
        while (top < height) {
            const float strip = static_cast<float>(2 + random() % 30);
            const float bottom = std::min(height, top + strip);
            start.push_back(Scrap{top, 0, width, bottom, RectangleArea(top, 0, width, bottom), 1});
            top = bottom + 1;
        }
        std::sort(start.begin(), start.end(),
                  [](const Scrap& a, const Scrap& b) { return a.area < b.area; });
        std::vector<Part> parts;
        const int count = 3 + static_cast<int>(random() % 4);
        for (int i = 0; i < count; ++i) {
            const auto w = static_cast<float>(8 + random() % 40);
            const auto h = static_cast<float>(8 + random() % 30);
            parts.push_back(Part{static_cast<std::int16_t>(i + 1), w, h,
                                 static_cast<std::uint8_t>(w != h && random() % 2 ? 1 : 0)});
        }
        std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
            return a.width * a.height > b.width * b.height;
        });
        std::vector<Placement> placements;
        placements.reserve(parts.size());
        std::uint8_t panes = 1;
        RankCheckSink sink;
        sink.random = &random;
        const SearchSettings settings{width, height, random() % 2 ? 0.0f : 2.0f, 60};
        const SearchPath path{&parts, &start, &placements, &panes};
        PathSearch<RankCheckSink> search(settings, path, sink);
        search.Recount();
        search.Search();
        if (HasFatalFailure()) {
            return;
        }
        leaves += sink.leaves;
    }
    EXPECT_GT(leaves, 1000);
}

} // namespace
} // namespace lumisect::test
