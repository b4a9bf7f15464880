// Filling the job from the part list, as the Calculate command does before a run.
#pragma once

#include "optimizer/CuttingJob.h"

#include <span>

namespace lumisect {

// One row of the part list as read back from its cells.
struct PartRow {
    float width = 0;
    float height = 0;
    bool rotationAllowed = false; // as the row says; the job never turns a square part
};

enum class FillStatus {
    Filled,
    TooManyParts, // more rows than 16-bit order numbers can number; nothing was changed
};

struct FillResult {
    FillStatus status = FillStatus::Filled;
    bool mainPaneGrew = false; // the main pane was raised to the largest part
};

// Empties the job's part sizes and the state's lists, sets the state's initial values and
// the saw width, and appends one part per row. The main pane (job.mainWidth, mainHeight, as
// entered) grows to the largest width and the largest height of the parts, compared upright.
FillResult FillJob(std::span<const PartRow> rows, float sawWidth, CuttingJob& job,
                   OptimizerState& state);

} // namespace lumisect
