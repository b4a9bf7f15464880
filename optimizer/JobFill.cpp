#include "optimizer/JobFill.h"

#include <algorithm>
#include <cfloat>

namespace lumisect {

namespace {

// The first part side not above 0, or then the first below the least side of the main pane
// grown to the parts; Filled when there is none.
FillResult CheckSides(std::span<const PartRow> rows, const CuttingJob& job) {
    FillResult result;
    result.mainWidth = job.mainWidth;
    result.mainHeight = job.mainHeight;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PartRow& row = rows[i];
        // NaN, which no cell reads as, is refused with 0.
        if (!(row.width > 0) || !(row.height > 0)) {
            result.status = FillStatus::SideNotAboveZero;
            result.part = i + 1;
            result.widthRefused = !(row.width > 0);
            return result;
        }
        result.mainWidth = std::max(result.mainWidth, row.width);
        result.mainHeight = std::max(result.mainHeight, row.height);
    }
    result.leastSide = LeastPartSide(result.mainWidth, result.mainHeight);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PartRow& row = rows[i];
        if (row.width < result.leastSide || row.height < result.leastSide) {
            result.status = FillStatus::SideTooSmall;
            result.part = i + 1;
            result.widthRefused = row.width < result.leastSide;
            return result;
        }
    }
    return result;
}

} // namespace

double LeastPartSide(float mainWidth, float mainHeight) {
    return kLeastSideSteps * static_cast<double>(std::max(mainWidth, mainHeight)) *
           static_cast<double>(FLT_EPSILON);
}

FillResult FillJob(std::span<const PartRow> rows, float sawWidth, CuttingJob& job,
                   OptimizerState& state) {
    FillResult result;
    if (rows.size() > static_cast<std::size_t>(kMaxParts)) {
        result.status = FillStatus::TooManyParts;
        return result;
    }
    if (const FillResult refused = CheckSides(rows, job); refused.status != FillStatus::Filled) {
        return refused;
    }

    job.partWidths.clear();
    job.partHeights.clear();
    state.allParts.clear();
    state.remainingParts.clear();
    state.openScraps.clear();
    state.placements.clear();
    state.sawWidth = sawWidth;
    state.panesUsed = 0;
    state.bestPaneCount = kMaxPanes;
    state.bestScrapCount = 32000;
    state.solutionCount = 0;
    state.stageMode = false;

    job.partWidths.reserve(rows.size());
    job.partHeights.reserve(rows.size());
    state.allParts.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PartRow& row = rows[i];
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
        state.allParts.push_back(Part{static_cast<std::int16_t>(i + 1), row.width, row.height,
                                      static_cast<std::uint8_t>(turnable ? 1 : 0)});
    }
    return result;
}

} // namespace lumisect
