// Times the staged search on fixed jobs of the size glaziers type: a 3210 x 2250 pane, saw 4.
//
//   build/native/bench/optimizer_bench [--benchmark_filter=Turnable16]
//
// Each job is searched whole once per iteration, on one thread and on every hardware thread;
// the counters give SearchPlacements calls per second and nanoseconds per call (of all
// threads together).
#include "optimizer/JobFill.h"
#include "optimizer/Optimizer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace lumisect;

// Parts with sides drawn from [low, high]; mt19937's raw output is the same everywhere, so
// the jobs are too.
std::vector<PartRow> RandomParts(unsigned seed, int count, unsigned low, unsigned high,
                                 const char* rotation) {
    std::mt19937 random(seed);
    std::vector<PartRow> rows;
    for (int i = 0; i < count; ++i) {
        const auto width = static_cast<float>(low + random() % (high - low + 1));
        const auto height = static_cast<float>(low + random() % (high - low + 1));
        rows.push_back(PartRow{width, height, rotation});
    }
    return rows;
}

void Search(benchmark::State& benchState, const std::vector<PartRow>& rows) {
    const auto threads = static_cast<unsigned>(benchState.range(0));
    std::uint64_t calls = 0;
    std::chrono::duration<double> seconds{0};
    for (auto _ : benchState) {
        CuttingJob job{3210, 2250, {}, {}};
        OptimizerState state;
        FillJob(rows, 4, job, state);
        SolutionList solutions;
        Optimizer optimizer(job, state, solutions);
        optimizer.SetThreadCount(threads);
        optimizer.SortPartsByArea();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(optimizer.RunOptimizer());
        seconds += std::chrono::steady_clock::now() - start;
        calls += optimizer.Statistics().searchCalls;
        benchState.counters["panes"] = state.bestPaneCount;
        benchState.counters["plans"] = state.solutionCount;
    }
    benchState.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
    benchState.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(seconds.count()) * 1e9 / static_cast<double>(calls));
}

void Fixed24(benchmark::State& s) {
    Search(s, RandomParts(1, 24, 300, 1100, "No"));
}
void Turnable16(benchmark::State& s) {
    Search(s, RandomParts(2, 16, 300, 1100, "Yes"));
}
void Turnable17(benchmark::State& s) {
    Search(s, RandomParts(3, 17, 300, 1100, "Yes"));
}
void Fixed24Small(benchmark::State& s) {
    Search(s, RandomParts(5, 24, 200, 800, "No"));
}

// The argument is the thread count: 1 is the sequential search, 0 every hardware thread.
void ThreadCounts(benchmark::internal::Benchmark* b) {
    const unsigned all = std::max(1u, std::thread::hardware_concurrency());
    b->Arg(1)->Arg(all)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
}

BENCHMARK(Fixed24)->Apply(ThreadCounts);
BENCHMARK(Fixed24Small)->Apply(ThreadCounts);
BENCHMARK(Turnable16)->Apply(ThreadCounts);
BENCHMARK(Turnable17)->Apply(ThreadCounts);

} // namespace

BENCHMARK_MAIN();
