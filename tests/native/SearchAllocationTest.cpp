// Counts heap allocations during a search: only storing a plan may allocate, never a node.
// The global operator new is replaced here, so this test is a program of its own.
#include "CalculationFixture.h"

#include "optimizer/exact/Optimizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<std::size_t> g_allocations{0};

void* CountedAllocation(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return CountedAllocation(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocation(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace lumisect::test {
namespace {

std::size_t AllocationsDuringRun(Optimizer& optimizer) {
    g_allocations = 0;
    g_counting = true;
    const OptimizerOutcome outcome = optimizer.RunOptimizer();
    g_counting = false;
    EXPECT_EQ(outcome, OptimizerOutcome::Completed);
    return g_allocations;
}

TEST(SearchAllocation, NoNodeAllocates) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator replaces ours";
#endif
    struct Job {
        const char* name;
        float width, height, saw;
        std::vector<PartRow> rows;
    };
    std::vector<PartRow> mixed;
    for (int i = 0; i < 16; ++i) {
        mixed.push_back(PartRow{static_cast<float>(300 + 37 * i), static_cast<float>(900 - 23 * i),
                                i % 3 != 0});
    }
    std::vector<PartRow> twoStages;
    for (int i = 0; i < 26; ++i) {
        twoStages.push_back(PartRow{static_cast<float>(300 + (53 * i) % 700),
                                    static_cast<float>(250 + (31 * i) % 600), false});
    }
    const std::vector<Job> jobs{
        {"mixed sizes", 3210, 2250, 4, mixed},
        {"two stages", 3210, 2250, 4, twoStages},
    };
    // Without the table of situations the search runs through many nodes; with it, the table
    // is made once for each stage.
    for (const SituationRule rule : {SituationRule::Off, SituationRule::On}) {
        for (const Job& j : jobs) {
            SCOPED_TRACE(std::string(j.name) + (rule == SituationRule::On ? ", table" : ""));
            CuttingJob job;
            OptimizerState state;
            FillJob(j.rows, JobSettings{j.width, j.height, {j.saw}}, job, state);
            SolutionList solutions;
            OptimizerParameters parameters;
            parameters.situations = rule;
            Optimizer optimizer(job, state, solutions, parameters);
            optimizer.SortPartsByArea();
            const std::size_t allocations = AllocationsDuringRun(optimizer);
            const SearchStatistics& stats = optimizer.Statistics();
            // A stored plan copies two lists and may grow the plan list; the run itself
            // reserves its lists and notes each stage once.
            const std::size_t tables = rule == SituationRule::On ? 2 : 0;
            const std::size_t allowed =
                3 * stats.storedSolutions + (6 + tables) * stats.stageSizes.size() + 8;
            if (rule == SituationRule::Off) {
                EXPECT_GT(stats.searchCalls, 10 * allowed) << "the job must search many nodes";
            }
            EXPECT_LE(allocations, allowed)
                << stats.searchCalls << " calls, " << stats.storedSolutions << " plans stored";
            std::printf("%s: %llu calls, %llu plans stored, %zu allocations\n", j.name,
                        static_cast<unsigned long long>(stats.searchCalls),
                        static_cast<unsigned long long>(stats.storedSolutions), allocations);
        }
    }
}

} // namespace
} // namespace lumisect::test
