// The staged depth-first search for guillotine cutting plans.
//
// Each placement puts a part into the top-left corner of a free rectangle and splits the rest
// into a right piece and a lower piece, with the saw width lost between the part and each
// piece. Fewer main panes is better; with as many panes, fewer significant scraps. Long part
// lists are solved in stages of about 22 weight each, largest parts first; a stage's best
// plan is frozen and the next stage continues on top of it.
#pragma once

#include "optimizer/CuttingJob.h"
#include "optimizer/Search.h"
#include "optimizer/exact/PathSearch.h"
#include "optimizer/exact/PlanStore.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumisect {

// The exact search's part of Optimize: sorts the parts and runs the staged search.
OptimizerResult OptimizeExact(const CuttingJob& job, OptimizerState& state, SolutionList& solutions,
                              const OptimizerParameters& parameters);

// The search behind Optimize, step by step for tests that look between the steps or into one.
class Optimizer {
public:
    // The optimizer works on the given job, state and list in place.
    Optimizer(const CuttingJob& job, OptimizerState& state, SolutionList& solutions,
              const OptimizerParameters& parameters = {});

    Optimizer(const Optimizer&) = delete;
    Optimizer& operator=(const Optimizer&) = delete;

    // Sorts allParts by descending area (stable).
    void SortPartsByArea();

    // The staged driver. Leaves the result in the list, bestPaneCount and solutionCount.
    OptimizerOutcome RunOptimizer();

    // One node of the search.
    void SearchPlacements();

    // One branch of a node: the part at partIndex into the scrap at scrapIndex.
    void PlacePart(std::uint16_t scrapIndex, std::uint16_t partIndex, bool verticalFirst,
                   bool asEntered);

    // A leaf: every part of the stage is placed.
    void EvaluateLeaf();

    // Open scraps whose area is greater than the job's scrap threshold.
    std::int16_t CountSignificantScraps() const;

    // Stores the current plan at its rank. `counted` says whether EvaluateLeaf counted it in
    // solutionCount, so that a duplicate takes back exactly what was added.
    void RecordSolution(bool counted);

    // Writes the plans recorded so far into the list, best first. RunOptimizer does this when
    // it completes; a stopped run leaves the list as it was, also when the stop comes while
    // the plans are written: then this returns false.
    bool PublishSolutions();

    bool Stopped() const { return m_bStopped; }
    // Whether the memory limit keeps the list shorter than the plans found (see
    // OptimizerParameters::memoryLimit).
    bool PlansCappedByMemory() const { return m_bCappedByMemory; }
    const SearchStatistics& Statistics() const { return m_statistics; }

private:
    using Engine = PathSearch<Optimizer>;
    friend Engine;
    struct ParallelStage;
    class StageWorker;

    // What the search asks of its sink (see PathSearch.h).
    bool AdmitsPane(int pane) const;
    bool LeavesCannotCount(int panes, int lowestSignificant) const;
    void Leaf(int significant, const LeafScraps& scraps);
    // Whether EvaluateLeaf might count or record a leaf of this class, or would drop it at once.
    bool LeafMayCount(int panes, int significant) const;
    // What an intermediate stage keeps, once this run's store holds it (see KeptView).
    bool KnowsKept(KeptView& view) const;
    static std::uint64_t KeptFingerprint(int panes, int significant,
                                         std::span<const Scrap> scraps);

    // A finished path: its lists, panes and significant scraps.
    struct LeafView {
        std::span<const Scrap> scraps;
        std::span<const Placement> placements;
        std::uint8_t panesUsed = 0;
        std::int16_t significant = 0;
    };
    void EvaluateLeaf(const LeafView& leaf);
    // The same for a leaf of the search on a path's placements, listing its scraps only when
    // the rules need them.
    void EvaluateLeaf(int panes, int significant, const LeafScraps& scraps,
                      std::span<const Placement> placements);
    void RecordSolution(const LeafView& leaf, bool counted);

    SearchSettings Settings() const;
    Engine& PreparedEngine();
    void ClearStored();
    void KeepWithinMemory();
    void ReserveSearchLists();
    void SearchStage();
    void SearchStageInParallel(unsigned threads);
    void FreezeBestPlan();
    std::vector<std::size_t> IntermediateStageEnds() const;
    void PublishBest() const;

    const CuttingJob& m_job;
    OptimizerState& m_state;
    SolutionList& m_solutions;
    const std::atomic<bool>* m_pStopRequest;
    bool m_bStopped = false;
    std::size_t m_nSolutionLimit;
    std::size_t m_nMemoryLimit;
    // The most plans the list of the best class takes: the solution limit, or fewer once the
    // memory limit was reached.
    std::size_t m_nPlanLimit;
    bool m_bCappedByMemory = false;
    // The plans of this run in rank order; the list receives them when the run completes.
    PlanStore m_store;
    bool m_bStoreHoldsList = false; // false until the store took over the list's plans
    std::uint64_t m_nStoreChanges = 0; // grows with every change of the store
    mutable std::uint64_t m_nFingerprintAt = ~std::uint64_t{0}; // the store change it is of
    mutable std::uint64_t m_nKeptFingerprint = 0;
    unsigned m_nThreads;
    SearchProgress* m_pProgress;
    std::size_t m_nBufferLimit;
    SequentialSwitch m_switch;
    SituationRule m_situations;
    std::uint64_t m_nNodeLimit;
    std::optional<Engine> m_engine; // the search on the state's lists, while one runs
    SearchStatistics m_statistics;

    // What an intermediate stage keeps, for threads that rank their leaves against it: the
    // version changes with every plan kept. Written while the optimizer records, read under
    // the mutex.
    struct KeptPlan {
        std::uint64_t version = 0;
        bool any = false; // no plan yet: every leaf of the stage is better
        std::uint8_t panes = 0;
        std::int16_t significant = 0;
        std::vector<Scrap> scraps;
    };
    std::mutex m_keptMutex;
    KeptPlan m_kept;
    void ForgetKept();
};

} // namespace lumisect
