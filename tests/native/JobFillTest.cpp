#include "optimizer/JobFill.h"

#include "HandJobs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace lumisect {
namespace {

TEST(FillJob, BuildsTheJobOfTheRowsAndResetsTheState) {
    CuttingJob job = test::HandJob(1, 1, {9}, {9});
    OptimizerState state;
    state.openScraps.push_back(Scrap{});
    state.placements.push_back(Placement{});
    state.remainingParts.push_back(Part{});
    state.bestPaneCount = 3;
    state.bestScrapCount = 1;
    state.solutionCount = 7;
    state.panesUsed = 2;
    const std::vector<PartRow> rows{{40, 30, true}, {20, 20, true}, {10, 5, false}, {8, 4, false}};

    const FillResult result = FillJob(rows, JobSettings{100, 50, {4}}, job, state);

    EXPECT_EQ(result.status, FillStatus::Filled);
    EXPECT_FALSE(result.mainPaneGrew);
    ASSERT_EQ(job.Stock().size(), 1u);
    EXPECT_EQ(job.MainPane().width, 100);
    EXPECT_EQ(job.MainPane().height, 50);
    EXPECT_EQ(job.MainPane().quantity, kUnlimited);
    EXPECT_EQ(job.MainPane().cost, 5000);
    EXPECT_EQ(job.SawWidth(), 4);
    // A fifth of the smallest part's area, 8 x 4.
    EXPECT_EQ(job.ScrapThreshold(), 6.4f);
    ASSERT_EQ(job.PartCount(), 4u);
    ASSERT_EQ(state.allParts.size(), 4u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Part& part = job.Parts()[i];
        EXPECT_EQ(part.order, static_cast<std::int16_t>(i + 1));
        EXPECT_EQ(part.width, rows[i].width);
        EXPECT_EQ(part.height, rows[i].height);
        EXPECT_EQ(state.allParts[i].order, part.order);
    }
    // Only a part that may be turned and is not square is turned.
    EXPECT_EQ(job.Parts()[0].rotationAllowed, 1);
    EXPECT_EQ(job.Parts()[1].rotationAllowed, 0);
    EXPECT_EQ(job.Parts()[2].rotationAllowed, 0);
    EXPECT_EQ(job.Parts()[3].rotationAllowed, 0);
    EXPECT_EQ(state.allParts[0].rotationAllowed, 1);
    EXPECT_EQ(state.allParts[1].rotationAllowed, 0);
    EXPECT_TRUE(state.openScraps.empty());
    EXPECT_TRUE(state.placements.empty());
    EXPECT_TRUE(state.remainingParts.empty());
    EXPECT_EQ(state.panesUsed, 0);
    EXPECT_EQ(state.bestPaneCount, 255);
    EXPECT_EQ(state.bestScrapCount, 32000);
    EXPECT_EQ(state.solutionCount, 0);
}

TEST(FillJob, MainPaneGrowsToTheLargestWidthAndHeightSeparately) {
    CuttingJob job;
    OptimizerState state;
    const std::vector<PartRow> rows{{120, 30, true}, {20, 70, false}, {110, 60, false}};
    const FillResult result = FillJob(rows, JobSettings{100, 50, {}}, job, state);
    EXPECT_TRUE(result.mainPaneGrew);
    EXPECT_EQ(job.MainPane().width, 120);
    // Compared upright: the turnable 120 x 30 does not count as 30 wide.
    EXPECT_EQ(job.MainPane().height, 70);
    EXPECT_EQ(result.mainWidth, 120);
    EXPECT_EQ(result.mainHeight, 70);
}

TEST(FillJob, RefusesMoreRowsThanOrderNumbersCanCount) {
    CuttingJob job = test::HandJob(100, 50, {1}, {1});
    OptimizerState state;
    const std::vector<PartRow> rows(static_cast<std::size_t>(kMaxParts) + 1, PartRow{1, 1, false});
    EXPECT_EQ(FillJob(rows, JobSettings{100, 50, {}}, job, state).status, FillStatus::TooManyParts);
    EXPECT_EQ(job.PartCount(), 1u) << "nothing is changed";
    const std::vector<PartRow> most(static_cast<std::size_t>(kMaxParts), PartRow{1, 1, false});
    ASSERT_EQ(FillJob(most, JobSettings{100, 50, {}}, job, state).status, FillStatus::Filled);
    EXPECT_EQ(state.allParts.back().order, kMaxParts);
}

// Sides that a search cannot place soundly are refused, with the first such part and side,
// before anything is changed: sides of 0 (as a display format can show a small one) and sides
// below four float steps of the larger side of the main pane the parts grow it to.
TEST(FillJob, RefusesSidesTheSearchCannotPlaceSoundly) {
    const double least1000 = LeastPartSide(1000, 1000);
    EXPECT_DOUBLE_EQ(least1000, 4000.0 * 1.1920928955078125e-07);
    struct Case {
        const char* name;
        float mainWidth, mainHeight;
        std::vector<PartRow> rows;
        FillStatus status;
        std::size_t part;
        bool width;
    };
    const auto just = [](double size) { return static_cast<float>(size); };
    const float below = std::nextafter(just(least1000), 0.0f);
    const float atLeast = std::nextafter(below, 1.0f);
    const std::vector<Case> cases = {
        {"TenThousandths",
         1000,
         1000,
         {{500, 500, false}, {0.00001f, 0.00001f, false}},
         FillStatus::SideTooSmall,
         2,
         true},
        {"Tiny",
         1000,
         1000,
         {{500, 500, false}, {0.5f, 1e-30f, true}},
         FillStatus::SideTooSmall,
         2,
         false},
        {"JustBelow", 1000, 10, {{below, 5, false}}, FillStatus::SideTooSmall, 1, true},
        {"AtTheLeast", 1000, 10, {{atLeast, atLeast, false}}, FillStatus::Filled, 0, false},
        // The main pane that the parts grow to counts, not the one entered.
        {"GrownPane",
         10,
         10,
         {{0.001f, 1, false}, {3000, 5, false}},
         FillStatus::SideTooSmall,
         1,
         true},
        {"ShownAsZero",
         1000,
         1000,
         {{500, 500, false}, {20, 0, false}, {0, 20, false}},
         FillStatus::SideNotAboveZero,
         2,
         false},
        // A side of 0 is told before a side too small in an earlier row.
        {"ZeroFirst",
         1000,
         1000,
         {{0.00001f, 1, false}, {0, 1, false}},
         FillStatus::SideNotAboveZero,
         2,
         true},
        {"NaN", 1000, 1000, {{std::nanf(""), 1, false}}, FillStatus::SideNotAboveZero, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CuttingJob job = test::HandJob(1, 1, {9}, {9}, 7);
        OptimizerState state;
        state.bestPaneCount = 3;
        const FillResult result =
            FillJob(c.rows, JobSettings{c.mainWidth, c.mainHeight, {3}}, job, state);
        EXPECT_EQ(result.status, c.status);
        if (c.status == FillStatus::Filled) {
            EXPECT_EQ(job.PartCount(), c.rows.size());
            continue;
        }
        EXPECT_EQ(result.part, c.part);
        EXPECT_EQ(result.widthRefused, c.width);
        ASSERT_EQ(job.PartCount(), 1u) << "nothing is changed";
        EXPECT_EQ(job.Parts()[0].width, 9);
        EXPECT_EQ(job.MainPane().width, 1);
        EXPECT_EQ(job.SawWidth(), 7);
        EXPECT_EQ(state.bestPaneCount, 3);
    }
}

// With a stock list the kinds are the job's stock as they are, and what no plan can use is
// refused before anything changes: the first kind at fault, or the first part no kind holds.
TEST(FillJob, AStockListIsTheStockAndWhatNoPlanCanUseIsRefused) {
    const auto kind = [](float width, float height, EdgeTrims trims = {}) {
        StockKind k = MainPaneStock(width, height);
        k.trims = trims;
        return k;
    };
    const std::vector<PartRow> rows{{900, 500, false}, {400, 1100, true}};
    {
        CuttingJob job;
        OptimizerState state;
        const JobSettings settings{
            100, 100, {2}, {kind(3000, 1000), kind(1000, 600, {50, 50, 0, 0})}};
        const FillResult result = FillJob(rows, settings, job, state);
        ASSERT_EQ(result.status, FillStatus::Filled);
        EXPECT_FALSE(result.mainPaneGrew);
        ASSERT_EQ(job.Stock().size(), 2u);
        EXPECT_EQ(job.Stock()[1].trims.left, 50);
        EXPECT_EQ(job.Stock()[0].width, 3000) << "nothing grows";
        EXPECT_EQ(result.mainWidth, 3000);
        EXPECT_EQ(result.mainHeight, 1000);
        EXPECT_EQ(job.SawWidth(), 2);
        EXPECT_FALSE(job.HasOneUnlimitedKind());
    }
    const float nan = std::nanf("");
    StockKind limited = kind(1000, 1000);
    limited.quantity = -2;
    StockKind costly = kind(1000, 1000);
    costly.cost = -1;
    struct Case {
        const char* name;
        std::vector<StockKind> stock;
        FillStatus status;
        std::size_t number; // the kind, or the part
        StockFault fault;
    };
    const std::vector<Case> cases = {
        {"NoHeight",
         {kind(1000, 1000), kind(1000, 0)},
         FillStatus::StockRefused,
         2,
         StockFault::SizeNotAboveZero},
        {"NaN", {kind(nan, 1000)}, FillStatus::StockRefused, 1, StockFault::SizeNotAboveZero},
        {"NegativeTrim",
         {kind(1000, 1000, {0, -1, 0, 0})},
         FillStatus::StockRefused,
         1,
         StockFault::TrimNotValid},
        {"TrimsTakeItAll",
         {kind(1000, 1000, {0, 0, 600, 400})},
         FillStatus::StockRefused,
         1,
         StockFault::TrimLeavesNoArea},
        {"Quantity", {limited}, FillStatus::StockRefused, 1, StockFault::QuantityNotValid},
        {"Cost", {costly}, FillStatus::StockRefused, 1, StockFault::CostNotValid},
        // Part 2 (turnable) fits the 3000 x 1000 kind turned, neither of these either way.
        {"PartFitsNoKind",
         {kind(1000, 1000, {0, 0, 60, 0}), kind(960, 1000)},
         FillStatus::PartFitsNoStock,
         2,
         StockFault::None},
        {"TooManyKinds",
         std::vector<StockKind>(static_cast<std::size_t>(kMaxStockKinds) + 1, kind(1000, 1000)),
         FillStatus::StockRefused, static_cast<std::size_t>(kMaxStockKinds) + 1,
         StockFault::TooManyKinds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CuttingJob job = test::HandJob(1, 1, {9}, {9});
        OptimizerState state;
        const FillResult result = FillJob(rows, JobSettings{100, 100, {}, c.stock}, job, state);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(c.status == FillStatus::StockRefused ? result.kind : result.part, c.number);
        EXPECT_EQ(result.stockFault, c.fault);
        EXPECT_EQ(job.PartCount(), 1u) << "nothing is changed";
    }
}

} // namespace
} // namespace lumisect

namespace lumisect {
namespace {

struct RuleRefusal {
    const char* name;
    void (*change)(JobSettings&, std::vector<PartRow>&);
    FillStatus status;
    TableRule rule;
    std::size_t part; // the part named, 0 for none
};

// Parts of 300 x 200 (may turn) and 400 x 100 (may not) on two sheets of 1000 x 500: the first
// with a flaw from x 300 to 700, y 100 to 400, which leaves 200 x 300 clear at its left edge
// and no more than 100 above it, the second with a flaw that leaves a band 150 high at its top.
const RuleRefusal kRuleRefusals[] = {
    {"Stages1", [](JobSettings& s, auto&) { s.rules.table.stages = 1; }, FillStatus::RuleNotValid,
     TableRule::Stages, 0},
    {"StagesNegative", [](JobSettings& s, auto&) { s.rules.table.stages = -2; },
     FillStatus::RuleNotValid, TableRule::Stages, 0},
    {"StagesTooMany", [](JobSettings& s, auto&) { s.rules.table.stages = kMaxStages + 1; },
     FillStatus::RuleNotValid, TableRule::Stages, 0},
    {"StripMinNaN", [](JobSettings& s, auto&) { s.rules.table.stripMin = std::nanf(""); },
     FillStatus::RuleNotValid, TableRule::StripWidth, 0},
    {"StripMaxBelowMin",
     [](JobSettings& s, auto&) {
         s.rules.table.stripMin = 200;
         s.rules.table.stripMax = 150;
     },
     FillStatus::RuleNotValid, TableRule::StripWidth, 0},
    {"CutDistanceNegative", [](JobSettings& s, auto&) { s.rules.table.minCutDistance = -1; },
     FillStatus::RuleNotValid, TableRule::MinCutDistance, 0},
    {"WasteInfinite",
     [](JobSettings& s, auto&) { s.rules.table.minWaste = std::numeric_limits<float>::infinity(); },
     FillStatus::RuleNotValid, TableRule::MinWaste, 0},
    // Part 2 may not turn: 400 wide across a vertical strip, 100 across a horizontal one.
    {"PartWiderThanEveryStrip",
     [](JobSettings& s, auto&) {
         s.rules.table.stripMax = 350;
         s.rules.table.firstCut = FirstCut::Vertical;
     },
     FillStatus::PartBreaksRule, TableRule::StripWidth, 2},
    {"PartWiderThanEveryStripBothWays", [](JobSettings& s, auto&) { s.rules.table.stripMax = 99; },
     FillStatus::PartBreaksRule, TableRule::StripWidth, 1},
    // In 2 stages without a trimming cut a part is the piece between two stage-2 cuts: part 2
    // is 100 high (and may not turn) below the least distance 150, with the first cut vertical;
    // with a trimming cut, 3 stages or either first cut it lies in a larger piece.
    {"PartBelowTheCutDistance",
     [](JobSettings& s, auto&) {
         s.rules.table = TableRules{2, FirstCut::Vertical, false, 0, 0, 150, 0, false};
     },
     FillStatus::PartBreaksRule, TableRule::MinCutDistance, 2},
    {"PartBelowTheCutDistanceTrimmed",
     [](JobSettings& s, auto&) {
         s.rules.table = TableRules{2, FirstCut::Vertical, true, 0, 0, 150, 0, false};
     },
     FillStatus::Filled, TableRule::None, 0},
    {"PartBelowTheCutDistanceEitherWay",
     [](JobSettings& s, auto&) {
         s.rules.table = TableRules{2, FirstCut::Any, false, 0, 0, 150, 0, false};
     },
     FillStatus::Filled, TableRule::None, 0},
    {"PartClearOfNoFlaw",
     [](JobSettings&, std::vector<PartRow>& rows) {
         rows.push_back({450, 200, false});
     },
     FillStatus::PartBreaksRule, TableRule::Flaws, 3},
    // 300 wide, it lies left of the first sheet's flaw only touching it.
    {"FlawTouchedOnly",
     [](JobSettings&, std::vector<PartRow>& rows) {
         rows.push_back({300, 500, false});
     },
     FillStatus::PartBreaksRule, TableRule::Flaws, 3},
};

class FillJobRules : public testing::TestWithParam<RuleRefusal> {};

JobSettings RuleSettings() {
    JobSettings settings{0, 0, {}};
    StockKind centre = MainPaneStock(1000, 500);
    centre.flaws = {Flaw{300, 100, 700, 400}};
    StockKind band = MainPaneStock(1000, 500);
    band.flaws = {Flaw{0, 150, 1000, 500}};
    settings.stock = {centre, band};
    return settings;
}

TEST_P(FillJobRules, RefusesARuleNoPlanKeepsAndNamesIt) {
    JobSettings settings = RuleSettings();
    std::vector<PartRow> rows{{300, 200, true}, {400, 100, false}};
    CuttingJob job;
    OptimizerState state;
    ASSERT_EQ(FillJob(rows, settings, job, state).status, FillStatus::Filled);
    GetParam().change(settings, rows);
    CuttingJob refused = test::HandJob(7, 7, {1}, {1});
    const FillResult result = FillJob(rows, settings, refused, state);
    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_EQ(result.rule, GetParam().rule);
    EXPECT_EQ(result.part, GetParam().part);
    if (GetParam().status != FillStatus::Filled) {
        EXPECT_EQ(refused.PartCount(), 1u) << "the job was changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, FillJobRules, testing::ValuesIn(kRuleRefusals),
                         [](const testing::TestParamInfo<RuleRefusal>& param) {
                             return std::string(param.param.name);
                         });

// Parts that fit the band above the flaw and a strip of 400, the first cut either way: taken;
// the first cut vertical, the part of 1000 x 149 fits no strip.
TEST(FillJob, PartsThatFitAPlaceClearOfFlawsAndAStripAreTaken) {
    JobSettings settings = RuleSettings();
    settings.stock.erase(settings.stock.begin());
    settings.rules.table = TableRules{3, FirstCut::Any, true, 100, 400, 100, 20, true};
    const std::vector<PartRow> rows{{1000, 149, false}, {400, 140, true}};
    CuttingJob job;
    OptimizerState state;
    EXPECT_EQ(FillJob(rows, settings, job, state).status, FillStatus::Filled);
    EXPECT_EQ(job.Table().stripMax, 400);
    settings.rules.table.firstCut = FirstCut::Vertical;
    const FillResult result = FillJob(rows, settings, job, state);
    EXPECT_EQ(result.status, FillStatus::PartBreaksRule);
    EXPECT_EQ(result.part, 1u);
    EXPECT_EQ(result.rule, TableRule::StripWidth);
}

} // namespace
} // namespace lumisect
