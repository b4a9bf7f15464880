// A stage searched on several threads with exactly the sequential result.
//
// The list a stage leaves depends only on the leaves of its best (panes, significant scraps)
// class, taken in depth-first order: every better leaf clears the list and starts again. So
// the tree is cut into subtrees, the tasks, kept in one list in depth-first order, and workers
// search them in any order. A worker keeps only the leaves of the best class of its own task,
// in order, and shares the best class found anywhere so that every worker can cut off paths
// that are worse. Finished tasks are replayed in list order through the very same leaf
// evaluation and recording as the sequential search.
//
// The tree is uneven, so the list changes while the workers run. A worker without a task asks
// the earliest running one for work; that one gives away the branches it has not tried yet at
// its shallowest node, as new tasks right behind its own. A worker whose leaves outgrow its
// share passes them straight on when its task is the next to replay; otherwise it ends its
// task with what it holds, what comes after its last leaf becomes a task right behind it, and
// it takes the earliest task that is waiting. Once the finished tasks hold back as much as the
// buffer limit allows, workers take only tasks that come before all of them, and a full one
// waits for its turn instead, so that the replay catches up.
//
// An intermediate stage keeps one plan, which a leaf replaces only when it is of a better
// class or ranks before it, so most of its leaves change nothing. There a worker starts each
// task from a copy of what the stage keeps and its version, follows how the task's own leaves
// would change it, and keeps only the leaves that would. Its task is replayed only if the
// version is still the same then; otherwise the task is searched once more as the next in
// order, its leaves passed straight on, leaving out what it gave away.
//
// When the best class is so common that the leaves to copy and replay cost more than the
// threads gain, the final stage goes on in order: each worker ends its task at its next leaf as
// above, and from then on only the next task to replay is taken, and its leaves are passed
// straight on, so the search runs one task at a time in depth-first order as on one thread.
#include "optimizer/Optimizer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace lumisect {
namespace {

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

// Subtrees at least this many per thread to start with; the rest is split while they run.
constexpr std::size_t kTasksPerThread = 48;
// Past this many the first split gains nothing but replay work.
constexpr std::size_t kMaxTasks = 1 << 16;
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

// The split follows the search exactly but cuts nothing, so that every subtree the search
// could enter is a task.
struct SplitSink {
    bool AdmitsPane(int pane) const { return pane <= kMaxPanes; }
    bool LeavesCannotCount(int, int) const { return false; }
    void Leaf(int, const LeafScraps&) {}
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

void Split(PathSearch<SplitSink>& engine, PathLists& lists, std::size_t depth,
           std::vector<std::uint8_t>& path, TaskList& tasks) {
    if (depth == 0 || lists.parts.empty()) {
        tasks.Add(path);
        return;
    }
    const BranchChoice choice = engine.Choose(false);
    if (!choice.found) {
        if (engine.CanOpenPane()) {
            const std::uint8_t panes = lists.panesUsed;
            engine.OpenPane();
            Split(engine, lists, depth, path, tasks);
            engine.ClosePane();
            lists.panesUsed = panes;
        }
        return;
    }
    for (std::uint8_t branch = 0; branch < 4; ++branch) {
        if (!PathSearch<SplitSink>::Applies(choice, branch)) {
            continue;
        }
        path.push_back(branch);
        const PlacementUndo undo =
            engine.Apply(choice.scrapIndex, choice.partIndex, branch % 2 == 0, branch < 2);
        const std::uint8_t panes = lists.panesUsed;
        Split(engine, lists, depth - 1, path, tasks);
        lists.panesUsed = panes;
        engine.Undo(undo);
        path.pop_back();
    }
}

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

} // namespace

// Everything the workers of one stage share.
struct Optimizer::ParallelStage {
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
        // Its leaves were sorted out against what the stage kept at this version.
        bool sortedOut = false;
        std::uint64_t keptVersion = 0;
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
    const PathLists& start;
    SearchSettings settings;
    std::size_t taskLimit; // bytes of leaves a running task holds back
    std::size_t heldLimit; // bytes of leaves the finished tasks hold back together

    const bool sortsOut; // an intermediate stage: workers sort out their leaves
    const std::size_t steadyReplays; // see replaysSinceChange
    std::atomic<std::uint32_t> bestClass;
    std::atomic<std::uint64_t> searchedAgain{0};
    std::atomic<std::uint64_t> sortedOut{0};
    // Tasks replayed since the kept plan last changed. Sorting out pays once it changes
    // seldom: every change makes the tasks sorted out against the plan before search again.
    std::atomic<std::size_t> replaysSinceChange{0};
    std::atomic<std::uint64_t> calls{0};
    std::atomic<std::uint64_t> subtreesGiven{0};
    std::atomic<std::uint64_t> cutShort{0};
    std::atomic<std::uint64_t> wentInOrder{0};
    std::atomic<bool> stopped{false};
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

    ParallelStage(Optimizer& o, const PathLists& s, const TaskList& t, const SearchSettings& st,
                  std::size_t limit, unsigned threads, std::uint32_t initialClass,
                  const SequentialSwitch& rule)
        : optimizer(o), start(s), settings(st), taskLimit(limit / threads), heldLimit(limit),
          sortsOut(o.m_state.stageMode), steadyReplays(std::size_t{4} * threads),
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

    bool StopRequested() const {
        return settings.stopRequest != nullptr &&
               settings.stopRequest->load(std::memory_order_relaxed);
    }

    // Wakes as many of the workers waiting for a task as there are new ones to take, or all.
    void Wake(std::size_t count) {
        const unsigned waiters = idle.load();
        if (count >= waiters) {
            changed.notify_all();
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                changed.notify_one();
            }
        }
    }

    // A new waiting task. The book must be held.
    void AddTask(std::vector<std::uint8_t> path, std::size_t rootLength,
                 std::vector<std::uint8_t> givenAway = {}) {
        const std::size_t index = tasks.size();
        Task& task = tasks.emplace_back();
        task.path = std::move(path);
        task.rootLength = rootLength;
        task.givenAway = std::move(givenAway);
        unreplayed.insert(index);
        waiting.insert(index);
    }

    // The earliest waiting task, now running on `worker`; none if there is none, if the
    // finished tasks hold back too much and one of them comes before it, or if the stage goes
    // on in order and it is not the next to replay. The book must be held.
    std::size_t TakeTask(StageWorker* worker) {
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

    // The task's leaves wait for their turn. The book must be held.
    void Finish(std::size_t index, std::unique_ptr<LeafBuffer> leaves) {
        Task& task = tasks[index];
        heldBytes += leaves ? leaves->Bytes() : 0;
        task.leaves = std::move(leaves);
        task.state = TaskState::Finished;
        task.worker = nullptr;
        running.erase(index);
        finished.insert(index);
    }

    // Replays a task's leaves in their order; false when a stop request cut it short. A task
    // of the best class can hold a great many leaves, and a stop must not wait for them all
    // to be recorded.
    bool Replay(const LeafBuffer& buffer) {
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
                optimizer.EvaluateLeaf(LeafView{
                    std::span(buffer.scraps).subspan(scrapAt, leaf.scrapCount),
                    std::span(buffer.placements).subspan(placementAt, leaf.placementCount),
                    leaf.panesUsed, leaf.significant});
            }
            scrapAt += leaf.scrapCount;
            placementAt += leaf.placementCount;
        }
        return true;
    }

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
    void ReplayFinished() {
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
                    if (task.sortedOut && task.keptVersion != optimizer.m_kept.version) {
                        // Sorted out against a kept plan that has changed since.
                        heldBytes -= task.leaves ? task.leaves->Bytes() : 0;
                        task.leaves.reset();
                        task.sortedOut = false;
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
                const std::uint64_t version = optimizer.m_kept.version;
                if (buffer && !Replay(*buffer)) {
                    changed.notify_all();
                    return; // stopped: this task and the ones after it stay unreplayed
                }
                replaysSinceChange =
                    optimizer.m_kept.version == version ? replaysSinceChange.load() + 1 : 0;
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
};

class Optimizer::StageWorker {
public:
    explicit StageWorker(ParallelStage& stage)
        : m_stage(stage), m_lists(stage.start), m_engine(stage.settings, m_lists.Path(), *this) {
        m_lists.Reserve(stage.start.parts.size());
    }

    void Run() {
        for (;;) {
            if (!NextTask()) {
                break;
            }
            RunTask();
            if (m_bStopped) {
                m_stage.stopped = true;
                m_stage.changed.notify_all();
                break;
            }
        }
        m_stage.calls += m_engine.Calls();
    }

    std::uint64_t RepeatedLeaves() const { return m_nRepeats; }

    // The sink of the worker's search.
    bool AdmitsPane(int pane) const { return pane <= PanesOf(m_stage.bestClass.load()); }

    bool LeavesCannotCount(int panes, int lowestSignificant) const {
        const std::uint32_t best = m_stage.bestClass.load(std::memory_order_relaxed);
        // Worse than a plan found anywhere; or, after a plan of this task without a
        // significant scrap, not kept by the rules anyway.
        return (panes == PanesOf(best) && lowestSignificant > SignificantOf(best)) ||
               (panes == PanesOf(m_localClass) && SignificantOf(m_localClass) == 0);
    }

    // Someone is out of work: give away the branches not tried yet at the shallowest node
    // that has any, or wait for a node that has.
    void AtNode(PathSearch<StageWorker>& engine) {
        // Searching a task again, it gives nothing away: what it could give might be what it
        // gave the first time, which is a task of its own already.
        if (m_bSearchingAgain) {
            LeaveWhatWasLeft(engine);
            return;
        }
        if (!m_bAskedForWork.load(std::memory_order_relaxed)) {
            return;
        }
        if (GiveAway(engine, false)) {
            m_bAskedForWork.store(false, std::memory_order_relaxed);
        }
    }

    void Leaf(int significant, const LeafScraps& scraps) {
        TakeLeaf(significant, scraps);
        if (!m_bHandingOver && !m_engine.Stopped() &&
            m_stage.inOrder.load(std::memory_order_relaxed)) {
            EndTask(false);
        }
    }

private:
    void TakeLeaf(int significant, const LeafScraps& leafScraps) {
        const std::uint32_t leafClass = PackClass(m_lists.panesUsed, significant);
        if (leafClass > m_stage.bestClass.load(std::memory_order_relaxed) ||
            leafClass > m_localClass) {
            return;
        }
        if (leafClass < m_localClass) {
            m_localClass = leafClass;
            m_bLocalClassHasLeaf = false;
            m_buffer.Clear();
            m_bHasLast = false;
            std::uint32_t best = m_stage.bestClass.load();
            while (leafClass < best && !m_stage.bestClass.compare_exchange_weak(best, leafClass)) {
            }
            if (SearchProgress* progress = m_stage.optimizer.m_pProgress;
                progress != nullptr && leafClass < best) {
                progress->bestPanes = PanesOf(leafClass);
                progress->bestScraps = SignificantOf(leafClass);
            }
        } else if (significant == 0 && m_bLocalClassHasLeaf) {
            return; // only the first plan without a significant scrap is kept
        }
        m_bLocalClassHasLeaf = true;
        if (!m_bHandingOver && m_bSortingOut && !ChangesKept(leafClass, significant, leafScraps)) {
            return;
        }
        // Passed straight on, a leaf is evaluated as on one thread: there is nothing to save.
        if (m_bHandingOver) {
            if (m_record.owns_lock()) {
                m_stage.optimizer.EvaluateLeaf(m_lists.panesUsed, significant, leafScraps,
                                               m_lists.placements);
            } else {
                const std::lock_guard record(m_stage.recordMutex);
                m_stage.optimizer.EvaluateLeaf(m_lists.panesUsed, significant, leafScraps,
                                               m_lists.placements);
            }
            return;
        }
        const std::span<const Scrap> scraps = leafScraps();
        if (RepeatsLastLeaf(scraps)) {
            ++m_nRepeats;
            return;
        }
        ++m_nPassedOn;

        m_buffer.scraps.insert(m_buffer.scraps.end(), scraps.begin(), scraps.end());
        m_buffer.placements.insert(m_buffer.placements.end(), m_lists.placements.begin(),
                                   m_lists.placements.end());
        m_buffer.leaves.push_back(
            LeafBuffer::Leaf{static_cast<std::uint32_t>(scraps.size()),
                             static_cast<std::uint32_t>(m_lists.placements.size()),
                             m_lists.panesUsed, static_cast<std::int16_t>(significant)});
        if (m_buffer.Bytes() > m_stage.taskLimit) {
            EndTask(true);
        } else if (SwitchesToOrder()) {
            m_stage.inOrder.store(true);
            ++m_stage.wentInOrder;
        }
    }

    // Whether this worker's leaves are so many of its nodes that copying and replaying them
    // costs more than the other threads gain.
    bool SwitchesToOrder() const {
        const SequentialSwitch& rule = m_stage.switchRule;
        const std::uint64_t calls = m_engine.Calls();
        return !m_stage.sortsOut && !m_stage.inOrder.load(std::memory_order_relaxed) &&
               calls >= rule.fromNodes &&
               static_cast<double>(m_nPassedOn) > rule.leavesPerNode * static_cast<double>(calls);
    }
    // Whether the leaf would change what the stage keeps, after the leaves of the task before
    // it that would, as the optimizer records it: a better class, or one that ranks before
    // the kept plan (see EvaluateLeaf and RecordSolution). Then it is what the stage keeps.
    bool ChangesKept(std::uint32_t leafClass, int significant, const LeafScraps& scraps) {
        if (leafClass > m_keptClass ||
            (leafClass == m_keptClass &&
             (significant == 0 || scraps.RankAgainst(m_keptPlan) != PlanRank::Before))) {
            return false;
        }
        m_keptClass = leafClass;
        const std::span<const Scrap> list = scraps();
        m_keptPlan.assign(list.begin(), list.end());
        return true;
    }

    // What the stage keeps now, to sort the task's leaves out against.
    void TakeKept() {
        Optimizer& optimizer = m_stage.optimizer;
        const std::lock_guard kept(optimizer.m_keptMutex);
        m_nKeptVersion = optimizer.m_kept.version;
        m_keptClass = optimizer.m_kept.any
                          ? PackClass(optimizer.m_kept.panes, optimizer.m_kept.significant)
                          : kNoClass;
        m_keptPlan = optimizer.m_kept.scraps;
    }

    // Searching a task once more: the branches it left to others the first time are left
    // out again, after the branch it was in at each such node.
    void LeaveWhatWasLeft(PathSearch<StageWorker>& engine) {
        const std::span<const PathFrame> frames = engine.Frames();
        if (frames.empty() || m_leftAfter.empty()) {
            return;
        }
        m_here.assign(m_path.begin(), m_path.begin() + static_cast<std::ptrdiff_t>(m_nRoot));
        for (const PathFrame& frame : frames) {
            m_here.push_back(frame.branch);
        }
        if (std::find(m_leftAfter.begin(), m_leftAfter.end(), m_here) != m_leftAfter.end()) {
            engine.LeaveBranchesAfter(frames.size() - 1);
        }
    }

    // A leaf of the class with the same scrap areas as the one passed on just before it is
    // ranked the same against every plan, and right after that one: it can only be a
    // duplicate of a kept plan, or rank where that one did and count as one more plan of an
    // intermediate stage, whose count is not kept. So only the first is passed on.
    bool RepeatsLastLeaf(std::span<const Scrap> scraps) {
        const bool same = m_bHasLast && m_lastAreas.size() == scraps.size() &&
                          std::equal(scraps.begin(), scraps.end(), m_lastAreas.begin(),
                                     [](const Scrap& s, double area) { return s.area == area; });
        if (!same) {
            m_lastAreas.clear();
            for (const Scrap& scrap : scraps) {
                m_lastAreas.push_back(scrap.area);
            }
            m_bHasLast = true;
        }
        return same;
    }

    // Takes the earliest task that may run, asking the running ones for work meanwhile;
    // false when every task has finished or the stage was stopped.
    bool NextTask() {
        std::unique_lock book(m_stage.bookMutex);
        for (;;) {
            if (m_stage.stopped.load() || m_stage.StopRequested()) {
                m_bStopped = true;
                return false;
            }
            const std::size_t task = m_stage.TakeTask(this);
            if (task != kNoTask) {
                m_nTask = task;
                m_path = m_stage.tasks[task].path;
                m_nRoot = m_stage.tasks[task].rootLength;
                m_givenAway = m_stage.tasks[task].givenAway;
                m_leftAfter = m_stage.tasks[task].leftAfter;
                // In order, the task taken is the next to replay and stays so until it ends.
                m_bStreamFromStart = m_stage.inOrder.load() || m_stage.tasks[task].again;
                return true;
            }
            if (m_stage.waiting.empty() && m_stage.running.empty()) {
                return false;
            }
            if (!m_stage.inOrder.load()) {
                AskForWork();
            }
            ++m_stage.idle;
            m_stage.changed.wait_for(book, kIdleWait);
            --m_stage.idle;
        }
    }

    // Asks the earliest running task that has not been asked yet. The book must be held.
    void AskForWork() {
        for (const std::size_t index : m_stage.running) {
            StageWorker* worker = m_stage.tasks[index].worker;
            if (worker != this && !worker->m_bAskedForWork.load(std::memory_order_relaxed)) {
                worker->m_bAskedForWork.store(true, std::memory_order_relaxed);
                return;
            }
        }
    }

    // Makes new tasks of the branches not tried yet (see PathSearch::GiveAway), right behind
    // this one; false when there was none.
    bool GiveAway(PathSearch<StageWorker>& engine, bool all) {
        const bool gave = engine.GiveAway(all, [this](std::span<const PathFrame> frames,
                                                      std::size_t depth, std::uint8_t branch) {
            std::vector<std::uint8_t> path(m_path.begin(),
                                           m_path.begin() + static_cast<std::ptrdiff_t>(m_nRoot));
            for (std::size_t i = 0; i < depth; ++i) {
                path.push_back(frames[i].branch);
            }
            path.push_back(branch);
            m_given.push_back(std::move(path));
            // Remembered, should the task be searched again.
            std::vector<std::uint8_t> left(m_path.begin(),
                                           m_path.begin() + static_cast<std::ptrdiff_t>(m_nRoot));
            for (std::size_t i = 0; i <= depth; ++i) {
                left.push_back(frames[i].branch);
            }
            if (std::find(m_leftAfter.begin(), m_leftAfter.end(), left) == m_leftAfter.end()) {
                m_leftAfter.push_back(std::move(left));
            }
        });
        if (gave) {
            {
                const std::lock_guard book(m_stage.bookMutex);
                m_stage.subtreesGiven += m_given.size();
                for (std::vector<std::uint8_t>& path : m_given) {
                    const std::size_t length = path.size();
                    m_stage.AddTask(std::move(path), length);
                }
            }
            m_stage.Wake(m_given.size());
            m_given.clear();
        }
        return gave;
    }

    // The task holds back as many leaves as it may (`full`), or the stage goes on in order.
    // When it is the next to replay, it replays them and passes every further leaf straight
    // on; otherwise it ends here, and what comes after this leaf becomes a task of its own,
    // right behind it.
    void EndTask(bool full) {
        bool next = false;
        {
            std::unique_lock book(m_stage.bookMutex);
            next = m_stage.IsNext(m_nTask);
            // A task that sorts its leaves out cannot be cut short, since it could not be
            // searched again in part: it goes back to be searched again whole, in order.
            if (full && !next && m_bSortingOut) {
                m_bPutBack = true;
                m_engine.Abandon();
                return;
            }
            // With the finished tasks holding back all they may, nothing is gained by ending
            // this one: it waits for its turn.
            if (full && !next && m_stage.heldBytes + m_buffer.Bytes() > m_stage.heldLimit) {
                ++m_stage.turnWaiters;
                while (!m_stage.IsNext(m_nTask) && !m_stage.StopRequested()) {
                    m_stage.turn.wait_for(book, kIdleWait);
                }
                --m_stage.turnWaiters;
                if (m_stage.StopRequested()) {
                    m_bStopped = true;
                    m_engine.Abandon();
                    return;
                }
                next = true;
            }
        }
        if (next) {
            const std::lock_guard record(m_stage.recordMutex);
            if (m_bSortingOut && m_nKeptVersion != m_stage.optimizer.m_kept.version) {
                // Sorted out against a kept plan that has changed since: from the start again.
                m_bSearchAgain = true;
                m_engine.Abandon();
                return;
            }
            m_bSortingOut = false;
            if (!m_stage.Replay(m_buffer)) {
                m_bStopped = true;
                m_engine.Abandon();
                return;
            }
            m_buffer.Clear();
            m_bHandingOver = true;
            return;
        }
        ++m_stage.cutShort;
        if (m_engine.HasUntried()) {
            std::vector<std::uint8_t> path(m_path.begin(),
                                           m_path.begin() + static_cast<std::ptrdiff_t>(m_nRoot));
            std::vector<std::uint8_t> givenAway;
            for (const PathFrame& frame : m_engine.Frames()) {
                path.push_back(frame.branch);
                givenAway.push_back(frame.givenAway ? 1 : 0);
            }
            {
                const std::lock_guard book(m_stage.bookMutex);
                m_stage.AddTask(std::move(path), m_nRoot, std::move(givenAway));
            }
            m_stage.Wake(1);
        }
        m_engine.Abandon();
    }

    // Follows the branches from the stage's root to the task's root, then searches it, or
    // what comes after the leaf where it was cut short.
    void RunTask() {
        m_bPutBack = false;
        m_bSearchAgain = false;
        m_bSearchingAgain = m_bStreamFromStart && !m_leftAfter.empty();
        for (;;) {
            SearchTask();
            if (m_bPutBack && !m_stage.StopRequested()) {
                PutBack();
                return;
            }
            if (!m_bSearchAgain) {
                break;
            }
            m_bSearchAgain = false;
            m_bStreamFromStart = true;
            m_bSearchingAgain = true;
            ++m_stage.searchedAgain;
        }
        if (m_bStopped || (m_engine.Stopped() && m_stage.StopRequested())) {
            m_bStopped = true;
            return;
        }

        bool last = false;
        {
            const std::lock_guard book(m_stage.bookMutex);
            std::unique_ptr<LeafBuffer> leaves;
            if (!m_bHandingOver && !m_buffer.leaves.empty()) {
                leaves = std::make_unique<LeafBuffer>(std::move(m_buffer));
                m_buffer = LeafBuffer{};
            }
            ParallelStage::Task& task = m_stage.tasks[m_nTask];
            task.sortedOut = m_bSortingOut && !m_bHandingOver;
            m_stage.sortedOut += task.sortedOut ? 1 : 0;
            task.keptVersion = m_nKeptVersion;
            task.again = false;
            task.leftAfter = std::move(m_leftAfter);
            m_leftAfter.clear();
            m_stage.Finish(m_nTask, std::move(leaves));
            last = m_stage.waiting.empty() && m_stage.running.empty();
        }
        if (last) {
            m_stage.changed.notify_all();
        }
        m_stage.ReplayFinished();
    }

    // The running task waits again, to be searched again as the next in order.
    void PutBack() {
        m_bPutBack = false;
        m_buffer.Clear();
        {
            const std::lock_guard book(m_stage.bookMutex);
            ParallelStage::Task& task = m_stage.tasks[m_nTask];
            task.state = ParallelStage::TaskState::Waiting;
            task.worker = nullptr;
            task.again = true;
            task.leftAfter = std::move(m_leftAfter);
            m_leftAfter.clear();
            m_stage.running.erase(m_nTask);
            m_stage.waiting.insert(m_nTask);
        }
        ++m_stage.searchedAgain;
        m_stage.Wake(1);
    }

    // The search of RunTask, once.
    void SearchTask() {
        m_lists.parts = m_stage.start.parts;
        m_lists.scraps = m_stage.start.scraps;
        m_lists.placements = m_stage.start.placements;
        m_lists.panesUsed = m_stage.start.panesUsed;
        m_engine.Resume();
        m_engine.Recount();
        m_localClass = kNoClass;
        m_bLocalClassHasLeaf = false;
        m_bHandingOver = m_bStreamFromStart;
        m_bSortingOut = m_stage.sortsOut && !m_bStreamFromStart &&
                        m_stage.replaysSinceChange.load() >= m_stage.steadyReplays;
        if (m_bSortingOut) {
            TakeKept();
        }
        m_buffer.Clear();
        m_bHasLast = false;

        bool alive = true;
        for (std::size_t i = 0; alive && i < m_nRoot; ++i) {
            BranchChoice choice = m_engine.Choose(false);
            while (!choice.found && alive) {
                alive = m_engine.CanOpenPane();
                if (alive) {
                    m_engine.OpenPane();
                    choice = m_engine.Choose(false);
                }
            }
            if (alive) {
                const int branch = m_path[i];
                m_engine.Apply(choice.scrapIndex, choice.partIndex, branch % 2 == 0, branch < 2);
            }
        }
        // A task taken in order is the next to replay until it ends, so no one else records
        // meanwhile and it keeps the recording to itself.
        if (m_bStreamFromStart) {
            m_record = std::unique_lock(m_stage.recordMutex);
        }
        if (alive && m_nRoot < m_path.size()) {
            m_engine.SearchAfter(std::span(m_path).subspan(m_nRoot), m_givenAway);
        } else if (alive) {
            m_engine.Search();
        }
        if (m_record.owns_lock()) {
            m_record.unlock();
        }
    }

    ParallelStage& m_stage;
    PathLists m_lists;
    PathSearch<StageWorker> m_engine;
    LeafBuffer m_buffer;
    std::size_t m_nTask = 0;
    std::vector<std::uint8_t> m_path;      // of the running task, from the stage's root
    std::vector<std::uint8_t> m_givenAway; // of a task that was cut short, see Task
    std::size_t m_nRoot = 0;               // its first m_nRoot branches lead to its root
    std::vector<std::vector<std::uint8_t>> m_given;
    std::atomic<bool> m_bAskedForWork{false};
    std::uint64_t m_nRepeats = 0;
    std::uint64_t m_nPassedOn = 0; // leaves kept or passed on, over every task of the stage
    bool m_bStreamFromStart = false;
    std::unique_lock<std::mutex> m_record; // held by a task taken in order while it searches
    std::uint32_t m_localClass = kNoClass;
    bool m_bLocalClassHasLeaf = false;
    std::vector<double> m_lastAreas; // of the leaf passed on last in this task and class
    bool m_bHasLast = false;
    bool m_bHandingOver = false;
    bool m_bStopped = false;
    // Sorting out against what the stage kept at m_nKeptVersion: what the task's leaves
    // would make of it so far.
    bool m_bSortingOut = false;
    std::uint64_t m_nKeptVersion = 0;
    std::uint32_t m_keptClass = kNoClass;
    std::vector<Scrap> m_keptPlan;
    bool m_bSearchAgain = false;   // the version changed before the task's turn
    bool m_bPutBack = false;       // its leaves outgrew its share before its turn
    bool m_bSearchingAgain = false; // leaving out the branches in m_leftAfter
    std::vector<std::vector<std::uint8_t>> m_leftAfter; // see Task
    std::vector<std::uint8_t> m_here;
};

void Optimizer::SearchStageInParallel(unsigned threads) {
    PathLists start;
    start.parts = m_state.remainingParts;
    start.scraps = m_state.openScraps;
    start.placements = m_state.placements;
    start.panesUsed = m_state.panesUsed;
    const SearchSettings settings = Settings();

    // Cut deeper until there are enough subtrees for every thread.
    TaskList tasks;
    {
        PathLists scratch = start;
        scratch.Reserve(start.parts.size());
        SplitSink sink;
        PathSearch<SplitSink> engine(settings, scratch.Path(), sink);
        engine.Recount();
        std::vector<std::uint8_t> path;
        for (std::size_t depth = 1;; ++depth) {
            TaskList deeper;
            Split(engine, scratch, depth, path, deeper);
            tasks = std::move(deeper);
            if (tasks.Count() >= kTasksPerThread * threads || tasks.Count() >= kMaxTasks ||
                depth >= start.parts.size()) {
                break;
            }
        }
    }

    ForgetKept();
    ParallelStage stage(*this, start, tasks, settings, m_nBufferLimit, threads,
                        PackClass(m_state.bestPaneCount, m_state.bestScrapCount), m_switch);
    std::vector<std::thread> pool;
    std::vector<std::unique_ptr<StageWorker>> workers;
    for (unsigned i = 0; i < threads; ++i) {
        workers.push_back(std::make_unique<StageWorker>(stage));
    }
    for (unsigned i = 0; i < threads; ++i) {
        pool.emplace_back([&worker = *workers[i]] { worker.Run(); });
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
    m_statistics.searchCalls += stage.calls.load();
    m_statistics.subtreesGivenAway += stage.subtreesGiven.load();
    m_statistics.tasksCutShort += stage.cutShort.load();
    m_statistics.stagesInOrder += stage.wentInOrder.load();
    m_statistics.tasksSearchedAgain += stage.searchedAgain.load();
    m_statistics.tasksSortedOut += stage.sortedOut.load();
    for (const auto& worker : workers) {
        m_statistics.repeatedLeaves += worker->RepeatedLeaves();
    }
    m_bStopped = stage.stopped.load() || !stage.unreplayed.empty();
}

} // namespace lumisect
