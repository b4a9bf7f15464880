// The yield figures of a plan and of each of its main panes, from the plan and its cut trees.
#pragma once

#include "measure/DimensionText.h"
#include "optimizer/CuttingJob.h"
#include "result/CutTree.h"

#include <cstddef>
#include <string>
#include <vector>

namespace lumisect {

// Areas are in the user's unit squared; lengths in the user's unit.
struct YieldFigures {
    double paneArea = 0;     // of all panes counted
    double partsArea = 0;    // of the parts placed on them
    double yieldPercent = 0; // parts area in per cent of the pane area, to one decimal
    double wasteArea = 0;    // pane area less parts area: the scraps and the saw cuts
    // False when a pane cannot be cut by through cuts: then the two cut figures below count
    // only the panes that can.
    bool cuttable = true;
    std::size_t cutCount = 0;
    double cutLength = 0;              // the cuts' lengths added up
    double largestScrap = 0;           // area of the largest scrap; 0 when there is none
    std::size_t significantScraps = 0; // scraps whose area is greater than the threshold
};

// The sheets of one stock kind a plan uses, and their area.
struct KindUse {
    std::string id; // the kind's, empty when it has none
    float width = 0;
    float height = 0;
    bool offcut = false;
    int sheets = 0;
    double area = 0;
};

struct PlanFigures {
    std::vector<YieldFigures> panes; // panes[k] is main pane k + 1
    YieldFigures plan;               // all panes together
    // Only for a job with a stock list (CuttingJob::HasStockList); without one the figures
    // are those of the main pane alone, as they always were.
    bool stockList = false;
    double cost = 0;                    // what the stock used costs (PlanCost)
    std::vector<KindUse> kinds;         // every kind the plan uses, in the stock's order
    std::vector<std::size_t> paneKinds; // pane k + 1 is of kinds[paneKinds[k]]
};

// A stock kind as a pane's title names it: "R-17, 3210 x 2250", or "3210 x 2250" without
// an id.
std::string StockKindName(const std::string& id, float width, float height, DimensionFormat format);
// The kind of pane `pane` (from 1) named so; empty without a stock list or outside the plan.
std::string PaneStockName(const PlanFigures& figures, int pane, DimensionFormat format);
// The stock a plan uses, a line for its cost and one for each kind: "Cost 9630000",
// "R-17, 3210 x 2250: 2 sheets, area 14445000" (an offcut kind "Offcut R-17, ..."). No lines
// without a stock list.
std::vector<std::string> StockUseLines(const PlanFigures& figures, DimensionFormat format);

// A scrap counts as significant when its area is greater than the job's threshold. trees[k]
// is the cut tree of main pane k + 1.
PlanFigures FiguresOfPlan(const CuttingJob& job, const Solution& plan,
                          const std::vector<PaneCutTree>& trees);

// A per cent figure as it is shown: one decimal ("87.5").
std::string YieldText(double percent);

// An area figure as it is shown, printed and exported: a plain number of up to twelve
// significant digits (5604660, not 5.60466e+06), in both display formats.
std::string AreaText(double area);

// A length figure (a cut length added up): its fractional-inch text, or a plain number of six
// significant digits and every digit of its whole part (1234567, not 1.23457e+06).
std::string LengthFigureText(double length, DimensionFormat format);

// The figures of a pane or a plan as lines of text, lengths in the display format: the
// yield, then the cuts and their length, then the waste and the scraps (areas as AreaText
// writes them). A figure that leaves panes out (one cannot be cut by through cuts) says so.
// The result dialog and the printouts show them.
std::string YieldLine(const YieldFigures& figures);
std::string CutsLine(const YieldFigures& figures, DimensionFormat format);
std::string WasteLine(const YieldFigures& figures);

// The figures in one sentence, as the exports title a pane and the command line lists them:
// "Yield 87.5%, 14 cuts 21364 long, largest scrap 504976, 2 significant scraps" (with a small
// y unless `capital`).
std::string FiguresSentence(const YieldFigures& figures, DimensionFormat format, bool capital);
// The sentence as the command line's summary ends a pane and the plan with it: when panes are
// left out, it says the cuts are those of the panes that through cuts free.
std::string SummaryFiguresSentence(const YieldFigures& figures, DimensionFormat format);

// The result dialog's figures box: the shown pane's yield and cuts when it is a pane of the
// plan ("Pane 2: Yield 85.8%", the cuts line, a blank line), then the plan's ("Plan: ...").
// With a stock list the pane's line names its kind ("Pane 2 (R-17, 3210 x 2250): ...") and
// the stock used follows the plan's lines (StockUseLines).
std::string ShownFiguresText(const PlanFigures& figures, int pane, DimensionFormat format);

// The lines above a printed pane's cut list: "Pane 2: Yield 85.8%, 12 cuts, cut length ...",
// the waste line, and a line that says so when through cuts cannot free its parts. A pane
// of a named stock kind (`stockName`, PaneStockName) says which: "Pane 2 (R-17, 3210 x
// 2250): Yield ...".
std::vector<std::string> PrintedPaneFigures(int pane, const YieldFigures& figures,
                                            DimensionFormat format,
                                            const std::string& stockName = {});
// The plan's totals under the printed part table: "The plan, 3 panes: Yield ..., ..." and
// the waste line, then with a stock list the stock used (StockUseLines).
std::vector<std::string> PrintedPlanFigures(const PlanFigures& figures, DimensionFormat format);

} // namespace lumisect
