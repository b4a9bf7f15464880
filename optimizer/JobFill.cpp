#include "optimizer/JobFill.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace lumisect {

namespace {

// The first part side not above 0, or then the first below the least side of the main pane
// grown to the parts; Filled when there is none.
FillResult CheckSides(std::span<const PartRow> rows, const JobSettings& settings) {
    FillResult result;
    const bool stockList = !settings.stock.empty();
    result.mainWidth = settings.mainWidth;
    result.mainHeight = settings.mainHeight;
    if (stockList) {
        result.mainWidth = 0;
        result.mainHeight = 0;
        for (const StockKind& kind : settings.stock) {
            result.mainWidth = std::max(result.mainWidth, kind.width);
            result.mainHeight = std::max(result.mainHeight, kind.height);
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PartRow& row = rows[i];
        // NaN, which no cell reads as, is refused with 0.
        if (!(row.width > 0) || !(row.height > 0)) {
            result.status = FillStatus::SideNotAboveZero;
            result.part = i + 1;
            result.widthRefused = !(row.width > 0);
            return result;
        }
        if (!stockList) {
            result.mainWidth = std::max(result.mainWidth, row.width);
            result.mainHeight = std::max(result.mainHeight, row.height);
        }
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

// The first kind no plan can use, then the first part that fits no kind; Filled when all is
// well.
FillResult CheckStock(std::span<const PartRow> rows, const std::vector<StockKind>& stock) {
    FillResult result;
    if (stock.size() > static_cast<std::size_t>(kMaxStockKinds)) {
        result.status = FillStatus::StockRefused;
        result.kind = static_cast<std::size_t>(kMaxStockKinds) + 1;
        result.stockFault = StockFault::TooManyKinds;
        return result;
    }
    for (std::size_t k = 0; k < stock.size(); ++k) {
        if (const StockFault fault = StockKindFault(stock[k]); fault != StockFault::None) {
            result.status = FillStatus::StockRefused;
            result.kind = k + 1;
            result.stockFault = fault;
            return result;
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PartRow& row = rows[i];
        const bool fits = std::any_of(stock.begin(), stock.end(), [&](const StockKind& kind) {
            return FitsKind(kind, row.width, row.height, row.rotationAllowed);
        });
        if (!fits) {
            result.status = FillStatus::PartFitsNoStock;
            result.part = i + 1;
            result.partMayTurn = row.rotationAllowed;
            return result;
        }
    }
    return result;
}

bool IsFinite(float value) {
    return value - value == 0;
}

bool IsLength(float value) {
    return value >= 0 && IsFinite(value);
}

// Whether a part of this extent across a strip fits the largest strip, the first cut running
// either way the rules allow.
bool FitsAStrip(const TableRules& table, float width, float height, bool mayTurn) {
    if (table.stripMax <= 0) {
        return true;
    }
    const bool vertical = table.firstCut != FirstCut::Horizontal;
    const bool horizontal = table.firstCut != FirstCut::Vertical;
    const auto fits = [&](float dx, float dy) {
        return (vertical && dx <= table.stripMax) || (horizontal && dy <= table.stripMax);
    };
    return fits(width, height) || (mayTurn && fits(height, width));
}

// Whether a part of this size can be a piece between two stage-2 cuts: with two stages and no
// trimming cut it is that piece itself, so its extent across those cuts must be at least the
// least distance between them, the first cut running either way the rules allow.
bool FitsBetweenStage2Cuts(const TableRules& table, float width, float height, bool mayTurn) {
    if (table.stages != 2 || table.trimCut || table.minCutDistance <= 0) {
        return true;
    }
    const bool vertical = table.firstCut != FirstCut::Horizontal;
    const bool horizontal = table.firstCut != FirstCut::Vertical;
    // Strips of vertical cuts are cut across by horizontal ones: the piece's height counts.
    const auto fits = [&](float dx, float dy) {
        return (vertical && dy >= table.minCutDistance) ||
               (horizontal && dx >= table.minCutDistance);
    };
    return fits(width, height) || (mayTurn && fits(height, width));
}

// The first part no plan can cut by the table's rules; Filled when there is none.
FillResult CheckPartsByRules(std::span<const PartRow> rows, const TableRules& table,
                             const std::vector<StockKind>& stock) {
    FillResult result;
    const bool flaws = std::any_of(stock.begin(), stock.end(),
                                   [](const StockKind& kind) { return !kind.flaws.empty(); });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PartRow& row = rows[i];
        TableRule broken = TableRule::None;
        if (!FitsAStrip(table, row.width, row.height, row.rotationAllowed)) {
            broken = TableRule::StripWidth;
        } else if (!FitsBetweenStage2Cuts(table, row.width, row.height, row.rotationAllowed)) {
            broken = TableRule::MinCutDistance;
        } else if (flaws && std::none_of(stock.begin(), stock.end(), [&](const StockKind& kind) {
                       return FitsClearOfFlaws(kind, row.width, row.height, row.rotationAllowed);
                   })) {
            broken = TableRule::Flaws;
        }
        if (broken != TableRule::None) {
            result.status = FillStatus::PartBreaksRule;
            result.part = i + 1;
            result.partMayTurn = row.rotationAllowed;
            result.rule = broken;
            result.ruleLimit =
                broken == TableRule::MinCutDistance ? table.minCutDistance : table.stripMax;
            return result;
        }
    }
    return result;
}

// Whether a part of dx by dy lies clear of every flaw somewhere in the area. A place that
// does can slide left and up until it meets the area's edge or comes next to a flaw's right or
// bottom edge, so only those are tried: the edge, and the float just past each flaw.
bool PlaceClearOfFlaws(const UsableArea& area, const std::vector<Flaw>& flaws, double dx,
                       double dy) {
    std::vector<double> xs{area.left};
    std::vector<double> ys{area.top};
    for (const Flaw& flaw : flaws) {
        xs.push_back(std::nextafter(flaw.right, std::numeric_limits<float>::infinity()));
        ys.push_back(std::nextafter(flaw.bottom, std::numeric_limits<float>::infinity()));
    }
    for (const double x : xs) {
        if (x < area.left || x + dx > area.right) {
            continue;
        }
        for (const double y : ys) {
            if (y < area.top || y + dy > area.bottom) {
                continue;
            }
            const bool clear = std::none_of(flaws.begin(), flaws.end(), [&](const Flaw& f) {
                return x <= f.right && f.left <= x + dx && y <= f.bottom && f.top <= y + dy;
            });
            if (clear) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

TableRule TableRuleFault(const TableRules& table) {
    if (table.stages < 0 || table.stages == 1 || table.stages > kMaxStages) {
        return TableRule::Stages;
    }
    if (!IsLength(table.stripMin) || !IsLength(table.stripMax) ||
        (table.stripMax > 0 && table.stripMax < table.stripMin)) {
        return TableRule::StripWidth;
    }
    if (!IsLength(table.minCutDistance)) {
        return TableRule::MinCutDistance;
    }
    if (!IsLength(table.minWaste)) {
        return TableRule::MinWaste;
    }
    return TableRule::None;
}

bool FitsClearOfFlaws(const StockKind& kind, float width, float height, bool mayTurn) {
    if (!FitsKind(kind, width, height, mayTurn)) {
        return false;
    }
    const UsableArea area = UsableAreaOf(kind);
    return PlaceClearOfFlaws(area, kind.flaws, width, height) ||
           (mayTurn && PlaceClearOfFlaws(area, kind.flaws, height, width));
}

StockFault StockKindFault(const StockKind& kind) {
    if (!(kind.width > 0) || !(kind.height > 0) || !IsFinite(kind.width) ||
        !IsFinite(kind.height)) {
        return StockFault::SizeNotAboveZero;
    }
    const EdgeTrims& t = kind.trims;
    for (const float trim : {t.left, t.right, t.top, t.bottom}) {
        if (!(trim >= 0) || !IsFinite(trim)) {
            return StockFault::TrimNotValid;
        }
    }
    const UsableArea area = UsableAreaOf(kind);
    if (!(area.Width() > 0) || !(area.Height() > 0)) {
        return StockFault::TrimLeavesNoArea;
    }
    if (kind.quantity < 0 && kind.quantity != kUnlimited) {
        return StockFault::QuantityNotValid;
    }
    if (!(kind.cost >= 0) || kind.cost - kind.cost != 0) {
        return StockFault::CostNotValid;
    }
    return StockFault::None;
}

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
    const bool stockList = !settings.stock.empty();
    if (stockList) {
        if (const FillResult refused = CheckStock(rows, settings.stock);
            refused.status != FillStatus::Filled) {
            return refused;
        }
    }

    if (const TableRule rule = TableRuleFault(settings.rules.table); rule != TableRule::None) {
        result.status = FillStatus::RuleNotValid;
        result.rule = rule;
        return result;
    }
    // The main pane has no flaws: without a stock list only the strips can refuse a part.
    if (const FillResult refused = CheckPartsByRules(rows, settings.rules.table, settings.stock);
        refused.status != FillStatus::Filled) {
        return refused;
    }

    float mainWidth = settings.mainWidth;
    float mainHeight = settings.mainHeight;
    std::vector<Part> parts;
    parts.reserve(rows.size());
    std::vector<StackPlace> stacks;
    stacks.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PartRow& row = rows[i];
        if (!stockList && row.width > mainWidth) {
            mainWidth = row.width;
            result.mainPaneGrew = true;
        }
        if (!stockList && row.height > mainHeight) {
            mainHeight = row.height;
            result.mainPaneGrew = true;
        }
        parts.push_back(Part{static_cast<std::int16_t>(i + 1), row.width, row.height,
                             static_cast<std::uint8_t>(row.rotationAllowed ? 1 : 0)});
        stacks.push_back(row.stack);
    }
    if (stockList) {
        job = CuttingJob(settings.stock, std::move(parts), settings.rules, {}, std::move(stacks));
        for (const StockKind& kind : settings.stock) {
            result.mainWidth = std::max(result.mainWidth, kind.width);
            result.mainHeight = std::max(result.mainHeight, kind.height);
        }
    } else {
        result.mainWidth = mainWidth;
        result.mainHeight = mainHeight;
        job = CuttingJob({MainPaneStock(mainWidth, mainHeight)}, std::move(parts), settings.rules,
                         {}, std::move(stacks));
    }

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
