// The book of a stage searched on several threads: which tasks wait, run or wait for the
// replay, and the replay in depth-first order (see ParallelStage.h).
#include "optimizer/exact/ParallelStage.h"

#include <span>
#include <utility>

namespace lumisect {

using parallel::kNoTask;
using parallel::PackClass;
using parallel::PathLists;
using parallel::TaskList;

Optimizer::ParallelStage::ParallelStage(Optimizer& o, const PathLists& s, const TaskList& t,
                                        const SearchSettings& st, std::size_t limit,
                                        unsigned threads, std::uint32_t initialClass,
                                        const SequentialSwitch& rule)
    : optimizer(o), start(s), settings(st), taskLimit(limit / threads), heldLimit(limit),
      sortsOut(o.m_state.stageMode),
      bestClass(initialClass), switchRule(rule), unreplayed(DepthFirst{&tasks}),
      waiting(DepthFirst{&tasks}), running(DepthFirst{&tasks}), finished(DepthFirst{&tasks}) {
    for (std::size_t i = 0; i < t.Count(); ++i) {
        std::vector<std::uint8_t> path(
            t.branches.begin() + static_cast<std::ptrdiff_t>(t.starts[i]),
            t.branches.begin() + static_cast<std::ptrdiff_t>(t.starts[i + 1]));
        const std::size_t length = path.size();
        AddTask(std::move(path), length);
    }
}

void Optimizer::ParallelStage::Wake(std::size_t count) {
    const unsigned waiters = idle.load();
    if (count >= waiters) {
        changed.notify_all();
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            changed.notify_one();
        }
    }
}

void Optimizer::ParallelStage::AddTask(std::vector<std::uint8_t> path, std::size_t rootLength,
                                       std::vector<std::uint8_t> givenAway) {
    const std::size_t index = tasks.size();
    Task& task = tasks.emplace_back();
    task.path = std::move(path);
    task.rootLength = rootLength;
    task.givenAway = std::move(givenAway);
    unreplayed.insert(index);
    waiting.insert(index);
}

std::size_t Optimizer::ParallelStage::TakeTask(StageWorker* worker) {
    // A task to search again passes its leaves straight on: only as the next to replay.
    auto taken = waiting.begin();
    while (taken != waiting.end() && tasks[*taken].again && !IsNext(*taken)) {
        ++taken;
    }
    if (taken == waiting.end()) {
        return kNoTask;
    }
    const std::size_t index = *taken;
    if (inOrder.load() && !IsNext(index)) {
        return kNoTask;
    }
    if (heldBytes >= heldLimit && !finished.empty() &&
        tasks[*finished.begin()].path < tasks[index].path) {
        return kNoTask;
    }
    waiting.erase(taken);
    running.insert(index);
    tasks[index].state = TaskState::Running;
    tasks[index].worker = worker;
    return index;
}

void Optimizer::ParallelStage::Finish(std::size_t index, std::unique_ptr<LeafBuffer> leaves) {
    Task& task = tasks[index];
    heldBytes += leaves ? leaves->Bytes() : 0;
    task.leaves = std::move(leaves);
    task.state = TaskState::Finished;
    task.worker = nullptr;
    running.erase(index);
    finished.insert(index);
}

bool Optimizer::ParallelStage::Replay(const LeafBuffer& buffer) {
    std::size_t scrapAt = 0;
    std::size_t placementAt = 0;
    for (const LeafBuffer::Leaf& leaf : buffer.leaves) {
        if (StopRequested()) {
            stopped = true;
            return false;
        }
        // A leaf of a worse class than one found anywhere can change nothing that lasts:
        // that better leaf was replayed already, or its first will be, and will clear the
        // list. So it is passed over.
        if (PackClass(leaf.panesUsed, leaf.significant) <=
            bestClass.load(std::memory_order_relaxed)) {
            optimizer.EvaluateLeaf(
                LeafView{std::span(buffer.scraps).subspan(scrapAt, leaf.scrapCount),
                         std::span(buffer.placements).subspan(placementAt, leaf.placementCount),
                         leaf.panesUsed, leaf.significant});
        }
        scrapAt += leaf.scrapCount;
        placementAt += leaf.placementCount;
    }
    return true;
}

void Optimizer::ParallelStage::ReplayFinished() {
    while (NextIsFinished()) {
        std::unique_lock record(recordMutex, std::try_to_lock);
        if (!record.owns_lock()) {
            return;
        }
        for (;;) {
            std::unique_ptr<LeafBuffer> buffer;
            std::size_t index = kNoTask;
            bool again = false;
            {
                const std::lock_guard book(bookMutex);
                if (!NextIsFinishedLocked()) {
                    break;
                }
                index = *unreplayed.begin();
                Task& task = tasks[index];
                if (task.sortedOutAt && *task.sortedOutAt != optimizer.m_kept.version) {
                    // Sorted out against a kept plan that has changed since.
                    heldBytes -= task.leaves ? task.leaves->Bytes() : 0;
                    task.leaves.reset();
                    task.sortedOutAt.reset();
                    task.again = true;
                    task.state = TaskState::Waiting;
                    finished.erase(index);
                    waiting.insert(index);
                    again = true;
                } else {
                    buffer = std::move(task.leaves);
                }
            }
            if (again) {
                ++searchedAgain;
                Wake(1);
                break;
            }
            if (buffer && !Replay(*buffer)) {
                changed.notify_all();
                return; // stopped: this task and the ones after it stay unreplayed
            }
            // Only a waiting task next in order, or the end of the pressure on the
            // buffers, lets a waiting worker go on.
            std::size_t released = 0;
            {
                const std::lock_guard book(bookMutex);
                const bool pressed = heldBytes >= heldLimit;
                heldBytes -= buffer ? buffer->Bytes() : 0;
                unreplayed.erase(index);
                finished.erase(index);
                if (pressed && heldBytes < heldLimit) {
                    released = waiting.size();
                } else if (!unreplayed.empty() &&
                           tasks[*unreplayed.begin()].state == TaskState::Waiting) {
                    released = 1;
                }
            }
            Wake(released);
            if (turnWaiters.load() > 0) {
                turn.notify_all();
            }
        }
    }
}

} // namespace lumisect
