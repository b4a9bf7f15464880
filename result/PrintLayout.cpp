#include "result/PrintLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumisect {

namespace {

// The float nearest 1/55, the label font's height per unit of page height.
constexpr float kLabelFontFactor = 0.0181818176f;

void RecolourDimensions(std::vector<PieceLabel>& labels, std::uint32_t colour) {
    for (PieceLabel& label : labels) {
        if (label.place != LabelPlace::Centre) {
            label.colour = colour;
        }
    }
}

} // namespace

float PageExtent(int deviceUnits) {
    return deviceUnits == 0 ? 1.0f : static_cast<float>(deviceUnits);
}

double PrintScale(float pageWidth, float pageHeight, float mainWidth, float mainHeight) {
    const double byWidth =
        (static_cast<double>(pageWidth) - 2 * kPrintMargin) / static_cast<double>(mainWidth);
    const double byHeight =
        (static_cast<double>(pageHeight) - 2 * kPrintMargin) / static_cast<double>(mainHeight);
    return byHeight < byWidth ? byHeight : byWidth;
}

int LabelFontHeight(float pageHeight) {
    const double height = static_cast<double>(pageHeight) * static_cast<double>(kLabelFontFactor);
    if (!(height > 0)) {
        return 0;
    }
    // A font far taller than any page is held below the largest int.
    constexpr double kLargest = std::numeric_limits<int>::max() / 2;
    return static_cast<int>(std::min(height, kLargest));
}

PrintedPane LayOutPrintedPane(const CuttingJob& job, const Solution& solution, int pane,
                              double scale, const LabelOptions& options) {
    // The screen's pieces with the margin: parts in placement order, then the scraps from
    // the last to the first, which the page draws the other way round and first.
    const std::vector<LayoutPiece> pieces = LayOutPane(job, solution, pane, scale, kPrintMargin);
    PrintedPane page;
    for (auto it = pieces.rbegin(); it != pieces.rend() && it->kind == PieceKind::Scrap; ++it) {
        const Scrap& scrap = solution.scraps[it->index];
        PrintedPiece printed;
        printed.index = it->index;
        printed.rect = it->rect;
        if (options.showDimension) {
            const double horizontal =
                static_cast<double>(scrap.right) - static_cast<double>(scrap.left);
            const double vertical =
                static_cast<double>(scrap.bottom) - static_cast<double>(scrap.top);
            printed.labels.push_back({DimensionLabel(horizontal, options.format),
                                      LabelPlace::TopCentre, kPrintTextColour});
            printed.labels.push_back({DimensionLabel(vertical, options.format),
                                      LabelPlace::LeftMiddle, kPrintTextColour});
        }
        page.scraps.push_back(std::move(printed));
    }
    for (const LayoutPiece& piece : pieces) {
        if (piece.kind != PieceKind::Part) {
            break;
        }
        PrintedPiece printed;
        printed.index = piece.index;
        printed.rect = piece.rect;
        printed.labels = PieceLabels(piece, options);
        RecolourDimensions(printed.labels, kPrintPartDimensionColour);
        page.parts.push_back(std::move(printed));
    }
    return page;
}

std::vector<PartTablePage> LayOutPartTable(const CuttingJob& job, DimensionFormat format,
                                           const PartTableFont& font) {
    const int th = font.textHeight;
    const int wh = font.columnUnit;
    const int y0 = 2 * th;
    const auto column = [wh](int nColumn, int top, int bottom) {
        return RectEdges{wh * (1 + 2 * nColumn), top, wh * (3 + 2 * nColumn), bottom};
    };

    std::vector<PartTablePage> pages;
    const std::size_t count = job.partWidths.size();
    int bottom = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % kPartTableRowsPerPage == 0) {
            PartTablePage& page = pages.emplace_back();
            page.header = {TableCell{column(0, y0, y0 + th), "Order"},
                           TableCell{column(1, y0, y0 + th), "Width"},
                           TableCell{column(2, y0, y0 + th), "Height"}};
            page.rule = {wh, y0 + th, 7 * wh, y0 + th};
            bottom = y0 + th;
        }
        const float height = i < job.partHeights.size() ? job.partHeights[i] : 0.0f;
        pages.back().rows.push_back(
            {TableCell{column(0, bottom + 5, bottom + th), std::to_string(i + 1)},
             TableCell{column(1, bottom + 5, bottom + th),
                       DimensionLabel(job.partWidths[i], format)},
             TableCell{column(2, bottom + 5, bottom + th), DimensionLabel(height, format)}});
        bottom += th;
    }
    return pages;
}

} // namespace lumisect
