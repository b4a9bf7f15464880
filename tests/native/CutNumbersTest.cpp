// The numbers of the cut lines in the result dialog's drawing and on the printout: each
// shown whole beside its own line, over no label of a piece and no other number. The panes
// are the example part list's first one, with and without its dimension labels, and a
// small pane whose thin strips run along its bottom and right edges.
#include "result/CutNumbers.h"

#include "CalculationFixture.h"
#include "HandJobs.h"
#include "result/CutTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace lumisect {

static void PrintTo(const RectEdges& rect, std::ostream* os) {
    *os << "{" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << "}";
}

namespace {

// About the dialog's font: eight pixels a character, sixteen high.
TextSize Measure(const std::string& text) {
    return {8 * static_cast<int>(text.size()), 16};
}

bool Overlap(const RectEdges& a, const RectEdges& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Within(const RectEdges& inner, const RectEdges& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Pixels between the rectangle and the line's nearest pixel, along x or y, the larger.
int Distance(const RectEdges& rect, const CutLine& line) {
    const int x0 = std::min(line.from.x, line.to.x);
    const int x1 = std::max(line.from.x, line.to.x);
    const int y0 = std::min(line.from.y, line.to.y);
    const int y1 = std::max(line.from.y, line.to.y);
    const int dx = std::max({rect.left - x1, x0 - (rect.right - 1), 0});
    const int dy = std::max({rect.top - y1, y0 - (rect.bottom - 1), 0});
    return std::max(dx, dy);
}

struct Drawn {
    std::vector<CutLine> lines;
    std::vector<RectEdges> labels;
    CutNumberArea area;
};

// A pane as the result dialog draws it: its pieces' labels, its cut lines, the bitmap's area.
Drawn DrawnPane(const CuttingJob& job, const Solution& plan, int pane,
                const LabelOptions& options) {
    const double scale = LayoutScale(job.MainPane().width, job.MainPane().height);
    Drawn drawn;
    for (const LayoutPiece& piece : LayOutPane(job, plan, pane, scale)) {
        AddLabelRects(piece.rect, PieceLabels(piece, options), Measure, drawn.labels);
    }
    const PaneCutTree tree = CutTreeOfPane(job, plan, pane);
    EXPECT_TRUE(tree.cuttable) << tree.fault;
    drawn.lines = LayOutCutLines(tree, job.SawWidth(), scale);
    drawn.area.pane = PaneArea(job.MainPane().width, job.MainPane().height, scale);
    drawn.area.drawing = {0, 0, kLayoutWidth, kLayoutHeight};
    return drawn;
}

// Every number is placed, whole within the drawing, next to its line, as large as measured,
// over no label and no other number.
void ExpectReadable(const Drawn& drawn, const std::vector<RectEdges>& numbers) {
    ASSERT_EQ(numbers.size(), drawn.lines.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const RectEdges& number = numbers[i];
        const CutLine& line = drawn.lines[i];
        SCOPED_TRACE("cut " + line.label + " at " + testing::PrintToString(number));
        const TextSize size = Measure(line.label);
        EXPECT_EQ(number.right - number.left, size.width);
        EXPECT_EQ(number.bottom - number.top, size.height);
        EXPECT_TRUE(Within(number, drawn.area.drawing)) << "clipped by the drawing's edge";
        EXPECT_LE(Distance(number, line), kCutNumberReach + line.penWidth / 2)
            << "not next to its cut";
        for (const RectEdges& label : drawn.labels) {
            EXPECT_FALSE(Overlap(number, label))
                << "covers the label at " << testing::PrintToString(label);
        }
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(Overlap(number, numbers[j])) << "covers cut " << drawn.lines[j].label;
        }
    }
}

// The example part list as Calculate plans it with no saw width: pane 1 has a strip four
// pixels high along its bottom edge, two cuts in it, a narrow scrap top right whose width
// label stands where a cut starts, and a scrap along the bottom with its width label.
class ExamplePane : public testing::TestWithParam<bool> {};

TEST_P(ExamplePane, EveryNumberReadsBesideItsCut) {
    const std::vector<PartRow> rows = {{1250, 900, true},   {1250, 900, true},   {980, 640, true},
                                       {980, 640, true},    {980, 640, true},    {760, 1450, false},
                                       {760, 1450, false},  {1100, 500, true},   {1100, 500, true},
                                       {596, 412.5f, true}, {596, 412.5f, true}, {450, 450, false}};
    const test::Calculation c = test::Calculate(3210, 2250, 0, rows);
    ASSERT_FALSE(c.solutions.empty());
    LabelOptions options;
    options.showDimension = GetParam();
    const Drawn drawn = DrawnPane(c.job, c.solutions[0], 1, options);
    ASSERT_GE(drawn.lines.size(), 10u);
    ExpectReadable(drawn, PlaceCutNumbers(drawn.lines, Measure, drawn.labels, drawn.area));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutDimensions, ExamplePane, testing::Bool());

// A pane of 100 x 100 at 3.55 pixels a unit: a part of 99 x 99, then strips one unit (three
// or four pixels) wide along the right edge, cut in two, and along the bottom edge, cut in
// three or, crowded, into pieces three units wide, too close for every number to stand
// inside the pane. The bitmap has room below the pane, none right of it.
CuttingJob ThinStrips(std::vector<float> bottomWidths) {
    std::vector<float> widths{99, 1, 1};
    std::vector<float> heights{99, 50, 49};
    for (const float width : bottomWidths) {
        widths.push_back(width);
        heights.push_back(1);
    }
    return test::HandJob(100, 100, widths, heights);
}

Solution ThinStripsPlan(const CuttingJob& job) {
    Solution plan;
    plan.placements = {{0, 0, 1, 1, 1}, {0, 99, 2, 1, 1}, {50, 99, 3, 1, 1}};
    float left = 0;
    for (std::size_t i = 3; i < job.PartCount(); ++i) {
        plan.placements.push_back({99, left, static_cast<std::int16_t>(i + 1), 1, 1});
        left += job.Parts()[i].width;
    }
    return plan;
}

TEST(CutNumbers, ThinStripsAtThePanesEdgesGetTheirNumbersBesideThem) {
    std::vector<float> crowded(33, 3.0f);
    crowded.push_back(1);
    for (const auto& widths : {std::vector<float>{40, 40, 20}, crowded}) {
        const CuttingJob job = ThinStrips(widths);
        const Solution plan = ThinStripsPlan(job);
        for (const bool bDimensions : {false, true}) {
            SCOPED_TRACE(std::to_string(widths.size()) + " pieces along the bottom" +
                         (bDimensions ? ", with dimensions" : ""));
            LabelOptions options;
            options.showDimension = bDimensions;
            const Drawn drawn = DrawnPane(job, plan, 1, options);
            ASSERT_EQ(drawn.lines.size(), widths.size() + 2);
            const std::vector<RectEdges> numbers =
                PlaceCutNumbers(drawn.lines, Measure, drawn.labels, drawn.area);
            ExpectReadable(drawn, numbers);
            // Crowded, some numbers go below the pane.
            const auto outside =
                std::count_if(numbers.begin(), numbers.end(), [&drawn](const RectEdges& number) {
                    return !Within(number, drawn.area.pane);
                });
            EXPECT_EQ(outside > 0, widths.size() > 3) << outside;
        }
    }
}

// With room all round, a number stands where the drawing always put it: right of a vertical
// line three pixels from it and a pixel below its start, below a horizontal line two pixels
// from it and right of its start, clear of the line it starts from.
TEST(CutNumbers, WithRoomANumberStandsBesideTheStartAsBefore) {
    const CuttingJob job = test::HandJob(1000, 500, {400, 600, 600}, {500, 300, 200});
    Solution plan;
    plan.placements = {{0, 0, 1, 1, 1}, {0, 400, 2, 1, 1}, {300, 400, 3, 1, 1}};
    const Drawn drawn = DrawnPane(job, plan, 1, {});
    ASSERT_EQ(drawn.lines.size(), 2u);
    const std::vector<RectEdges> numbers =
        PlaceCutNumbers(drawn.lines, Measure, drawn.labels, drawn.area);
    ExpectReadable(drawn, numbers);
    // x = 400 x 0.355 = 142 down from 0, three pixels wide; y = 300 x 0.355 = 106 across
    // from 142, whose number starts past the first line's 143.
    EXPECT_EQ(numbers[0], (RectEdges{145, 1, 153, 17}));
    EXPECT_EQ(numbers[1], (RectEdges{144, 108, 152, 124}));
}

// A drawing too small for any number leaves every number out.
TEST(CutNumbers, ACutWithoutRoomHasNoNumber) {
    CutLine line;
    line.label = "12";
    line.direction = CutDirection::Vertical;
    line.from = {5, 0};
    line.to = {5, 10};
    const CutNumberArea area{{0, 0, 10, 10}, {0, 0, 10, 10}};
    const std::vector<RectEdges> numbers = PlaceCutNumbers({line}, Measure, {}, area);
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0].right, numbers[0].left);
}

} // namespace
} // namespace lumisect
