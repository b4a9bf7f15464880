// What the threads of one fewest-panes run share: its start, its limits and stop, the lower
// bound, the step at which a thread reached it, and the live figures it publishes.
#pragma once

#include "optimizer/CuttingJob.h"
#include "optimizer/Search.h"
#include "optimizer/TimeLimit.h"
#include "optimizer/fewest/Packer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

namespace lumisect::fewest {

using Clock = std::chrono::steady_clock;

inline constexpr std::uint64_t kNoStep = std::numeric_limits<std::uint64_t>::max();

struct SharedRun {
    // The clock started now and the parameters' limits, stop request and progress taken.
    void Start(const OptimizerParameters& parameters) {
        start = Clock::now();
        limited = CappedTimeLimit(parameters.timeLimit) > 0;
        if (limited) {
            deadline = TimeLimitDeadline(start, parameters.timeLimit);
        }
        iterationLimit = parameters.iterationLimit;
        stopRequest = parameters.stopRequest;
        progress = parameters.progress;
    }

    Clock::time_point start;
    Clock::time_point deadline;
    bool limited = false;
    std::uint64_t iterationLimit = 0;
    int lowerBound = 0;
    const std::atomic<bool>* stopRequest = nullptr;
    SearchProgress* progress = nullptr;
    // The earliest step at which some thread reached the lower bound: no thread goes past it,
    // so that the threads' plans at that step decide, whichever thread got there first.
    std::atomic<std::uint64_t> boundStep{kNoStep};
    std::atomic<bool> timeUp{false};
    std::atomic<std::uint64_t> steps{0};
    std::mutex publishMutex;
    // The least-cost search: the cost of the plan the live figures show; below 0 before one.
    double publishedCost = -1;
};

// Whether a stop or the time limit ended the run; the first thread to see it tells the others.
inline bool Ended(SharedRun& run) {
    if (run.timeUp.load(std::memory_order_relaxed)) {
        return true;
    }
    if ((run.stopRequest != nullptr && run.stopRequest->load(std::memory_order_relaxed)) ||
        (run.limited && Clock::now() >= run.deadline)) {
        run.timeUp = true;
        return true;
    }
    return false;
}

// Shows a plan with these panes and significant scraps, found after these seconds, when it is
// better than the one shown.
inline void Publish(SharedRun& run, int panes, int scraps, double seconds) {
    if (run.progress == nullptr) {
        return;
    }
    const std::lock_guard lock(run.publishMutex);
    const int shown = run.progress->bestPanes.load();
    if (shown == 0 || panes < shown ||
        (panes == shown && scraps < run.progress->bestScraps.load())) {
        run.progress->bestPanes = panes;
        run.progress->bestScraps = scraps;
        run.progress->bestFoundMilliseconds = static_cast<std::int64_t>(seconds * 1000);
    }
}

// The state's parts sorted by descending area, as the exact search takes them, and as the
// packings take them.
inline std::vector<Item> ItemsByArea(OptimizerState& state) {
    SortPartsByArea(state);
    std::vector<Item> items;
    items.reserve(state.allParts.size());
    for (const Part& part : state.allParts) {
        items.push_back(Item{part.order, part.width, part.height, part.rotationAllowed != 0,
                             static_cast<double>(part.width) * part.height});
    }
    return items;
}

} // namespace lumisect::fewest
