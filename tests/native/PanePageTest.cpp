// The pane page described once: on a canvas that records what it is asked to draw, both
// looks (the export's and the printout's) draw every part of the pane where it lies with its
// labels, every scrap, and every cut of its tree with its number.
#include "result/PanePage.h"

#include "HandJobs.h"

#include <gtest/gtest.h>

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
    std::vector<std::pair<PagePoint, PagePoint>> lines;
    std::vector<PageColour> lineColours;
    std::vector<RecordedText> texts;

    void FillPage(const PageColour&) override {}
    void Rectangle(const PageBox& box, const std::optional<PageColour>&, const PageColour&,
                   double) override {
        rectangles.push_back(box);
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

} // namespace
} // namespace lumisect
