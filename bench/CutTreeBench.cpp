// Times the cut trees and the yield figures of the first plan of a job, and prints its figures.
//
//   build/native/bench/cut_tree_bench [--job=PART_LIST_FILE] [--saw=WIDTH]
//
// The job is a part list file (header line, main pane line, one "width height turnable" line
// per part); by default bench/jobs/fixed-24.txt with saw 4. It is solved once, on every
// hardware thread, before the timing starts.
#include "optimizer/JobFill.h"
#include "optimizer/Search.h"
#include "partlist/PartListFile.h"
#include "result/CutTree.h"
#include "result/PlanFigures.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace lumisect;

// Solve fills all three together, and the trees and figures are computed from the job, one of its
// plans and state.bestPaneCount, so the members must come from the same run.
struct SolvedJob {
    CuttingJob job;
    OptimizerState state;
    SolutionList solutions;
};

// Global because a registered benchmark function receives nothing but its benchmark::State. Its
// solution list is empty until Solve has returned, so the front() calls below depend on main
// running Solve first.
SolvedJob g_solved;

// Throws where no plan can be had, so a normal return means that g_solved.solutions holds at least
// one plan.
void Solve(const std::string& path, float saw) {
    const PartListReadResult read = ReadPartListFile(path, 0, 0);
    if (read.error != PartListError::None || read.content.parts.empty()) {
        throw std::runtime_error("cannot read the job " + path);
    }
    std::vector<PartRow> rows;
    for (const PartListEntry& part : read.content.parts) {
        rows.push_back(PartRow{part.width, part.height, part.rotationAllowed});
    }
    // The pane size comes from the list's own main pane line, the saw width from the caller.
    FillJob(rows, JobSettings{read.content.mainWidth, read.content.mainHeight, {saw}}, g_solved.job,
            g_solved.state);
    OptimizerParameters parameters;
    parameters.threads = HardwareThreads();
    if (Optimize(g_solved.job, g_solved.state, g_solved.solutions, parameters).outcome !=
            OptimizerOutcome::Completed ||
        g_solved.solutions.empty()) {
        throw std::runtime_error("no plan for the job " + path);
    }
}

// DoNotOptimize keeps the compiler from dropping a result that nothing reads. The counters are set
// after the loop and so stay out of the timing.
void CutTreesOfTheFirstPlan(benchmark::State& state) {
    const Solution& plan = g_solved.solutions.front();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CutTreesOfPlan(g_solved.job, plan, g_solved.state.bestPaneCount));
    }
    state.counters["panes"] = g_solved.state.bestPaneCount;
    state.counters["parts"] = static_cast<double>(plan.placements.size());
}
BENCHMARK(CutTreesOfTheFirstPlan)->Unit(benchmark::kMicrosecond);

void FiguresOfTheFirstPlan(benchmark::State& state) {
    const Solution& plan = g_solved.solutions.front();
    // Built once ahead of the loop, so that the time measured is that of FiguresOfPlan alone.
    const std::vector<PaneCutTree> trees =
        CutTreesOfPlan(g_solved.job, plan, g_solved.state.bestPaneCount);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FiguresOfPlan(g_solved.job, plan, trees));
    }
}
BENCHMARK(FiguresOfTheFirstPlan)->Unit(benchmark::kMicrosecond);

// The levels are a separate argument because they are taken from the cut trees, not from the
// YieldFigures.
void PrintFigures(const char* what, const YieldFigures& f, int levels) {
    std::printf("%-6s parts %.6g  yield %s %%  waste %.6g  cuts %zu, %.6g long%s  largest scrap "
                "%.6g  significant scraps %zu  levels %d\n",
                what, f.partsArea, YieldText(f.yieldPercent).c_str(), f.wasteArea, f.cutCount,
                f.cutLength, f.cuttable ? "" : " (not cuttable)", f.largestScrap,
                f.significantScraps, levels);
}

void PrintFiguresOfTheFirstPlan() {
    const Solution& plan = g_solved.solutions.front();
    const std::vector<PaneCutTree> trees =
        CutTreesOfPlan(g_solved.job, plan, g_solved.state.bestPaneCount);
    const PlanFigures figures = FiguresOfPlan(g_solved.job, plan, trees);
    int deepest = 0;
    // figures.panes[k] and trees[k] describe the same pane. The index starts at 0 and the printed
    // number at 1, so trees[0] is "pane 1"; the plan's own line gets the largest level count of
    // its panes.
    for (std::size_t k = 0; k < trees.size(); ++k) {
        const std::string name = "pane " + std::to_string(k + 1);
        PrintFigures(name.c_str(), figures.panes[k], trees[k].levels);
        deepest = std::max(deepest, trees[k].levels);
    }
    PrintFigures("plan", figures.plan, deepest);
}

} // namespace

int main(int argc, char** argv) {
    std::string job = std::string(LUMISECT_BENCH_JOBS) + "/fixed-24.txt";
    float saw = 4;
    std::vector<char*> rest;
    // Starts at 0 so that the program name stays first in rest, where benchmark::Initialize
    // expects it. The two options of this program are taken out here, as the library does not know
    // them.
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--job=", 0) == 0) {
            job = argument.substr(6);
        } else if (argument.rfind("--saw=", 0) == 0) {
            // Both prefixes are 6 characters long, so "--saw=3.2" leaves "3.2".
            saw = std::strtof(argument.c_str() + 6, nullptr);
        } else {
            rest.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    Solve(job, saw);
    PrintFiguresOfTheFirstPlan();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
