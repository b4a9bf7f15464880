// The cut tree of a pane and the yield figures, on hand-checked panes, on plans that cannot
// be cut by through cuts, and on the plans the search finds.
#include "result/CutTree.h"
#include "optimizer/JobFill.h"
#include "optimizer/Search.h"
#include "result/PaneLayout.h"
#include "result/PlanFigures.h"
#include "result/WorkedPlan.h"

#include "GeneratedJobs.h"
#include "HandJobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace lumisect::test {
namespace {

// A part of a hand-made plan: its entered size, whether it lies turned, where and on which pane.
struct PartAt {
    float width = 0;
    float height = 0;
    bool turned = false;
    float left = 0;
    float top = 0;
    std::uint8_t pane = 1;
};

struct ScrapAt {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    std::uint8_t pane = 1;
};

struct HandPlan {
    CuttingJob job;
    Solution plan;
};

HandPlan MakePlan(float mainWidth, float mainHeight, const std::vector<PartAt>& parts,
                  const std::vector<ScrapAt>& scraps) {
    HandPlan h;
    std::vector<float> widths;
    std::vector<float> heights;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const PartAt& p = parts[i];
        widths.push_back(p.width);
        heights.push_back(p.height);
        h.plan.placements.push_back(Placement{p.top, p.left, static_cast<std::int16_t>(i + 1),
                                              p.pane, static_cast<std::uint8_t>(!p.turned)});
    }
    for (const ScrapAt& s : scraps) {
        h.plan.scraps.push_back(Scrap{s.top, s.left, s.right, s.bottom,
                                      RectangleArea(s.top, s.left, s.right, s.bottom), s.pane});
    }
    h.job = HandJob(mainWidth, mainHeight, widths, heights);
    return h;
}

// "1 V x=60 0-50" per cut: level, direction, position, start and end.
std::string DescribeCuts(const PaneCutTree& tree) {
    std::string text;
    for (const Cut& cut : tree.cuts) {
        char one[100];
        std::snprintf(one, sizeof one, "%s%d %s=%g %g-%g", text.empty() ? "" : "; ", cut.level,
                      cut.direction == CutDirection::Vertical ? "V x" : "H y", cut.position,
                      cut.start, cut.end);
        text += one;
    }
    return text;
}

// Whether the tree frees exactly the pane's parts and scraps: every one of them once, as a
// piece of its own size; every piece but the pane freed by one cut; no piece that holds
// nothing; and the children of every cut piece, with the saw cuts between them, making up its
// area. Empty when it does.
std::string TreeFault(const CuttingJob& job, float saw, const Solution& plan,
                      const PaneCutTree& tree) {
    if (!tree.cuttable) {
        return "not cuttable: " + tree.fault;
    }
    const double tolerance = 1e-4 * std::max(job.MainPane().width, job.MainPane().height);
    std::vector<int> partsFreed(plan.placements.size()), scrapsFreed(plan.scraps.size());
    std::vector<int> freedCount(tree.pieces.size());
    for (std::size_t k = 0; k < tree.cuts.size(); ++k) {
        if (tree.cuts[k].number != static_cast<int>(k) + 1) {
            return "cut " + std::to_string(k) + " is numbered " +
                   std::to_string(tree.cuts[k].number);
        }
        for (std::size_t freed : tree.cuts[k].freed) {
            ++freedCount[freed];
        }
    }
    for (std::size_t i = 0; i < tree.pieces.size(); ++i) {
        const CutPiece& piece = tree.pieces[i];
        if (freedCount[i] != (i == 0 ? 0 : 1)) {
            return "piece " + std::to_string(i) + " freed " + std::to_string(freedCount[i]) +
                   " times";
        }
        switch (piece.kind) {
        case CutPieceKind::Waste:
            return "piece " + std::to_string(i) + " holds nothing";
        case CutPieceKind::Part: {
            const Placement& p = plan.placements[piece.index];
            const PieceExtents e = PlacementExtents(job, p);
            if (p.pane != tree.pane || std::abs(piece.rect.left - p.left) > tolerance ||
                std::abs(piece.rect.top - p.top) > tolerance ||
                std::abs(piece.rect.Width() - e.horizontal) > tolerance ||
                std::abs(piece.rect.Height() - e.vertical) > tolerance) {
                return "part piece " + std::to_string(i) + " is not its part";
            }
            ++partsFreed[piece.index];
            break;
        }
        case CutPieceKind::Scrap: {
            const Scrap& s = plan.scraps[piece.index];
            if (s.pane != tree.pane || std::abs(piece.rect.left - s.left) > tolerance ||
                std::abs(piece.rect.top - s.top) > tolerance ||
                std::abs(piece.rect.right - s.right) > tolerance ||
                std::abs(piece.rect.bottom - s.bottom) > tolerance) {
                return "scrap piece " + std::to_string(i) + " is not its scrap";
            }
            ++scrapsFreed[piece.index];
            break;
        }
        case CutPieceKind::Piece: {
            if (piece.cuts.empty()) {
                return "piece " + std::to_string(i) + " is neither cut nor freed";
            }
            double children = 0;
            double sawn = 0;
            std::vector<CutRect> inside;
            for (int number : piece.cuts) {
                const Cut& cut = tree.cuts[static_cast<std::size_t>(number - 1)];
                if (cut.piece != i) {
                    return "cut " + std::to_string(number) + " is not one of its piece's";
                }
                sawn += static_cast<double>(saw) * cut.length;
                for (std::size_t freed : cut.freed) {
                    const CutRect& r = tree.pieces[freed].rect;
                    if (r.left < piece.rect.left - tolerance ||
                        r.top < piece.rect.top - tolerance ||
                        r.right > piece.rect.right + tolerance ||
                        r.bottom > piece.rect.bottom + tolerance) {
                        return "piece " + std::to_string(freed) + " is outside its piece";
                    }
                    for (const CutRect& o : inside) {
                        if (std::min(r.right, o.right) - std::max(r.left, o.left) > tolerance &&
                            std::min(r.bottom, o.bottom) - std::max(r.top, o.top) > tolerance) {
                            return "pieces inside piece " + std::to_string(i) + " overlap";
                        }
                    }
                    inside.push_back(r);
                    children += r.Area();
                }
            }
            // Each cut loses its saw strip and at most one more strip a saw wide that the plan
            // leaves beside a piece.
            const double lost = piece.rect.Area() - children;
            if (lost < -tolerance * tolerance ||
                lost > 2 * sawn + tolerance * (piece.rect.Width() + piece.rect.Height())) {
                return "the pieces of piece " + std::to_string(i) + " do not add up";
            }
            break;
        }
        }
    }
    for (std::size_t i = 0; i < plan.placements.size(); ++i) {
        if (plan.placements[i].pane == tree.pane && partsFreed[i] != 1) {
            return "part " + std::to_string(i) + " freed " + std::to_string(partsFreed[i]) +
                   " times";
        }
    }
    for (std::size_t i = 0; i < plan.scraps.size(); ++i) {
        if (plan.scraps[i].pane == tree.pane && scrapsFreed[i] != 1) {
            return "scrap " + std::to_string(i) + " freed " + std::to_string(scrapsFreed[i]) +
                   " times";
        }
    }
    return {};
}

// The pane's parts and scraps by their edges, for the message of a failure.
std::string DescribePane(const CuttingJob& job, float saw, const Solution& plan, int pane) {
    char line[200];
    std::snprintf(line, sizeof line, "pane %.9g x %.9g, saw %.9g\n", job.MainPane().width,
                  job.MainPane().height, saw);
    std::string text = line;
    for (const Placement& p : plan.placements) {
        if (p.pane == pane) {
            const PieceExtents e = PlacementExtents(job, p);
            std::snprintf(line, sizeof line, "part %d: x %.9g + %.9g, y %.9g + %.9g\n", p.order,
                          p.left, e.horizontal, p.top, e.vertical);
            text += line;
        }
    }
    for (const Scrap& s : plan.scraps) {
        if (s.pane == pane) {
            std::snprintf(line, sizeof line, "scrap: x %.9g to %.9g, y %.9g to %.9g\n", s.left,
                          s.right, s.top, s.bottom);
            text += line;
        }
    }
    return text;
}

struct HandCase {
    const char* name;
    HandPlan h;
    float saw;
    int levels;
    const char* cuts;
    double cutLength;
    double yieldPercent;
    double largestScrap;
    std::size_t significantScraps;
};

TEST(CutTree, HandCheckedPanes) {
    const HandCase cases[] = {
        {"one part filling the pane", MakePlan(100, 50, {{100, 50}}, {}), 0, 0, "", 0, 100.0, 0, 0},
        {"one part and its scrap", MakePlan(100, 50, {{60, 50}}, {{62, 0, 100, 50}}), 2, 1,
         "1 V x=60 0-50", 50, 60.0, 1900, 1},
        {"a part the saw trims", MakePlan(100, 50, {{98, 50}}, {}), 3, 1, "1 V x=98 0-50", 50, 98.0,
         0, 0},
        {"parts in one row",
         MakePlan(100, 40, {{30, 40, false, 0}, {30, 40, false, 31}, {30, 40, false, 62}},
                  {{93, 0, 100, 40}}),
         1, 1, "1 V x=30 0-40; 1 V x=61 0-40; 1 V x=92 0-40", 120, 90.0, 280, 1},
        {"two levels",
         MakePlan(100, 100, {{50, 60}, {50, 40, false, 0, 60}, {50, 100, false, 50, 0}}, {}), 0, 2,
         "1 V x=50 0-100; 2 H y=60 0-50", 150, 100.0, 0, 0},
        // The strips are cut in turn: the second strip's cut comes after the first strip's.
        {"two strips cut in turn",
         MakePlan(
             100, 100,
             {{50, 50}, {50, 50, false, 0, 50}, {50, 30, false, 50, 0}, {50, 70, false, 50, 30}},
             {}),
         0, 2, "1 V x=50 0-100; 2 H y=50 0-50; 2 H y=30 50-100", 200, 100.0, 0, 0},
        // Cut vertically first it needs three levels, horizontally first two.
        {"fewer levels across",
         MakePlan(100, 100,
                  {{50, 50},
                   {50, 50, false, 0, 50},
                   {50, 50, false, 50, 0},
                   {25, 50, false, 50, 50},
                   {25, 50, false, 75, 50}},
                  {}),
         0, 2, "1 H y=50 0-100; 2 V x=50 0-50; 2 V x=50 50-100; 2 V x=75 50-100", 250, 100.0, 0, 0},
        {"four levels",
         MakePlan(100, 100,
                  {{40, 100, false, 60, 0},
                   {60, 30, false, 0, 70},
                   {30, 70},
                   {30, 20, false, 30, 0},
                   {30, 50, false, 30, 20}},
                  {}),
         0, 4, "1 V x=60 0-100; 2 H y=70 0-60; 3 V x=30 0-70; 4 H y=20 30-60", 260, 100.0, 0, 0},
        // The first part lies turned: 60 along x, 30 along y.
        {"a turned part with the saw",
         MakePlan(100, 60, {{30, 60, true, 0, 0}, {60, 28, false, 0, 32}}, {{62, 0, 100, 60}}), 2,
         2, "1 V x=60 0-60; 2 H y=30 0-60", 120, 58.0, 2280, 1},
        // The search cut the second part's piece off along y = 25 from x = 30 to the edge
        // before it cut x = 55; through cuts leave a strip a saw wide below the part instead.
        {"a leftover a saw wide", MakePlan(60, 30, {{25, 25}, {25, 20, false, 30, 0}}, {}), 5, 2,
         "1 V x=25 0-30; 1 V x=55 0-30; 2 H y=25 0-25; 2 H y=20 30-55", 110, 62.5, 0, 0},
        // Only a small scrap: not significant (the threshold is 0.2 x 400 = 80).
        {"an insignificant scrap", MakePlan(23, 20, {{20, 20}}, {{21, 0, 23, 20}}), 1, 1,
         "1 V x=20 0-20", 20, 87.0, 40, 0},
    };
    for (const HandCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PaneCutTree tree = CutTreeOfPane(test::WithSaw(c.h.job, c.saw), c.h.plan, 1);
        ASSERT_TRUE(tree.cuttable) << tree.fault;
        EXPECT_EQ(tree.levels, c.levels);
        EXPECT_EQ(tree.TwoLevels(), c.levels <= 2);
        EXPECT_EQ(DescribeCuts(tree), c.cuts);
        EXPECT_EQ(TreeFault(c.h.job, c.saw, c.h.plan, tree), "");

        const PlanFigures figures = FiguresOfPlan(c.h.job, c.h.plan, {tree});
        ASSERT_EQ(figures.panes.size(), 1u);
        const YieldFigures& f = figures.panes[0];
        EXPECT_DOUBLE_EQ(f.yieldPercent, c.yieldPercent);
        EXPECT_NEAR(f.wasteArea, f.paneArea - f.partsArea, 1e-9);
        EXPECT_NEAR(f.partsArea / f.paneArea * 100, c.yieldPercent, 0.05);
        EXPECT_EQ(f.cutCount, tree.cuts.size());
        EXPECT_DOUBLE_EQ(f.cutLength, c.cutLength);
        EXPECT_DOUBLE_EQ(f.largestScrap, c.largestScrap);
        EXPECT_EQ(f.significantScraps, c.significantScraps);
    }
}

TEST(CutTree, CutsFreeTheirPieces) {
    // The turned part with the saw: cut 1 frees the left strip and the scrap, cut 2 the two
    // parts; the pane holds them all.
    const HandPlan h =
        MakePlan(100, 60, {{30, 60, true, 0, 0}, {60, 28, false, 0, 32}}, {{62, 0, 100, 60}});
    const PaneCutTree tree = CutTreeOfPane(test::WithSaw(h.job, 2), h.plan, 1);
    ASSERT_EQ(tree.cuts.size(), 2u);
    ASSERT_EQ(tree.cuts[0].freed.size(), 2u);
    const CutPiece& strip = tree.pieces[tree.cuts[0].freed[0]];
    EXPECT_EQ(strip.kind, CutPieceKind::Piece);
    EXPECT_EQ(strip.cuts, std::vector<int>{2});
    EXPECT_EQ(tree.pieces[tree.cuts[0].freed[1]].kind, CutPieceKind::Scrap);
    ASSERT_EQ(tree.cuts[1].freed.size(), 2u);
    EXPECT_EQ(tree.pieces[tree.cuts[1].freed[0]].kind, CutPieceKind::Part);
    EXPECT_EQ(tree.pieces[tree.cuts[1].freed[0]].index, 0u);
    EXPECT_EQ(tree.pieces[tree.cuts[1].freed[1]].index, 1u);
    EXPECT_EQ(tree.pieces[tree.cuts[1].freed[1]].level, 2);
    EXPECT_EQ(tree.pieces[tree.cuts[1].freed[1]].freedByCut, 2);
}

// A plan from elsewhere may leave a leftover that is none of its scraps, also before a part:
// it is cut off right before the part and freed as waste.
TEST(CutTree, LeftoversThatAreNoScrapsAreWaste) {
    const HandPlan h = MakePlan(100, 50, {{50, 50, false, 10, 0}}, {{61, 0, 100, 50}});
    const PaneCutTree tree = CutTreeOfPane(test::WithSaw(h.job, 1), h.plan, 1);
    ASSERT_TRUE(tree.cuttable) << tree.fault;
    EXPECT_EQ(DescribeCuts(tree), "1 V x=9 0-50; 1 V x=60 0-50");
    ASSERT_EQ(tree.cuts[0].freed.size(), 1u);
    EXPECT_EQ(tree.pieces[tree.cuts[0].freed[0]].kind, CutPieceKind::Waste);
    EXPECT_DOUBLE_EQ(tree.pieces[tree.cuts[0].freed[0]].rect.Width(), 9);
    ASSERT_EQ(tree.cuts[1].freed.size(), 2u);
    EXPECT_EQ(tree.pieces[tree.cuts[1].freed[0]].kind, CutPieceKind::Part);
    EXPECT_EQ(tree.pieces[tree.cuts[1].freed[1]].kind, CutPieceKind::Scrap);
}

TEST(CutTree, PlansThatThroughCutsCannotFreeAreFaults) {
    struct FaultCase {
        const char* name;
        HandPlan h;
    };
    const FaultCase cases[] = {
        // Four parts round a square in the middle: no cut runs through the pane.
        {"pinwheel", MakePlan(100, 100,
                              {{60, 40},
                               {40, 60, false, 60, 0},
                               {60, 40, false, 40, 60},
                               {40, 60, false, 0, 40},
                               {20, 20, false, 40, 40}},
                              {})},
        {"the same pinwheel one level down", MakePlan(200, 100,
                                                      {{60, 40},
                                                       {40, 60, false, 60, 0},
                                                       {60, 40, false, 40, 60},
                                                       {40, 60, false, 0, 40},
                                                       {20, 20, false, 40, 40},
                                                       {100, 100, false, 100, 0}},
                                                      {})},
        {"overlapping parts", MakePlan(100, 50, {{60, 50}, {60, 50, false, 30, 0}}, {})},
        {"a scrap over a part", MakePlan(100, 50, {{60, 50}}, {{50, 0, 100, 50}})},
        {"a part beyond the pane", MakePlan(100, 50, {{60, 50, false, 50, 0}}, {})},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PaneCutTree tree = CutTreeOfPane(c.h.job, c.h.plan, 1);
        EXPECT_FALSE(tree.cuttable);
        EXPECT_FALSE(tree.fault.empty());
        EXPECT_FALSE(tree.TwoLevels());
        const PlanFigures figures = FiguresOfPlan(c.h.job, c.h.plan, {tree});
        EXPECT_FALSE(figures.plan.cuttable);
        EXPECT_EQ(figures.plan.cutCount, 0u);
    }
}

TEST(CutTree, PlanFiguresAddUpOverPanes) {
    // Two panes of 100 x 50: a 60 x 50 part with its scrap, and two 50 x 50 parts.
    const HandPlan h =
        MakePlan(100, 50, {{60, 50}, {50, 50, false, 0, 0, 2}, {50, 50, false, 50, 0, 2}},
                 {{60, 0, 100, 50}});
    const std::vector<PaneCutTree> trees = CutTreesOfPlan(h.job, h.plan, PanesOfPlan(h.plan));
    ASSERT_EQ(trees.size(), 2u);
    const PlanFigures figures = FiguresOfPlan(h.job, h.plan, trees);
    ASSERT_EQ(figures.panes.size(), 2u);
    EXPECT_DOUBLE_EQ(figures.panes[0].yieldPercent, 60.0);
    EXPECT_DOUBLE_EQ(figures.panes[1].yieldPercent, 100.0);
    EXPECT_DOUBLE_EQ(figures.plan.paneArea, 10000);
    EXPECT_DOUBLE_EQ(figures.plan.partsArea, 8000);
    EXPECT_DOUBLE_EQ(figures.plan.wasteArea, 2000);
    EXPECT_DOUBLE_EQ(figures.plan.yieldPercent, 80.0);
    EXPECT_EQ(figures.plan.cutCount, 2u);
    EXPECT_DOUBLE_EQ(figures.plan.cutLength, 100);
    EXPECT_DOUBLE_EQ(figures.plan.largestScrap, 2000);
    EXPECT_EQ(figures.plan.significantScraps, 1u);
    EXPECT_EQ(YieldText(figures.plan.yieldPercent), "80.0");
    EXPECT_EQ(YieldText(96.66), "96.7");
}

// The worked plan holds every pane's tree and the figures once; the figure lines of the
// dialog, the printouts and the summary are written from them.
TEST(CutTree, WorkedPlanHoldsEveryPaneAndItsFigureLines) {
    const HandPlan h =
        MakePlan(100, 50, {{60, 50}, {50, 50, false, 0, 0, 2}, {50, 50, false, 50, 0, 2}},
                 {{60, 0, 100, 50}});
    const WorkedPlan worked(h.job, h.plan, DimensionFormat::Decimal);
    ASSERT_EQ(worked.panes, 2);
    ASSERT_EQ(worked.trees.size(), 2u);
    EXPECT_EQ(worked.TreeOfPane(0), nullptr);
    EXPECT_EQ(worked.TreeOfPane(3), nullptr);
    EXPECT_EQ(worked.FiguresOfPane(3), nullptr);
    ASSERT_NE(worked.TreeOfPane(2), nullptr);
    EXPECT_EQ(worked.TreeOfPane(2)->pane, 2);
    EXPECT_EQ(worked.TreeOfPane(2)->cuts.size(), 1u);
    EXPECT_DOUBLE_EQ(worked.FiguresOfPane(1)->yieldPercent, 60.0);

    EXPECT_EQ(ShownFiguresText(worked.figures, 1, DimensionFormat::Decimal),
              "Pane 1: Yield 60.0%\r\n1 cut, cut length 50\r\n\r\n"
              "Plan: Yield 80.0%\r\n2 cuts, cut length 100");
    EXPECT_EQ(ShownFiguresText(worked.figures, 3, DimensionFormat::Decimal),
              "Plan: Yield 80.0%\r\n2 cuts, cut length 100");
    EXPECT_EQ(PrintedPaneFigures(2, *worked.FiguresOfPane(2), DimensionFormat::Decimal),
              (std::vector<std::string>{"Pane 2: Yield 100.0%, 1 cut, cut length 50",
                                        "Waste 0, 0 significant scraps"}));
    EXPECT_EQ(PrintedPlanFigures(worked.figures, DimensionFormat::Decimal),
              (std::vector<std::string>{"The plan, 2 panes: Yield 80.0%, 2 cuts, cut length 100",
                                        "Waste 2000, largest scrap 2000, 1 significant scrap"}));
    EXPECT_EQ(SummaryFiguresSentence(worked.figures.plan, DimensionFormat::Decimal),
              "yield 80.0%, 2 cuts 100 long, largest scrap 2000, 1 significant scrap");
}

// Every plan the search finds, in either mode, can be cut by through cuts, and its cut trees
// free exactly its parts and scraps. The fewest-panes search runs a few steps from a seed of
// its own for each job.
TEST(CutTree, FreesExactlyThePiecesOfEveryPlanOfTheSearch) {
    for (const SearchMode mode : {SearchMode::Exact, SearchMode::FewestPanes}) {
        SCOPED_TRACE(mode == SearchMode::Exact ? "ranked" : "fewest panes");
        std::mt19937 random(7);
        int panes = 0;
        int deeperThanTwo = 0;
        for (int round = 0; round < 330; ++round) {
            const GeneratedJob g = round % 11 == 10 ? StagedJob(random) : SmallJob(random);
            CuttingJob job;
            OptimizerState state;
            SolutionList solutions;
            FillJob(g.rows, JobSettings{g.mainWidth, g.mainHeight, {g.saw}}, job, state);
            OptimizerParameters parameters;
            parameters.mode = mode;
            parameters.seed = static_cast<std::uint64_t>(round);
            parameters.iterationLimit = 20;
            ASSERT_EQ(Optimize(job, state, solutions, parameters).outcome,
                      OptimizerOutcome::Completed);
            for (std::size_t s = 0; s < solutions.size(); ++s) {
                const Solution& plan = solutions[s];
                ASSERT_EQ(PanesOfPlan(plan), state.bestPaneCount);
                const std::vector<PaneCutTree> trees =
                    CutTreesOfPlan(job, plan, state.bestPaneCount);
                for (const PaneCutTree& tree : trees) {
                    SCOPED_TRACE("job " + std::to_string(round) + " plan " + std::to_string(s) +
                                 " pane " + std::to_string(tree.pane));
                    ASSERT_EQ(TreeFault(job, g.saw, plan, tree), "")
                        << DescribePane(job, g.saw, plan, tree.pane) << DescribeCuts(tree);
                    ++panes;
                    deeperThanTwo += tree.levels > 2 ? 1 : 0;
                }
                const PlanFigures figures = FiguresOfPlan(job, plan, trees);
                EXPECT_EQ(figures.plan.significantScraps,
                          static_cast<std::size_t>(state.bestScrapCount));
            }
        }
        EXPECT_GT(panes, 500);
        EXPECT_GT(deeperThanTwo, 0) << "no pane needed more than two levels";
    }
}

} // namespace
} // namespace lumisect::test

namespace lumisect::test {
namespace {

// "1 L1 V 300, ..." : number, level, direction and position of every cut.
std::string CutList(const PaneCutTree& tree) {
    std::string text;
    for (const Cut& cut : tree.cuts) {
        char line[64];
        std::snprintf(line, sizeof line, "%s%d L%d %c %g", text.empty() ? "" : ", ", cut.number,
                      cut.level, cut.direction == CutDirection::Vertical ? 'V' : 'H', cut.position);
        text += line;
    }
    return text;
}

// A plan with its own cut tree gives that tree, its cuts numbered by stage (the trimming cut
// the stage after the last), its waste and residual the plan's scraps; even where the tree
// worked out from the pieces would cut the other way first.
TEST(CutTree, APlanWithItsOwnTreeIsCutByStage) {
    const TablePlan t;
    const CuttingJob job = t.Job();
    const PaneCutTree tree = CutTreeOfPane(job, t.plan, 1);
    ASSERT_TRUE(tree.cuttable) << tree.fault;
    EXPECT_EQ(CutList(tree),
              "1 L1 V 300, 2 L1 V 500, 3 L2 H 200, 4 L2 H 450, 5 L2 H 480, 6 L3 V 480, 7 L4 H 460");
    EXPECT_EQ(tree.levels, 4);
    const auto count = [&](CutPieceKind kind) {
        return std::count_if(tree.pieces.begin(), tree.pieces.end(),
                             [&](const CutPiece& p) { return p.kind == kind; });
    };
    EXPECT_EQ(count(CutPieceKind::Part), 3);
    EXPECT_EQ(count(CutPieceKind::Scrap), 5);
    EXPECT_EQ(count(CutPieceKind::Waste), 0);
    // The trimming cut frees part 3 and its waste.
    ASSERT_EQ(tree.cuts.back().freed.size(), 2u);
    const CutPiece& part3 = tree.pieces[tree.cuts.back().freed[0]];
    EXPECT_EQ(part3.kind, CutPieceKind::Part);
    EXPECT_EQ(t.plan.placements[part3.index].order, 3);

    // Four squares of 50 on a pane of 100, the table's first cut horizontal: the plan's tree
    // cuts across first, where the worked-out tree would cut down first.
    std::vector<StockKind> stock{MainPaneStock(100, 100)};
    CuttingRules rules;
    rules.table.firstCut = FirstCut::Horizontal;
    const CuttingJob grid(stock, {{1, 50, 50, 0}, {2, 50, 50, 0}, {3, 50, 50, 0}, {4, 50, 50, 0}},
                          rules);
    Solution plan;
    plan.placements = {Placement{0, 0, 1, 1, 1}, Placement{0, 50, 2, 1, 1},
                       Placement{50, 0, 3, 1, 1}, Placement{50, 50, 4, 1, 1}};
    plan.cutTree = {{0, 0, 100, 100, 0, 1, 0, CutNodeKind::Piece},
                    {0, 0, 100, 50, 0, 1, 1, CutNodeKind::Piece},
                    {0, 0, 50, 50, 1, 1, 2, CutNodeKind::Part},
                    {50, 0, 100, 50, 2, 1, 2, CutNodeKind::Part},
                    {0, 50, 100, 100, 0, 1, 1, CutNodeKind::Piece},
                    {0, 50, 50, 100, 3, 1, 2, CutNodeKind::Part},
                    {50, 50, 100, 100, 4, 1, 2, CutNodeKind::Part}};
    EXPECT_EQ(CutList(CutTreeOfPane(grid, plan, 1)), "1 L1 H 50, 2 L2 V 50, 3 L2 V 50");
    // Without the rules the same placements are cut as always.
    const CuttingJob plain(stock, {{1, 50, 50, 0}, {2, 50, 50, 0}, {3, 50, 50, 0}, {4, 50, 50, 0}},
                           {});
    EXPECT_EQ(CutList(CutTreeOfPane(plain, plan, 1)), "1 L1 V 50, 2 L2 H 50, 3 L2 H 50");
}

} // namespace
} // namespace lumisect::test
