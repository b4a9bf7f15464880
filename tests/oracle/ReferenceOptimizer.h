// The oracle search: the plain version of the program's optimizer, for cross-checks only.
#pragma once

#include "optimizer/Search.h"

namespace lumisect::reference {

class ReferenceOptimizer {
public:
    // The optimizer works on the given job, state and list in place. A stop request, when
    // given, is read at every node; once it is set the search unwinds, restoring the lists.
    ReferenceOptimizer(const CuttingJob& job, OptimizerState& state, SolutionList& solutions,
                       const std::atomic<bool>* stopRequest = nullptr);

    ReferenceOptimizer(const ReferenceOptimizer&) = delete;
    ReferenceOptimizer& operator=(const ReferenceOptimizer&) = delete;

    // Sorts allParts by descending area (stable) and sets scrapThreshold from the smallest.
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

    // Open scraps whose area is greater than the threshold SortPartsByArea set.
    std::int16_t CountSignificantScraps() const;
    float ScrapThreshold() const { return m_fScrapThreshold; }

    // Stores the current plan at its rank. `counted` says whether EvaluateLeaf counted it in
    // solutionCount, so that a duplicate takes back exactly what was added.
    void RecordSolution(bool counted);

    // The most plans kept; kMaxSolutions unless lowered, which tests use to see a full list.
    void SetSolutionLimit(std::size_t limit) {
        m_nSolutionLimit = std::clamp<std::size_t>(limit, 1, kMaxSolutions);
    }

    bool Stopped() const { return m_bStopped; }
    const SearchStatistics& Statistics() const { return m_statistics; }

private:
    void ReserveSearchLists();
    void FreezeBestPlan();
    void InsertScrap(const Scrap& scrap, std::size_t& position, bool& inserted);

    const CuttingJob& m_job;
    OptimizerState& m_state;
    SolutionList& m_solutions;
    const std::atomic<bool>* m_pStopRequest;
    bool m_bStopped = false;
    float m_fScrapThreshold = 0; // of its own, from the smallest part as it sorts them
    std::size_t m_nSolutionLimit = kMaxSolutions;
    SearchStatistics m_statistics;
};

} // namespace lumisect::reference
