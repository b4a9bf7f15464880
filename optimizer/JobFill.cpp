#include "optimizer/JobFill.h"

#include <algorithm>
#include <cfloat>
#include <utility>
#include <vector>

namespace lumisect {

namespace {

// The first part side not above 0, or then the first below the least side of the main pane
// grown to the parts; Filled when there is none.
FillResult CheckSides(std::span<const PartRow> rows, const JobSettings& settings) {
    FillResult result;
    result.mainWidth = settings.mainWidth;
    result.mainHeight = settings.mainHeight;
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

FillResult FillJob(std::span<const PartRow> rows, const JobSettings& settings, CuttingJob& job,
                   OptimizerState& state) {
    FillResult result;
    if (rows.size() > static_cast<std::size_t>(kMaxParts)) {
        result.status = FillStatus::TooManyParts;
        return result;
    }
    if (const FillResult refused = CheckSides(rows, settings);
        refused.status != FillStatus::Filled) {
        return refused;
    }

    float mainWidth = settings.mainWidth;
    float mainHeight = settings.mainHeight;
    std::vector<Part> parts;
    parts.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PartRow& row = rows[i];
        if (row.width > mainWidth) {
            mainWidth = row.width;
            result.mainPaneGrew = true;
        }
        if (row.height > mainHeight) {
            mainHeight = row.height;
            result.mainPaneGrew = true;
        }
        parts.push_back(Part{static_cast<std::int16_t>(i + 1), row.width, row.height,
                             static_cast<std::uint8_t>(row.rotationAllowed ? 1 : 0)});
    }
    result.mainWidth = mainWidth;
    result.mainHeight = mainHeight;
    job = CuttingJob({MainPaneStock(mainWidth, mainHeight)}, std::move(parts), settings.rules);

    state.allParts.assign(job.Parts().begin(), job.Parts().end());
    state.remainingParts.clear();
    state.openScraps.clear();
    state.placements.clear();
    state.panesUsed = 0;
    state.bestPaneCount = kMaxPanes;
    state.bestScrapCount = 32000;
    state.solutionCount = 0;
    state.stageMode = false;
    return result;
}

} // namespace lumisect
