// The export of a plan of a stock list: each pane's page, in the PDF and as its SVG, is turned
// to suit the pane's own kind rather than the first kind.
#include "export/PlanExport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lumisect {
namespace {

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every "/MediaBox [ ... ]" of the PDF in the order the pages are written.
std::vector<std::string> MediaBoxes(const std::string& pdf) {
    std::vector<std::string> boxes;
    const std::string key = "/MediaBox [";
    for (std::size_t at = pdf.find(key); at != std::string::npos; at = pdf.find(key, at + 1)) {
        const std::size_t end = pdf.find(']', at);
        boxes.push_back(pdf.substr(at + key.size(), end - at - key.size()));
    }
    return boxes;
}

TEST(PlanExport, EachPanesPageIsTurnedToSuitItsOwnKind) {
    // Pane 1 from a sheet 400 wide and 800 high, pane 2 from the first kind, 1000 x 500.
    StockKind sheet = MainPaneStock(400, 800);
    sheet.id = "R-17";
    const CuttingJob job({MainPaneStock(1000, 500), sheet},
                         {Part{0, 300, 500, 0}, Part{0, 1000, 250, 0}}, {});
    Solution plan;
    plan.placements = {{0, 0, 1, 1, 1}, {0, 0, 2, 2, 1}};
    plan.paneStock = {1, 0};
    plan.scraps = {{0, 300, 400, 800, RectangleArea(0, 300, 400, 800), 1},
                   {500, 0, 300, 800, RectangleArea(500, 0, 300, 800), 1},
                   {250, 0, 1000, 500, RectangleArea(250, 0, 1000, 500), 2}};
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / "lumisect-stock-export";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const ExportedPlan exported{job, plan, DimensionFormat::Decimal};

    ASSERT_EQ(WritePlanPdf(exported, (folder / "plan.pdf").string()), "");
    // Pane 1 upright, pane 2 across, the part table upright.
    const std::vector<std::string> expected = {" 0 0 595.28 841.89 ", " 0 0 841.89 595.28 ",
                                               " 0 0 595.28 841.89 "};
    EXPECT_EQ(MediaBoxes(ReadWhole(folder / "plan.pdf")), expected);

    ASSERT_EQ(WritePaneSvgs(exported, (folder / "svg").string()), "");
    EXPECT_NE(
        ReadWhole(folder / "svg" / "pane-1.svg").find(R"(width="595.28pt" height="841.89pt")"),
        std::string::npos);
    EXPECT_NE(
        ReadWhole(folder / "svg" / "pane-2.svg").find(R"(width="841.89pt" height="595.28pt")"),
        std::string::npos);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace lumisect
