// What a plan cut by a cutting table's rules shows beyond other plans: its cuts by stage, the
// flaws of its sheets, and the order its parts come off the table (numbers and tips), on
// screen, in the export and on paper; a plan without its own cuts shows none of it.
#include "result/PaneLayout.h"
#include "result/PanePage.h"
#include "result/PieceTips.h"
#include "result/WorkedPlan.h"

#include "TablePlans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lumisect {
namespace {

// An order needs both sides: a job with rules, stacks or flaws, and a plan that carries its own
// cut tree. With either one lacking the result is an empty list, not a list of zeros.
TEST(OffTableOrder, IsTheOwnTreeReadDepthFirstForJobsWithRulesOrStacksAlone) {
    // The result is indexed by placement and holds places: 2, 3, 1 says that part 1 comes off
    // second, part 2 third and part 3 first. It is the inverse of the list of parts in the order
    // they come off.
    const CuttingJob ruled = test::TableJob();
    // Placements of parts 1, 2, 3: they come off as 3, 1, 2.
    EXPECT_EQ(OffTableOrder(ruled, test::TablePlan()), (std::vector<int>{2, 3, 1}));
    EXPECT_TRUE(OffTableOrder(ruled, test::TablePlan(false)).empty()) << "no tree to read";
    EXPECT_TRUE(OffTableOrder(test::TableJob(false, false), test::TablePlan()).empty())
        << "a job without rules, stacks or flaws shows no order";

    // The three parts come first, in the order of their placements, and the scrap last, so index 2
    // is part 3. There order is the part's number, 3, and sequence its place off the table, 1; the
    // sequence inside stack is a different number, the part's place within its stack.
    const std::vector<LayoutPiece> pieces = LayOutPane(ruled, test::TablePlan(), 1, 0.355);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[2].order, 3);
    EXPECT_EQ(pieces[2].sequence, 1);
    EXPECT_EQ(pieces[2].stack.stack, 1);
    EXPECT_EQ(pieces[2].stack.sequence, 1);
    EXPECT_EQ(pieces[1].sequence, 3);
    EXPECT_FALSE(pieces[1].stack.InStack());
    // Places start at 1, so 0 marks a piece that has none.
    EXPECT_EQ(pieces[3].sequence, 0) << "a scrap";
}

TEST(OffTableOrder, APartShowsItsPlaceAtItsCornerAndItsTipNamesPlaceAndStack) {
    const std::vector<LayoutPiece> pieces =
        LayOutPane(test::TableJob(), test::TablePlan(), 1, 0.355);
    const LayoutPiece& top = pieces[2]; // part 3, first off the table
    // With the default options the first label is the one a piece has without any order, and the
    // place is added after it, which is why the plain part at the end of this test has one label.
    const std::vector<PieceLabel> labels = PieceLabels(top, LabelOptions{});
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1].text, "1");
    EXPECT_EQ(labels[1].place, LabelPlace::BottomRight);
    EXPECT_EQ(labels[1].colour, kSequenceTextColour);
    EXPECT_EQ(PieceLabels(top, LabelOptions{false, false}).size(), 0u)
        << "the place goes with the order numbers";
    // The text's right and bottom edges lie exactly on those of the piece, with no gap between
    // them.
    const LabelBox box = PlaceLabel(top.rect, LabelPlace::BottomRight, 7, 13);
    EXPECT_EQ(box.text.right, top.rect.right);
    EXPECT_EQ(box.text.bottom, top.rect.bottom);

    // The opening that the three tips below share; they differ in the lines after it.
    const std::string title = "<b><ct=0x0000FF><al_c>Individual part</b><br><ct=0x00AA00>"
                              "<hr=100%></ct><br>";
    EXPECT_EQ(PieceTipText(top, DimensionFormat::Decimal),
              title + "Order=3<br>Width=600<br>Height=300<br>Off the table=1<br>Stack=1<br>"
                      "Sequence=1");
    // Part 2 is in no stack, so its tip ends at the place instead of showing an empty stack.
    EXPECT_EQ(PieceTipText(pieces[1], DimensionFormat::Decimal),
              title + "Order=2<br>Width=400<br>Height=400<br>Off the table=3");
    // Neither rules nor a tree here, so the tip ends at the height and the label of the place is
    // gone.
    const std::vector<LayoutPiece> plain =
        LayOutPane(test::TableJob(false), test::TablePlan(false), 1, 0.355);
    EXPECT_EQ(PieceTipText(plain[2], DimensionFormat::Decimal),
              title + "Order=3<br>Width=600<br>Height=300");
    EXPECT_EQ(PieceLabels(plain[2], LabelOptions{}).size(), 1u);
}

TEST(CutPenWidth, StageOneIsThickestAndOnlyOwnCutsHaveAMiddlePen) {
    struct Case {
        int level;
        bool byStage;
        int width;
    };
    // Without stages the first level is 3 wide and deeper ones 1; by stage, the second level gets
    // 2 in between. Levels 1 and 3 are the same either way, so level 2 alone tells the two modes
    // apart.
    const Case cases[] = {{1, false, 3}, {2, false, 1}, {3, false, 1},
                          {1, true, 3},  {2, true, 2},  {3, true, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(CutPenWidth(c.level, c.byStage), c.width) << c.level << " " << c.byStage;
    }
}

// A canvas that records the lines' widths and the rectangles' outlines.
class WidthCanvas final : public PageCanvas {
public:
    struct Line {
        PagePoint from;
        PagePoint to;
        PageColour colour;
        double width = 0;
    };
    struct Box {
        PageBox box;
        PageColour outline;
    };
    std::vector<Line> lines;
    std::vector<Box> boxes;
    std::vector<std::string> texts;

    // Empty because no test here reads the ground of the page, but the override is needed: the
    // canvas must implement it to be usable.
    void FillPage(const PageColour&) override {}
    void Rectangle(const PageBox& box, const std::optional<PageColour>&, const PageColour& outline,
                   double) override {
        boxes.push_back({box, outline});
    }
    void Line(PagePoint from, PagePoint to, const PageColour& colour, double width, bool) override {
        lines.push_back({from, to, colour, width});
    }
    void UseFont(const PageFont&) override {}
    // A fixed 4 by 8 for each character, so that what fits on the page does not depend on the
    // fonts of the machine running the test.
    PageTextSize MeasureText(std::string_view text) override {
        return {4.0 * static_cast<double>(text.size()), 8};
    }
    // Both this and TextInBox add to the one list, in the order of drawing, so the number of texts
    // can be compared between two pages.
    void Text(double, double, std::string_view text, const PageColour&) override {
        texts.emplace_back(text);
    }
    void TextInBox(const PageBox&, std::string_view text, PageTextPlace,
                   const PageColour&) override {
        texts.emplace_back(text);
    }
    // Records nothing, so text drawn this way is seen neither by Says nor by the text count.
    void TextOnGround(double, double, std::string_view, const PageColour&,
                      const PageColour&) override {}

    // The widths stay in the order the lines were drawn, which lets the tests read entry 0 as the
    // first cut.
    std::vector<double> WidthsIn(const PageColour& colour) const {
        std::vector<double> widths;
        // Line names both the struct and the drawing method in this class, and the method hides
        // the struct, hence auto for the element.
        for (const auto& line : lines) {
            if (line.colour == colour) {
                widths.push_back(line.width);
            }
        }
        return widths;
    }
    // A box is found by its outline colour alone; its fill and line width are not recorded.
    int BoxesIn(const PageColour& colour) const {
        return static_cast<int>(std::count_if(boxes.begin(), boxes.end(),
                                              [&](const Box& b) { return b.outline == colour; }));
    }
    // Matches a whole text, not a piece of one: looking for 1 does not find 10.
    bool Says(const std::string& text) const {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST(TablePlanPages, TheExportAndThePrintoutDrawCutsByStageTheFlawAndThePlacesOff) {
    const CuttingJob job = test::TableJob();
    const Solution plan = test::TablePlan();
    const WorkedPlan worked(job, plan, DimensionFormat::Decimal);
    ASSERT_EQ(worked.TreeOfPane(1)->cuts.size(), 3u); // x 600, then y 300 and y 400

    const PanePageLook exportLook = ExportPanePageLook(842, 595);
    WidthCanvas exported;
    DrawPanePage(exported, worked, 1, exportLook);
    const std::vector<double> cutWidths = exported.WidthsIn(exportLook.cutColour);
    ASSERT_EQ(cutWidths.size(), 3u);
    // The export is checked by comparison, not by fixed widths: stage 1 above stage 2, and stage 2
    // above the one width of a plan without stages.
    EXPECT_GT(cutWidths[0], cutWidths[1]) << "stage 1 the thickest";
    EXPECT_GT(cutWidths[1], exportLook.cutWidth);
    EXPECT_EQ(exported.BoxesIn(exportLook.flawColour), 1);
    // A flaw is one outlined box and two lines across it in the same colour.
    EXPECT_EQ(exported.WidthsIn(exportLook.flawColour).size(), 2u) << "crossed";
    EXPECT_TRUE(exported.Says("Crossed in crimson: the flaws of the sheet. Small numbers at a "
                              "part's corner: the order the parts come off the table."));

    const PanePageLook printLook = PrintedPanePageLook(2400, 3300, 2, LabelOptions{});
    WidthCanvas printed;
    DrawPanePage(printed, worked, 1, printLook);
    const int unit = PrintedCutPenUnit(3300);
    // Widths on paper are multiples of a unit taken from the page height. The cuts are one of
    // stage 1 and two of stage 2, so 3, 2 and 2 units, as CutPenWidth gives by stage.
    EXPECT_EQ(printed.WidthsIn(printLook.cutColour),
              (std::vector<double>{3.0 * unit, 2.0 * unit, 2.0 * unit}));
    EXPECT_EQ(printed.BoxesIn(printLook.flawColour), 1);
    for (const char* place : {"1", "2", "3"}) {
        EXPECT_TRUE(printed.Says(place)) << place;
    }

    // The same parts without rules, flaws or own cuts: one cut width a level as always, no
    // mark and no legend of them.
    const CuttingJob plainJob = test::TableJob(false, false);
    const Solution plainPlan = test::TablePlan(false);
    const WorkedPlan plain(plainJob, plainPlan, DimensionFormat::Decimal);
    WidthCanvas plainExport;
    DrawPanePage(plainExport, plain, 1, exportLook);
    // Three cuts of one equal width: the parentheses make three copies, where braces would make a
    // list of two numbers.
    EXPECT_EQ(plainExport.WidthsIn(exportLook.cutColour),
              (std::vector<double>(3, exportLook.cutWidth)));
    EXPECT_EQ(plainExport.BoxesIn(exportLook.flawColour), 0);
    // The difference of four is one legend text and three places, so a further text on either page
    // breaks this count.
    EXPECT_EQ(plainExport.texts.size() + 4, exported.texts.size())
        << "neither the legend's line nor the three places off the table";
    EXPECT_FALSE(plainExport.Says("Crossed in crimson: the flaws of the sheet."));
    WidthCanvas plainPrint;
    DrawPanePage(plainPrint, plain, 1, printLook);
    // On paper the first level stays thick even without stages; the deeper cuts drop from 2 units
    // to 1.
    EXPECT_EQ(plainPrint.WidthsIn(printLook.cutColour),
              (std::vector<double>{3.0 * unit, 1.0 * unit, 1.0 * unit}));
}

} // namespace
} // namespace lumisect
