// The stock of a job as the plans read it: a kind's usable area, which parts fit it, what a
// plan costs and which of its leftovers are kept as new offcuts.
#include "optimizer/CuttingJob.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumisect {
namespace {

StockKind Kind(float width, float height, EdgeTrims trims = {}, double cost = 0) {
    StockKind kind = MainPaneStock(width, height);
    kind.trims = trims;
    if (cost != 0) {
        kind.cost = cost;
    }
    return kind;
}

TEST(StockModel, APartFitsTheTrimmedSheetAsEnteredOrTurnedWhereItMay) {
    const StockKind kind = Kind(1000, 600, {10, 20, 5, 15});
    const UsableArea area = UsableAreaOf(kind);
    EXPECT_EQ(area.left, 10);
    EXPECT_EQ(area.top, 5);
    EXPECT_EQ(area.Width(), 970);
    EXPECT_EQ(area.Height(), 580);
    struct Case {
        float width, height;
        bool mayTurn, fits;
    };
    for (const Case& c : std::vector<Case>{{970, 580, false, true},
                                           {971, 580, false, false},
                                           {970, 581, true, false},
                                           {580, 970, false, false},
                                           {580, 970, true, true},
                                           {1000, 600, true, false}}) {
        EXPECT_EQ(FitsKind(kind, c.width, c.height, c.mayTurn), c.fits)
            << c.width << " x " << c.height << (c.mayTurn ? " turnable" : "");
    }
}

TEST(StockModel, APlanCostsItsPanesKindsAndKeepsTheLeftoversOfTheOffcutSize) {
    CuttingRules rules;
    rules.keepOffcuts = {300, 100};
    const CuttingJob job({Kind(1000, 1000, {}, 7), Kind(500, 400, {}, 2)},
                         {Part{0, 500, 400, 0}, Part{0, 400, 300, 0}}, rules);
    EXPECT_FALSE(job.HasOneUnlimitedKind());
    EXPECT_FALSE(job.HasTrims());
    Solution plan;
    plan.placements = {Placement{0, 0, 1, 1, 1}, Placement{0, 0, 2, 2, 1}};
    plan.paneStock = {0, 1};
    // Pane 1: 500 x 400 right of part 1 and 1000 x 600 below it, both kept; pane 2: a strip of
    // 100 x 300 right of part 2 (kept: 300 x 100 the other way round), one of 400 x 100 below
    // it (kept), and one of 50 x 100, too small either way.
    const auto scrap = [](float top, float left, float right, float bottom, std::uint8_t pane) {
        return Scrap{top, left, right, bottom, RectangleArea(top, left, right, bottom), pane};
    };
    plan.scraps = {scrap(300, 400, 450, 400, 2), scrap(0, 400, 500, 300, 2),
                   scrap(300, 0, 400, 400, 2), scrap(0, 500, 1000, 400, 1),
                   scrap(400, 0, 1000, 1000, 1)};
    EXPECT_EQ(PanesOfPlan(plan), 2);
    EXPECT_EQ(&job.StockOfPane(plan, 2), &job.Stock()[1]);
    EXPECT_DOUBLE_EQ(PlanCost(job, plan), 9);

    const std::vector<NewOffcut> offcuts = NewOffcutsOf(job, plan);
    ASSERT_EQ(offcuts.size(), 4u);
    EXPECT_EQ(offcuts[0].pane, 1);
    EXPECT_EQ(offcuts[0].left, 500);
    EXPECT_EQ(offcuts[0].width, 500);
    EXPECT_EQ(offcuts[1].top, 400);
    EXPECT_EQ(offcuts[1].height, 600);
    EXPECT_EQ(offcuts[2].pane, 2);
    EXPECT_EQ(offcuts[2].left, 400);
    EXPECT_EQ(offcuts[2].width, 100);
    EXPECT_EQ(offcuts[2].height, 300);
    EXPECT_EQ(offcuts[3].top, 300);
    EXPECT_EQ(offcuts[3].width, 400);

    // Without an offcut size no leftover is kept.
    const CuttingJob none({Kind(1000, 1000)}, {Part{0, 500, 400, 0}}, {});
    EXPECT_TRUE(none.HasOneUnlimitedKind());
    EXPECT_TRUE(NewOffcutsOf(none, plan).empty());
}

} // namespace
} // namespace lumisect
