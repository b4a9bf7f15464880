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

} // namespace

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
