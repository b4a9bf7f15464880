#include "optimizer/exact/Optimizer.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace lumisect {
namespace {

constexpr double kFixedPartWeight = 1.0;
constexpr double kTurnablePartWeight = 1.4;
// A stage closes once its weight sum exceeds this...
constexpr float kStageWeightLimit = 22.0f;
// ...but never with fewer than this many parts after it.
constexpr std::size_t kPartsAfterStage = 2;
constexpr std::int16_t kInitialScrapCount = 32000;

} // namespace

OptimizerResult OptimizeExact(const CuttingJob& job, OptimizerState& state, SolutionList& solutions,
                              const OptimizerParameters& parameters) {
    Optimizer optimizer(job, state, solutions, parameters);
    optimizer.SortPartsByArea();
    const OptimizerOutcome outcome = optimizer.RunOptimizer();
    return OptimizerResult{outcome, optimizer.Statistics(),
                           outcome == OptimizerOutcome::Completed &&
                               optimizer.PlansCappedByMemory()};
}

std::size_t PlansMemory(const OptimizerParameters& parameters) {
    // The search's own budgets: its table of situations, and on several threads the leaves
    // that finished subtrees hold back together and the share each running thread holds back;
    // and what the rest of the process takes (the job, the program or the command line around
    // the search: some 25 MB measured on a 1600-part list).
    constexpr std::size_t kProcessBytes = std::size_t{32} << 20;
    const std::size_t working = kSituationBytes + kProcessBytes +
                                (parameters.threads > 1 ? 2 * parameters.bufferLimit : 0);
    const std::size_t limit = parameters.memoryLimit;
    return limit - std::min(working, limit - limit / 4);
}

Optimizer::Optimizer(const CuttingJob& job, OptimizerState& state, SolutionList& solutions,
                     const OptimizerParameters& parameters)
    : m_job(job), m_state(state), m_solutions(solutions), m_pStopRequest(parameters.stopRequest),
      m_nSolutionLimit(std::clamp<std::size_t>(parameters.solutionLimit, 1, kMaxSolutions)),
      m_nMemoryLimit(PlansMemory(parameters)), m_nPlanLimit(m_nSolutionLimit),
      m_nThreads(std::max(1u, parameters.threads)), m_pProgress(parameters.progress),
      m_nBufferLimit(parameters.bufferLimit), m_switch(parameters.sequentialSwitch),
      m_situations(parameters.situations), m_nNodeLimit(parameters.nodeLimit) {}

void Optimizer::SortPartsByArea() {
    lumisect::SortPartsByArea(m_state);
}

void Optimizer::ReserveSearchLists() {
    // Every placement removes one scrap and adds at most two, every pane adds one: with the
    // capacity reserved here no node of the search allocates.
    const std::size_t parts = m_state.allParts.size();
    m_state.remainingParts.reserve(parts);
    m_state.placements.reserve(parts);
    m_state.openScraps.reserve(m_state.openScraps.size() + parts + kMaxPanes + 1);
}

std::vector<std::size_t> Optimizer::IntermediateStageEnds() const {
    // A stage closes once its weight sum, kept as a float, exceeds 22, but never with fewer
    // than two parts after it.
    const std::vector<Part>& parts = m_state.allParts;
    std::vector<std::size_t> ends;
    float weight = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        weight = ToFloat(static_cast<double>(weight) +
                         (parts[k].rotationAllowed ? kTurnablePartWeight : kFixedPartWeight));
        if (weight > kStageWeightLimit && k + kPartsAfterStage < parts.size()) {
            weight = 0;
            ends.push_back(k);
        }
    }
    return ends;
}

OptimizerOutcome Optimizer::RunOptimizer() {
    m_bStopped = false;
    m_statistics = {};
    m_nPlanLimit = m_nSolutionLimit;
    m_bCappedByMemory = false;
    ReserveSearchLists();
    if (m_store.Size() == 0) {
        m_store.Share({}, {}); // nothing is frozen yet
    }

    const std::vector<Part>& parts = m_state.allParts;
    const std::vector<std::size_t> ends = IntermediateStageEnds();
    if (m_pProgress != nullptr) {
        m_pProgress->stageCount = static_cast<int>(ends.size() + 1);
    }
    m_state.remainingParts.clear();
    std::size_t next = 0;
    for (std::size_t stage = 0; stage <= ends.size(); ++stage) {
        const bool intermediate = stage < ends.size();
        const std::size_t end = intermediate ? ends[stage] + 1 : parts.size();
        m_state.remainingParts.insert(m_state.remainingParts.end(),
                                      parts.begin() + static_cast<std::ptrdiff_t>(next),
                                      parts.begin() + static_cast<std::ptrdiff_t>(end));
        next = end;
        m_state.stageMode = intermediate;
        if (!intermediate && stage > 0) {
            // Every plan of the last stage starts from the frozen plan: the store keeps its
            // lists once.
            m_store.Share(m_state.openScraps, m_state.placements);
        }
        m_statistics.stageSizes.push_back(m_state.remainingParts.size());
        if (m_pProgress != nullptr) {
            m_pProgress->stage = static_cast<int>(stage + 1);
            m_pProgress->bestPanes = 0;
        }
        SearchStage();
        if (m_bStopped) {
            return OptimizerOutcome::Stopped;
        }
        if (m_state.solutionCount == 0) {
            ClearStored();
            ClearSolutions(m_solutions);
            return OptimizerOutcome::TooManyPanes;
        }
        if (intermediate) {
            FreezeBestPlan();
        }
    }
    if (!PublishSolutions()) {
        m_bStopped = true;
        return OptimizerOutcome::Stopped;
    }
    return OptimizerOutcome::Completed;
}

void Optimizer::FreezeBestPlan() {
    m_state.panesUsed = m_state.bestPaneCount;
    m_state.bestPaneCount = kMaxPanes;
    m_state.bestScrapCount = kInitialScrapCount;
    m_state.solutionCount = 0;
    m_state.remainingParts.clear();
    m_state.openScraps.clear();
    m_state.placements.clear();
    const std::span<const Scrap> scraps = m_store.Scraps(0);
    const std::span<const Placement> placements = m_store.Placements(0);
    m_state.openScraps.insert(m_state.openScraps.end(), scraps.begin(), scraps.end());
    m_state.placements.insert(m_state.placements.end(), placements.begin(), placements.end());
    ClearStored();
}

SearchSettings Optimizer::Settings() const {
    return SearchSettings{
        m_job.MainPane().width, m_job.MainPane().height, m_job.SawWidth(), m_job.ScrapThreshold(),
        m_pStopRequest, m_pProgress != nullptr ? &m_pProgress->searchCalls : nullptr, m_situations,
        SituationTable::BucketsFor(kSituationBytes), nullptr,
        // What is left of the limit after the stages before.
        m_nNodeLimit == 0 ? 0
                          : m_nNodeLimit - std::min(m_nNodeLimit - 1, m_statistics.searchCalls)};
}

void Optimizer::PublishBest() const {
    if (m_pProgress != nullptr) {
        m_pProgress->bestPanes = m_state.bestPaneCount;
        m_pProgress->bestScraps = m_state.bestScrapCount;
    }
}

Optimizer::Engine& Optimizer::PreparedEngine() {
    if (!m_engine) {
        const SearchPath path{&m_state.remainingParts, &m_state.openScraps, &m_state.placements,
                              &m_state.panesUsed};
        m_engine.emplace(Settings(), path, *this);
        m_engine->Recount();
    }
    return *m_engine;
}

void Optimizer::SearchStage() {
    // A handful of parts is searched sooner than threads are started.
    constexpr std::size_t kSmallestParallelStage = 8;
    if (m_nThreads > 1 && m_state.remainingParts.size() >= kSmallestParallelStage) {
        SearchStageInParallel(m_nThreads);
        return;
    }
    m_engine.reset();
    Engine& engine = PreparedEngine();
    engine.Search();
    m_statistics.searchCalls += engine.Calls();
    m_statistics.situationsSkipped += engine.SkippedSituations();
    m_statistics.situationsSkippedAsKept += engine.SkippedAsKept();
    m_bStopped = engine.Stopped();
    m_engine.reset();
}

void Optimizer::SearchPlacements() {
    Engine& engine = PreparedEngine();
    engine.Recount();
    engine.Search();
    m_bStopped = engine.Stopped();
}

void Optimizer::PlacePart(std::uint16_t scrapIndex, std::uint16_t partIndex, bool verticalFirst,
                          bool asEntered) {
    Engine& engine = PreparedEngine();
    engine.Recount();
    const PlacementUndo undo = engine.Apply(scrapIndex, partIndex, verticalFirst, asEntered);
    const std::uint8_t panesUsed = m_state.panesUsed;
    engine.Search();
    m_state.panesUsed = panesUsed;
    engine.Undo(undo);
    m_bStopped = engine.Stopped();
}

bool Optimizer::AdmitsPane(int pane) const {
    return pane <= m_state.bestPaneCount;
}

bool Optimizer::LeavesCannotCount(int panes, int lowestSignificant) const {
    // With as many panes as the best plan no leaf below can have fewer; it counts only with at
    // most bestScrapCount significant scraps, and not at all when that is 0.
    return panes == m_state.bestPaneCount &&
           (m_state.bestScrapCount == 0 || lowestSignificant > m_state.bestScrapCount);
}

void Optimizer::Leaf(int significant, const LeafScraps& scraps) {
    EvaluateLeaf(m_state.panesUsed, significant, scraps, m_state.placements);
}

void Optimizer::EvaluateLeaf(int panes, int significant, const LeafScraps& scraps,
                             std::span<const Placement> placements) {
    if (!LeafMayCount(panes, significant)) {
        return;
    }
    // An intermediate stage keeps one plan, and most leaves of its class rank after it or
    // with it: what EvaluateLeaf and RecordSolution would do with those needs no list of
    // their scraps. Such a leaf is counted, and taken back when it is a duplicate.
    if (m_state.stageMode && m_bStoreHoldsList && m_store.Size() == 1 &&
        panes == m_state.bestPaneCount && significant == m_state.bestScrapCount) {
        const PlanRank rank = scraps.RankAgainst(m_store.Scraps(0));
        if (rank != PlanRank::Before) {
            ++m_statistics.rankedLeaves;
            const bool counted = static_cast<std::size_t>(m_state.solutionCount) < m_nPlanLimit;
            if (counted && rank == PlanRank::After) {
                ++m_state.solutionCount;
            }
            return;
        }
    }
    EvaluateLeaf(LeafView{scraps(), placements, static_cast<std::uint8_t>(panes),
                          static_cast<std::int16_t>(significant)});
}

bool Optimizer::LeafMayCount(int panes, int significant) const {
    // When the best plan leaves no significant scrap, equal plans are not kept.
    return panes < m_state.bestPaneCount ||
           (panes == m_state.bestPaneCount &&
            (significant < m_state.bestScrapCount ||
             (significant == m_state.bestScrapCount && significant != 0)));
}

bool Optimizer::KnowsKept(KeptView& view) const {
    if (!m_state.stageMode || !m_bStoreHoldsList) {
        return false;
    }
    if (m_nFingerprintAt != m_nStoreChanges) {
        m_nKeptFingerprint =
            m_store.Size() == 0
                ? 0
                : KeptFingerprint(m_state.bestPaneCount, m_state.bestScrapCount, m_store.Scraps(0));
        m_nFingerprintAt = m_nStoreChanges;
    }
    view.fingerprint = m_nKeptFingerprint;
    view.changes = m_nStoreChanges;
    return true;
}

std::uint64_t Optimizer::KeptFingerprint(int panes, int significant,
                                         std::span<const Scrap> scraps) {
    SituationHasher hasher;
    hasher.Add(static_cast<std::uint64_t>(panes) << 32 | static_cast<std::uint32_t>(significant));
    hasher.Add(scraps.size());
    for (const Scrap& scrap : scraps) {
        hasher.Add(std::bit_cast<std::uint64_t>(scrap.area));
    }
    // Never 0, which stands for nothing kept.
    return hasher.Result().first | 1;
}

std::int16_t Optimizer::CountSignificantScraps() const {
    const double threshold = m_job.ScrapThreshold();
    const auto count = std::count_if(m_state.openScraps.begin(), m_state.openScraps.end(),
                                     [threshold](const Scrap& s) { return s.area > threshold; });
    return static_cast<std::int16_t>(count);
}

void Optimizer::EvaluateLeaf() {
    EvaluateLeaf(LeafView{m_state.openScraps, m_state.placements, m_state.panesUsed,
                          CountSignificantScraps()});
}

void Optimizer::EvaluateLeaf(const LeafView& leaf) {
    const std::int16_t k = leaf.significant;
    // Worse plans are dropped (only replayed leaves of other threads can have more panes than
    // the best), and so are equal ones when the best leaves no significant scrap.
    if (!LeafMayCount(leaf.panesUsed, k)) {
        return;
    }
    if (leaf.panesUsed == m_state.bestPaneCount) {
        if (k == m_state.bestScrapCount) {
            // Once the list is full the count stays at its size instead of wrapping.
            const bool counted = static_cast<std::size_t>(m_state.solutionCount) < m_nPlanLimit;
            if (counted) {
                ++m_state.solutionCount;
            }
            RecordSolution(leaf, counted);
            return;
        }
        m_state.solutionCount = 1;
        m_state.bestScrapCount = k;
        ClearStored();
        PublishBest();
    } else {
        // The pane bound admits no path with more panes than the best, so this is fewer.
        m_state.solutionCount = 1;
        m_state.bestScrapCount = k;
        m_state.bestPaneCount = leaf.panesUsed;
        ClearStored();
        PublishBest();
    }
    RecordSolution(leaf, true);
}

void Optimizer::ClearStored() {
    ++m_nStoreChanges;
    m_store.Clear();
    m_bStoreHoldsList = true;
    // The plans of a new best class start a list of their own.
    m_nPlanLimit = m_nSolutionLimit;
    m_bCappedByMemory = false;
}

void Optimizer::KeepWithinMemory() {
    const auto over = [this] { return m_store.Bytes() + m_store.ListBytes() > m_nMemoryLimit; };
    if (!over()) {
        return;
    }
    // The list keeps the plans that rank first, and from now on it is full at their count.
    while (m_store.Size() > 1 && over()) {
        m_store.PopBack();
    }
    m_nPlanLimit = m_store.Size();
    m_bCappedByMemory = true;
    m_state.solutionCount = static_cast<std::int16_t>(m_store.Size());
}

bool Optimizer::PublishSolutions() {
    return !m_bStoreHoldsList || m_store.CopyTo(m_solutions, m_pStopRequest);
}

void Optimizer::RecordSolution(bool counted) {
    RecordSolution(LeafView{m_state.openScraps, m_state.placements, m_state.panesUsed, 0}, counted);
}

void Optimizer::RecordSolution(const LeafView& leaf, bool counted) {
    ++m_statistics.rankedLeaves;
    if (!m_bStoreHoldsList) {
        // Until this run clears it, the list is still the previous one, which ranks as well.
        m_store.Assign(m_solutions);
        m_bStoreHoldsList = true;
        ++m_nStoreChanges;
    }
    const PlanStore::Position found = m_store.Locate(leaf.scraps);
    if (found.duplicate) {
        if (counted) {
            --m_state.solutionCount;
        }
        return;
    }
    const std::size_t position = found.index;

    if (m_state.stageMode) {
        // An intermediate stage keeps only its best plan, the one that is frozen.
        if (position != 0) {
            return;
        }
        ClearStored();
    } else if (m_store.Size() >= m_nPlanLimit) {
        // A full list takes a plan only if it ranks before the last one, which then goes.
        if (position == m_store.Size()) {
            return;
        }
        m_store.PopBack();
    }
    ++m_nStoreChanges;
    m_store.Insert(position, leaf.scraps, leaf.placements);
    ++m_statistics.storedSolutions;
    if (!m_state.stageMode) {
        KeepWithinMemory();
    }
    if (m_state.stageMode) {
        const std::lock_guard kept(m_keptMutex);
        ++m_kept.version;
        m_kept.any = true;
        m_kept.panes = m_state.bestPaneCount;
        m_kept.significant = m_state.bestScrapCount;
        m_kept.scraps.assign(leaf.scraps.begin(), leaf.scraps.end());
    }
}

void Optimizer::ForgetKept() {
    const std::lock_guard kept(m_keptMutex);
    ++m_kept.version;
    m_kept.any = false;
    m_kept.scraps.clear();
}

} // namespace lumisect
