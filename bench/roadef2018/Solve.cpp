// Solves one batch of the glass-table challenge with the program's own search and writes the
// challenge's solution file. Prints one line: the sheets, the objective (the sheets' area less
// the last one's residual less the parts' area) and the seconds from start to the file.
//
//   roadef_solve DIR NAME OUT.csv [--time-limit S] [--threads N] [--iterations N] [--seed N]
//
// The search is the fewest-panes mode (on this stock the plan of least cost) for S seconds
// (default 60) on N threads (default 4); --iterations bounds its improvement steps per thread,
// which makes a run of a given seed and thread count the same every time.
#include "ChallengeFiles.h"

#include "optimizer/Search.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace lumisect;

bool ReadNumber(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && value >= 0;
}

} // namespace

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    if (argc < 4) {
        std::fprintf(stderr, "usage: roadef_solve DIR NAME OUT.csv [--time-limit S] [--threads N] "
                             "[--iterations N] [--seed N]\n");
        return 2;
    }
    OptimizerParameters parameters;
    parameters.mode = SearchMode::FewestPanes;
    parameters.timeLimit = 60;
    parameters.threads = 4;
    for (int a = 4; a < argc; a += 2) {
        const std::string flag = argv[a];
        double value = 0;
        if (a + 1 >= argc || !ReadNumber(argv[a + 1], value)) {
            std::fprintf(stderr, "roadef_solve: %s needs a number of 0 or more\n", flag.c_str());
            return 2;
        }
        if (flag == "--time-limit") {
            parameters.timeLimit = value;
        } else if (flag == "--threads") {
            parameters.threads = static_cast<unsigned>(value);
        } else if (flag == "--iterations") {
            parameters.iterationLimit = static_cast<std::uint64_t>(value);
        } else if (flag == "--seed") {
            parameters.seed = static_cast<std::uint64_t>(value);
        } else {
            std::fprintf(stderr, "roadef_solve: unknown argument %s\n", flag.c_str());
            return 2;
        }
    }
    try {
        roadef::Batch batch = roadef::ReadBatch(argv[1], argv[2]);
        SolutionList plans;
        const OptimizerResult result = Optimize(batch.job, batch.state, plans, parameters);
        if (result.outcome != OptimizerOutcome::Completed || plans.empty()) {
            std::fprintf(stderr, "roadef_solve: %s: the search found no plan\n", argv[2]);
            return 3;
        }
        const Solution& plan = plans.front();
        if (!plan.unplaced.empty()) {
            std::fprintf(stderr, "roadef_solve: %s: the plan leaves %zu parts out\n", argv[2],
                         plan.unplaced.size());
            return 3;
        }
        roadef::WriteFileWhole(argv[3], roadef::SolutionText(batch, plan));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("sheets %d objective %.0f seconds %.3f\n", roadef::SheetsOfPlan(plan),
                    roadef::Objective(batch, plan), seconds);
    } catch (const roadef::ChallengeError& error) {
        std::fprintf(stderr, "roadef_solve: %s\n", error.what());
        return 3;
    }
    return 0;
}
