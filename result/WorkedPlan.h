// A plan worked out once for everything that shows it: its pane count, the cut tree of every
// pane and the yield figures, with the display format of its lengths. The result dialog,
// printing, the command line report and the exports read these instead of cutting the plan
// into trees again.
#pragma once

#include "measure/DimensionText.h"
#include "optimizer/CuttingJob.h"
#include "result/CutTree.h"
#include "result/PlanFigures.h"

#include <string>
#include <vector>

namespace lumisect {

struct WorkedPlan {
    // The job and the plan belong to the caller and outlive the worked plan. The cuts are
    // worked out with the job's saw width, the significant scraps counted with its threshold.
    WorkedPlan(const CuttingJob& ofJob, const Solution& worked, DimensionFormat shownIn);

    const CuttingJob& job;
    const Solution& plan;
    DimensionFormat format = DimensionFormat::Decimal; // of every length shown
    int panes = 0;                                     // PanesOfPlan
    std::vector<PaneCutTree> trees;                    // trees[k] is of main pane k + 1
    PlanFigures figures;

    // Main pane nPane's cut tree and figures; none outside panes 1 to `panes`.
    const PaneCutTree* TreeOfPane(int nPane) const;
    const YieldFigures* FiguresOfPane(int nPane) const;

    // A length as the plan's texts show it, in its display format.
    std::string Dim(double value) const { return FormatDimension(value, format); }
};

} // namespace lumisect
