// Jobs made by hand for tests that draw, number or check plans they build themselves.
#pragma once

#include "optimizer/CuttingJob.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace lumisect::test {

inline Scrap ScrapOf(float top, float left, float right, float bottom, std::uint8_t pane) {
    return Scrap{top, left, right, bottom, RectangleArea(top, left, right, bottom), pane};
}

// A job on one main pane of the parts with these entered widths and heights (as many of each),
// none of them turnable unless `turnable`, cut with the saw.
inline CuttingJob HandJob(float mainWidth, float mainHeight, const std::vector<float>& widths,
                          const std::vector<float>& heights, float sawWidth = 0,
                          bool turnable = false) {
    std::vector<Part> parts;
    for (std::size_t i = 0; i < widths.size() && i < heights.size(); ++i) {
        parts.push_back(Part{0, widths[i], heights[i], static_cast<std::uint8_t>(turnable)});
    }
    return CuttingJob({MainPaneStock(mainWidth, mainHeight)}, std::move(parts), {sawWidth});
}

// The same job cut with another saw.
inline CuttingJob WithSaw(const CuttingJob& job, float sawWidth) {
    return CuttingJob(job.Stock(), std::vector<Part>(job.Parts().begin(), job.Parts().end()),
                      {sawWidth});
}

// A plan a cutting table can run, with its own cut tree, on the first of two sheets of
// 1000 x 500 (kind 1 one sheet, kind 2 unlimited), cut in the stock's order, with the saw 0:
//   strip x 0 to 300: part 1 (300 x 200) above part 2 (300 x 250) and a waste of 300 x 50;
//   strip x 300 to 500: a piece of 200 x 480 cut into a piece of 180 x 480, trimmed into part 3
//   (180 x 460) and a waste of 180 x 20, and a waste of 20 x 480; below it a waste of 200 x 20;
//   beyond x 500 the residual.
// The rules: 3 stages, the first vertical, a trimming cut, strips 100 to 350 wide, stage-2
// cuts at least 100 apart (the waste of 50 is exempt), waste at least 20. Parts 1 and 2 are
// stack 0 in that order, part 3 stack 1. Kind 1 has a flaw in the residual at x 700, y 100.
struct TablePlan {
    std::vector<StockKind> stock{[] {
                                     StockKind kind = MainPaneStock(1000, 500);
                                     kind.quantity = 1;
                                     kind.flaws = {Flaw{700, 100, 710, 110}};
                                     return kind;
                                 }(),
                                 MainPaneStock(1000, 500)};
    std::vector<Part> parts{{1, 300, 200, 0}, {2, 300, 250, 0}, {3, 180, 460, 0}};
    CuttingRules rules{0, {}, TableRules{3, FirstCut::Vertical, true, 100, 350, 100, 20, true}};
    std::vector<StackPlace> stacks{{0, 1}, {0, 2}, {1, 1}};
    Solution plan{
        {ScrapOf(460, 300, 480, 480, 1), ScrapOf(480, 300, 500, 500, 1),
         ScrapOf(0, 480, 500, 480, 1), ScrapOf(450, 0, 300, 500, 1), ScrapOf(0, 500, 1000, 500, 1)},
        {Placement{0, 0, 1, 1, 1}, Placement{200, 0, 2, 1, 1}, Placement{0, 300, 3, 1, 1}},
        {0},
        {},
        {
            {0, 0, 1000, 500, 0, 1, 0, CutNodeKind::Piece},
            {0, 0, 300, 500, 0, 1, 1, CutNodeKind::Piece},
            {0, 0, 300, 200, 1, 1, 2, CutNodeKind::Part},
            {0, 200, 300, 450, 2, 1, 2, CutNodeKind::Part},
            {0, 450, 300, 500, 0, 1, 2, CutNodeKind::Waste},
            {300, 0, 500, 500, 0, 1, 1, CutNodeKind::Piece},
            {300, 0, 500, 480, 0, 1, 2, CutNodeKind::Piece},
            {300, 0, 480, 480, 0, 1, 3, CutNodeKind::Piece},
            {300, 0, 480, 460, 3, 1, 4, CutNodeKind::Part},
            {300, 460, 480, 480, 0, 1, 4, CutNodeKind::Waste},
            {480, 0, 500, 480, 0, 1, 3, CutNodeKind::Waste},
            {300, 480, 500, 500, 0, 1, 2, CutNodeKind::Waste},
            {500, 0, 1000, 500, 0, 1, 1, CutNodeKind::Residual},
        }};
    CuttingJob Job() const { return CuttingJob(stock, parts, rules, {}, stacks); }
    CutNode& Node(std::size_t index) { return plan.cutTree[index]; }
};

} // namespace lumisect::test
