// Times the staged search on fixed jobs of the size glaziers type: a 3210 x 2250 pane, saw 4.
//
//   build/native/bench/optimizer_bench [--benchmark_filter=Turnable16]
//
// Each job is searched whole once per iteration, on one thread and on every hardware thread;
// the counters give SearchPlacements calls per second and nanoseconds per call (of all
// threads together). ManyEqualPlans16 is also searched without recording, to show what
// ranking and keeping its plans costs.
#include "optimizer/JobFill.h"
#include "optimizer/exact/Optimizer.h"
#include "optimizer/exact/PathSearch.h"
#include "partlist/PartListFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace lumisect;

// Parts with sides drawn from [low, high]; mt19937's raw output is the same everywhere, so
// the jobs are too.
std::vector<PartRow> RandomParts(unsigned seed, int count, unsigned low, unsigned high,
                                 bool rotationAllowed) {
    std::mt19937 random(seed);
    std::vector<PartRow> rows;
    for (int i = 0; i < count; ++i) {
        const auto width = static_cast<float>(low + random() % (high - low + 1));
        const auto height = static_cast<float>(low + random() % (high - low + 1));
        rows.push_back(PartRow{width, height, rotationAllowed});
    }
    return rows;
}

// The parts of a job file of bench/jobs; its pane must be 3210 x 2250.
std::vector<PartRow> JobFileParts(const char* name) {
    const PartListReadResult read =
        ReadPartListFile(std::string(LUMISECT_BENCH_JOBS) + "/" + name, 0, 0);
    if (read.error != PartListError::None || read.content.mainWidth != 3210 ||
        read.content.mainHeight != 2250) {
        throw std::runtime_error(std::string("cannot read the job ") + name);
    }
    std::vector<PartRow> rows;
    for (const PartListEntry& part : read.content.parts) {
        rows.push_back(PartRow{part.width, part.height, part.rotationAllowed});
    }
    return rows;
}

// A job on the 3210 x 2250 pane with saw 4, its state and an empty list, as Calculate fills
// them.
struct BenchJob {
    CuttingJob job;
    OptimizerState state;
    SolutionList solutions;
    explicit BenchJob(const std::vector<PartRow>& rows) {
        FillJob(rows, JobSettings{3210, 2250, {4}}, job, state);
    }
};

void Search(benchmark::State& benchState, const std::vector<PartRow>& rows) {
    const auto threads = static_cast<unsigned>(benchState.range(0));
    std::uint64_t calls = 0;
    std::chrono::duration<double> seconds{0};
    for (auto _ : benchState) {
        BenchJob b(rows);
        OptimizerParameters parameters;
        parameters.threads = threads;
        const auto start = std::chrono::steady_clock::now();
        const OptimizerResult result = Optimize(b.job, b.state, b.solutions, parameters);
        seconds += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(result.outcome);
        calls += result.statistics.searchCalls;
        benchState.counters["calls"] = static_cast<double>(result.statistics.searchCalls);
        benchState.counters["panes"] = b.state.bestPaneCount;
        benchState.counters["plans"] = b.state.solutionCount;
    }
    benchState.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
    benchState.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(seconds.count()) * 1e9 / static_cast<double>(calls));
}

void Fixed24(benchmark::State& s) {
    Search(s, RandomParts(1, 24, 300, 1100, false));
}
void Turnable16(benchmark::State& s) {
    Search(s, RandomParts(2, 16, 300, 1100, true));
}
void Turnable17(benchmark::State& s) {
    Search(s, RandomParts(3, 17, 300, 1100, true));
}
void Fixed24Small(benchmark::State& s) {
    Search(s, RandomParts(5, 24, 200, 800, false));
}

void ManyEqualPlans16(benchmark::State& s) {
    Search(s, JobFileParts("many-equal-plans-16.txt"));
}

// The search as the optimizer runs it on one thread, cutting off the same subtrees, since the
// best class it follows changes at the same leaves; but no leaf is ranked or kept.
struct ClassOnlySink {
    const std::uint8_t* panesUsed = nullptr;
    int panes = kMaxPanes;
    int significant = 32000;
    bool AdmitsPane(int pane) const { return pane <= panes; }
    bool LeavesCannotCount(int leastPanes, int lowest) const {
        return leastPanes == panes && (significant == 0 || lowest > significant);
    }
    void Leaf(int leafSignificant, const LeafScraps&) {
        if (*panesUsed < panes || leafSignificant < significant) {
            panes = *panesUsed;
            significant = leafSignificant;
        }
    }
};

void ManyEqualPlans16WithoutRecording(benchmark::State& benchState) {
    const std::vector<PartRow> rows = JobFileParts("many-equal-plans-16.txt");
    std::uint64_t calls = 0;
    for (auto _ : benchState) {
        BenchJob b(rows);
        OptimizerState& state = b.state;
        const CuttingJob& job = b.job;
        Optimizer optimizer(job, state, b.solutions);
        optimizer.SortPartsByArea(); // the stage is the whole job: 16 parts that may turn
        state.remainingParts = state.allParts;
        state.placements.reserve(state.allParts.size());
        ClassOnlySink sink{&state.panesUsed};
        const SearchSettings settings{job.MainPane().width, job.MainPane().height, job.SawWidth(),
                                      job.ScrapThreshold()};
        const SearchPath path{&state.remainingParts, &state.openScraps, &state.placements,
                              &state.panesUsed};
        PathSearch<ClassOnlySink> search(settings, path, sink);
        search.Recount();
        search.Search();
        calls += search.Calls();
        benchState.counters["panes"] = sink.panes;
    }
    benchState.counters["calls"] =
        static_cast<double>(calls) / static_cast<double>(benchState.iterations());
}

// The argument is the thread count: 1 for the sequential search, and every hardware thread.
void ThreadCounts(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(HardwareThreads())->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
}

BENCHMARK(Fixed24)->Apply(ThreadCounts);
BENCHMARK(Fixed24Small)->Apply(ThreadCounts);
BENCHMARK(Turnable16)->Apply(ThreadCounts);
BENCHMARK(Turnable17)->Apply(ThreadCounts);
BENCHMARK(ManyEqualPlans16)->Apply(ThreadCounts);
BENCHMARK(ManyEqualPlans16WithoutRecording)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
