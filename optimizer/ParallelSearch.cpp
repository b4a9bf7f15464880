// A stage searched on several threads with exactly the sequential result.
//
// The list a stage leaves depends only on the leaves of its best (panes, significant scraps)
// class, taken in depth-first order: every better leaf clears the list and starts again. So
// the tree is cut at a fixed depth into subtrees, numbered in depth-first order, and workers
// search them in any order. A worker keeps only the leaves of the best class of its own
// subtree, in order, and shares the best class found anywhere so that every worker can cut
// off paths that are worse. Finished subtrees are then replayed in their depth-first order
// through the very same leaf evaluation and recording as the sequential search. A worker
// whose buffer outgrows its share waits until its subtree is the next to replay and then
// hands its leaves over one by one.
#include "optimizer/Optimizer.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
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

// Subtrees at least this many per thread, so that uneven ones even out.
constexpr std::size_t kTasksPerThread = 48;
// Past this many the split gains nothing but replay work.
constexpr std::size_t kMaxTasks = 1 << 16;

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
    bool MayPrune(int) const { return false; }
    bool LeavesCannotCount(int, int) const { return false; }
    void Leaf(int) {}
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

// Leaves of one subtree's best class, in depth-first order.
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
    Optimizer& optimizer;
    const PathLists& start;
    const TaskList& tasks;
    SearchSettings settings;
    std::size_t bufferLimit;

    std::atomic<std::size_t> nextTask{0};
    std::atomic<std::uint32_t> bestClass;
    std::atomic<std::uint64_t> calls{0};
    std::atomic<bool> stopped{false};

    std::mutex recordMutex; // held while the optimizer records a leaf
    std::mutex bookMutex;   // guards everything below
    std::condition_variable replayed;
    std::size_t nextToReplay = 0;
    std::vector<std::unique_ptr<LeafBuffer>> finished; // by task, until replayed
    std::vector<std::uint8_t> isFinished;

    ParallelStage(Optimizer& o, const PathLists& s, const TaskList& t, const SearchSettings& st,
                  std::size_t limit, std::uint32_t initialClass)
        : optimizer(o), start(s), tasks(t), settings(st), bufferLimit(limit),
          bestClass(initialClass), finished(t.Count()), isFinished(t.Count(), 0) {}

    bool StopRequested() const {
        return settings.stopRequest != nullptr &&
               settings.stopRequest->load(std::memory_order_relaxed);
    }

    // Replays a subtree's leaves in their order; false when a stop request cut it short. A
    // subtree of the best class can hold a great many leaves, and a stop must not wait for
    // them all to be recorded.
    bool Replay(const LeafBuffer& buffer) {
        std::size_t scrapAt = 0;
        std::size_t placementAt = 0;
        for (const LeafBuffer::Leaf& leaf : buffer.leaves) {
            if (StopRequested()) {
                stopped = true;
                return false;
            }
            optimizer.EvaluateLeaf(
                LeafView{std::span(buffer.scraps).subspan(scrapAt, leaf.scrapCount),
                         std::span(buffer.placements).subspan(placementAt, leaf.placementCount),
                         leaf.panesUsed, leaf.significant});
            scrapAt += leaf.scrapCount;
            placementAt += leaf.placementCount;
        }
        return true;
    }

    bool NextIsFinished() {
        const std::lock_guard book(bookMutex);
        return nextToReplay < isFinished.size() && isFinished[nextToReplay];
    }

    // Replays every finished subtree that is next in order. One thread replays at a time;
    // the others leave their subtrees and go on searching, and the replaying thread looks
    // once more after it lets go, so that none is left behind.
    void ReplayFinished() {
        while (NextIsFinished()) {
            std::unique_lock record(recordMutex, std::try_to_lock);
            if (!record.owns_lock()) {
                return;
            }
            for (;;) {
                std::unique_ptr<LeafBuffer> buffer;
                {
                    const std::lock_guard book(bookMutex);
                    if (nextToReplay >= isFinished.size() || !isFinished[nextToReplay]) {
                        break;
                    }
                    buffer = std::move(finished[nextToReplay]);
                }
                if (buffer && !Replay(*buffer)) {
                    return; // stopped: this subtree and the ones after it stay unreplayed
                }
                {
                    const std::lock_guard book(bookMutex);
                    ++nextToReplay;
                }
                replayed.notify_all();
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
            const std::size_t task = m_stage.nextTask.fetch_add(1);
            if (task >= m_stage.tasks.Count() || m_stage.stopped.load()) {
                break;
            }
            RunTask(task);
            if (m_engine.Stopped() || m_bStopped) {
                m_stage.stopped = true;
                break;
            }
        }
        m_stage.calls += m_engine.Calls();
    }

    // The sink of the worker's search.
    bool AdmitsPane(int pane) const { return pane <= PanesOf(m_stage.bestClass.load()); }

    bool MayPrune(int panes) const {
        return panes == PanesOf(m_stage.bestClass.load(std::memory_order_relaxed)) ||
               panes == PanesOf(m_localClass);
    }

    bool LeavesCannotCount(int panes, int lowestSignificant) const {
        const std::uint32_t best = m_stage.bestClass.load(std::memory_order_relaxed);
        // Worse than a plan found anywhere; or, after a plan of this subtree without a
        // significant scrap, not kept by the rules anyway.
        return (panes == PanesOf(best) && lowestSignificant > SignificantOf(best)) ||
               (panes == PanesOf(m_localClass) && SignificantOf(m_localClass) == 0);
    }

    void Leaf(int significant) {
        const std::uint32_t leafClass = PackClass(m_lists.panesUsed, significant);
        if (leafClass > m_stage.bestClass.load(std::memory_order_relaxed) ||
            leafClass > m_localClass) {
            return;
        }
        if (leafClass < m_localClass) {
            m_localClass = leafClass;
            m_bLocalClassHasLeaf = false;
            m_buffer.Clear();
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

        if (m_bHandingOver) {
            const std::lock_guard record(m_stage.recordMutex);
            m_stage.optimizer.EvaluateLeaf(LeafView{m_lists.scraps, m_lists.placements,
                                                    m_lists.panesUsed,
                                                    static_cast<std::int16_t>(significant)});
            return;
        }
        m_buffer.scraps.insert(m_buffer.scraps.end(), m_lists.scraps.begin(), m_lists.scraps.end());
        m_buffer.placements.insert(m_buffer.placements.end(), m_lists.placements.begin(),
                                   m_lists.placements.end());
        m_buffer.leaves.push_back(
            LeafBuffer::Leaf{static_cast<std::uint32_t>(m_lists.scraps.size()),
                             static_cast<std::uint32_t>(m_lists.placements.size()),
                             m_lists.panesUsed, static_cast<std::int16_t>(significant)});
        if (m_buffer.Bytes() > m_stage.bufferLimit) {
            HandOver();
        }
    }

private:
    // Waits until this subtree is the next to replay, replays what it holds and passes every
    // further leaf straight on.
    void HandOver() {
        {
            std::unique_lock book(m_stage.bookMutex);
            while (m_stage.nextToReplay != m_nTask) {
                if (m_stage.StopRequested()) {
                    m_bStopped = true;
                    return;
                }
                m_stage.replayed.wait_for(book, std::chrono::milliseconds(20));
            }
        }
        const std::lock_guard record(m_stage.recordMutex);
        if (!m_stage.Replay(m_buffer)) {
            m_bStopped = true;
            return;
        }
        m_buffer.Clear();
        m_bHandingOver = true;
    }

    // Follows the branches from the stage's root to the subtree root, then searches it.
    void RunTask(std::size_t task) {
        m_nTask = task;
        m_lists.parts = m_stage.start.parts;
        m_lists.scraps = m_stage.start.scraps;
        m_lists.placements = m_stage.start.placements;
        m_lists.panesUsed = m_stage.start.panesUsed;
        m_engine.Recount();
        m_localClass = kNoClass;
        m_bLocalClassHasLeaf = false;
        m_bHandingOver = false;
        m_buffer.Clear();

        bool alive = true;
        for (std::size_t i = m_stage.tasks.starts[task];
             alive && i < m_stage.tasks.starts[task + 1]; ++i) {
            BranchChoice choice = m_engine.Choose(false);
            while (!choice.found && alive) {
                alive = m_engine.CanOpenPane();
                if (alive) {
                    m_engine.OpenPane();
                    choice = m_engine.Choose(false);
                }
            }
            if (alive) {
                const int branch = m_stage.tasks.branches[i];
                m_engine.Apply(choice.scrapIndex, choice.partIndex, branch % 2 == 0, branch < 2);
            }
        }
        if (alive) {
            m_engine.Search();
        }
        if (m_engine.Stopped() || m_bStopped) {
            return;
        }

        {
            const std::lock_guard book(m_stage.bookMutex);
            if (!m_bHandingOver && !m_buffer.leaves.empty()) {
                m_stage.finished[task] = std::make_unique<LeafBuffer>(std::move(m_buffer));
                m_buffer = LeafBuffer{};
            }
            m_stage.isFinished[task] = 1;
        }
        m_stage.ReplayFinished();
    }

    ParallelStage& m_stage;
    PathLists m_lists;
    PathSearch<StageWorker> m_engine;
    LeafBuffer m_buffer;
    std::size_t m_nTask = 0;
    std::uint32_t m_localClass = kNoClass;
    bool m_bLocalClassHasLeaf = false;
    bool m_bHandingOver = false;
    bool m_bStopped = false;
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

    ParallelStage stage(*this, start, tasks, settings, m_nBufferLimit / threads,
                        PackClass(m_state.bestPaneCount, m_state.bestScrapCount));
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
    m_bStopped = stage.stopped.load() || stage.nextToReplay != tasks.Count();
}

} // namespace lumisect
