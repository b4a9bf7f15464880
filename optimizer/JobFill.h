// Filling the job from the part list, as the Calculate command does before a run.
#pragma once

#include "optimizer/CuttingJob.h"

#include <cstddef>
#include <span>
#include <vector>

namespace lumisect {

// One row of the part list as read back from its cells.
struct PartRow {
    float width = 0;
    float height = 0;
    bool rotationAllowed = false; // as the row says; the job never turns a square part
    StackPlace stack = {};        // the stack it comes off the table in, if any
};

// Whatever the status, nothing was changed unless it is Filled.
enum class FillStatus {
    Filled,
    TooManyParts,     // more rows than 16-bit order numbers can number
    SideNotAboveZero, // a part side of 0 or less, as a display format can show a small one
    SideTooSmall,     // a part side below LeastPartSide of the main pane
    StockRefused,     // a stock kind no plan can use (see StockFault), or more than kMaxStockKinds
    PartFitsNoStock,  // a part larger than the usable area of every stock kind, either way round
    RuleNotValid,     // a cutting table's rule whose value is none (see TableRuleFault)
    PartBreaksRule,   // a part that no plan can cut by the table's rules (FillResult::rule)
};

// A rule of the cutting table (TableRules) that a job refuses.
enum class TableRule {
    None,
    Stages,         // RuleNotValid: below 0, 1, or more than kMaxStages
    StripWidth,     // RuleNotValid: a strip width below 0 or not a number, or the largest below
                    // the least; PartBreaksRule: a part wider than the largest strip, either
                    // way round and either way the first cut may run
    MinCutDistance, // RuleNotValid: below 0 or not a number; PartBreaksRule: with 2 stages and
                    // no trimming cut, a part lower across the stage-2 cuts than the least
                    // distance between them, either way round and either way the first cut runs
    MinWaste,       // RuleNotValid: below 0 or not a number
    Flaws,          // PartBreaksRule: a part that no flaw-free place of any sheet holds
};

// The most stages a table's rules may name: a node's depth is 8 bits wide, and the trimming
// cut's pieces lie one stage deeper.
inline constexpr int kMaxStages = 254;

// The first rule of the table whose value is none, None when all can be kept.
TableRule TableRuleFault(const TableRules& table);

// Whether a part of this entered size lies somewhere on a sheet of the kind, as entered or,
// when it may, turned, without covering or touching one of its flaws.
bool FitsClearOfFlaws(const StockKind& kind, float width, float height, bool mayTurn);

// What is wrong with a stock kind.
enum class StockFault {
    None,
    SizeNotAboveZero, // a width or height of 0 or less, or not a number
    TrimNotValid,     // a trim below 0 or not a number
    TrimLeavesNoArea, // the trims take the whole width or height
    QuantityNotValid, // below 0 (and not kUnlimited)
    CostNotValid,     // below 0 or not a number
    TooManyKinds,     // the list has more than kMaxStockKinds kinds
};

// The first fault of a kind, None when a plan can use it.
StockFault StockKindFault(const StockKind& kind);

struct FillResult {
    FillStatus status = FillStatus::Filled;
    bool mainPaneGrew = false; // the main pane was raised to the largest part
    // SideNotAboveZero and SideTooSmall: the first part refused, its 1-based number and side.
    std::size_t part = 0;
    bool widthRefused = false; // the width, else the height
    double leastSide = 0;      // LeastPartSide of the main pane, grown to the parts
    float mainWidth = 0;       // that main pane (with a stock list: the largest kind's sides)
    float mainHeight = 0;
    // PartFitsNoStock: whether that part may be turned.
    bool partMayTurn = false;
    // StockRefused: the kind, from 1, and its fault.
    std::size_t kind = 0;
    StockFault stockFault = StockFault::None;
    // RuleNotValid and PartBreaksRule: the rule (and `part` the part that breaks it).
    TableRule rule = TableRule::None;
    float ruleLimit = 0; // PartBreaksRule: the largest strip width, or the least distance
};

// Positions and sizes are floats, and a search keeps every edge it computes as the float
// nearest to it: at a coordinate x of the main pane that is one float step (below x times
// FLT_EPSILON) from the true edge. A part that spans no more than a step or two may come out
// of the rounding with no extent at all, and a search places it on what it takes for an empty
// edge (a part of 0.00001 on a main pane of 1000, where a step at 500 is 0.00003). A part side
// of at least four steps at the pane's far edge spans three at every coordinate after
// rounding: two steps more than the rounding can take away. (The cutting rules, ThroughCuts.h,
// take edges closer than their tolerance, 4e-6 of the pane, for one edge: for them a part
// this thin is placed inside the pane over nothing else, but is no piece for a cut to free.)
inline constexpr double kLeastSideSteps = 4;
// The least part side on a main pane: kLeastSideSteps times its larger side times FLT_EPSILON.
double LeastPartSide(float mainWidth, float mainHeight);

// What a job is built from besides its part rows: the main pane as entered, the rules, and
// the stock list, which replaces the main pane when it has any kind.
struct JobSettings {
    float mainWidth = 0;
    float mainHeight = 0;
    CuttingRules rules;
    std::vector<StockKind> stock = {};
};

// The job's builder: makes the job of the rows (one part per row, in their order) on the main
// pane, which grows to the largest width and the largest height of the parts, compared
// upright; empties the state's lists and sets its initial values for a run. Refuses, before
// changing anything, a list of more than kMaxParts rows and one with a part side not above 0
// or below the least side of the main pane it would grow to. With a stock list the kinds are
// the stock, as they are: nothing grows; a kind no plan can use is refused, and so is a part
// that fits no kind (the least side is that of the largest kind). Then a table rule whose value
// is none (TableRuleFault), and a part that no plan can cut by the rules: wider than the
// largest strip however it lies, lower than the least distance between stage-2 cuts where it
// must be the piece between two of them, or held by no place clear of flaws on any sheet.
FillResult FillJob(std::span<const PartRow> rows, const JobSettings& settings, CuttingJob& job,
                   OptimizerState& state);

} // namespace lumisect
