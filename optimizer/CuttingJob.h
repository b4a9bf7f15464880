// The records that carry a cutting job into the optimizer and its plans out of it.
//
// Lengths are 32-bit floats in the user's unit, areas 64-bit floats. Every main pane has its
// own coordinates: origin at the top-left corner, x to the right, y downward. Main panes are
// numbered from 1 (at most 255), plans from 0.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace lumisect {

// One part of the job. `order` is the 1-based row of the part list; a square part never has
// `rotationAllowed` set, since turning it changes nothing.
struct Part {
    std::int16_t order = 0;
    float width = 0;
    float height = 0;
    std::uint8_t rotationAllowed = 0;
};

// A free rectangle of one main pane: during the search a place parts may still go, in a
// finished plan an unused scrap. Only scraps of positive area are ever kept in a list, and
// every list is sorted by ascending area, earlier insertions first among equal areas.
struct Scrap {
    float top = 0;
    float left = 0;
    float right = 0;
    float bottom = 0;
    double area = 0;
    std::uint8_t pane = 0;
};

// (right - left) * (bottom - top) in double precision from the float edges.
inline double RectangleArea(float top, float left, float right, float bottom) {
    return (static_cast<double>(right) - static_cast<double>(left)) *
           (static_cast<double>(bottom) - static_cast<double>(top));
}

// One part put on a main pane. Its size is not repeated: along x it extends by the entered
// width when `asEntered` is 1 and by the entered height when it is 0 (turned).
struct Placement {
    float top = 0;
    float left = 0;
    std::int16_t order = 0;
    std::uint8_t pane = 0;
    std::uint8_t asEntered = 0;
};

// How far a placed part extends along x and y: its entered width and height, or the two
// swapped when it is turned.
struct PlacedSize {
    float dx = 0;
    float dy = 0;
};

inline PlacedSize PlacedSizeOf(float width, float height, bool asEntered) {
    return asEntered ? PlacedSize{width, height} : PlacedSize{height, width};
}

// One complete plan: every unused scrap of every pane by ascending area, and every part of
// the job once, in the order the search placed them. A pane's pieces are found by `pane`.
struct Solution {
    std::vector<Scrap> scraps;
    std::vector<Placement> placements;
};

// The equally best plans, best first.
using SolutionList = std::vector<Solution>;

// The job inputs: the main pane and the entered size of the part with order k at index k - 1.
struct CuttingJob {
    float mainWidth = 0;
    float mainHeight = 0;
    std::vector<float> partWidths;
    std::vector<float> partHeights;
};

// The size of placement p of the job on its pane.
inline PlacedSize PlacedSizeOf(const CuttingJob& job, const Placement& p) {
    const auto index = static_cast<std::size_t>(p.order - 1);
    return PlacedSizeOf(job.partWidths[index], job.partHeights[index], p.asEntered != 0);
}

// Whether a scrap counts as significant: its area is greater than the job's threshold (the
// optimizer's OptimizerState::scrapThreshold, the area of the smallest part).
inline bool IsSignificant(const Scrap& scrap, float threshold) {
    return scrap.area > static_cast<double>(threshold);
}

// The significant scraps of a plan.
inline int SignificantScraps(const Solution& plan, float threshold) {
    return static_cast<int>(std::count_if(plan.scraps.begin(), plan.scraps.end(),
                                          [&](const Scrap& s) { return IsSignificant(s, threshold); }));
}

// The number of panes of a plan: the highest pane number of its placements and scraps.
inline int PanesOfPlan(const Solution& plan) {
    int panes = 0;
    for (const Placement& p : plan.placements) {
        panes = std::max(panes, static_cast<int>(p.pane));
    }
    for (const Scrap& s : plan.scraps) {
        panes = std::max(panes, static_cast<int>(s.pane));
    }
    return panes;
}

// Whether plan a ranks before plan b as the exact search ranks plans: fewer panes, then fewer
// significant scraps, then the larger scraps from the largest down.
inline bool RanksBefore(const Solution& a, const Solution& b, float scrapThreshold) {
    const int panesA = PanesOfPlan(a);
    const int panesB = PanesOfPlan(b);
    if (panesA != panesB) {
        return panesA < panesB;
    }
    const int significantA = SignificantScraps(a, scrapThreshold);
    const int significantB = SignificantScraps(b, scrapThreshold);
    if (significantA != significantB) {
        return significantA < significantB;
    }
    // As a new plan is ranked among the kept ones: index by index from the last of b's scraps.
    if (b.scraps.empty()) {
        return false;
    }
    for (std::size_t j = b.scraps.size(); j-- > 0;) {
        if (j >= a.scraps.size()) {
            return true;
        }
        if (a.scraps[j].area != b.scraps[j].area) {
            return a.scraps[j].area > b.scraps[j].area;
        }
    }
    return false;
}

// Plans have at most this many main panes: pane numbers are 8 bits wide.
inline constexpr int kMaxPanes = 255;
// No more plans are kept than a 16-bit count can number.
inline constexpr int kMaxSolutions = 32767;
// Order numbers are 16-bit: no more parts than this make one job.
inline constexpr int kMaxParts = 32767;

// The optimizer's working state, rewritten at every calculation.
struct OptimizerState {
    std::uint8_t panesUsed = 0;          // panes opened on the current search path
    std::uint8_t bestPaneCount = 255;    // panes of the best plans so far
    std::int16_t bestScrapCount = 32000; // significant scraps of the best plans so far
    std::int16_t solutionCount = 0;      // equally good plans; the size of the list when done
    float scrapThreshold = 0;            // a scrap no larger than this is not significant
    std::vector<Part> remainingParts;    // parts of the current stage not yet placed
    std::vector<Part> allParts;          // the job, by descending area once sorted
    std::vector<Scrap> openScraps;       // free rectangles on the search path, by ascending area
    std::vector<Placement> placements;   // placements on the search path, in placing order
    float sawWidth = 0;                  // width lost at every cut
    bool stageMode = false;              // an intermediate stage is being solved
};

} // namespace lumisect
