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
#include "optimizer/exact/ParallelStage.h"
#include "optimizer/SearchThreads.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <utility>
#include <vector>

namespace lumisect {

using parallel::kIdleWait;
using parallel::kNoClass;
using parallel::kNoTask;
using parallel::LeafBuffer;
using parallel::PackClass;
using parallel::PanesOf;
using parallel::PathLists;
using parallel::SignificantOf;
using parallel::TaskList;

namespace {

// Subtrees at least this many per thread to start with; the rest is split while they run.
constexpr std::size_t kTasksPerThread = 48;
// Past this many the first split gains nothing but replay work.
constexpr std::size_t kMaxTasks = 1 << 16;

// The split follows the search exactly but cuts nothing, so that every subtree the search
// could enter is a task.
struct SplitSink {
    bool AdmitsPane(int pane) const { return pane <= kMaxPanes; }
    bool LeavesCannotCount(int, int) const { return false; }
    void Leaf(int, const LeafScraps&) {}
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

} // namespace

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
        m_stage.skipped += m_engine.SkippedSituations();
        m_stage.skippedAsKept += m_engine.SkippedAsKept();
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
        if (m_pass == Pass::Again) {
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

    // What the stage keeps, where this worker knows it: what it sorts its leaves out against,
    // or the optimizer's own while it passes its leaves straight on holding the recording.
    bool KnowsKept(KeptView& view) const {
        if (m_use == LeafUse::PassOn) {
            return m_record.owns_lock() && m_stage.optimizer.KnowsKept(view);
        }
        if (m_use != LeafUse::SortOut) {
            return false;
        }
        if (m_nFingerprintAt != m_nKeptChanges) {
            m_nKeptFingerprint = m_keptClass == kNoClass
                                     ? 0
                                     : Optimizer::KeptFingerprint(PanesOf(m_keptClass),
                                                                  SignificantOf(m_keptClass),
                                                                  m_keptPlan);
            m_nFingerprintAt = m_nKeptChanges;
        }
        view.fingerprint = m_nKeptFingerprint;
        view.changes = m_nKeptChanges;
        return true;
    }

    void Leaf(int significant, const LeafScraps& scraps) {
        TakeLeaf(significant, scraps);
        if (m_use != LeafUse::PassOn && !m_engine.Stopped() &&
            m_stage.inOrder.load(std::memory_order_relaxed)) {
            EndTask(false);
        }
    }

private:
    // How the worker searches the task it took.
    enum class Pass : std::uint8_t {
        Shared,  // beside the other workers, in any order: its leaves wait for the replay
        InOrder, // as the next to replay, from its start, passing its leaves straight on
        Again,   // the same, searched once more: it gives nothing away and leaves out what it
                 // left to others the first time
    };
    // What becomes of a leaf of the best class of the task so far.
    enum class LeafUse : std::uint8_t {
        Keep,    // kept for the replay
        SortOut, // kept only if it would change what the stage keeps (an intermediate stage)
        PassOn,  // evaluated at once, as on one thread: the task is the next to replay
    };
    // How one search of the task ended.
    enum class TaskEnd : std::uint8_t {
        Searched,    // it ran its course, unless a stop request broke the search off
        CutShort,    // at a leaf: what comes after it is a task of its own (see EndTask)
        PutBack,     // its sorted-out leaves outgrew its share before its turn: it waits to be
                     // searched again, whole, as the next in order
        SearchAgain, // its turn came after what it sorted its leaves out against had changed:
                     // it is searched again at once, in order
        Stopped,     // by a stop request
    };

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
        if (m_use == LeafUse::SortOut && !ChangesKept(leafClass, significant, leafScraps)) {
            return;
        }
        // Passed straight on, a leaf is evaluated as on one thread: there is nothing to save.
        if (m_use == LeafUse::PassOn) {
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
        ++m_nKeptChanges;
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
        ++m_nKeptChanges;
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
                const ParallelStage::Task& taken = m_stage.tasks[task];
                m_nTask = task;
                m_path = taken.path;
                m_nRoot = taken.rootLength;
                m_givenAway = taken.givenAway;
                m_leftAfter = taken.leftAfter;
                // In order, the task taken is the next to replay and stays so until it ends.
                if (!m_stage.inOrder.load() && !taken.again) {
                    m_pass = Pass::Shared;
                } else {
                    m_pass = m_leftAfter.empty() ? Pass::InOrder : Pass::Again;
                }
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
            if (full && !next && m_use == LeafUse::SortOut) {
                m_end = TaskEnd::PutBack;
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
                    m_end = TaskEnd::Stopped;
                    m_engine.Abandon();
                    return;
                }
                next = true;
            }
        }
        if (next) {
            const std::lock_guard record(m_stage.recordMutex);
            if (m_use == LeafUse::SortOut && m_nKeptVersion != m_stage.optimizer.m_kept.version) {
                // Sorted out against a kept plan that has changed since: from the start again.
                m_end = TaskEnd::SearchAgain;
                m_engine.Abandon();
                return;
            }
            if (!m_stage.Replay(m_buffer)) {
                m_end = TaskEnd::Stopped;
                m_engine.Abandon();
                return;
            }
            m_buffer.Clear();
            m_use = LeafUse::PassOn;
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
        m_end = TaskEnd::CutShort;
        m_engine.Abandon();
    }

    // Follows the branches from the stage's root to the task's root, then searches it, or
    // what comes after the leaf where it was cut short.
    void RunTask() {
        TaskEnd end = SearchTask();
        while (end == TaskEnd::SearchAgain) {
            m_pass = Pass::Again;
            ++m_stage.searchedAgain;
            end = SearchTask();
        }
        if (end == TaskEnd::PutBack && !m_stage.StopRequested()) {
            PutBack();
            return;
        }
        if (end == TaskEnd::Stopped || (m_engine.Stopped() && m_stage.StopRequested())) {
            m_bStopped = true;
            return;
        }

        bool last = false;
        {
            const std::lock_guard book(m_stage.bookMutex);
            std::unique_ptr<LeafBuffer> leaves;
            if (m_use != LeafUse::PassOn && !m_buffer.leaves.empty()) {
                leaves = std::make_unique<LeafBuffer>(std::move(m_buffer));
                m_buffer = LeafBuffer{};
            }
            ParallelStage::Task& task = m_stage.tasks[m_nTask];
            task.sortedOutAt.reset();
            if (m_use == LeafUse::SortOut) {
                task.sortedOutAt = m_nKeptVersion;
                ++m_stage.sortedOut;
            }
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
    TaskEnd SearchTask() {
        m_lists.parts = m_stage.start.parts;
        m_lists.scraps = m_stage.start.scraps;
        m_lists.placements = m_stage.start.placements;
        m_lists.panesUsed = m_stage.start.panesUsed;
        m_engine.Resume();
        m_engine.Recount();
        m_localClass = kNoClass;
        m_bLocalClassHasLeaf = false;
        m_end = TaskEnd::Searched;
        if (m_pass != Pass::Shared) {
            m_use = LeafUse::PassOn;
        } else if (m_stage.sortsOut) {
            m_use = LeafUse::SortOut;
            TakeKept();
        } else {
            m_use = LeafUse::Keep;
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
        if (m_pass != Pass::Shared) {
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
        return m_end;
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
    Pass m_pass = Pass::Shared;
    LeafUse m_use = LeafUse::Keep;
    TaskEnd m_end = TaskEnd::Searched;     // of the search running now, once EndTask ended it
    std::unique_lock<std::mutex> m_record; // held by a task taken in order while it searches
    std::uint32_t m_localClass = kNoClass;
    bool m_bLocalClassHasLeaf = false;
    std::vector<double> m_lastAreas; // of the leaf passed on last in this task and class
    bool m_bHasLast = false;
    bool m_bStopped = false; // the stage was stopped: the worker takes no further task
    // Sorting out against what the stage kept at m_nKeptVersion: what the task's leaves
    // would make of it so far.
    std::uint64_t m_nKeptVersion = 0;
    std::uint32_t m_keptClass = kNoClass;
    std::vector<Scrap> m_keptPlan;
    std::uint64_t m_nKeptChanges = 0; // of m_keptClass and m_keptPlan, see KeptView
    mutable std::uint64_t m_nFingerprintAt = ~std::uint64_t{0};
    mutable std::uint64_t m_nKeptFingerprint = 0;
    std::vector<std::vector<std::uint8_t>> m_leftAfter; // see Task
    std::vector<std::uint8_t> m_here;
};

void Optimizer::SearchStageInParallel(unsigned threads) {
    PathLists start;
    start.parts = m_state.remainingParts;
    start.scraps = m_state.openScraps;
    start.placements = m_state.placements;
    start.panesUsed = m_state.panesUsed;
    SearchSettings settings = Settings();
    // The threads share one table of situations, with the whole budget.
    std::unique_ptr<SituationTable> situations;
    if (settings.situations != SituationRule::Off) {
        situations = std::make_unique<SituationTable>(SituationTable::BucketsFor(kSituationBytes),
                                                      true);
    }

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
    settings.sharedSituations = situations.get();
    ParallelStage stage(*this, start, tasks, settings, m_nBufferLimit, threads,
                        PackClass(m_state.bestPaneCount, m_state.bestScrapCount), m_switch);
    std::vector<std::unique_ptr<StageWorker>> workers;
    for (unsigned i = 0; i < threads; ++i) {
        workers.push_back(std::make_unique<StageWorker>(stage));
    }
    {
        SearchThreads pool([&stage] {
            stage.failed = true;
            stage.changed.notify_all();
            stage.turn.notify_all();
        });
        for (unsigned i = 0; i < threads; ++i) {
            pool.Start([&worker = *workers[i]] { worker.Run(); });
        }
        pool.Join();
    }
    m_statistics.searchCalls += stage.calls.load();
    m_statistics.situationsSkipped += stage.skipped.load();
    m_statistics.situationsSkippedAsKept += stage.skippedAsKept.load();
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
