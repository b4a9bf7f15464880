// The book of a stage searched on several threads (ParallelSearch.cpp tells how the search is
// shared out): its tasks in depth-first order, which of them wait, run or hold their leaves
// for the replay, and the replay of those leaves in that order through the optimizer's own
// leaf evaluation. The workers that search the tasks are in ParallelSearch.cpp.
#pragma once

#include "optimizer/exact/Optimizer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace lumisect {
namespace parallel {

// (panes, significant scraps) as one number that orders like the pair.
constexpr std::uint32_t PackClass(int panes, int significant) {
    return (static_cast<std::uint32_t>(panes) << 16) | static_cast<std::uint32_t>(significant);
}
constexpr int PanesOf(std::uint32_t packed) {
    return static_cast<int>(packed >> 16);
}
constexpr int SignificantOf(std::uint32_t packed) {
    return static_cast<int>(packed & 0xFFFF);
}
// Worse than every leaf: a task starts with no class of its own.
constexpr std::uint32_t kNoClass = PackClass(kMaxPanes + 1, 0xFFFF);

// How long an idle worker waits before it looks again, should no one wake it.
constexpr std::chrono::milliseconds kIdleWait{10};

constexpr std::size_t kNoTask = static_cast<std::size_t>(-1);

// The branch numbers (0 to 3) from the stage's root to each subtree root, depth-first.
struct TaskList {
    std::vector<std::uint8_t> branches;
    std::vector<std::size_t> starts{0};

    std::size_t Count() const { return starts.size() - 1; }
    void Add(const std::vector<std::uint8_t>& path) {
        branches.insert(branches.end(), path.begin(), path.end());
        starts.push_back(branches.size());
    }
};

struct PathLists {
    std::vector<Part> parts;
    std::vector<Scrap> scraps;
    std::vector<Placement> placements;
    std::uint8_t panesUsed = 0;

    SearchPath Path() { return SearchPath{&parts, &scraps, &placements, &panesUsed}; }
    void Reserve(std::size_t partCount) {
        parts.reserve(partCount);
        placements.reserve(placements.size() + partCount);
        scraps.reserve(scraps.size() + partCount + kMaxPanes + 1);
    }
};

// Leaves of one task's best class, in depth-first order.
struct LeafBuffer {
    struct Leaf {
        std::uint32_t scrapCount;
        std::uint32_t placementCount;
        std::uint8_t panesUsed;
        std::int16_t significant;
    };
    std::vector<Scrap> scraps;
    std::vector<Placement> placements;
    std::vector<Leaf> leaves;

    std::size_t Bytes() const {
        return scraps.size() * sizeof(Scrap) + placements.size() * sizeof(Placement) +
               leaves.size() * sizeof(Leaf);
    }
    void Clear() {
        scraps.clear();
        placements.clear();
        leaves.clear();
    }
};

} // namespace parallel

// Everything the workers of one stage share.
struct Optimizer::ParallelStage {
    using LeafBuffer = parallel::LeafBuffer;

    enum class TaskState : std::uint8_t { Waiting, Running, Finished };
    struct Task {
        std::vector<std::uint8_t> path; // branches from the stage's root
        // The subtree at the first rootLength branches, or when the path goes on, only what
        // comes after the leaf the path leads to: the rest of a task that was cut short.
        std::size_t rootLength = 0;
        // For each branch after the root: the branches after it at its node are someone else's.
        std::vector<std::uint8_t> givenAway;
        TaskState state = TaskState::Waiting;
        StageWorker* worker = nullptr;      // while it runs
        std::unique_ptr<LeafBuffer> leaves; // once finished, until replayed
        // Once finished: its leaves were sorted out against what the stage kept at this
        // version. None when it kept every leaf of its best class.
        std::optional<std::uint64_t> sortedOutAt;
        bool again = false; // to be searched once more, in order
        // Paths of the nodes it left the further branches of to others: from the stage's
        // root to the branch it was in at that node.
        std::vector<std::vector<std::uint8_t>> leftAfter;
    };
    // Tasks are disjoint subtrees, or a subtree and pieces given away from it, which come
    // after what it keeps: either way the order of their paths is their depth-first order.
    struct DepthFirst {
        const std::deque<Task>* tasks;
        bool operator()(std::size_t a, std::size_t b) const {
            return (*tasks)[a].path < (*tasks)[b].path;
        }
    };
    using TaskSet = std::set<std::size_t, DepthFirst>;

    Optimizer& optimizer;
    const parallel::PathLists& start;
    SearchSettings settings;
    std::size_t taskLimit; // bytes of leaves a running task holds back
    std::size_t heldLimit; // bytes of leaves the finished tasks hold back together

    // An intermediate stage: workers sort out their leaves from the start, so that what they
    // know of the plan kept lets them skip subtrees that cannot change it.
    const bool sortsOut;
    std::atomic<std::uint32_t> bestClass;
    std::atomic<std::uint64_t> searchedAgain{0};
    std::atomic<std::uint64_t> sortedOut{0};
    std::atomic<std::uint64_t> calls{0};
    std::atomic<std::uint64_t> skipped{0};
    std::atomic<std::uint64_t> skippedAsKept{0};
    std::atomic<std::uint64_t> subtreesGiven{0};
    std::atomic<std::uint64_t> cutShort{0};
    std::atomic<std::uint64_t> wentInOrder{0};
    std::atomic<bool> stopped{false};
    // A worker failed (ran out of memory) or could not start: the others end as at a stop,
    // and the stage's search throws the failure.
    std::atomic<bool> failed{false};
    // The stage goes on in depth-first order, one task at a time (see SequentialSwitch).
    std::atomic<bool> inOrder{false};
    SequentialSwitch switchRule;

    std::mutex recordMutex; // held while the optimizer records a leaf
    std::mutex bookMutex;   // guards everything below
    std::condition_variable changed;
    std::atomic<unsigned> idle{0}; // workers waiting for a task
    std::condition_variable turn;  // the next task to replay changed
    std::atomic<unsigned> turnWaiters{0};
    std::deque<Task> tasks; // a deque, so that a task stays where it is while others are added
    TaskSet unreplayed;     // every task not replayed yet; the first is the next to replay
    TaskSet waiting;
    TaskSet running;
    TaskSet finished; // finished and not replayed yet
    std::size_t heldBytes = 0;

    // The stage's first tasks are `t`, in its order.
    ParallelStage(Optimizer& o, const parallel::PathLists& s, const parallel::TaskList& t,
                  const SearchSettings& st, std::size_t limit, unsigned threads,
                  std::uint32_t initialClass, const SequentialSwitch& rule);

    bool StopRequested() const {
        return failed.load(std::memory_order_relaxed) ||
               (settings.stopRequest != nullptr &&
                settings.stopRequest->load(std::memory_order_relaxed));
    }

    // Wakes as many of the workers waiting for a task as there are new ones to take, or all.
    void Wake(std::size_t count);

    // A new waiting task. The book must be held.
    void AddTask(std::vector<std::uint8_t> path, std::size_t rootLength,
                 std::vector<std::uint8_t> givenAway = {});

    // The earliest waiting task, now running on `worker`; none if there is none, if the
    // finished tasks hold back too much and one of them comes before it, or if the stage goes
    // on in order and it is not the next to replay. The book must be held.
    std::size_t TakeTask(StageWorker* worker);

    // The task's leaves wait for their turn. The book must be held.
    void Finish(std::size_t index, std::unique_ptr<LeafBuffer> leaves);

    // Replays a task's leaves in their order; false when a stop request cut it short. A task
    // of the best class can hold a great many leaves, and a stop must not wait for them all
    // to be recorded.
    bool Replay(const LeafBuffer& buffer);

    // The next task to replay, if it has finished. The book must be held.
    bool NextIsFinishedLocked() const {
        return !unreplayed.empty() && tasks[*unreplayed.begin()].state == TaskState::Finished;
    }
    bool IsNext(std::size_t index) const {
        return !unreplayed.empty() && *unreplayed.begin() == index;
    }

    bool NextIsFinished() {
        const std::lock_guard book(bookMutex);
        return NextIsFinishedLocked();
    }

    // Replays every finished task that is next in order. One thread replays at a time; the
    // others go on searching, and the replaying thread looks once more after it lets go, so
    // that none is left behind.
    void ReplayFinished();
};

} // namespace lumisect
