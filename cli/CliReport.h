// What lumisect-cli prints of a finished calculation.
#pragma once

#include "measure/DimensionText.h"
#include "optimizer/CuttingJob.h"
#include "result/WorkedPlan.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumisect {

// A finished calculation as the command line reports it. A job with a cutting table's rules
// adds to the JSON, after the keys it has without: "rules" (the rules that are on) after the
// document's keys, and "cutTree" (the plan's own tree, node by node) after each plan's; its
// summary names the rules in a line of their own, and its details give each cut's stage.
// The job, the search's counts (its panes, plans and significant scraps) and its plans.
struct CalculationReport {
    const CuttingJob& job;
    const OptimizerState& state;
    const SolutionList& solutions;
};

// What the report adds to its plain form, and how it writes the lengths it shows.
struct ReportOptions {
    // The cut trees and the yield figures: in JSON of every plan, after the plain keys (the
    // plain text stays a prefix of it); in the summary of the best plan.
    bool details = false;
    // The summary's lengths; JSON always has its numbers as numbers.
    DimensionFormat format = DimensionFormat::Decimal;
};

// Where a report goes as it is made, a piece of text at a time, so that the report of tens of
// thousands of plans is never held whole; false when the piece could not be written.
using ReportSink = std::function<bool(std::string_view text)>;

// The machine-readable form: lengths as "%.9g" (they read back to the same float), areas as
// "%.17g", keys in a fixed order, plans best first. WriteJson hands it to the sink plan by
// plan (the details of a plan are worked out as it is written) and stops, returning false, at
// the first piece the sink refuses; FormatJson returns it whole.
bool WriteJson(const CalculationReport& report, const ReportOptions& options,
               const ReportSink& sink);
std::string FormatJson(const CalculationReport& report, const ReportOptions& options = {});

// The rules of the job's cutting table that are on, in one line: "at most 3 stages, the first
// cut vertical, a trimming cut, strips 100 to 3500 wide, ...".
std::string RulesSentence(const CuttingJob& job, DimensionFormat format);

// A readable summary with the best plan pane by pane. With the details, the best plan's cut
// trees and figures are pBest's when given (it must be the best plan worked out with the
// state's saw width and threshold), else worked out here.
std::string FormatSummary(const CalculationReport& report, const ReportOptions& options = {},
                          const WorkedPlan* pBest = nullptr);

} // namespace lumisect
