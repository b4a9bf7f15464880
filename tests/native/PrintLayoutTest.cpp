// The printout without a printer: page extents, the scale and the label font, the pieces of
// a pane page in device units with their labels, and the part table's pages. The expected
// numbers are worked out by hand in the comments.
#include "result/PrintLayout.h"
#include "HandJobs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace lumisect {

static void PrintTo(const RectEdges& rect, std::ostream* os) {
    *os << "{" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << "}";
}

namespace {

TEST(PrintScale, TheNarrowerFitWinsAndAWidePaneSpansThePageLessTheMargins) {
    EXPECT_EQ(PageExtent(0), 1.0f);
    EXPECT_EQ(PageExtent(2400), 2400.0f);

    // A portrait page of 2400 x 3300 units: a wide pane is fitted by the width, 2360 / 3000
    // below 3260 / 1000; a tall one by the height, 3260 / 3000 below 2360 / 1000.
    EXPECT_DOUBLE_EQ(PrintScale(2400, 3300, 3000, 1000), 2360.0 / 3000.0);
    EXPECT_DOUBLE_EQ(PrintScale(2400, 3300, 1000, 3000), 3260.0 / 3000.0);

    // The far edge of a pane that fills the width lands on 2400 - 20 for these widths too,
    // where a quotient rounded to float (2.36f is 2.3599999) would end a unit short.
    for (const float width : {1000.0f, 777.0f, 3210.0f, 1234.0f, 3000.0f, 590.0f}) {
        const double scale = PrintScale(2400, 3300, width, 10);
        EXPECT_EQ(ToPixel(static_cast<double>(width), scale, kPrintMargin), 2380) << width;
        EXPECT_EQ(ToPixel(0, scale, kPrintMargin), kPrintMargin);
    }
}

TEST(PrintScale, TheLabelFontIsAFiftyFifthOfThePageHeight) {
    struct Case {
        float pageHeight;
        int height;
    };
    // 3300 x 0.0181818176060915 = 59.9999981: 59, where a float product rounds up to 60.
    // 165 gives 2.9999999, 55 gives 0.99999997.
    for (const Case& c : {Case{3300, 59}, Case{3508, 63}, Case{3000, 54}, Case{165, 2}, Case{55, 0},
                          Case{1, 0}, Case{0, 0}}) {
        EXPECT_EQ(LabelFontHeight(c.pageHeight), c.height) << c.pageHeight;
    }
}

// A main pane of 1000 x 500 on a page of 2040 x 2040: two units a length unit, from 20.
class PrintedPaneTest : public testing::Test {
protected:
    void SetUp() override {
        m_job = test::HandJob(1000, 500, {400.25f, 300, 50}, {100, 200, 50});
        m_solution.placements = {
            {0, 0, 2, 1, 0},   // turned: 200 wide, 300 high
            {0, 0, 3, 2, 1},   // pane 2
            {0, 210, 1, 1, 1}, // 400.25 x 100
        };
        m_solution.scraps = {
            {310, 0, 1000, 500, 0, 1},
            {0, 0, 1000, 500, 0, 2},
            // The edges of a sliver whose width, 9.96874988, rounds to 9.96875 in a float.
            {120, std::nextafter(1.0f, 2.0f), 10.96875f, 200, 0, 1},
        };
        ASSERT_DOUBLE_EQ(PrintScale(2040, 2040, 1000, 500), 2.0);
    }

    CuttingJob m_job;
    Solution m_solution;
};

TEST_F(PrintedPaneTest, ScrapsInListOrderThenPartsWithTheMargin) {
    const PrintedPane page =
        LayOutPrintedPane(m_job, m_solution, 1, 2.0, {false, false, DimensionFormat::Decimal});
    ASSERT_EQ(page.scraps.size(), 2u);
    EXPECT_EQ(page.scraps[0].index, 0u);
    EXPECT_EQ(page.scraps[0].rect, (RectEdges{20, 640, 2020, 1020}));
    EXPECT_EQ(page.scraps[1].index, 2u);
    // trunc(2.00000024 + 20), trunc(240 + 20), trunc(21.9375 + 20), trunc(400 + 20).
    EXPECT_EQ(page.scraps[1].rect, (RectEdges{22, 260, 41, 420}));

    ASSERT_EQ(page.parts.size(), 2u);
    EXPECT_EQ(page.parts[0].index, 0u);
    EXPECT_EQ(page.parts[0].rect, (RectEdges{20, 20, 420, 620}));
    // The far edge from the sum: (210 + 400.25) x 2 + 20 = 1240.5.
    EXPECT_EQ(page.parts[1].index, 2u);
    EXPECT_EQ(page.parts[1].rect, (RectEdges{440, 20, 1240, 220}));

    // Neither box checked: outlines and crosses only.
    for (const auto* pieces : {&page.scraps, &page.parts}) {
        for (const PrintedPiece& piece : *pieces) {
            EXPECT_TRUE(piece.labels.empty());
        }
    }
    EXPECT_TRUE(LayOutPrintedPane(m_job, m_solution, 3, 2.0, {}).parts.empty());
}

TEST_F(PrintedPaneTest, PartDimensionsGreyOrderAndScrapLabelsBlack) {
    const PrintedPane page =
        LayOutPrintedPane(m_job, m_solution, 1, 2.0, {true, true, DimensionFormat::Decimal});
    const auto texts = [](const PrintedPiece& piece) {
        std::vector<std::string> out;
        for (const PieceLabel& label : piece.labels) {
            out.push_back(label.text);
        }
        return out;
    };
    ASSERT_EQ(page.parts.size(), 2u);
    EXPECT_EQ(texts(page.parts[1]), (std::vector<std::string>{"400.25", "100", "1"}));
    const std::vector<PieceLabel>& labels = page.parts[0].labels;
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "200");
    EXPECT_EQ(labels[0].place, LabelPlace::TopCentre);
    EXPECT_EQ(labels[0].colour, kPrintPartDimensionColour);
    EXPECT_EQ(labels[1].text, "300");
    EXPECT_EQ(labels[1].place, LabelPlace::LeftMiddle);
    EXPECT_EQ(labels[1].colour, kPrintPartDimensionColour);
    EXPECT_EQ(labels[2].text, "2");
    EXPECT_EQ(labels[2].place, LabelPlace::Centre);
    EXPECT_EQ(labels[2].colour, kPrintTextColour);

    ASSERT_EQ(page.scraps.size(), 2u);
    EXPECT_EQ(texts(page.scraps[0]), (std::vector<std::string>{"1000", "190"}));
    for (const PieceLabel& label : page.scraps[0].labels) {
        EXPECT_EQ(label.colour, kPrintTextColour);
        EXPECT_NE(label.place, LabelPlace::Centre);
    }
}

TEST_F(PrintedPaneTest, AScrapIsMeasuredInDoublePrecisionUnlikeOnScreen) {
    const LabelOptions fractional{false, true, DimensionFormat::Fractional};
    const PrintedPane page = LayOutPrintedPane(m_job, m_solution, 1, 2.0, fractional);
    ASSERT_EQ(page.scraps.size(), 2u);
    ASSERT_EQ(page.scraps[1].labels.size(), 2u);
    // 10.96875 - 1.00000012 = 9.96874988, just short of 9 31/32: cut to thirty-seconds.
    EXPECT_EQ(page.scraps[1].labels[0].text, "9\" 30/32");
    EXPECT_EQ(page.scraps[1].labels[1].text, "80\"");
    // The screen rounds the width to 9.96875 first.
    for (const LayoutPiece& piece : LayOutPane(m_job, m_solution, 1, 0.355)) {
        if (piece.kind == PieceKind::Scrap && piece.index == 2) {
            EXPECT_EQ(PieceLabels(piece, fractional).front().text, "9\" 31/32");
        }
    }

    ASSERT_EQ(page.parts.size(), 2u);
    EXPECT_EQ(page.parts[1].labels.front().text, "400\" 1/4");
}

// Th 60 and Wh 100: the header band from 120 to 180, columns from 100 to 700.
TEST(PartTable, FiftyRowsAPageUnderARepeatedHeader) {
    std::vector<float> widths;
    for (int i = 0; i < 120; ++i) {
        widths.push_back(static_cast<float>(i) + 0.5f);
    }
    const CuttingJob job =
        test::HandJob(1000, 1000, widths, std::vector<float>(widths.size(), 12.75f));
    const std::vector<PartTablePage> pages =
        LayOutPartTable(job, DimensionFormat::Decimal, PartTableFont{60, 100});
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].rows.size(), 50u);
    EXPECT_EQ(pages[1].rows.size(), 50u);
    EXPECT_EQ(pages[2].rows.size(), 20u);

    for (const PartTablePage& page : pages) {
        EXPECT_EQ(page.header[0].text, "Order");
        EXPECT_EQ(page.header[1].text, "Width");
        EXPECT_EQ(page.header[2].text, "Height");
        EXPECT_EQ(page.header[0].rect, (RectEdges{100, 120, 300, 180}));
        EXPECT_EQ(page.header[1].rect, (RectEdges{300, 120, 500, 180}));
        EXPECT_EQ(page.header[2].rect, (RectEdges{500, 120, 700, 180}));
        EXPECT_EQ(page.rule, (RectEdges{100, 180, 700, 180}));
        // Every page starts again under its header; rows are 60 apart, cells 55 high.
        EXPECT_EQ(page.rows.front()[0].rect, (RectEdges{100, 185, 300, 240}));
        const std::size_t last = page.rows.size() - 1;
        const int top = 180 + static_cast<int>(last) * 60 + 5;
        EXPECT_EQ(page.rows.back()[2].rect, (RectEdges{500, top, 700, top + 55}));
    }
    EXPECT_EQ(pages[0].rows[49][0].text, "50");
    EXPECT_EQ(pages[1].rows[0][0].text, "51");
    EXPECT_EQ(pages[1].rows[0][1].text, "50.5");
    EXPECT_EQ(pages[1].rows[0][2].text, "12.75");
    EXPECT_EQ(pages[2].rows[19][0].text, "120");
    EXPECT_EQ(pages[2].rows[19][1].text, "119.5");

    const std::vector<PartTablePage> fractional =
        LayOutPartTable(job, DimensionFormat::Fractional, PartTableFont{60, 100});
    ASSERT_EQ(fractional.size(), 3u);
    EXPECT_EQ(fractional[2].rows[19][1].text, "119\" 1/2");
    EXPECT_EQ(fractional[2].rows[19][2].text, "12\" 3/4");
}

TEST(PartTable, EnteredSizesNotTurnedOnesAndNoPageWithoutParts) {
    const CuttingJob job = test::HandJob(0, 0, {300, 50}, {200, 60});
    const std::vector<PartTablePage> pages =
        LayOutPartTable(job, DimensionFormat::Decimal, PartTableFont{10, 20});
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].rows.size(), 2u);
    EXPECT_EQ(pages[0].rows[0][1].text, "300");
    EXPECT_EQ(pages[0].rows[0][2].text, "200");
    EXPECT_EQ(pages[0].rows[1][0].rect, (RectEdges{20, 45, 60, 50}));

    EXPECT_TRUE(LayOutPartTable(CuttingJob{}, DimensionFormat::Decimal, {10, 20}).empty());
}

} // namespace

// A long cut list: what does not fit below the drawing goes on pages of their own under a
// repeated header, every row once and in order, no cell below the page's last line.
TEST(CutList, BreaksOntoPagesOfItsOwnUnderARepeatedHeader) {
    PaneCutTree tree;
    for (int n = 1; n <= 120; ++n) {
        Cut cut;
        cut.number = n;
        cut.level = n == 1 ? 1 : 2;
        cut.direction = n % 2 == 0 ? CutDirection::Horizontal : CutDirection::Vertical;
        cut.position = n;
        cut.length = 10;
        tree.cuts.push_back(cut);
    }
    const PartTableFont font{59, 120};
    const RectEdges drawing{20, 20, 2380, 2380};
    const std::vector<CutListPage> pages = LayOutCutList(
        {"Pane 1: figures", "Waste"}, tree, DimensionFormat::Decimal, font, drawing, 2400, 3300);
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(pages[0].cells[0].text, "Pane 1: figures");
    EXPECT_GT(pages[0].cells[0].rect.top, drawing.bottom);
    int nextNumber = 1;
    for (const CutListPage& page : pages) {
        ASSERT_EQ(page.rules.size(), 1u); // one header a page
        int numberLeft = -1;
        for (std::size_t c = 0; c < page.cells.size(); ++c) {
            const TableCell& cell = page.cells[c];
            EXPECT_LE(cell.rect.bottom, 3300 - 59);
            if (cell.text == "Cut") {
                ASSERT_LT(c + 4, page.cells.size());
                EXPECT_EQ(page.cells[c + 4].text, "Length");
                numberLeft = cell.rect.left;
            } else if (!cell.alignLeft && cell.rect.left == numberLeft) {
                EXPECT_EQ(cell.text, std::to_string(nextNumber)) << c;
                ++nextNumber;
            }
        }
    }
    EXPECT_EQ(nextNumber, 121);
    // A pane with no room around it leaves its own page empty.
    const std::vector<CutListPage> none = LayOutCutList(
        {"Pane 1"}, tree, DimensionFormat::Decimal, font, {20, 20, 2380, 3280}, 2400, 3300);
    EXPECT_TRUE(none[0].cells.empty());
}

// The figure lines of a pane or a plan, as the printout and the result dialog show them:
// plain numbers in both display formats, never exponent form.
TEST(FigureLines, AreasAndLengthsArePlainNumbers) {
    struct Case {
        double waste;
        double largest;
        double cutLength;
        DimensionFormat format;
        const char* wasteLine;
        const char* cutsLine;
    };
    const Case cases[] = {
        {1022400, 638000, 14302, DimensionFormat::Decimal,
         "Waste 1022400, largest scrap 638000, 2 significant scraps", "3 cuts, cut length 14302"},
        {6315200, 4443600, 2345678.5, DimensionFormat::Decimal,
         "Waste 6315200, largest scrap 4443600, 2 significant scraps",
         "3 cuts, cut length 2345678"},
        {6315200, 4443600, 1234567.5, DimensionFormat::Fractional,
         "Waste 6315200, largest scrap 4443600, 2 significant scraps",
         "3 cuts, cut length 1234567\" 1/2"},
        {0.0001, 0.00005, 0.25, DimensionFormat::Decimal,
         "Waste 0.0001, largest scrap 0.00005, 2 significant scraps", "3 cuts, cut length 0.25"},
        {12.375, 3.125, 7.5, DimensionFormat::Fractional,
         "Waste 12.375, largest scrap 3.125, 2 significant scraps", "3 cuts, cut length 7\" 1/2"},
        {1234.5678, 0, 0, DimensionFormat::Decimal, "Waste 1234.5678, 2 significant scraps",
         "3 cuts, cut length 0"},
    };
    for (const Case& c : cases) {
        YieldFigures figures;
        figures.wasteArea = c.waste;
        figures.largestScrap = c.largest;
        figures.cutLength = c.cutLength;
        figures.cutCount = 3;
        figures.significantScraps = 2;
        EXPECT_EQ(WasteLine(figures), c.wasteLine);
        EXPECT_EQ(CutsLine(figures, c.format), c.cutsLine);
    }
    EXPECT_EQ(AreaText(1022400), "1022400");
    EXPECT_EQ(AreaText(5604660.25), "5604660.25");
    EXPECT_EQ(LengthFigureText(1e7, DimensionFormat::Decimal), "10000000");
}

} // namespace lumisect
