// The plan checker: every plan the search makes is sound, and hand-made faulty plans are each
// rejected for their own fault.
#include "optimizer/PlanCheck.h"

#include "optimizer/ThroughCuts.h"

#include "CalculationFixture.h"
#include "GeneratedJobs.h"
#include "partlist/PartListCells.h"
#include "partlist/PartListFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace lumisect::test {
namespace {

// Every plan of a finished calculation passes the checker.
void ExpectEveryPlanSound(const Calculation& c, const std::string& what) {
    ASSERT_EQ(c.outcome, OptimizerOutcome::Completed) << what;
    ASSERT_FALSE(c.solutions.empty()) << what;
    for (std::size_t i = 0; i < c.solutions.size(); ++i) {
        const PlanCheck verdict = CheckPlan(c.job, c.solutions[i]);
        ASSERT_TRUE(verdict.Sound()) << what << ", plan " << i << ": " << verdict.reason;
    }
}

// Jobs of the kinds the search is cross-checked on: sizes with decimals, rotation mixes, saw
// widths with fractions, panes smaller than some parts, several panes, coarse grids where
// scraps of equal area are common, and long jobs solved in stages.
TEST(PlanCheck, EveryPlanOfGeneratedJobsIsSound) {
    std::mt19937 random(29);
    for (int round = 0; round < 150; ++round) {
        const GeneratedJob g = SmallJob(random);
        ExpectEveryPlanSound(Calculate(g.mainWidth, g.mainHeight, g.saw, g.rows),
                             "job " + std::to_string(round));
        if (HasFatalFailure()) {
            return;
        }
    }
    for (int round = 0; round < 4; ++round) {
        const GeneratedJob g = StagedJob(random);
        const Calculation c = Calculate(g.mainWidth, g.mainHeight, g.saw, g.rows);
        EXPECT_GE(c.statistics.stageSizes.size(), 2u) << "the job should have stages";
        ExpectEveryPlanSound(c, "staged job " + std::to_string(round));
    }
}

// Parts of the least side FillJob takes, on main panes from 1 to 10^7 wide, beside parts of
// ordinary sizes and with saws wider and narrower than they are: every plan of both searches
// is sound. (A side of one float step of the pane gives plans whose scrap covers the part.)
TEST(PlanCheck, PartsOfTheLeastSideArePlacedSoundly) {
    std::mt19937 random(41);
    for (int round = 0; round < 60; ++round) {
        const float panes[] = {1, 3, 1000, 3210, 6000, 123456, 1e7f};
        const float width = panes[random() % 7];
        const float height = random() % 2 == 0 ? width : width * 0.535f;
        // The least side, made a float that is not below it.
        float least = static_cast<float>(LeastPartSide(width, height));
        if (least < LeastPartSide(width, height)) {
            least = std::nextafter(least, 1e30f);
        }
        const float saws[] = {0, 0, width / 1000, least / 2, 3 * least};
        GeneratedJob g{width, height, saws[random() % 5], {}};
        const int n = 2 + static_cast<int>(random() % 6);
        for (int i = 0; i < n; ++i) {
            const auto ordinary = [&](float side) {
                return side * static_cast<float>(5 + random() % 50) / 100;
            };
            switch (random() % 4) {
            case 0:
                g.rows.push_back({least, least, false});
                break;
            case 1:
                g.rows.push_back({least, ordinary(height), random() % 2 != 0});
                break;
            case 2:
                g.rows.push_back({ordinary(width), least, random() % 2 != 0});
                break;
            default:
                g.rows.push_back({ordinary(width), ordinary(height), random() % 2 != 0});
            }
        }
        const std::string what = "job " + std::to_string(round);
        const Calculation exact = Calculate(g.mainWidth, g.mainHeight, g.saw, g.rows);
        ExpectEveryPlanSound(exact, what);
        OptimizerParameters fewest;
        fewest.mode = SearchMode::FewestPanes;
        fewest.threads = 1;
        fewest.iterationLimit = 200;
        Calculation c;
        ASSERT_EQ(
            FillJob(g.rows, JobSettings{g.mainWidth, g.mainHeight, {g.saw}}, c.job, c.state).status,
            FillStatus::Filled)
            << what;
        c.outcome = Optimize(c.job, c.state, c.solutions, fewest).outcome;
        ExpectEveryPlanSound(c, what + ", fewest panes");
        if (HasFatalFailure()) {
            return;
        }
    }
}

// The test fixtures as the command line reads them, with and without a saw.
TEST(PlanCheck, EveryPlanOfTheFixturesIsSound) {
    for (const char* name : {"two-halves.txt", "road-job.txt", "seven-digits.txt",
                             "frozen-stage.txt", "partlist_mixed_endings.txt"}) {
        const PartListReadResult read =
            ReadPartListFile(std::string(LUMISECT_FIXTURES) + "/" + name, 1000, 1000);
        ASSERT_EQ(read.error, PartListError::None) << name;
        const ShownPartList shown = ShowPartList(read.content, DimensionFormat::Decimal);
        for (const float saw : {0.0f, 1.0f, 4.0f}) {
            ExpectEveryPlanSound(Calculate(shown.mainWidth, shown.mainHeight, saw, shown.rows),
                                 std::string(name) + " saw " + std::to_string(saw));
        }
    }
}

// Parts a ten-thousandth apart beside one that is a float step wider: the search lists the
// step-wide strip that the wider part leaves beside them as a scrap, which no cut frees.
TEST(PlanCheck, AScrapOneFloatStepWideIsNoPiece) {
    const std::vector<PartRow> rows{{968.696f, 604.574f, true},  {28.2813f, 28.2815f, true},
                                    {28.2813f, 28.2814f, false}, {28.2814f, 150.443f, false},
                                    {28.2813f, 28.2813f, true},  {28.2813f, 28.2816f, true}};
    const Calculation c = Calculate(1000, 1000, 0, rows);
    const bool stepWide = std::any_of(c.solutions.begin(), c.solutions.end(), [](const auto& s) {
        return std::any_of(s.scraps.begin(), s.scraps.end(), [](const Scrap& scrap) {
            return std::nextafter(scrap.left, 2000.0f) == scrap.right;
        });
    });
    EXPECT_TRUE(stepWide) << "no plan with a scrap one float step wide";
    ExpectEveryPlanSound(c, "parts a ten-thousandth apart");
}

// A pane of 100 x 50 cut with a saw of 2:
//   part 1 (entered 30 x 40, turned) at the corner, cut along its right edge through the pane;
//   below it a scrap of 40 x 18; right of the cut part 2 (50 x 20), cut along its bottom edge;
//   right of it a scrap of 6 x 20; below it part 3 (30 x 10), cut along its right edge, with a
//   scrap of 26 x 28 right of that cut and one of 30 x 16 below part 3.
struct HandPlan {
    std::vector<Part> parts{{1, 30, 40, 1}, {2, 50, 20, 0}, {3, 30, 10, 0}};
    float saw = 2;
    Solution plan{{Scrap{0, 94, 100, 20, 120, 1}, Scrap{34, 42, 72, 50, 480, 1},
                   Scrap{32, 0, 40, 50, 720, 1}, Scrap{22, 74, 100, 50, 728, 1}},
                  {Placement{0, 0, 1, 1, 0}, Placement{0, 42, 2, 1, 1},
                   Placement{22, 42, 3, 1, 1}}};
    PlanCheck Check() const {
        return CheckPlan(CuttingJob({MainPaneStock(100, 50)}, parts, {saw}), plan);
    }
};

Scrap MakeScrap(float top, float left, float right, float bottom, std::uint8_t pane) {
    return Scrap{top, left, right, bottom, RectangleArea(top, left, right, bottom), pane};
}

TEST(PlanCheck, HandMadePlansThatCanBeCutAreSound) {
    const HandPlan base;
    EXPECT_TRUE(base.Check().Sound()) << base.Check().reason;

    // Part 2 of 57 ends 1 short of the pane's edge: the cut along it takes that 1, no scrap.
    HandPlan edge;
    edge.parts[1].width = 57;
    edge.plan.scraps.erase(edge.plan.scraps.begin());
    EXPECT_TRUE(edge.Check().Sound()) << edge.Check().reason;

    // Two panes: part 3 alone on the second, with the scraps its cuts leave.
    HandPlan two;
    two.plan.placements[2] = Placement{0, 0, 3, 2, 1};
    two.plan.scraps = {MakeScrap(0, 32, 100, 50, 2), MakeScrap(22, 42, 100, 50, 1),
                       MakeScrap(12, 0, 30, 50, 2), MakeScrap(0, 94, 100, 20, 1),
                       MakeScrap(32, 0, 40, 50, 1)};
    std::sort(two.plan.scraps.begin(), two.plan.scraps.end(),
              [](const Scrap& a, const Scrap& b) { return a.area < b.area; });
    EXPECT_TRUE(two.Check().Sound()) << two.Check().reason;
}

struct FaultCase {
    const char* name;
    void (*change)(HandPlan&);
    PlanFault fault;
    const char* reason; // found in the verdict's reason
};

const FaultCase kFaults[] = {
    {"PartTwice", [](HandPlan& h) { h.plan.placements.push_back(h.plan.placements[2]); },
     PlanFault::PartTwice, "part 3 is placed more than once"},
    {"PartMissing", [](HandPlan& h) { h.plan.placements.pop_back(); }, PlanFault::PartMissing,
     "part 3 is not placed"},
    {"UnknownPart", [](HandPlan& h) { h.plan.placements[2].order = 4; }, PlanFault::UnknownPart,
     "no part 4"},
    {"OutsideThePane", [](HandPlan& h) { h.plan.placements[1].left = 52; },
     PlanFault::OutsidePane, "part 2 (x 52 to 102, y 0 to 20) is not inside"},
    {"Overlapping", [](HandPlan& h) { h.plan.placements[2].top = 18; }, PlanFault::Overlap,
     "part 2 overlaps part 3"},
    {"SawWidthMissing", [](HandPlan& h) { h.saw = 3; }, PlanFault::SawMissing,
     "pane 1: less than the saw width between part 1 and part 2"},
    {"TurnedThoughNotAllowed", [](HandPlan& h) { h.plan.placements[1].asEntered = 0; },
     PlanFault::TurnedNotAllowed, "part 2 is turned, though it may not turn"},
    {"ScrapOverlappingAPart",
     [](HandPlan& h) { h.plan.scraps[0] = MakeScrap(0, 90, 100, 20, 1); }, PlanFault::Overlap,
     "part 2 overlaps scrap 1"},
    {"ScrapMissing", [](HandPlan& h) { h.plan.scraps.pop_back(); }, PlanFault::ScrapMissing,
     "beyond part 3, wider than the saw"},
    {"ScrapSmallerThanItsPiece",
     [](HandPlan& h) { h.plan.scraps[2] = MakeScrap(32, 0, 40, 47, 1); },
     PlanFault::ScrapMissing, "x 0 to 40, y 47 to 50 beyond scrap 3"},
    {"ScrapInTheKerf",
     [](HandPlan& h) {
         h.plan.scraps.insert(h.plan.scraps.begin(), MakeScrap(20, 42, 92, 22, 1));
     },
     PlanFault::SawMissing, "less than the saw width"},
    {"ScrapsNotByArea", [](HandPlan& h) { std::swap(h.plan.scraps[0], h.plan.scraps[1]); },
     PlanFault::ScrapsNotSorted, "scrap 2 is smaller than scrap 1"},
    {"ScrapAreaWrong", [](HandPlan& h) { h.plan.scraps[3].area = 729; }, PlanFault::ScrapArea,
     "scrap 4 gives its area as 729, its edges make 728"},
    {"ScrapWithoutArea", [](HandPlan& h) { h.plan.scraps[0] = MakeScrap(0, 94, 94, 20, 1); },
     PlanFault::ScrapNotPositive, "no positive area"},
    {"PaneNumbersWithAGap",
     [](HandPlan& h) {
         for (Placement& p : h.plan.placements) {
             p.pane = 2;
         }
         for (Scrap& s : h.plan.scraps) {
             s.pane = 2;
         }
     },
     PlanFault::PaneNumber, "pane 1 holds no part, though pane 2 does"},
    {"ScrapOnAPaneWithoutParts",
     [](HandPlan& h) { h.plan.scraps.push_back(MakeScrap(0, 0, 100, 50, 2)); },
     PlanFault::PaneNumber, "scrap 5 is on pane 2"},
};

class PlanCheckFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PlanCheckFault, IsFoundWithItsReason) {
    HandPlan h;
    GetParam().change(h);
    const PlanCheck verdict = h.Check();
    EXPECT_EQ(verdict.fault, GetParam().fault) << verdict.reason;
    EXPECT_NE(verdict.reason.find(GetParam().reason), std::string::npos) << verdict.reason;
}

INSTANTIATE_TEST_SUITE_P(HandMade, PlanCheckFault, ::testing::ValuesIn(kFaults),
                         [](const auto& test) { return std::string(test.param.name); });

// Edges up to the tolerance apart are one edge; three tolerances apart they are apart, and
// a gap short of the saw, an overlap, a leftover or a pinwheel that small is still found.
// On a pane of 1000 x 500, `off` tolerances of it:
enum class NearEdges {
    Beside,   // part 2 beside part 1 (400 x 500) at the left, `off` closer than the saw
    Short,    // one part `off` short of the pane's right edge
    Pinwheel, // four parts wound round a hole `off` wide in the middle
};

struct NearEdgeCase {
    const char* name;
    double off;
    float saw;
    NearEdges layout;
    PlanFault fault;
};

const NearEdgeCase kNearEdges[] = {
    {"GapShortOfTheSawWithin", 0.5, 2, NearEdges::Beside, PlanFault::None},
    {"GapShortOfTheSawBeyond", 3, 2, NearEdges::Beside, PlanFault::SawMissing},
    {"OverlapWithin", 0.5, 0, NearEdges::Beside, PlanFault::None},
    {"OverlapBeyond", 3, 0, NearEdges::Beside, PlanFault::Overlap},
    {"LeftoverWithin", 0.5, 0, NearEdges::Short, PlanFault::None},
    {"LeftoverBeyond", 3, 0, NearEdges::Short, PlanFault::ScrapMissing},
    {"PinwheelWithin", 0.5, 0, NearEdges::Pinwheel, PlanFault::None},
    {"PinwheelBeyond", 3, 0, NearEdges::Pinwheel, PlanFault::NotGuillotine},
};

class PlanCheckNearEdge : public ::testing::TestWithParam<NearEdgeCase> {};

TEST_P(PlanCheckNearEdge, IsFoundBeyondTheToleranceOnly) {
    const NearEdgeCase& c = GetParam();
    // The parts are no shorter than 250: the tolerance is that of the pane.
    const float off = static_cast<float>(c.off * CutTolerance(1000, 500, 250));
    std::vector<Part> parts;
    Solution plan;
    const auto place = [&](float left, float top, float width, float height) {
        const auto order = static_cast<std::int16_t>(parts.size() + 1);
        parts.push_back(Part{order, width, height, 0});
        plan.placements.push_back(Placement{top, left, order, 1, 1});
    };
    if (c.layout == NearEdges::Beside) {
        place(0, 0, 400, 500);
        place(400 + c.saw - off, 0, 600 - c.saw, 500);
    } else if (c.layout == NearEdges::Short) {
        place(0, 0, 1000 - off, 500);
    } else {
        place(0, 0, 500 + off, 250);
        place(500 + off, 0, 500 - off, 250 + off);
        place(500, 250 + off, 500, 250 - off);
        place(0, 250, 500, 250);
    }
    const PlanCheck verdict = CheckPlan(CuttingJob({MainPaneStock(1000, 500)}, parts, {c.saw}), plan);
    EXPECT_EQ(verdict.fault, c.fault) << verdict.reason;
}

INSTANTIATE_TEST_SUITE_P(HandMade, PlanCheckNearEdge, ::testing::ValuesIn(kNearEdges),
                         [](const auto& test) { return std::string(test.param.name); });

// Five rectangles wound round a square in the middle tile a 30 x 30 pane, but no through cut
// divides them.
TEST(PlanCheck, PinwheelIsNotCuttable) {
    const CuttingJob job(
        {MainPaneStock(30, 30)},
        {{1, 20, 10, 1}, {2, 10, 20, 1}, {3, 20, 10, 1}, {4, 10, 20, 1}, {5, 10, 10, 0}}, {0});
    const Solution plan{{},
                        {Placement{0, 0, 1, 1, 1}, Placement{0, 20, 2, 1, 1},
                         Placement{20, 10, 3, 1, 1}, Placement{10, 0, 4, 1, 1},
                         Placement{10, 10, 5, 1, 1}}};
    const PlanCheck verdict = CheckPlan(job, plan);
    EXPECT_EQ(verdict.fault, PlanFault::NotGuillotine) << verdict.reason;
    EXPECT_EQ(verdict.reason, "pane 1: the pieces in x 0 to 30, y 0 to 30 (5 of them) cannot be "
                              "divided by a through cut");
}

} // namespace
} // namespace lumisect::test
