// What lumisect-cli prints of a finished calculation.
#pragma once

#include "optimizer/CuttingJob.h"

#include <string>
#include <vector>

namespace lumisect {

// A finished calculation as the command line reports it.
struct CalculationReport {
    const CuttingJob& job;
    const OptimizerState& state;
    const SolutionList& solutions;
    const std::vector<Part>& partsInListOrder;
};

// The machine-readable form: lengths as "%.9g" (they read back to the same float), areas as
// "%.17g", keys in a fixed order, plans best first.
std::string FormatJson(const CalculationReport& report);

// A readable summary with the best plan pane by pane.
std::string FormatSummary(const CalculationReport& report);

} // namespace lumisect
