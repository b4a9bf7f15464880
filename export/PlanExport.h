// A plan on paper and on screen without a window: one PDF of the plan (each main pane on a
// page of its own, drawn to scale with its parts, scraps and numbered cuts, then the part
// table and the totals) and one SVG per pane with the same drawing. Drawn with cairo, which
// also measures the texts.
#pragma once

#include "measure/DimensionText.h"
#include "optimizer/CuttingJob.h"
#include "result/WorkedPlan.h"

#include <string>
#include <vector>

namespace lumisect {

// A plan of a job, with the display format of every length shown.
struct ExportedPlan {
    const CuttingJob& job;
    const Solution& plan;
    DimensionFormat format = DimensionFormat::Decimal;
    // The plan already worked out with these; without it the export works it out itself.
    const WorkedPlan* pWorked = nullptr;
};

// Both return an empty text on success, else what went wrong ("cannot write FILE: ...").
std::string WritePlanPdf(const ExportedPlan& exported, const std::string& path);

// Writes DIRECTORY/pane-1.svg, pane-2.svg, ... and makes the folder when it is missing.
std::string WritePaneSvgs(const ExportedPlan& exported, const std::string& directory);

} // namespace lumisect
