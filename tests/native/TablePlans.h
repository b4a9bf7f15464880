// A plan made by hand as a cutting table cuts it, for the tests that draw such plans: its own
// cut tree in two stages, a flaw in its waste and two parts in a stack.
//
// The sheet is 1000 x 600, the saw 0. Stage 1 cuts at x 600; the left strip is cut at y 300
// into part 3 (above) and part 1, the right one at y 400 into part 2 and waste, where the flaw
// (800, 450)-(850, 500) lies. The parts come off the table as 3, 1, 2; parts 3 and 1 are
// places 1 and 2 of stack 1.
#pragma once

#include "optimizer/CuttingJob.h"

#include <utility>
#include <vector>

namespace lumisect::test {

inline StockKind FlawedSheet(bool withFlaw = true) {
    StockKind sheet = MainPaneStock(1000, 600);
    if (withFlaw) {
        sheet.flaws = {Flaw{800, 450, 850, 500}};
    }
    return sheet;
}

// The job with the table's rules (two stages) and the stack, or, with ruled false, the same
// parts on the same sheet without either: the job of a plan without its own cuts.
inline CuttingJob TableJob(bool ruled = true, bool withFlaw = true) {
    std::vector<Part> parts = {{0, 600, 300, 0}, {0, 400, 400, 0}, {0, 600, 300, 0}};
    CuttingRules rules;
    std::vector<StackPlace> stacks;
    if (ruled) {
        rules.table.stages = 2;
        stacks = {StackPlace{1, 2}, StackPlace{}, StackPlace{1, 1}};
    }
    return CuttingJob({FlawedSheet(withFlaw)}, std::move(parts), rules, {}, std::move(stacks));
}

// The plan; without its tree when ownCuts is false, as every plan of a job without rules is.
inline Solution TablePlan(bool ownCuts = true) {
    Solution plan;
    plan.placements = {Placement{300, 0, 1, 1, 1}, Placement{0, 600, 2, 1, 1},
                       Placement{0, 0, 3, 1, 1}};
    plan.scraps = {Scrap{400, 600, 1000, 600, 80000, 1}};
    if (ownCuts) {
        plan.cutTree = {
            CutNode{0, 0, 1000, 600, 0, 1, 0, CutNodeKind::Piece},
            CutNode{0, 0, 600, 600, 0, 1, 1, CutNodeKind::Piece},
            CutNode{0, 0, 600, 300, 3, 1, 2, CutNodeKind::Part},
            CutNode{0, 300, 600, 600, 1, 1, 2, CutNodeKind::Part},
            CutNode{600, 0, 1000, 600, 0, 1, 1, CutNodeKind::Piece},
            CutNode{600, 0, 1000, 400, 2, 1, 2, CutNodeKind::Part},
            CutNode{600, 400, 1000, 600, 0, 1, 2, CutNodeKind::Waste},
        };
    }
    return plan;
}

} // namespace lumisect::test
