/*
 * Loads the part rows into the job's size lists and the search state, checking the row count first
 * so that a refused list leaves both untouched.
 */
#include "optimizer/JobFill.h"

namespace lumisect {

FillResult FillJob(std::span<const PartRow> rows, float sawWidth, CuttingJob& job,
                   OptimizerState& state) {
    FillResult result;
    if (rows.size() > static_cast<std::size_t>(kMaxParts)) {
        result.status = FillStatus::TooManyParts;
        return result;
    }

    job.partWidths.clear();
    job.partHeights.clear();
    state.allParts.clear();
    state.remainingParts.clear();
    state.openScraps.clear();
    state.placements.clear();
    state.sawWidth = sawWidth;
    state.panesUsed = 0;
    // Both bests start high, so the first complete plan with fewer panes, or as many with fewer
    // significant scraps, replaces them.
    state.bestPaneCount = kMaxPanes;
    state.bestScrapCount = 32000;
    state.solutionCount = 0;
    state.stageMode = false;

    job.partWidths.reserve(rows.size());
    job.partHeights.reserve(rows.size());
    state.allParts.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PartRow& row = rows[i];
        // Sides only grow, each on its own: rows 300 x 100 and 100 x 400 raise a 200 x 200 pane to
        // 300 x 400.
        if (row.width > job.mainWidth) {
            job.mainWidth = row.width;
            result.mainPaneGrew = true;
        }
        if (row.height > job.mainHeight) {
            job.mainHeight = row.height;
            result.mainPaneGrew = true;
        }
        job.partWidths.push_back(row.width);
        job.partHeights.push_back(row.height);
        const bool turnable = row.rotationAllowed && row.width != row.height;
        // Numbers start at 1 and stay with the part when allParts is sorted by area, so number - 1
        // still indexes partWidths and partHeights.
        state.allParts.push_back(Part{static_cast<std::int16_t>(i + 1), row.width, row.height,
                                      static_cast<std::uint8_t>(turnable ? 1 : 0)});
    }
    return result;
}

} // namespace lumisect
