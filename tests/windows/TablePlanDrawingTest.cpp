// The result dialog on a plan cut by a cutting table's rules, read pixel by pixel: its own cuts
// by stage (stage 1 three pixels, stage 2 two), the flaw of its sheet as a mark, and the same
// parts without rules drawn as any plan is.
#include <gtest/gtest.h>

#include "DibCanvas.h"
#include "WindowTestSupport.h"

#include "native/TablePlans.h"
#include "result/PaneLayout.h"
#include "result/ResultDlg.h"

#include <memory>

namespace {

using lumisect::CuttingJob;
using lumisect::SolutionList;

class TablePlanDrawingTest : public testing::Test {
protected:
    void SetUp() override { LUMISECT_REQUIRE_DISPLAY(); }
    void TearDown() override {
        if (m_pDlg && m_pDlg->IsWindow()) {
            m_pDlg->DestroyWindow();
        }
    }
    // The plan's pane 1 drawn with its cuts shown; its bitmap.
    CPixels Drawn(const CuttingJob& job, const SolutionList& plans) {
        m_pDlg.reset();
        m_selection = {};
        m_selection.currentPane = 1;
        m_pDlg = std::make_unique<CResultDlg>(job, plans, lumisect::DimensionFormat::Decimal, 1,
                                              m_selection);
        m_pDlg->SetShowCuts(true);
        EXPECT_TRUE(m_pDlg->Create(nullptr));
        PumpWaitingMessages();
        return CPixels(m_pDlg->GetMemoryDC(), 0, 0, lumisect::kLayoutWidth,
                       lumisect::kLayoutHeight);
    }

    ResultSelection m_selection;
    std::unique_ptr<CResultDlg> m_pDlg;
};

// How many pixels of the cut colour there are from `from` on along a row or a column.
int CutPixels(const CPixels& pixels, int x, int y, int dx, int dy, int count) {
    const std::uint32_t cut = DibColour(lumisect::kCutLineColour);
    int found = 0;
    for (int k = 0; k < count; ++k) {
        found += pixels.At(x + k * dx, y + k * dy) == cut ? 1 : 0;
    }
    return found;
}

TEST_F(TablePlanDrawingTest, OwnCutsAreDrawnByStageAndTheFlawAsACrossHatchedMark) {
    // 1000 x 600 at 0.355 pixels a unit: the stage 1 cut at x 600 is pixel column 213, the
    // stage 2 cut of the left strip at y 300 row 106; the flaw (800, 450)-(850, 500) is the
    // pixels 284..300 x 159..176, in the black of the waste.
    const CuttingJob ruled = lumisect::test::TableJob();
    const SolutionList ownCuts{lumisect::test::TablePlan()};
    const CPixels pixels = Drawn(ruled, ownCuts);
    ASSERT_FALSE(pixels.Empty());
    EXPECT_EQ(CutPixels(pixels, 205, 50, 1, 0, 16), 3) << "stage 1 across row 50";
    EXPECT_EQ(CutPixels(pixels, 100, 98, 0, 1, 16), 2) << "stage 2 down column 100";
    const std::uint32_t flaw = DibColour(lumisect::kFlawColour);
    EXPECT_EQ(pixels.At(284, 165), flaw) << "its left edge";
    EXPECT_EQ(pixels.At(292, 176), flaw) << "its bottom edge";
    EXPECT_EQ(pixels.At(290, 190), DibColour(lumisect::kScrapFillColour)) << "waste below it";

    // The same parts on a flawless sheet without rules: a plan as every other, whose level 2
    // cuts are one pixel and which has no mark.
    const CuttingJob plain = lumisect::test::TableJob(false, false);
    const SolutionList worked{lumisect::test::TablePlan(false)};
    const CPixels plainPixels = Drawn(plain, worked);
    EXPECT_EQ(CutPixels(plainPixels, 205, 50, 1, 0, 16), 3);
    EXPECT_EQ(CutPixels(plainPixels, 100, 98, 0, 1, 16), 1);
    EXPECT_EQ(plainPixels.At(284, 165), DibColour(lumisect::kScrapFillColour));
}

} // namespace
