// The pane page described once: on a canvas that records what it is asked to draw, both
// looks (the export's and the printout's) draw every part of the pane where it lies with its
// labels, every scrap, and every cut of its tree with its number.
#include "result/PanePage.h"

#include "HandJobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumisect {
namespace {

struct RecordedText {
    std::string text;
    PagePoint at;  // Text: the baseline's left end; TextOnGround: the top left corner
    PageBox box{}; // TextInBox: its box
    bool inBox = false;
    PageColour colour;
};

// Texts measure half their font's size a character and the size high.
class RecordingCanvas final : public PageCanvas {
public:
    std::vector<PageBox> rectangles;
    std::vector<std::optional<PageColour>> fills; // of each rectangle
    std::vector<std::pair<PagePoint, PagePoint>> lines;
    std::vector<PageColour> lineColours;
    std::vector<RecordedText> texts;

    void FillPage(const PageColour&) override {}
    void Rectangle(const PageBox& box, const std::optional<PageColour>& fill, const PageColour&,
                   double) override {
        rectangles.push_back(box);
        fills.push_back(fill);
    }
    void Line(PagePoint from, PagePoint to, const PageColour& colour, double, bool) override {
        lines.emplace_back(from, to);
        lineColours.push_back(colour);
    }
    void UseFont(const PageFont& font) override { m_size = font.size; }
    PageTextSize MeasureText(std::string_view text) override {
        return {0.5 * m_size * static_cast<double>(text.size()), m_size};
    }
    void Text(double x, double baseline, std::string_view text, const PageColour& colour) override {
        texts.push_back({std::string(text), {x, baseline}, {}, false, colour});
    }
    void TextInBox(const PageBox& box, std::string_view text, PageTextPlace,
                   const PageColour& colour) override {
        texts.push_back({std::string(text), {box.left, box.top}, box, true, colour});
    }
    void TextOnGround(double x, double top, std::string_view text, const PageColour& colour,
                      const PageColour&) override {
        texts.push_back({std::string(text), {x, top}, {}, false, colour});
    }

private:
    double m_size = 10;
};

bool SameBox(const PageBox& a, const PageBox& b) {
    constexpr double kClose = 1e-9;
    return std::abs(a.left - b.left) < kClose && std::abs(a.top - b.top) < kClose &&
           std::abs(a.width - b.width) < kClose && std::abs(a.height - b.height) < kClose;
}

PageBox BoxOf(const RectEdges& rect) {
    return {static_cast<double>(rect.left), static_cast<double>(rect.top),
            static_cast<double>(rect.right - rect.left),
            static_cast<double>(rect.bottom - rect.top)};
}

bool Inside(const PagePoint& point, const PageBox& box) {
    return point.x >= box.left && point.x <= box.left + box.width && point.y >= box.top &&
           point.y <= box.top + box.height;
}

// Pane 1 of 1000 x 500: part 1 of 600 x 500, part 2 of 300 x 400 turned beside it, a scrap
// under part 2; pane 2: parts 3 and 4, 1000 x 250 each, one over the other.
struct Fixture {
    CuttingJob job;
    Solution plan;
    Fixture() {
        job = test::HandJob(1000, 500, {600, 300, 1000, 1000}, {500, 400, 250, 250});
        plan.placements = {{0, 0, 1, 1, 1}, {0, 600, 2, 1, 0}, {0, 0, 3, 2, 1}, {250, 0, 4, 2, 1}};
        plan.scraps = {{300, 600, 1000, 500, RectangleArea(300, 600, 1000, 500), 1}};
    }
};

TEST(PanePage, BothLooksDrawEveryPieceWithItsLabelsAndEveryCutWithItsNumber) {
    const Fixture f;
    const WorkedPlan worked(f.job, f.plan, DimensionFormat::Decimal);
    ASSERT_EQ(worked.panes, 2);
    const LabelOptions labels{true, true, DimensionFormat::Decimal};
    const double printScale = PrintScale(2400, 3300, f.job.MainPane().width, f.job.MainPane().height);
    const PanePageLook looks[] = {ExportPanePageLook(841.89, 595.28),
                                  PrintedPanePageLook(2400, 3300, printScale, labels)};
    for (const PanePageLook& look : looks) {
        const bool printed = look.layout == PanePageLayout::WholeUnits;
        for (int pane = 1; pane <= worked.panes; ++pane) {
            SCOPED_TRACE((printed ? "printed pane " : "exported pane ") + std::to_string(pane));
            RecordingCanvas canvas;
            DrawPanePage(canvas, worked, pane, look);

            // Where each part must be: the printout's whole units, or to the scale of the
            // export's pane (the first rectangle, the saw's ground under the pieces).
            std::vector<PageBox> expected;
            if (printed) {
                const PrintedPane layout =
                    LayOutPrintedPane(f.job, f.plan, pane, printScale, labels);
                for (const PrintedPiece& part : layout.parts) {
                    const RectEdges& r = part.rect;
                    expected.push_back({static_cast<double>(r.left), static_cast<double>(r.top),
                                        static_cast<double>(r.right - r.left),
                                        static_cast<double>(r.bottom - r.top)});
                }
            } else {
                ASSERT_FALSE(canvas.rectangles.empty());
                const PageBox& ground = canvas.rectangles.front();
                const double scale = ground.width / f.job.MainPane().width;
                EXPECT_NEAR(ground.height, f.job.MainPane().height * scale, 1e-9);
                for (const Placement& p : f.plan.placements) {
                    if (p.pane == pane) {
                        const PieceExtents size = PlacementExtents(f.job, p);
                        expected.push_back({ground.left + p.left * scale,
                                            ground.top + p.top * scale, size.horizontal * scale,
                                            size.vertical * scale});
                    }
                }
            }
            std::size_t k = 0;
            for (const Placement& p : f.plan.placements) {
                if (p.pane != pane) {
                    continue;
                }
                ASSERT_LT(k, expected.size());
                const PageBox& box = expected[k++];
                bool drawn = false;
                for (const PageBox& rect : canvas.rectangles) {
                    drawn = drawn || SameBox(rect, box);
                }
                EXPECT_TRUE(drawn) << "part " << p.order;
                const PieceExtents size = PlacementExtents(f.job, p);
                const std::string w = FormatDimension(size.horizontal, DimensionFormat::Decimal);
                const std::string h = FormatDimension(size.vertical, DimensionFormat::Decimal);
                std::vector<std::string> wanted = {std::to_string(p.order)};
                if (printed) {
                    wanted.insert(wanted.end(), {w, h});
                } else {
                    wanted.push_back(w + " x " + h + (p.asEntered ? "" : " (turned)"));
                }
                for (const std::string& label : wanted) {
                    bool found = false;
                    for (const RecordedText& text : canvas.texts) {
                        found =
                            found || (text.text == label && text.colour != look.cutColour &&
                                      (text.inBox ? SameBox(text.box, box) : Inside(text.at, box)));
                    }
                    EXPECT_TRUE(found) << "part " << p.order << ": " << label;
                }
            }
            EXPECT_EQ(k, expected.size());
            // Scraps and parts each have their rectangle; the export's pane has its ground.
            std::size_t pieces = k;
            for (const Scrap& s : f.plan.scraps) {
                pieces += s.pane == pane ? 1u : 0u;
            }
            const std::size_t cutCount = worked.TreeOfPane(pane)->cuts.size();
            EXPECT_EQ(canvas.rectangles.size(), pieces + (printed ? 0 : 1 + cutCount));

            // Every cut a line in the cut colour and its number once in that colour.
            ASSERT_GT(cutCount, 0u);
            std::size_t cutLines = 0;
            for (const PageColour& colour : canvas.lineColours) {
                cutLines += colour == look.cutColour ? 1u : 0u;
            }
            EXPECT_EQ(cutLines, cutCount);
            for (const Cut& cut : worked.TreeOfPane(pane)->cuts) {
                int numbers = 0;
                for (const RecordedText& text : canvas.texts) {
                    numbers +=
                        text.text == std::to_string(cut.number) && text.colour == look.cutColour
                            ? 1
                            : 0;
                }
                EXPECT_EQ(numbers, 1) << "cut " << cut.number;
            }
        }
    }
}

// A stock list: pane 1 cut from "R-17", 400 x 800 trimmed 10 left, 20 right, 30 at the top and
// 40 at the bottom, its part 1 of 300 x 500 in the trimmed corner, a strip of 70 x 730 right
// of it and 300 x 230 under it; pane 2 from "Jumbo", 1000 x 500 untrimmed, part 2 of
// 1000 x 250 and 1000 x 250 under it. Leftovers of 250 x 200 are kept: O1 under part 1, O2
// under part 2.
struct StockFixture {
    CuttingJob job;
    Solution plan;
    StockFixture() {
        StockKind jumbo = MainPaneStock(1000, 500);
        jumbo.id = "Jumbo";
        StockKind sheet = MainPaneStock(400, 800);
        sheet.id = "R-17";
        sheet.quantity = 2;
        sheet.cost = 100;
        sheet.trims = {10, 20, 30, 40};
        CuttingRules rules;
        rules.keepOffcuts = {250, 200};
        job = CuttingJob({jumbo, sheet}, {Part{0, 300, 500, 0}, Part{0, 1000, 250, 0}}, rules);
        plan.placements = {{30, 10, 1, 1, 1}, {0, 0, 2, 2, 1}};
        plan.paneStock = {1, 0};
        plan.scraps = {{30, 310, 380, 760, RectangleArea(30, 310, 380, 760), 1},
                       {530, 10, 310, 760, RectangleArea(530, 10, 310, 760), 1},
                       {250, 0, 1000, 500, RectangleArea(250, 0, 1000, 500), 2}};
    }
};

const RecordedText* FindText(const RecordingCanvas& canvas, const std::string& wanted) {
    for (const RecordedText& text : canvas.texts) {
        if (text.text == wanted) {
            return &text;
        }
    }
    return nullptr;
}

// The rectangles drawn in a fill, in drawing order.
std::vector<PageBox> FilledIn(const RecordingCanvas& canvas, const PageColour& fill) {
    std::vector<PageBox> boxes;
    for (std::size_t k = 0; k < canvas.rectangles.size(); ++k) {
        if (canvas.fills[k] == fill) {
            boxes.push_back(canvas.rectangles[k]);
        }
    }
    return boxes;
}

// Pane 1 of the stock fixture in each look: the export at the scale of its own ground, the
// printout at the scale it is given for the pane's kind.
struct DrawnStockPane {
    PanePageLook look;
    RecordingCanvas canvas;
    double scale = 0;
    PagePoint origin;
};

TEST(PanePage, APaneIsDrawnAtItsOwnKindsSizeWithItsTrimmedEdgesHatched) {
    const StockFixture f;
    const WorkedPlan worked(f.job, f.plan, DimensionFormat::Decimal);
    ASSERT_EQ(worked.panes, 2);
    const LabelOptions labels{true, false, DimensionFormat::Decimal};
    const double printScale = PrintScale(2400, 3300, 400, 800);
    DrawnStockPane drawn[] = {{ExportPanePageLook(595.28, 841.89), {}, 0, {}},
                              {PrintedPanePageLook(2400, 3300, printScale, labels), {}, 0, {}}};
    for (DrawnStockPane& d : drawn) {
        const bool printed = d.look.layout == PanePageLayout::WholeUnits;
        SCOPED_TRACE(printed ? "printed" : "exported");
        DrawPanePage(d.canvas, worked, 1, d.look);
        if (printed) {
            d.scale = printScale;
            d.origin = {kPrintMargin, kPrintMargin};
        } else {
            // The ground is the whole sheet of 400 x 800, not the first kind's 1000 x 500.
            ASSERT_FALSE(d.canvas.rectangles.empty());
            const PageBox& ground = d.canvas.rectangles.front();
            d.scale = ground.width / 400;
            EXPECT_NEAR(ground.height, 800 * d.scale, 1e-9);
            d.origin = {ground.left, ground.top};
            ASSERT_NE(FindText(d.canvas, "Pane 1 of 2: R-17, 400 x 800"), nullptr);
            EXPECT_NE(FindText(d.canvas, "Hatched: the trimmed edges. Green: the offcuts to keep, "
                                         "with their ids."),
                      nullptr);
        }
        // The four trimmed strips, each filled and hatched with lines that stay inside it.
        const std::vector<PageBox> strips = FilledIn(d.canvas, d.look.trimFill);
        const TrimStrip expected[] = {
            {0, 0, 10, 800}, {380, 0, 400, 800}, {10, 0, 380, 30}, {10, 760, 380, 800}};
        ASSERT_EQ(strips.size(), std::size(expected));
        for (std::size_t k = 0; k < strips.size(); ++k) {
            const TrimStrip& e = expected[k];
            const PageBox box =
                printed ? BoxOf(TrimStripRect(e, d.scale, kPrintMargin))
                        : PageBox{d.origin.x + e.left * d.scale, d.origin.y + e.top * d.scale,
                                  (e.right - e.left) * d.scale, (e.bottom - e.top) * d.scale};
            EXPECT_TRUE(SameBox(strips[k], box)) << "strip " << k;
            int hatches = 0;
            for (std::size_t n = 0; n < d.canvas.lines.size(); ++n) {
                const auto& [from, to] = d.canvas.lines[n];
                if (d.canvas.lineColours[n] == d.look.trimHatch && Inside(from, box) &&
                    Inside(to, box)) {
                    ++hatches;
                }
            }
            EXPECT_GT(hatches, 0) << "strip " << k;
        }
        // The part lies in the trimmed corner, at the pane's own scale.
        const PageBox part =
            printed ? BoxOf(LayOutPrintedPane(f.job, f.plan, 1, d.scale, labels).parts.front().rect)
                    : PageBox{d.origin.x + 10 * d.scale, d.origin.y + 30 * d.scale, 300 * d.scale,
                              500 * d.scale};
        bool partDrawn = false;
        for (const PageBox& box : FilledIn(d.canvas, d.look.partFill)) {
            partDrawn = partDrawn || SameBox(box, part);
        }
        EXPECT_TRUE(partDrawn);
    }

    // Pane 2 is of the first kind, untrimmed: no strip, and its title names its id and size.
    RecordingCanvas second;
    DrawPanePage(second, worked, 2, ExportPanePageLook(841.89, 595.28));
    EXPECT_TRUE(FilledIn(second, ExportPanePageLook(1, 1).trimFill).empty());
    EXPECT_NE(FindText(second, "Pane 2 of 2: Jumbo, 1000 x 500"), nullptr);
    EXPECT_NE(FindText(second, "Green: the offcuts to keep, with their ids."), nullptr);
    EXPECT_DOUBLE_EQ(LayoutScaleOfPane(f.job, &f.plan, 1), LayoutScale(400, 800));
    EXPECT_DOUBLE_EQ(LayoutScaleOfPane(f.job, &f.plan, 2), LayoutScale(1000, 500));
}

TEST(PanePage, TheNewOffcutsAreDrawnAndLabelledKeepWithTheirIds) {
    const StockFixture f;
    const WorkedPlan worked(f.job, f.plan, DimensionFormat::Decimal);
    const LabelOptions labels{true, false, DimensionFormat::Decimal};
    const double printScale = PrintScale(2400, 3300, 400, 800);
    const PanePageLook looks[] = {ExportPanePageLook(595.28, 841.89),
                                  PrintedPanePageLook(2400, 3300, printScale, labels)};
    for (const PanePageLook& look : looks) {
        const bool printed = look.layout == PanePageLayout::WholeUnits;
        SCOPED_TRACE(printed ? "printed" : "exported");
        RecordingCanvas canvas;
        DrawPanePage(canvas, worked, 1, look);
        // Where the kept 300 x 230 under part 1 and the strip of 70 x 730 beside it are.
        PageBox offcut;
        PageBox strip;
        if (printed) {
            const PrintedPane pane = LayOutPrintedPane(f.job, f.plan, 1, printScale, labels);
            ASSERT_EQ(pane.scraps.size(), 2u);
            EXPECT_EQ(pane.scraps[0].offcutId, "");
            EXPECT_EQ(pane.scraps[1].offcutId, "O1");
            strip = BoxOf(pane.scraps[0].rect);
            offcut = BoxOf(pane.scraps[1].rect);
        } else {
            const PageBox& ground = canvas.rectangles.front();
            const double scale = ground.width / 400;
            offcut = {ground.left + 10 * scale, ground.top + 530 * scale, 300 * scale, 230 * scale};
            strip = {ground.left + 310 * scale, ground.top + 30 * scale, 70 * scale, 730 * scale};
        }
        // The offcut alone in the offcut's fill, "keep O1" in it; the strip a scrap as any other.
        const std::vector<PageBox> filled = FilledIn(canvas, look.offcutFill);
        bool offcutFilled = false;
        bool stripFilled = false;
        for (const PageBox& box : filled) {
            offcutFilled = offcutFilled || SameBox(box, offcut);
            stripFilled = stripFilled || (!printed && SameBox(box, strip));
        }
        EXPECT_TRUE(offcutFilled);
        EXPECT_FALSE(stripFilled);
        const RecordedText* label = FindText(canvas, "keep O1");
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->inBox ? SameBox(label->box, offcut) : Inside(label->at, offcut));
        EXPECT_EQ(FindText(canvas, "keep O2"), nullptr);
        if (printed) {
            // The scraps are crossed from corner to corner, the offcut is not.
            const auto Crossed = [&](const PageBox& box) {
                for (const auto& [from, to] : canvas.lines) {
                    if (from.x == box.left && from.y == box.top && to.x == box.left + box.width &&
                        to.y == box.top + box.height) {
                        return true;
                    }
                }
                return false;
            };
            EXPECT_TRUE(Crossed(strip));
            EXPECT_FALSE(Crossed(offcut));
        }
        RecordingCanvas second;
        DrawPanePage(second, worked, 2, look);
        EXPECT_NE(FindText(second, "keep O2"), nullptr);
    }
}

TEST(PanePage, TheFiguresOfAStockListGiveTheCostAndTheGlassUsedOfEachKind) {
    const StockFixture f;
    const WorkedPlan worked(f.job, f.plan, DimensionFormat::Decimal);
    const PlanFigures& figures = worked.figures;
    ASSERT_TRUE(figures.stockList);
    EXPECT_DOUBLE_EQ(figures.cost, 500000 + 100);
    // In the stock's order, each kind used once.
    ASSERT_EQ(figures.kinds.size(), 2u);
    EXPECT_EQ(figures.kinds[0].id, "Jumbo");
    EXPECT_EQ(figures.kinds[0].sheets, 1);
    EXPECT_DOUBLE_EQ(figures.kinds[0].area, 500000);
    EXPECT_EQ(figures.kinds[1].id, "R-17");
    EXPECT_DOUBLE_EQ(figures.kinds[1].area, 320000);
    const std::vector<std::string> stock = {"Cost 500100",
                                            "Jumbo, 1000 x 500: 1 sheet, area 500000",
                                            "R-17, 400 x 800: 1 sheet, area 320000"};
    EXPECT_EQ(StockUseLines(figures, DimensionFormat::Decimal), stock);

    // The result dialog's box and the printout: the pane's kind in its title, the stock used
    // after the plan's figures.
    const std::string shown = ShownFiguresText(figures, 1, DimensionFormat::Decimal);
    EXPECT_EQ(shown.rfind("Pane 1 (R-17, 400 x 800): Yield ", 0), 0u) << shown;
    EXPECT_NE(shown.find("\r\nCost 500100\r\nJumbo, 1000 x 500: 1 sheet, area 500000\r\n"
                         "R-17, 400 x 800: 1 sheet, area 320000"),
              std::string::npos)
        << shown;
    const std::vector<std::string> printed = PrintedPlanFigures(figures, DimensionFormat::Decimal);
    ASSERT_EQ(printed.size(), 2 + stock.size());
    EXPECT_TRUE(std::equal(stock.begin(), stock.end(), printed.begin() + 2));
    EXPECT_EQ(PrintedPaneFigures(2, figures.panes[1], DimensionFormat::Decimal,
                                 PaneStockName(figures, 2, DimensionFormat::Decimal))
                  .front()
                  .rfind("Pane 2 (Jumbo, 1000 x 500): Yield 50.0%", 0),
              0u);

    // The export's totals: the panes' count, the cost and each kind, no main pane.
    RecordingCanvas canvas;
    DrawExportPartTable(canvas, worked, 841.89, [] {});
    for (const char* wanted :
         {"Panes", "Cost", "500100", "Stock Jumbo, 1000 x 500", "1 sheet, area 500000",
          "Stock R-17, 400 x 800", "1 sheet, area 320000"}) {
        EXPECT_NE(FindText(canvas, wanted), nullptr) << wanted;
    }
    EXPECT_EQ(FindText(canvas, "Main panes"), nullptr);

    // Without a stock list none of it: the main pane's figures as they always were.
    const Fixture plain;
    const WorkedPlan plainWorked(plain.job, plain.plan, DimensionFormat::Decimal);
    EXPECT_FALSE(plainWorked.figures.stockList);
    EXPECT_TRUE(StockUseLines(plainWorked.figures, DimensionFormat::Decimal).empty());
    EXPECT_EQ(ShownFiguresText(plainWorked.figures, 1, DimensionFormat::Decimal).find("Cost"),
              std::string::npos);
    EXPECT_EQ(PrintedPlanFigures(plainWorked.figures, DimensionFormat::Decimal).size(), 2u);
    RecordingCanvas plainCanvas;
    DrawExportPartTable(plainCanvas, plainWorked, 841.89, [] {});
    EXPECT_NE(FindText(plainCanvas, "Main panes"), nullptr);
    EXPECT_NE(FindText(plainCanvas, "2 of 1000 x 500"), nullptr);
    EXPECT_EQ(FindText(plainCanvas, "Cost"), nullptr);
}

} // namespace
} // namespace lumisect
