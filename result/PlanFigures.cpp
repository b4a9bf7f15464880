#include "result/PlanFigures.h"

#include "result/PaneLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumisect {

namespace {

double RoundedPercent(double part, double whole) {
    if (whole <= 0) {
        return 0;
    }
    return std::round(part / whole * 1000.0) / 10.0;
}

std::string CountOf(std::size_t count, const char* pszOne, const char* pszMany) {
    return std::to_string(count) + " " + (count == 1 ? pszOne : pszMany);
}
} // namespace

PlanFigures FiguresOfPlan(const CuttingJob& job, const Solution& plan,
                          const std::vector<PaneCutTree>& trees) {
    PlanFigures figures;
    figures.panes.resize(trees.size());
    for (std::size_t k = 0; k < figures.panes.size(); ++k) {
        const StockKind& stock = job.StockOfPane(plan, static_cast<int>(k + 1));
        figures.panes[k].paneArea =
            static_cast<double>(stock.width) * static_cast<double>(stock.height);
    }
    for (const Placement& p : plan.placements) {
        if (p.pane < 1 || p.pane > figures.panes.size()) {
            continue;
        }
        const PieceExtents extents = PlacementExtents(job, p);
        figures.panes[p.pane - 1u].partsArea +=
            static_cast<double>(extents.horizontal) * static_cast<double>(extents.vertical);
    }
    for (const Scrap& s : plan.scraps) {
        if (s.pane < 1 || s.pane > figures.panes.size()) {
            continue;
        }
        YieldFigures& pane = figures.panes[s.pane - 1u];
        pane.largestScrap = std::max(pane.largestScrap, s.area);
        if (IsSignificant(s, job.ScrapThreshold())) {
            ++pane.significantScraps;
        }
    }
    YieldFigures& total = figures.plan;
    for (std::size_t k = 0; k < trees.size(); ++k) {
        YieldFigures& pane = figures.panes[k];
        pane.cuttable = trees[k].cuttable;
        if (pane.cuttable) {
            pane.cutCount = trees[k].cuts.size();
            for (const Cut& cut : trees[k].cuts) {
                pane.cutLength += cut.length;
            }
        }
        pane.wasteArea = pane.paneArea - pane.partsArea;
        pane.yieldPercent = RoundedPercent(pane.partsArea, pane.paneArea);

        total.paneArea += pane.paneArea;
        total.partsArea += pane.partsArea;
        total.cuttable = total.cuttable && pane.cuttable;
        total.cutCount += pane.cutCount;
        total.cutLength += pane.cutLength;
        total.largestScrap = std::max(total.largestScrap, pane.largestScrap);
        total.significantScraps += pane.significantScraps;
    }
    total.wasteArea = total.paneArea - total.partsArea;
    total.yieldPercent = RoundedPercent(total.partsArea, total.paneArea);
    return figures;
}

std::string YieldText(double percent) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", percent);
    return text;
}

std::string AreaText(double area) {
    return FormatPlain(area, 12);
}

std::string LengthFigureText(double length, DimensionFormat format) {
    return format == DimensionFormat::Decimal ? FormatPlain(length, 6) : FormatFraction(length);
}

std::string YieldLine(const YieldFigures& figures) {
    return "Yield " + YieldText(figures.yieldPercent) + "%";
}

std::string CutsLine(const YieldFigures& figures, DimensionFormat format) {
    std::string line = CountOf(figures.cutCount, "cut", "cuts") + ", cut length " +
                       LengthFigureText(figures.cutLength, format);
    if (!figures.cuttable) {
        line += " (without the panes that through cuts cannot free)";
    }
    return line;
}

std::string WasteLine(const YieldFigures& figures) {
    std::string line = "Waste " + AreaText(figures.wasteArea);
    if (figures.largestScrap > 0) {
        line += ", largest scrap " + AreaText(figures.largestScrap);
    }
    return line + ", " +
           CountOf(figures.significantScraps, "significant scrap", "significant scraps");
}

std::string FiguresSentence(const YieldFigures& figures, DimensionFormat format, bool capital) {
    return (capital ? "Yield " : "yield ") + YieldText(figures.yieldPercent) + "%, " +
           std::to_string(figures.cutCount) + (figures.cutCount == 1 ? " cut " : " cuts ") +
           LengthFigureText(figures.cutLength, format) + " long, largest scrap " +
           AreaText(figures.largestScrap) + ", " +
           CountOf(figures.significantScraps, "significant scrap", "significant scraps");
}

std::string SummaryFiguresSentence(const YieldFigures& figures, DimensionFormat format) {
    const std::string line = FiguresSentence(figures, format, false);
    return figures.cuttable ? line : line + " (the cuts of the panes that through cuts free)";
}

std::string ShownFiguresText(const PlanFigures& figures, int pane, DimensionFormat format) {
    std::string text;
    if (pane >= 1 && static_cast<std::size_t>(pane) <= figures.panes.size()) {
        const YieldFigures& shown = figures.panes[static_cast<std::size_t>(pane - 1)];
        text += "Pane " + std::to_string(pane) + ": " + YieldLine(shown) + "\r\n" +
                CutsLine(shown, format) + "\r\n\r\n";
    }
    return text + "Plan: " + YieldLine(figures.plan) + "\r\n" + CutsLine(figures.plan, format);
}

std::vector<std::string> PrintedPaneFigures(int pane, const YieldFigures& figures,
                                            DimensionFormat format) {
    std::vector<std::string> lines = {"Pane " + std::to_string(pane) + ": " + YieldLine(figures) +
                                          ", " + CutsLine(figures, format),
                                      WasteLine(figures)};
    if (!figures.cuttable) {
        lines.push_back("Through cuts cannot free the parts of this pane.");
    }
    return lines;
}

std::vector<std::string> PrintedPlanFigures(const PlanFigures& figures, DimensionFormat format) {
    const std::size_t panes = figures.panes.size();
    return {"The plan, " + std::to_string(panes) + (panes == 1 ? " pane: " : " panes: ") +
                YieldLine(figures.plan) + ", " + CutsLine(figures.plan, format),
            WasteLine(figures.plan)};
}

} // namespace lumisect
