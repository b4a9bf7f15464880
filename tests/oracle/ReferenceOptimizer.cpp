// The straightforward staged search, kept as the oracle that the program's search is checked
// against: every rule written out as plainly as it reads, with no caching or pruning of its own.
#include "oracle/ReferenceOptimizer.h"

#include <algorithm>
#include <utility>

namespace lumisect::reference {
namespace {

// The factor of the smallest part's area below which a scrap does not count; the constant is
// the float nearest to 0.2, as the threshold has always been computed.
constexpr float kThresholdFactor = 0.2f;
constexpr double kFixedPartWeight = 1.0;
constexpr double kTurnablePartWeight = 1.4;
// A stage closes once its weight sum exceeds this...
constexpr float kStageWeightLimit = 22.0f;
// ...but never with fewer than this many parts after it.
constexpr std::size_t kPartsAfterStage = 2;
constexpr std::int16_t kInitialScrapCount = 32000;

float ToFloat(double value) {
    return static_cast<float>(value);
}

float FreeExtent(float from, float to) {
    return ToFloat(static_cast<double>(to) - static_cast<double>(from));
}

double PartArea(const Part& part) {
    return static_cast<double>(part.width) * static_cast<double>(part.height);
}

enum class Rank { Before, After, Duplicate };

// Where the plan with `candidate` scraps stands against a stored one. The plan whose largest
// scraps are bigger ranks first; the comparison walks down from the stored plan's last index.
Rank CompareWithStored(const std::vector<Scrap>& candidate, const std::vector<Scrap>& stored) {
    if (stored.empty()) {
        return Rank::After;
    }
    for (std::size_t j = stored.size() - 1;; --j) {
        if (j >= candidate.size()) {
            return Rank::Before;
        }
        if (candidate[j].area > stored[j].area) {
            return Rank::Before;
        }
        if (candidate[j].area < stored[j].area) {
            return Rank::After;
        }
        if (j == 0) {
            return Rank::Duplicate;
        }
    }
}

} // namespace

ReferenceOptimizer::ReferenceOptimizer(const CuttingJob& job, OptimizerState& state,
                                       SolutionList& solutions,
                                       const std::atomic<bool>* stopRequest)
    : m_job(job), m_state(state), m_solutions(solutions), m_pStopRequest(stopRequest) {}

void ReferenceOptimizer::SortPartsByArea() {
    // A bubble sort that swaps only on a strictly greater area, so parts of equal area keep
    // their list order; std::stable_sort gives the same order without the quadratic passes.
    std::vector<Part>& parts = m_state.allParts;
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Part& a, const Part& b) { return PartArea(a) > PartArea(b); });
    if (!parts.empty()) {
        const Part& smallest = parts.back();
        m_fScrapThreshold = ToFloat(PartArea(smallest) * static_cast<double>(kThresholdFactor));
    }
}

void ReferenceOptimizer::ReserveSearchLists() {
    // Every placement removes one scrap and adds at most two, every pane adds one: with the
    // capacity reserved here no node of the search allocates.
    const std::size_t parts = m_state.allParts.size();
    m_state.remainingParts.reserve(parts);
    m_state.placements.reserve(parts);
    m_state.openScraps.reserve(m_state.openScraps.size() + parts + kMaxPanes + 1);
}

OptimizerOutcome ReferenceOptimizer::RunOptimizer() {
    m_bStopped = false;
    m_statistics = {};
    ReserveSearchLists();

    const std::vector<Part>& parts = m_state.allParts;
    const std::size_t count = parts.size();
    m_state.remainingParts.clear();
    float weight = 0;
    for (std::size_t k = 0; k < count; ++k) {
        m_state.remainingParts.push_back(parts[k]);
        weight = ToFloat(static_cast<double>(weight) +
                         (parts[k].rotationAllowed ? kTurnablePartWeight : kFixedPartWeight));
        if (weight > kStageWeightLimit && k + kPartsAfterStage < count) {
            weight = 0;
            m_state.stageMode = true;
            m_statistics.stageSizes.push_back(m_state.remainingParts.size());
            SearchPlacements();
            if (m_bStopped) {
                return OptimizerOutcome::Stopped;
            }
            if (m_state.solutionCount == 0) {
                ClearSolutions(m_solutions);
                return OptimizerOutcome::TooManyPanes;
            }
            FreezeBestPlan();
        }
    }
    m_state.stageMode = false;
    m_statistics.stageSizes.push_back(m_state.remainingParts.size());
    SearchPlacements();
    if (m_bStopped) {
        return OptimizerOutcome::Stopped;
    }
    if (m_state.solutionCount == 0) {
        ClearSolutions(m_solutions);
        return OptimizerOutcome::TooManyPanes;
    }
    return OptimizerOutcome::Completed;
}

void ReferenceOptimizer::FreezeBestPlan() {
    m_state.panesUsed = m_state.bestPaneCount;
    m_state.bestPaneCount = kMaxPanes;
    m_state.bestScrapCount = kInitialScrapCount;
    m_state.solutionCount = 0;
    m_state.remainingParts.clear();
    m_state.openScraps.clear();
    m_state.placements.clear();
    const Solution& best = m_solutions.front();
    m_state.openScraps.insert(m_state.openScraps.end(), best.scraps.begin(), best.scraps.end());
    m_state.placements.insert(m_state.placements.end(), best.placements.begin(),
                              best.placements.end());
    ClearSolutions(m_solutions);
}

void ReferenceOptimizer::SearchPlacements() {
    ++m_statistics.searchCalls;
    if (m_pStopRequest != nullptr && m_pStopRequest->load(std::memory_order_relaxed)) {
        m_bStopped = true;
        return;
    }
    if (m_state.remainingParts.empty()) {
        EvaluateLeaf();
        return;
    }

    // Branch on one pair only: the first scrap (ascending area) that holds any remaining
    // part, and the first part (descending area) that fits it.
    const std::size_t scrapCount = m_state.openScraps.size();
    const std::size_t partCount = m_state.remainingParts.size();
    for (std::size_t s = 0; s < scrapCount; ++s) {
        const Scrap& scrap = m_state.openScraps[s];
        const float freeWidth = FreeExtent(scrap.left, scrap.right);
        const float freeHeight = FreeExtent(scrap.top, scrap.bottom);
        for (std::size_t p = 0; p < partCount; ++p) {
            // Copies: PlacePart changes the lists (and restores them) under our feet.
            const Part part = m_state.remainingParts[p];
            const auto scrapIndex = static_cast<std::uint16_t>(s);
            const auto partIndex = static_cast<std::uint16_t>(p);
            bool tried = false;
            if (part.width <= freeWidth && part.height <= freeHeight) {
                PlacePart(scrapIndex, partIndex, true, true);
                if (m_bStopped) {
                    return;
                }
                PlacePart(scrapIndex, partIndex, false, true);
                if (m_bStopped) {
                    return;
                }
                tried = true;
            }
            if (part.rotationAllowed && part.height <= freeWidth && part.width <= freeHeight) {
                PlacePart(scrapIndex, partIndex, true, false);
                if (m_bStopped) {
                    return;
                }
                PlacePart(scrapIndex, partIndex, false, false);
                return;
            }
            if (tried) {
                return;
            }
        }
    }

    // Nothing fits: open a new main pane, unless that makes more panes than the best plan.
    // With as many panes as the best the search goes on, so equal plans are still found.
    if (m_state.panesUsed + 1 > m_state.bestPaneCount) {
        return;
    }
    ++m_state.panesUsed;
    const float width = m_job.MainPane().width;
    const float height = m_job.MainPane().height;
    m_state.openScraps.push_back(
        Scrap{0, 0, width, height, RectangleArea(0, 0, width, height), m_state.panesUsed});
    SearchPlacements();
    m_state.openScraps.pop_back();
}

void ReferenceOptimizer::InsertScrap(const Scrap& scrap, std::size_t& position, bool& inserted) {
    inserted = scrap.area > 0;
    if (!inserted) {
        return;
    }
    // Before the first entry of strictly greater area: a new piece stands after its equals.
    std::vector<Scrap>& scraps = m_state.openScraps;
    const auto at = std::upper_bound(scraps.begin(), scraps.end(), scrap.area,
                                     [](double area, const Scrap& s) { return area < s.area; });
    position = static_cast<std::size_t>(at - scraps.begin());
    scraps.insert(at, scrap);
}

void ReferenceOptimizer::PlacePart(std::uint16_t scrapIndex, std::uint16_t partIndex,
                                   bool verticalFirst, bool asEntered) {
    const Scrap r = m_state.openScraps[scrapIndex];
    const Part p = m_state.remainingParts[partIndex];
    const double dx = asEntered ? p.width : p.height;
    const double dy = asEntered ? p.height : p.width;
    const double saw = m_job.SawWidth();
    const double top = r.top;
    const double left = r.left;

    // Vertical-first cuts along the part's right edge through the whole scrap first (the
    // right piece is full height); horizontal-first along its bottom edge (the lower piece is
    // full width).
    Scrap rightPiece{r.top,   ToFloat((left + saw) + dx),
                     r.right, verticalFirst ? r.bottom : ToFloat(top + dy),
                     0,       r.pane};
    rightPiece.area =
        RectangleArea(rightPiece.top, rightPiece.left, rightPiece.right, rightPiece.bottom);
    Scrap lowerPiece{ToFloat((top + saw) + dy),
                     r.left,
                     verticalFirst ? ToFloat(left + dx) : r.right,
                     r.bottom,
                     0,
                     r.pane};
    lowerPiece.area =
        RectangleArea(lowerPiece.top, lowerPiece.left, lowerPiece.right, lowerPiece.bottom);

    m_state.placements.push_back(
        Placement{r.top, r.left, p.order, r.pane, static_cast<std::uint8_t>(asEntered ? 1 : 0)});
    m_state.remainingParts.erase(m_state.remainingParts.begin() + partIndex);
    m_state.openScraps.erase(m_state.openScraps.begin() + scrapIndex);

    // The smaller piece goes in first (the lower one on equal areas). The larger one then
    // lands behind it, so the smaller piece's position stays valid for the undo.
    const bool rightIsSmaller = rightPiece.area < lowerPiece.area;
    const Scrap& smaller = rightIsSmaller ? rightPiece : lowerPiece;
    const Scrap& larger = rightIsSmaller ? lowerPiece : rightPiece;
    std::size_t smallerAt = 0;
    std::size_t largerAt = 0;
    bool smallerIn = false;
    bool largerIn = false;
    InsertScrap(smaller, smallerAt, smallerIn);
    InsertScrap(larger, largerAt, largerIn);

    const std::uint8_t panesUsed = m_state.panesUsed;
    SearchPlacements();
    m_state.panesUsed = panesUsed;

    m_state.remainingParts.insert(m_state.remainingParts.begin() + partIndex, p);
    m_state.placements.pop_back();
    if (largerIn) {
        m_state.openScraps.erase(m_state.openScraps.begin() +
                                 static_cast<std::ptrdiff_t>(largerAt));
    }
    if (smallerIn) {
        m_state.openScraps.erase(m_state.openScraps.begin() +
                                 static_cast<std::ptrdiff_t>(smallerAt));
    }
    m_state.openScraps.insert(m_state.openScraps.begin() + scrapIndex, r);
}

std::int16_t ReferenceOptimizer::CountSignificantScraps() const {
    const double threshold = m_fScrapThreshold;
    const auto count = std::count_if(m_state.openScraps.begin(), m_state.openScraps.end(),
                                     [threshold](const Scrap& s) { return s.area > threshold; });
    return static_cast<std::int16_t>(count);
}

void ReferenceOptimizer::EvaluateLeaf() {
    const std::int16_t k = CountSignificantScraps();
    if (m_state.panesUsed == m_state.bestPaneCount) {
        if (k > m_state.bestScrapCount) {
            return;
        }
        if (k == m_state.bestScrapCount) {
            // When the best plan leaves no significant scrap, equal plans are not kept.
            if (k == 0) {
                return;
            }
            // Once the list is full the count stays at its size instead of wrapping.
            const bool counted = static_cast<std::size_t>(m_state.solutionCount) < m_nSolutionLimit;
            if (counted) {
                ++m_state.solutionCount;
            }
            RecordSolution(counted);
            return;
        }
        m_state.solutionCount = 1;
        m_state.bestScrapCount = k;
        ClearSolutions(m_solutions);
    } else {
        // The pane bound admits no path with more panes than the best, so this is fewer.
        m_state.solutionCount = 1;
        m_state.bestScrapCount = k;
        m_state.bestPaneCount = m_state.panesUsed;
        ClearSolutions(m_solutions);
    }
    RecordSolution(true);
}

void ReferenceOptimizer::RecordSolution(bool counted) {
    const std::vector<Scrap>& scraps = m_state.openScraps;
    std::size_t position = m_solutions.size();
    for (std::size_t i = 0; i < m_solutions.size(); ++i) {
        const Rank rank = CompareWithStored(scraps, m_solutions[i].scraps);
        if (rank == Rank::Duplicate) {
            if (counted) {
                --m_state.solutionCount;
            }
            return;
        }
        if (rank == Rank::Before) {
            position = i;
            break;
        }
    }

    if (m_state.stageMode) {
        // An intermediate stage keeps only its best plan, the one that is frozen.
        if (position != 0) {
            return;
        }
        ClearSolutions(m_solutions);
    } else if (m_solutions.size() >= m_nSolutionLimit) {
        // A full list takes a plan only if it ranks before the last one, which then goes.
        if (position == m_solutions.size()) {
            return;
        }
        m_solutions.pop_back();
    }
    m_solutions.insert(m_solutions.begin() + static_cast<std::ptrdiff_t>(position),
                       Solution{scraps, m_state.placements});
    ++m_statistics.storedSolutions;
}

} // namespace lumisect::reference
