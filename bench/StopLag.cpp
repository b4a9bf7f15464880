// How long the ranked search takes to end after a stop request, as Cancel in the program asks
// for one: the milliseconds from the request to the return of Optimize, with everything the
// run holds given back.
//
//   build/native/bench/stop_lag FILE SAW THREADS SECONDS
//
// The stop comes SECONDS after the search reached its last stage (whose store of equal plans
// grows until the memory limit); bench/plan-memory runs it on its long list.
#include "optimizer/JobFill.h"
#include "optimizer/Search.h"
#include "partlist/PartListFile.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    using namespace lumisect;
    using Clock = std::chrono::steady_clock;
    if (argc != 5) {
        std::fputs("usage: stop_lag FILE SAW THREADS SECONDS\n", stderr);
        return 2;
    }
    const PartListReadResult read = ReadPartListFile(argv[1], 1000, 1000);
    if (read.error != PartListError::None || read.content.parts.empty()) {
        std::fprintf(stderr, "stop_lag: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<PartRow> rows;
    for (const PartListEntry& part : read.content.parts) {
        rows.push_back(PartRow{part.width, part.height, part.rotationAllowed});
    }
    CuttingJob job;
    OptimizerState state;
    FillJob(rows,
            JobSettings{
                read.content.mainWidth, read.content.mainHeight, {std::strtof(argv[2], nullptr)}},
            job, state);
    SolutionList solutions;
    std::atomic<bool> stop{false};
    SearchProgress progress;
    OptimizerParameters parameters;
    parameters.threads = static_cast<unsigned>(std::atoi(argv[3]));
    parameters.stopRequest = &stop;
    parameters.progress = &progress;
    std::atomic<bool> ended{false};
    Clock::time_point endedAt;
    OptimizerOutcome outcome = OptimizerOutcome::Completed;
    std::thread run([&] {
        outcome = Optimize(job, state, solutions, parameters).outcome;
        endedAt = Clock::now();
        ended = true;
    });
    while (!ended && (progress.stageCount == 0 || progress.stage < progress.stageCount)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const Clock::time_point lastStage = Clock::now();
    while (!ended && Clock::now() - lastStage < std::chrono::duration<double>(std::atof(argv[4]))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const Clock::time_point stoppedAt = Clock::now();
    stop = true;
    run.join();
    if (outcome != OptimizerOutcome::Stopped) {
        std::puts("the run ended before the stop");
        return 0;
    }
    std::printf("%.1f ms from the stop to the end of the run\n",
                std::chrono::duration<double, std::milli>(endedAt - stoppedAt).count());
    return 0;
}
