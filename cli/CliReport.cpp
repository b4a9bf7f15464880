#include "cli/CliReport.h"

#include "measure/DimensionText.h"

#include <algorithm>
#include <charconv>

namespace lumisect {
namespace {

// Numbers are appended as FormatGeneral gives them, straight into the text: a job can print
// tens of thousands of plans.
void AppendGeneral(std::string& out, double value, int precision) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
    out.append(text, result.ptr);
}
void AppendFloat(std::string& out, float value) {
    AppendGeneral(out, value, 9);
}
void AppendDouble(std::string& out, double value) {
    AppendGeneral(out, value, 17);
}
void AppendInteger(std::string& out, int value) {
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}
const char* Bool(bool value) {
    return value ? "true" : "false";
}

// "[ a, b ]", or "[]" when empty.
template <typename T, typename Format>
void AppendArray(std::string& out, const std::vector<T>& items, Format format) {
    if (items.empty()) {
        out += "[]";
        return;
    }
    out += "[ ";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        format(out, items[i]);
    }
    out += " ]";
}

void AppendPart(std::string& out, const Part& part) {
    out += "{\"order\": ";
    AppendInteger(out, part.order);
    out += ", \"width\": ";
    AppendFloat(out, part.width);
    out += ", \"height\": ";
    AppendFloat(out, part.height);
    out += ", \"rotationAllowed\": ";
    out += Bool(part.rotationAllowed != 0);
    out += "}";
}

void AppendScrap(std::string& out, const Scrap& scrap) {
    out += "{\"top\": ";
    AppendFloat(out, scrap.top);
    out += ", \"left\": ";
    AppendFloat(out, scrap.left);
    out += ", \"right\": ";
    AppendFloat(out, scrap.right);
    out += ", \"bottom\": ";
    AppendFloat(out, scrap.bottom);
    out += ", \"area\": ";
    AppendDouble(out, scrap.area);
    out += ", \"pane\": ";
    AppendInteger(out, scrap.pane);
    out += "}";
}

void AppendPlacement(std::string& out, const Placement& placement) {
    out += "{\"top\": ";
    AppendFloat(out, placement.top);
    out += ", \"left\": ";
    AppendFloat(out, placement.left);
    out += ", \"order\": ";
    AppendInteger(out, placement.order);
    out += ", \"pane\": ";
    AppendInteger(out, placement.pane);
    out += ", \"asEntered\": ";
    out += Bool(placement.asEntered != 0);
    out += "}";
}

std::string Dim(float value) {
    return FormatDecimal(value);
}

} // namespace

std::string FormatJson(const CalculationReport& report) {
    std::string out = "{\n";
    // About what a scrap and a placement take, so that the text grows once.
    std::size_t pieces = 0;
    for (const Solution& solution : report.solutions) {
        pieces += solution.scraps.size() + solution.placements.size();
    }
    out.reserve(256 + 100 * (report.partsInListOrder.size() + pieces));
    out += "  \"mainWidth\": ";
    AppendFloat(out, report.job.mainWidth);
    out += ", \"mainHeight\": ";
    AppendFloat(out, report.job.mainHeight);
    out += ", \"sawWidth\": ";
    AppendFloat(out, report.state.sawWidth);
    out += ",\n";
    out += "  \"parts\": ";
    AppendArray(out, report.partsInListOrder, AppendPart);
    out += ",\n";
    out += "  \"paneCount\": " + std::to_string(report.state.bestPaneCount) +
           ", \"solutionCount\": " + std::to_string(report.state.solutionCount) + ",\n";
    out += "  \"solutions\": [";
    for (std::size_t i = 0; i < report.solutions.size(); ++i) {
        const Solution& solution = report.solutions[i];
        out += i == 0 ? "\n" : ",\n";
        out += "    { \"scraps\":     ";
        AppendArray(out, solution.scraps, AppendScrap);
        out += ",\n      \"placements\": ";
        AppendArray(out, solution.placements, AppendPlacement);
        out += " }";
    }
    out += report.solutions.empty() ? "]\n" : "\n  ]\n";
    out += "}\n";
    return out;
}

std::string FormatSummary(const CalculationReport& report) {
    const CuttingJob& job = report.job;
    const OptimizerState& state = report.state;
    const std::size_t parts = report.partsInListOrder.size();
    std::string out = "Main pane " + Dim(job.mainWidth) + " x " + Dim(job.mainHeight) +
                      ", saw width " + Dim(state.sawWidth) + ", " + std::to_string(parts) +
                      (parts == 1 ? " part\n" : " parts\n");
    const int panes = state.bestPaneCount;
    const int plans = state.solutionCount;
    out += std::to_string(plans) + (plans == 1 ? " plan" : " equally good plans") + " with " +
           std::to_string(panes) + (panes == 1 ? " main pane" : " main panes") + " and " +
           std::to_string(state.bestScrapCount) +
           (state.bestScrapCount == 1 ? " significant scrap (area above "
                                      : " significant scraps (area above ") +
           Dim(state.scrapThreshold) + ")\n";
    if (report.solutions.empty()) {
        return out;
    }

    const Solution& best = report.solutions.front();
    out += "Plan 1 (the best):\n";
    for (int pane = 1; pane <= panes; ++pane) {
        out += "  Pane " + std::to_string(pane) + "\n";
        for (const Placement& p : best.placements) {
            if (p.pane != pane) {
                continue;
            }
            const auto index = static_cast<std::size_t>(p.order - 1);
            const float width = p.asEntered ? job.partWidths[index] : job.partHeights[index];
            const float height = p.asEntered ? job.partHeights[index] : job.partWidths[index];
            out += "    part " + std::to_string(p.order) + ": " + Dim(width) + " x " + Dim(height) +
                   " at x " + Dim(p.left) + ", y " + Dim(p.top) + (p.asEntered ? "" : " (turned)") +
                   "\n";
        }
        for (const Scrap& s : best.scraps) {
            if (s.pane != pane) {
                continue;
            }
            const bool significant = s.area > static_cast<double>(state.scrapThreshold);
            out += "    scrap " + Dim(s.right - s.left) + " x " + Dim(s.bottom - s.top) + " at x " +
                   Dim(s.left) + ", y " + Dim(s.top) + (significant ? " (significant)" : "") + "\n";
        }
    }
    if (report.solutions.size() > 1) {
        out += "Use --json to see all " + std::to_string(report.solutions.size()) + " plans.\n";
    }
    return out;
}

} // namespace lumisect
