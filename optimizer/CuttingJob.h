// The records that carry a cutting job into the optimizer and its plans out of it.
//
// Lengths are 32-bit floats in the user's unit, areas 64-bit floats. Every main pane has its
// own coordinates: origin at the top-left corner, x to the right, y downward. Main panes are
// numbered from 1 (at most 255), plans from 0.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumisect {

// One part of the job. `order` is the 1-based row of the part list; a square part never has
// `rotationAllowed` set, since turning it changes nothing.
struct Part {
    std::int16_t order = 0;
    float width = 0;
    float height = 0;
    std::uint8_t rotationAllowed = 0;
};

// A free rectangle of one main pane: during the search a place parts may still go, in a
// finished plan an unused scrap. Only scraps of positive area are ever kept in a list, and
// every list is sorted by ascending area, earlier insertions first among equal areas.
struct Scrap {
    float top = 0;
    float left = 0;
    float right = 0;
    float bottom = 0;
    double area = 0;
    std::uint8_t pane = 0;
};

// (right - left) * (bottom - top) in double precision from the float edges.
inline double RectangleArea(float top, float left, float right, float bottom) {
    return (static_cast<double>(right) - static_cast<double>(left)) *
           (static_cast<double>(bottom) - static_cast<double>(top));
}

// One part put on a main pane. Its size is not repeated: along x it extends by the entered
// width when `asEntered` is 1 and by the entered height when it is 0 (turned).
struct Placement {
    float top = 0;
    float left = 0;
    std::int16_t order = 0;
    std::uint8_t pane = 0;
    std::uint8_t asEntered = 0;
};

// How far a placed part extends along x and y: its entered width and height, or the two
// swapped when it is turned.
struct PlacedSize {
    float dx = 0;
    float dy = 0;
};

inline PlacedSize PlacedSizeOf(float width, float height, bool asEntered) {
    return asEntered ? PlacedSize{width, height} : PlacedSize{height, width};
}

// What a node of a plan's own cut tree is.
enum class CutNodeKind : std::uint8_t {
    Piece,    // a piece that is cut further
    Part,     // a placed part
    Waste,    // a piece that holds nothing
    Residual, // the last sheet's remainder beyond its last first-stage cut, back to the rack
};

// One node of a plan's own cut tree, in its sheet's coordinates. The nodes of a plan are
// listed pane by pane in depth-first order, each node before its children and the children of
// a node in the order their cuts free them (left to right, top to bottom), so that a node's
// parent is the nearest node before it of one depth less. Depth 0 is a pane's root: the
// sheet's usable area (the sheet less its trims); depth k a piece freed by a cut of stage k.
// The children of a node lie side by side along one axis, the saw width apart, and together
// with the saw strips between them cover their parent exactly; the axis turns at every depth.
struct CutNode {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    std::int16_t order = 0; // a Part node's part; 0 else
    std::uint8_t pane = 0;
    std::uint8_t depth = 0;
    CutNodeKind kind = CutNodeKind::Piece;
};

// "part", "waste", "piece" or "residual".
const char* CutNodeKindName(CutNodeKind kind);

// One complete plan: every unused scrap of every pane by ascending area, and every part of
// the job once, in the order the search placed them. A pane's pieces are found by `pane`;
// the pane names the kind of stock it is cut from.
struct Solution {
    std::vector<Scrap> scraps;
    std::vector<Placement> placements;
    // The stock kind of pane n at index n - 1 (see CuttingJob::StockOfPane); empty while every
    // pane is of the first kind, as every plan of a job with one kind is.
    std::vector<std::uint16_t> paneStock = {};
    // The order numbers of the parts the plan leaves out, when the stock runs out before every
    // part has its place; empty for a plan of every part.
    std::vector<std::int16_t> unplaced = {};
    // The plan's own cuts, for a plan made by a cutting table's rules (TableRules), where the
    // cuts are part of what was planned; empty for every other plan, whose cuts are worked
    // out from its placements (result/CutTree.h). See CutNode.
    std::vector<CutNode> cutTree = {};
};

// The equally best plans, best first.
using SolutionList = std::vector<Solution>;

// A stock sheet's edges that may not be part of a piece, measured inward from each side.
struct EdgeTrims {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};

// A flaw of a stock sheet, in the sheet's coordinates: no part may cover it.
struct Flaw {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// A stock quantity that never runs out.
inline constexpr int kUnlimited = -1;

// One kind of stock sheet a plan's panes are cut from. A job without a stock list has one:
// the main pane, in unlimited supply, untrimmed, flawless, its cost its area.
struct StockKind {
    std::string id; // empty for the main pane
    float width = 0;
    float height = 0;
    int quantity = kUnlimited; // sheets there are, or kUnlimited
    double cost = 0;
    bool offcut = false;
    EdgeTrims trims;
    std::vector<Flaw> flaws;
};

// The main pane as the one stock kind of a job.
StockKind MainPaneStock(float width, float height);

// The part of a sheet of the kind that parts may lie on, in the sheet's own coordinates: the
// sheet less its trims.
struct UsableArea {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
};
UsableArea UsableAreaOf(const StockKind& kind);

// Whether a part of this entered size fits the usable area of a sheet of the kind, as entered
// or, when it may, turned.
bool FitsKind(const StockKind& kind, float width, float height, bool mayTurn);

// The least size of a leftover piece that is kept as a new offcut: at least this on both
// sides, either way round. 0 x 0 keeps none.
struct OffcutSize {
    float width = 0;
    float height = 0;
    bool KeepsAny() const { return width > 0 || height > 0; }
};

// Which way the first stage of cuts runs across a sheet: vertical cuts make strips side by
// side along x, horizontal ones strips one above the other along y.
enum class FirstCut : std::uint8_t { Any, Vertical, Horizontal };

// The rules of a glass cutting table, each off by default. A table scores and breaks in
// stages: the cuts of stage 1 run through the whole sheet (its usable area) and make strips,
// those of stage 2 run across a strip, those of stage 3 across a piece of stage 2, each stage
// turning the direction of the one before.
struct TableRules {
    int stages = 0;                    // the most stages of cuts (2, 3, ...); 0 for any number
    FirstCut firstCut = FirstCut::Any; // the direction of stage 1, the same on every sheet
    // One cut more after the last stage, which only separates one part from waste.
    bool trimCut = false;
    // The width of a strip of stage 1 (between two cuts of stage 1): at least stripMin, unless
    // the strip holds no part (waste, or the last sheet's residual); at most stripMax (0 for no
    // limit), unless it is the residual.
    float stripMin = 0;
    float stripMax = 0;
    // The least distance between two consecutive cuts of stage 2 (the height of a piece of
    // stage 2 between them), unless the piece is waste.
    float minCutDistance = 0;
    // The least width and height of a piece of waste.
    float minWaste = 0;
    // The sheets are cut in the stock list's order (a kind's sheets one after the other, then
    // the next kind), every one whole but the last, whose part beyond its last cut of stage 1
    // is a residual that goes back to the rack and costs nothing.
    bool stockInOrder = false;
    // Whether any rule is on.
    bool Any() const {
        return stages != 0 || firstCut != FirstCut::Any || trimCut || stripMin != 0 ||
               stripMax != 0 || minCutDistance != 0 || minWaste != 0 || stockInOrder;
    }
};

// How panes may be cut: the saw's width, lost at every cut; which leftovers are kept; and the
// rules of the cutting table.
struct CuttingRules {
    float sawWidth = 0;
    OffcutSize keepOffcuts = {};
    TableRules table = {};
};

// Where a part comes in the order parts must come off the table: the parts of one stack
// come off by ascending sequence; between stacks there is no order.
struct StackPlace {
    int stack = -1; // -1: in no stack
    int sequence = 0;
    bool InStack() const { return stack >= 0; }
};

// The whole instance a search solves, fixed once it is built (FillJob builds it from the part
// list): the stock, the parts in list order (the part with order k at index k - 1), and the
// cutting rules. The searches, the checker, the cut trees, the figures, the drawing, printing,
// the exports and the command line's report all read it and never change it.
class CuttingJob {
public:
    // An empty job: no stock, no parts.
    CuttingJob() = default;
    // A job of these kinds (at least one), parts and rules. A part's order is set from its
    // place in the list, and a square part is never turnable, since turning changes nothing.
    // `references` holds one text per part, or none; `stacks` one place per part, or none.
    CuttingJob(std::vector<StockKind> stock, std::vector<Part> parts, CuttingRules rules,
               std::vector<std::string> references = {}, std::vector<StackPlace> stacks = {});

    const std::vector<StockKind>& Stock() const { return m_stock; }
    // The first kind: today's single main pane.
    const StockKind& MainPane() const { return m_stock.front(); }
    // The kind pane `pane` (from 1) of a plan is cut from.
    const StockKind& StockOfPane(const Solution& plan, int pane) const {
        const auto index = static_cast<std::size_t>(pane - 1);
        return index < plan.paneStock.size() ? m_stock[plan.paneStock[index]] : m_stock.front();
    }
    // The same for a plan that may be missing: without one, an empty pane of the first kind.
    const StockKind& StockOfPane(const Solution* plan, int pane) const {
        return plan != nullptr ? StockOfPane(*plan, pane) : m_stock.front();
    }

    std::span<const Part> Parts() const { return m_parts; }
    std::size_t PartCount() const { return m_parts.size(); }
    // The part with order number `order`, from 1.
    const Part& PartOf(int order) const { return m_parts[static_cast<std::size_t>(order - 1)]; }
    // The part's reference, empty when it has none.
    const std::string& ReferenceOf(int order) const;
    // The part's stack and place in it; in no stack when the job has none.
    StackPlace StackOf(int order) const;
    bool HasStacks() const { return !m_stacks.empty(); }

    // Whether the stock is today's single main pane in unlimited supply, untrimmed: the staged
    // search's own job. Several kinds or a limited quantity take the least-cost search.
    bool HasOneUnlimitedKind() const {
        return m_stock.size() == 1 && m_stock.front().quantity == kUnlimited;
    }
    bool HasTrims() const;
    // Whether the stock is more than the plain main pane: several kinds, or one with a limited
    // quantity, trims, an id, a mark as an offcut or a cost other than its area. A job
    // without one reads and reports as it always has.
    bool HasStockList() const;

    const CuttingRules& Rules() const { return m_rules; }
    const TableRules& Table() const { return m_rules.table; }
    // Whether the plans must keep a cutting table's rules, the order parts come off it or the
    // flaws of the stock: the staged search's job, whose plans carry their own cut trees.
    bool HasTableRules() const { return m_rules.table.Any() || HasStacks() || HasFlaws(); }
    // Whether the job's plan is the one of least cost whatever mode is asked for: several
    // kinds, a limited quantity, or a cutting table's rules.
    bool ChoosesByCost() const { return !HasOneUnlimitedKind() || HasTableRules(); }
    // Whether a stock kind has flaws.
    bool HasFlaws() const {
        return std::any_of(m_stock.begin(), m_stock.end(),
                           [](const StockKind& kind) { return !kind.flaws.empty(); });
    }
    float SawWidth() const { return m_rules.sawWidth; }
    // A scrap of a greater area is significant: a fifth of the smallest part's area (the float
    // nearest 0.2 times it, rounded to float); 0 for a job without parts.
    float ScrapThreshold() const { return m_fScrapThreshold; }

private:
    std::vector<StockKind> m_stock;
    std::vector<Part> m_parts;
    std::vector<std::string> m_references;
    std::vector<StackPlace> m_stacks;
    CuttingRules m_rules;
    float m_fScrapThreshold = 0;
};

// The size of placement p of the job on its pane.
inline PlacedSize PlacedSizeOf(const CuttingJob& job, const Placement& p) {
    const Part& part = job.PartOf(p.order);
    return PlacedSizeOf(part.width, part.height, p.asEntered != 0);
}

// Whether a scrap counts as significant: its area is greater than the job's threshold
// (CuttingJob::ScrapThreshold).
inline bool IsSignificant(const Scrap& scrap, float threshold) {
    return scrap.area > static_cast<double>(threshold);
}

// The significant scraps of a plan.
inline int SignificantScraps(const Solution& plan, float threshold) {
    return static_cast<int>(
        std::count_if(plan.scraps.begin(), plan.scraps.end(),
                      [&](const Scrap& s) { return IsSignificant(s, threshold); }));
}

// The number of panes of a plan: the highest pane number of its placements and scraps.
inline int PanesOfPlan(const Solution& plan) {
    int panes = 0;
    for (const Placement& p : plan.placements) {
        panes = std::max(panes, static_cast<int>(p.pane));
    }
    for (const Scrap& s : plan.scraps) {
        panes = std::max(panes, static_cast<int>(s.pane));
    }
    return panes;
}

// Whether plan a ranks before plan b as the exact search ranks plans: fewer panes, then fewer
// significant scraps, then the larger scraps from the largest down.
inline bool RanksBefore(const Solution& a, const Solution& b, float scrapThreshold) {
    const int panesA = PanesOfPlan(a);
    const int panesB = PanesOfPlan(b);
    if (panesA != panesB) {
        return panesA < panesB;
    }
    const int significantA = SignificantScraps(a, scrapThreshold);
    const int significantB = SignificantScraps(b, scrapThreshold);
    if (significantA != significantB) {
        return significantA < significantB;
    }
    // As a new plan is ranked among the kept ones: index by index from the last of b's scraps.
    if (b.scraps.empty()) {
        return false;
    }
    for (std::size_t j = b.scraps.size(); j-- > 0;) {
        if (j >= a.scraps.size()) {
            return true;
        }
        if (a.scraps[j].area != b.scraps[j].area) {
            return a.scraps[j].area > b.scraps[j].area;
        }
    }
    return false;
}

// What the stock a plan uses costs: the cost of every pane's kind, added up. When the job
// cuts its sheets in order, the last pane's residual (see TableRules::stockInOrder) goes back
// to the rack: that pane costs its kind's cost times the share of the sheet's area it used.
double PlanCost(const CuttingJob& job, const Solution& plan);

// The area of the residual of a plan's last pane (a Residual node of its own cut tree); 0
// when it has none.
double ResidualArea(const Solution& plan);

// A leftover piece of a plan kept as a new offcut, in its sheet's coordinates.
struct NewOffcut {
    int pane = 0;
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
};

// The id of a plan's new offcut `number` (from 1, in NewOffcutsOf order): "O3".
std::string NewOffcutId(std::size_t number);

// The plan's scraps that the job's keepOffcuts size keeps, pane by pane, each pane's from the
// top-left corner in reading order (by top, then left).
std::vector<NewOffcut> NewOffcutsOf(const CuttingJob& job, const Solution& plan);

// Plans have at most this many main panes: pane numbers are 8 bits wide.
inline constexpr int kMaxPanes = 255;
// No more plans are kept than a 16-bit count can number.
inline constexpr int kMaxSolutions = 32767;
// Order numbers are 16-bit: no more parts than this make one job.
inline constexpr int kMaxParts = 32767;
// Plans name a pane's stock kind in 16 bits: no more kinds than this make one stock list.
inline constexpr int kMaxStockKinds = 32767;

// The optimizer's working state, rewritten at every calculation.
struct OptimizerState {
    std::uint8_t panesUsed = 0;          // panes opened on the current search path
    std::uint8_t bestPaneCount = 255;    // panes of the best plans so far
    std::int16_t bestScrapCount = 32000; // significant scraps of the best plans so far
    std::int16_t solutionCount = 0;      // equally good plans; the size of the list when done
    std::vector<Part> remainingParts;    // parts of the current stage not yet placed
    std::vector<Part> allParts;          // the job, by descending area once sorted
    std::vector<Scrap> openScraps;       // free rectangles on the search path, by ascending area
    std::vector<Placement> placements;   // placements on the search path, in placing order
    bool stageMode = false;              // an intermediate stage is being solved
};

} // namespace lumisect
