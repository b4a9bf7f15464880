/*
 * Works out the yield, waste, cuts and scraps of each pane and of the whole plan, and words them
 * for display and print. FiguresOfPlan does the adding up and returns a PlanFigures; the text
 * functions after it format those values without going back to the job. Pane numbers count from 1
 * while the vectors count from 0, so each lookup subtracts one. With a stock list, paneKinds gives
 * for each pane its position in kinds, and stockList tells the text functions whether the two are
 * filled.
 */
#include "result/PlanFigures.h"

#include "result/PaneLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

namespace lumisect {

namespace {

// Rounds to one decimal by scaling to tenths of a percent first: 2 of 3 gives 666.67, rounded to
// 667, so 66.7. A whole of zero or less gives 0 instead of a division by zero.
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

// The number of trees sets the number of panes, and trees[k] must belong to pane k + 1. The areas
// of panes and parts have to be summed before the loop over the trees, which derives waste and
// yield from them.
PlanFigures FiguresOfPlan(const CuttingJob& job, const Solution& plan,
                          const std::vector<PaneCutTree>& trees) {
    PlanFigures figures;
    figures.panes.resize(trees.size());
    for (std::size_t k = 0; k < figures.panes.size(); ++k) {
        const StockKind& stock = job.StockOfPane(plan, static_cast<int>(k + 1));
        // Both sides are widened before the multiplication, so the product is formed in double.
        figures.panes[k].paneArea =
            static_cast<double>(stock.width) * static_cast<double>(stock.height);
    }
    for (const Placement& p : plan.placements) {
        // A placement numbered outside the panes is skipped. This also keeps the unsigned
        // subtraction below from wrapping round at pane 0.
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
        // Scraps are counted and compared here but their areas are not summed, as the waste is
        // taken from the parts instead.
        if (IsSignificant(s, job.ScrapThreshold())) {
            ++pane.significantScraps;
        }
    }
    YieldFigures& total = figures.plan;
    for (std::size_t k = 0; k < trees.size(); ++k) {
        YieldFigures& pane = figures.panes[k];
        pane.cuttable = trees[k].cuttable;
        // A pane that through cuts cannot free adds no cuts or length, even if its tree lists
        // some. CutsLine and SummaryFiguresSentence tell the reader so.
        if (pane.cuttable) {
            pane.cutCount = trees[k].cuts.size();
            for (const Cut& cut : trees[k].cuts) {
                pane.cutLength += cut.length;
            }
        }
        // Waste is everything that is not a part, so it includes what the saw takes and not just
        // the listed scraps.
        pane.wasteArea = pane.paneArea - pane.partsArea;
        pane.yieldPercent = RoundedPercent(pane.partsArea, pane.paneArea);

        total.paneArea += pane.paneArea;
        total.partsArea += pane.partsArea;
        // A single pane that is not cuttable makes the whole plan not cuttable.
        total.cuttable = total.cuttable && pane.cuttable;
        total.cutCount += pane.cutCount;
        total.cutLength += pane.cutLength;
        total.largestScrap = std::max(total.largestScrap, pane.largestScrap);
        total.significantScraps += pane.significantScraps;
    }
    total.wasteArea = total.paneArea - total.partsArea;
    // Taken from the summed areas, not as a mean of the panes' percentages: parts of 90 on a pane
    // of 100 and 150 on one of 300 give 240 of 400, 60.0, where the mean would be 70.
    total.yieldPercent = RoundedPercent(total.partsArea, total.paneArea);

    if (job.HasStockList()) {
        figures.stockList = true;
        figures.cost = PlanCost(job, plan);
        // Each kind's place in `kinds` once it is used, in the stock's order.
        const std::span<const StockKind> stock(job.Stock());
        std::vector<int> sheets(stock.size(), 0);
        std::vector<std::size_t> kindOfPane;
        for (std::size_t k = 0; k < figures.panes.size(); ++k) {
            // The position is the distance between two addresses, so StockOfPane must return a
            // reference into the same array that job.Stock() gives, not to a copy.
            const auto index = static_cast<std::size_t>(
                &job.StockOfPane(plan, static_cast<int>(k + 1)) - stock.data());
            ++sheets[index];
            kindOfPane.push_back(index);
        }
        // Translates a position in the stock to one in kinds, which leaves unused kinds out. With
        // sheets of 2, 0 and 1 the places are 0, 0 and 1; the 0 of the unused kind is not read,
        // because kindOfPane holds used kinds only.
        std::vector<std::size_t> placeOfKind(stock.size(), 0);
        for (std::size_t index = 0; index < stock.size(); ++index) {
            if (sheets[index] == 0) {
                continue;
            }
            const StockKind& kind = stock[index];
            // Read before the push_back, so the size is the position the new entry is about to
            // take.
            placeOfKind[index] = figures.kinds.size();
            figures.kinds.push_back({kind.id, kind.width, kind.height, kind.offcut, sheets[index],
                                     sheets[index] * static_cast<double>(kind.width) *
                                         static_cast<double>(kind.height)});
        }
        // Filled in pane order, so paneKinds[k] belongs to pane k + 1.
        for (const std::size_t index : kindOfPane) {
            figures.paneKinds.push_back(placeOfKind[index]);
        }
    }
    return figures;
}

std::string StockKindName(const std::string& id, float width, float height,
                          DimensionFormat format) {
    const std::string size =
        FormatDimension(width, format) + " x " + FormatDimension(height, format);
    return id.empty() ? size : id + ", " + size;
}

// Gives an empty name without a stock list or for a pane out of range, and PaneTitle then leaves
// out the brackets.
std::string PaneStockName(const PlanFigures& figures, int pane, DimensionFormat format) {
    if (!figures.stockList || pane < 1 ||
        static_cast<std::size_t>(pane) > figures.paneKinds.size()) {
        return {};
    }
    const KindUse& kind = figures.kinds[figures.paneKinds[static_cast<std::size_t>(pane - 1)]];
    return StockKindName(kind.id, kind.width, kind.height, format);
}

// Empty without a stock list, so callers append the result without a test of their own.
std::vector<std::string> StockUseLines(const PlanFigures& figures, DimensionFormat format) {
    std::vector<std::string> lines;
    if (!figures.stockList) {
        return lines;
    }
    lines.push_back("Cost " + AreaText(figures.cost));
    for (const KindUse& kind : figures.kinds) {
        lines.push_back((kind.offcut ? "Offcut " : "") +
                        StockKindName(kind.id, kind.width, kind.height, format) + ": " +
                        CountOf(static_cast<std::size_t>(kind.sheets), "sheet", "sheets") +
                        ", area " + AreaText(kind.area));
    }
    return lines;
}

// Keeps the decimal even when it is zero, so 85 reads "85.0".
std::string YieldText(double percent) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", percent);
    return text;
}

// StockUseLines words the cost with this too, so a change here also shows there.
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
    // With no scrap the largest is left out, while the count still follows as "0 significant
    // scraps".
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

namespace {

// "Pane 2: " or, of a named kind, "Pane 2 (R-17, 3210 x 2250): ".
std::string PaneTitle(int pane, const std::string& stockName) {
    return "Pane " + std::to_string(pane) + (stockName.empty() ? "" : " (" + stockName + ")") +
           ": ";
}

} // namespace

std::string ShownFiguresText(const PlanFigures& figures, int pane, DimensionFormat format) {
    std::string text;
    // A pane number out of range leaves the pane's lines out, and the text starts with the plan.
    // Breaks are put between lines, so the text ends without one.
    if (pane >= 1 && static_cast<std::size_t>(pane) <= figures.panes.size()) {
        const YieldFigures& shown = figures.panes[static_cast<std::size_t>(pane - 1)];
        text += PaneTitle(pane, PaneStockName(figures, pane, format)) + YieldLine(shown) + "\r\n" +
                CutsLine(shown, format) + "\r\n\r\n";
    }
    text += "Plan: " + YieldLine(figures.plan) + "\r\n" + CutsLine(figures.plan, format);
    for (const std::string& line : StockUseLines(figures, format)) {
        text += "\r\n" + line;
    }
    return text;
}

// The stock name comes ready made, since one pane's YieldFigures do not hold its kind; an empty
// one gives the plain "Pane 2: ".
std::vector<std::string> PrintedPaneFigures(int pane, const YieldFigures& figures,
                                            DimensionFormat format, const std::string& stockName) {
    std::vector<std::string> lines = {PaneTitle(pane, stockName) + YieldLine(figures) + ", " +
                                          CutsLine(figures, format),
                                      WasteLine(figures)};
    if (!figures.cuttable) {
        lines.push_back("Through cuts cannot free the parts of this pane.");
    }
    return lines;
}

std::vector<std::string> PrintedPlanFigures(const PlanFigures& figures, DimensionFormat format) {
    const std::size_t panes = figures.panes.size();
    std::vector<std::string> lines = {
        "The plan, " + std::to_string(panes) + (panes == 1 ? " pane: " : " panes: ") +
            YieldLine(figures.plan) + ", " + CutsLine(figures.plan, format),
        WasteLine(figures.plan)};
    const std::vector<std::string> stock = StockUseLines(figures, format);
    lines.insert(lines.end(), stock.begin(), stock.end());
    return lines;
}

} // namespace lumisect
