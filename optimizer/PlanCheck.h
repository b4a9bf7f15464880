// An independent check of a finished cutting plan: whether it can really be cut.
//
// It knows nothing of how a search built the plan. It reads the plan's placements and scraps
// against the job and says whether every part is there once, where it may be, and whether
// every main pane can be taken apart by through cuts of the saw into exactly those parts and
// scraps. Whether a cut fits, and when two edges are one, is for the pane's cutting rules to
// say (ThroughCuts.h), which the cut tree keeps too.
#pragma once

#include "optimizer/CuttingJob.h"

#include <string>

namespace lumisect {

enum class PlanFault {
    None,
    PaneNumber,        // a piece on pane 0, or a pane between 1 and the last with no part
    UnknownPart,       // an order number the job does not have
    PartTwice,         // a part placed more than once
    PartMissing,       // a part of the job not placed
    TurnedNotAllowed,  // placed turned although it may not turn
    ScrapNotPositive,  // a scrap without positive area, or with edges that are not numbers
    ScrapArea,         // a scrap whose area is not the one its edges give
    ScrapsNotSorted,   // the scraps are not in ascending area
    OutsidePane,       // a part or scrap not inside its main pane
    Overlap,           // two pieces (parts or scraps) overlap
    SawMissing,        // two pieces a through cut divides lie closer than the saw width
    NotGuillotine,     // pieces that no through cut divides
    ScrapMissing,      // a leftover of the cuts that is not listed as a scrap
    UnknownStock,      // a pane's stock kind the job does not have, or kinds for more or fewer
                       // panes than the plan has
    StockExceeded,     // a kind cut more often than there are sheets of it
    InTrim,            // a part or scrap inside its sheet but over a trimmed edge
    UnplacedTwice,     // a part listed as left out more than once
    PlacedAndUnplaced, // a part both placed and listed as left out
    OnFlaw,            // a part that covers or touches a flaw of its sheet
    // A plan of a job with a cutting table's rules (CuttingJob::HasTableRules), read by its own
    // cut tree (Solution::cutTree):
    CutTreeMissing,    // the plan has no cut tree of its own
    CutTreeShape,      // the tree is no tree of through cuts over the usable areas
    CutTreeParts,      // its part nodes are not exactly the plan's placements
    CutTreeScraps,     // its waste and residual nodes are not exactly the plan's scraps
    TooManyStages,     // a piece freed in a stage beyond the last (and the trimming cut)
    TrimCut,           // a cut after the last stage that does not separate one part from waste
    FirstCutDirection, // the first stage runs the other way than the rules say
    StripTooNarrow,    // a strip of stage 1 narrower than the least strip width, not waste
    StripTooWide,      // a strip of stage 1 wider than the largest strip width, not the residual
    CutsTooClose,      // two consecutive cuts of stage 2 closer than the least distance
    WasteTooSmall,     // a piece of waste narrower or lower than the least waste
    StackOrder,        // a part that comes off the table before one of its stack it must follow
    SheetOrder,        // a sheet cut out of the stock's order
    ResidualPlace,     // a residual elsewhere than beyond the last sheet's last stage-1 cut
};

// The verdict on one plan: sound, or the first fault found, told as "pane 2: part 5 overlaps
// part 3".
struct PlanCheck {
    PlanFault fault = PlanFault::None;
    std::string reason;
    bool Sound() const { return fault == PlanFault::None; }
};

// Checks one plan of the job. In order: pane numbers, the panes' stock kinds and how often
// each is cut, each part once (placed, or listed as left out) and turned only where allowed,
// each scrap's own figures and the list's order, then pane by pane every piece inside the
// sheet's usable area (the sheet less its trims), no two overlapping, and that area cut by
// through cuts into its pieces (the trim strips are no pieces).
//
// How the saw sits: a through cut runs along the far edge (right or bottom) of the pieces on
// its near side, and the saw width beyond that edge is lost; the pieces on the far side start
// at or after it. At a pane's edge or the edge of a piece already cut off no saw is lost: a
// part may fall short of its piece's far edge by up to the saw width, which the last cut
// takes. Everything else that is left is a scrap, which must be listed with exactly the edges
// of the piece it is. Edges are compared up to the rules' tolerance, and a part or scrap no
// wider than it is no piece for the cuts (it must still lie inside its pane and overlap
// nothing).
//
// Every plan: no part covers or touches a flaw of its sheet (their edges, the flaw's included,
// may not meet). A plan of a job with a cutting table's rules or stacks is cut as its own cut
// tree says, so the tree takes the place of the through cuts worked out from the pieces: it
// must be there and be a tree of through cuts (CheckOwnCutTree), and then every table rule is
// checked on it, and the order the parts come off in.
PlanCheck CheckPlan(const CuttingJob& job, const Solution& plan);

// The plan's own cut tree against its placements, scraps and the job's table rules, the rest
// of the plan taken as sound (CheckPlan checks that first). In order: the nodes pane by pane,
// each pane's first its root, the sheet's usable area, at depth 0, and each later node at most
// one deeper than the one before it; a piece with at least two children, side by side along
// one axis the saw width apart, spanning it across and covering it with the saw strips between
// them, the axis turning at every depth; a part or waste with none. Then its part nodes one to
// one with the pane's placements and its waste and residual nodes with its scraps, edges
// compared up to the pane's tolerance. Then the rules: the stage count (a piece one stage
// deeper only from a trimming cut, which leaves one part and one waste), the first cut's
// direction, the strip widths (waste and the residual exempt from the least), the distance between
// stage-2 cuts, the least waste, the residual's place (a last child of the last pane's root), the
// sheets in the stock's order and the stacks' sequences reading the trees depth first, sheet after
// sheet.
PlanCheck CheckOwnCutTree(const CuttingJob& job, const Solution& plan);

} // namespace lumisect
