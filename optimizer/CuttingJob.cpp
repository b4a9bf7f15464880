/*
 * Normalises a cutting job when it is built and works out figures from finished plans. The
 * constructor settles what the queries rely on: order numbers that match list positions, at least
 * one stock kind, no stack list without a stacked part, and the scrap threshold. The plan
 * functions take the job together with a Solution and change neither: leftovers come from its
 * scraps, the residual from its cut tree, and the cost from each pane's stock kind less that
 * residual.
 */
#include "optimizer/CuttingJob.h"

#include <algorithm>
#include <utility>

namespace lumisect {

namespace {

// The factor of the smallest part's area below which a scrap does not count; the constant is
// the float nearest to 0.2, as the threshold has always been computed.
constexpr float kThresholdFactor = 0.2f;

} // namespace

StockKind MainPaneStock(float width, float height) {
    StockKind kind;
    kind.width = width;
    kind.height = height;
    kind.cost = static_cast<double>(width) * static_cast<double>(height);
    return kind;
}

CuttingJob::CuttingJob(std::vector<StockKind> stock, std::vector<Part> parts, CuttingRules rules,
                       std::vector<std::string> references, std::vector<StackPlace> stacks)
    : m_stock(std::move(stock)), m_parts(std::move(parts)), m_references(std::move(references)),
      m_stacks(std::move(stacks)), m_rules(rules) {
    // HasStacks only tests whether the list is empty, so a list that puts no part in a stack would
    // turn on HasTableRules and ChoosesByCost.
    if (std::none_of(m_stacks.begin(), m_stacks.end(),
                     [](const StackPlace& place) { return place.InStack(); })) {
        m_stacks.clear();
    }
    // MainPane and StockOfPane call front(), which needs an element.
    if (m_stock.empty()) {
        m_stock.push_back(MainPaneStock(0, 0));
    }
    double smallest = 0;
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        Part& part = m_parts[i];
        part.order = static_cast<std::int16_t>(i + 1);
        if (part.width == part.height) {
            part.rotationAllowed = 0;
        }
        const double area = static_cast<double>(part.width) * static_cast<double>(part.height);
        // The first part seeds the minimum. Parts of 100 x 50 and 40 x 30 give 1200, hence a
        // threshold of 240.
        if (i == 0 || area < smallest) {
            smallest = area;
        }
    }
    if (!m_parts.empty()) {
        m_fScrapThreshold = static_cast<float>(smallest * static_cast<double>(kThresholdFactor));
    }
}

UsableArea UsableAreaOf(const StockKind& kind) {
    return {kind.trims.left, kind.trims.top, kind.width - kind.trims.right,
            kind.height - kind.trims.bottom};
}

bool FitsKind(const StockKind& kind, float width, float height, bool mayTurn) {
    const UsableArea area = UsableAreaOf(kind);
    const float w = area.Width();
    const float h = area.Height();
    // Exact comparisons, with equality counting as a fit: a usable area of 100 x 60 takes a 60 x
    // 100 part only when mayTurn is set.
    return (width <= w && height <= h) || (mayTurn && height <= w && width <= h);
}

bool CuttingJob::HasTrims() const {
    return std::any_of(m_stock.begin(), m_stock.end(), [](const StockKind& kind) {
        return kind.trims.left != 0 || kind.trims.right != 0 || kind.trims.top != 0 ||
               kind.trims.bottom != 0;
    });
}

bool CuttingJob::HasStockList() const {
    if (m_stock.size() != 1) {
        return true;
    }
    const StockKind& kind = m_stock.front();
    const StockKind plain = MainPaneStock(kind.width, kind.height);
    // The cost can be compared exactly because MainPaneStock repeats the same double product of
    // the two sides.
    return kind.quantity != kUnlimited || HasTrims() || !kind.id.empty() || kind.offcut ||
           kind.cost != plain.cost || !kind.flaws.empty();
}

const char* CutNodeKindName(CutNodeKind kind) {
    switch (kind) {
    case CutNodeKind::Part:
        return "part";
    case CutNodeKind::Waste:
        return "waste";
    case CutNodeKind::Residual:
        return "residual";
    case CutNodeKind::Piece:
        break;
    }
    return "piece";
}

std::string NewOffcutId(std::size_t number) {
    return "O" + std::to_string(number);
}

std::vector<NewOffcut> NewOffcutsOf(const CuttingJob& job, const Solution& plan) {
    std::vector<NewOffcut> offcuts;
    const OffcutSize least = job.Rules().keepOffcuts;
    // Without this exit a least size of 0 x 0 would match every scrap in the test below.
    if (!least.KeepsAny()) {
        return offcuts;
    }
    for (const Scrap& s : plan.scraps) {
        const float width = s.right - s.left;
        const float height = s.bottom - s.top;
        // With a least size of 30 x 20, a 25 x 40 scrap fails the first way round and passes the
        // second.
        const bool keeps = (width >= least.width && height >= least.height) ||
                           (width >= least.height && height >= least.width);
        if (keeps) {
            offcuts.push_back(NewOffcut{s.pane, s.left, s.top, width, height});
        }
    }
    // The scraps arrive by ascending area, while offcut ids count in this order, so changing it
    // renumbers them.
    std::stable_sort(offcuts.begin(), offcuts.end(), [](const NewOffcut& a, const NewOffcut& b) {
        if (a.pane != b.pane) {
            return a.pane < b.pane;
        }
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    return offcuts;
}

const std::string& CuttingJob::ReferenceOf(int order) const {
    static const std::string none;
    // Order 0 wraps to the largest index and so gets the empty text too.
    const auto index = static_cast<std::size_t>(order - 1);
    return index < m_references.size() ? m_references[index] : none;
}

StackPlace CuttingJob::StackOf(int order) const {
    const auto index = static_cast<std::size_t>(order - 1);
    return index < m_stacks.size() ? m_stacks[index] : StackPlace{};
}

double ResidualArea(const Solution& plan) {
    const int last = PanesOfPlan(plan);
    double area = 0;
    for (const CutNode& node : plan.cutTree) {
        // Residual nodes on earlier panes are ignored.
        if (node.kind == CutNodeKind::Residual && node.pane == last) {
            area += RectangleArea(node.top, node.left, node.right, node.bottom);
        }
    }
    return area;
}

double PlanCost(const CuttingJob& job, const Solution& plan) {
    const int panes = PanesOfPlan(plan);
    double cost = 0;
    for (int pane = 1; pane <= panes; ++pane) {
        cost += job.StockOfPane(plan, pane).cost;
    }
    if (job.Table().stockInOrder && panes > 0) {
        const StockKind& last = job.StockOfPane(plan, panes);
        // The full sheet, trims included, is the base: at cost 50, a residual of 1500 on a 100 x
        // 60 sheet takes off 12.5.
        const double sheet = static_cast<double>(last.width) * static_cast<double>(last.height);
        if (sheet > 0) {
            cost -= last.cost * ResidualArea(plan) / sheet;
        }
    }
    return cost;
}

} // namespace lumisect
