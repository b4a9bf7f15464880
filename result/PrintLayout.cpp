/*
 * Works out in device units where things go on a printed page, without drawing any of it; the
 * functions take their sizes as arguments and share no state. The scale from PrintScale has to be
 * the same for a pane and for its cut lines, or the lines would miss the edges of the pieces. The
 * tables are measured from the label font's text height and column unit instead. AddPlanTotals
 * comes after LayOutPartTable, because it continues below the last row laid out there.
 */
#include "result/PrintLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace lumisect {

namespace {

// The float nearest 1/55, the label font's height per unit of page height.
constexpr float kLabelFontFactor = 0.0181818176f;

// Tells the dimensions from other labels by where they stand, not by their text: the two extents
// sit top centre and left middle. A label at any other place keeps its colour.
void RecolourDimensions(std::vector<PieceLabel>& labels, std::uint32_t colour) {
    for (PieceLabel& label : labels) {
        if (label.place == LabelPlace::TopCentre || label.place == LabelPlace::LeftMiddle) {
            label.colour = colour;
        }
    }
}

} // namespace

float PageExtent(int deviceUnits) {
    return deviceUnits == 0 ? 1.0f : static_cast<float>(deviceUnits);
}

// The smaller quotient makes the pane fit both ways. On a page of 2400 x 3300 units a pane of 3210
// x 2250 allows 2360 / 3210 = 0.735 across and 3260 / 2250 = 1.449 down, so 0.735 is taken.
double PrintScale(float pageWidth, float pageHeight, float mainWidth, float mainHeight) {
    const double byWidth =
        (static_cast<double>(pageWidth) - 2 * kPrintMargin) / static_cast<double>(mainWidth);
    const double byHeight =
        (static_cast<double>(pageHeight) - 2 * kPrintMargin) / static_cast<double>(mainHeight);
    return byHeight < byWidth ? byHeight : byWidth;
}

int LabelFontHeight(float pageHeight) {
    const double height = static_cast<double>(pageHeight) * static_cast<double>(kLabelFontFactor);
    // Written as a negated test so that a NaN height gives 0 as well; converting NaN to int is
    // undefined.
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
    // Walks back from the end and stops at the first piece that is not a scrap, which relies on
    // the scraps standing together after the parts. Going backwards restores the order of the
    // plan's scrap list.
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
        printed.offcutId = it->offcutId;
        if (!printed.offcutId.empty()) {
            printed.labels.push_back(
                {OffcutLabel(printed.offcutId), LabelPlace::Centre, kPrintTextColour});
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

// Whole units only: a page 3300 high gives 3, one of 2100 gives 1, and below 1100 the quotient
// truncates to 0 and is raised to 1 so that lines keep a width.
int PrintedCutPenUnit(float pageHeight) {
    return std::max(static_cast<int>(pageHeight / 1100), 1);
}

std::vector<CutLine> LayOutPrintedCutLines(const PaneCutTree& tree, float sawWidth, double scale,
                                           float pageHeight, bool byStage) {
    std::vector<CutLine> lines = LayOutCutLines(tree, sawWidth, scale, kPrintMargin, byStage);
    const int unit = PrintedCutPenUnit(pageHeight);
    for (CutLine& line : lines) {
        line.penWidth = CutPenWidth(line.level, byStage) * unit;
    }
    return lines;
}

CutNumberArea PrintedCutNumberArea(const RectEdges& drawing) {
    return {drawing, drawing};
}

std::vector<PartTablePage> LayOutPartTable(const CuttingJob& job, DimensionFormat format,
                                           const PartTableFont& font) {
    const int th = font.textHeight;
    const int wh = font.columnUnit;
    const int y0 = 2 * th;
    // Columns follow each other without a gap: with wh 60 they span 60 to 180, 180 to 300 and 300
    // to 420, and the rule under the header ends at that same 7 * wh.
    const auto column = [wh](int nColumn, int top, int bottom) {
        return RectEdges{wh * (1 + 2 * nColumn), top, wh * (3 + 2 * nColumn), bottom};
    };

    std::vector<PartTablePage> pages;
    const std::span<const Part> parts = job.Parts();
    const std::size_t count = parts.size();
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
        // bottom is the lower edge of the line before. With th 40 the header spans 80 to 120, the
        // first row 125 to 160 and the second 165 to 200.
        pages.back().rows.push_back(
            {TableCell{column(0, bottom + 5, bottom + th), std::to_string(i + 1)},
             TableCell{column(1, bottom + 5, bottom + th), DimensionLabel(parts[i].width, format)},
             TableCell{column(2, bottom + 5, bottom + th),
                       DimensionLabel(parts[i].height, format)}});
        bottom += th;
    }
    return pages;
}

std::vector<CutListPage> LayOutCutList(const std::vector<std::string>& figures,
                                       const PaneCutTree& tree, DimensionFormat format,
                                       const PartTableFont& font, const RectEdges& drawing,
                                       float pageWidth, float pageHeight) {
    const int th = std::max(font.textHeight, 1);
    const int wh = font.columnUnit;
    const int bottomLimit = static_cast<int>(pageHeight) - th;
    const std::size_t rows = tree.cuttable ? tree.cuts.size() : 0;
    const int tableLines = rows > 0 ? 2 : 0; // the header and at least one row

    std::vector<CutListPage> pages(1);
    // The first page's area: below the drawing, right of it, or none.
    int left = wh;
    int top = drawing.bottom + th;
    // The least that has to fit together. With th 40 on a page 3300 high the limit is 3260: below
    // a drawing ending at 3000, three figures, the header and a row run from 3040 to 3240 and fit;
    // below one ending at 3050 they would reach 3290.
    const int wanted = static_cast<int>(figures.size()) + tableLines;
    if (top + wanted * th > bottomLimit) {
        left = drawing.right + wh;
        top = 2 * th;
        if (left + 11 * wh > static_cast<int>(pageWidth) || top + wanted * th > bottomLimit) {
            pages.emplace_back();
        }
    }
    int y = top;
    const auto newPage = [&]() {
        pages.emplace_back();
        left = wh;
        y = 2 * th;
    };
    for (const std::string& line : figures) {
        pages.back().cells.push_back(
            TableCell{{left, y, static_cast<int>(pageWidth), y + th}, line, true});
        y += th;
    }
    if (rows == 0) {
        return pages;
    }
    // Reads left at the time of the call, so the columns move along once newPage has reset it.
    // With left and wh both 60, column 0 spans 60 to 180 and column 4 spans 540 to 660, where the
    // rule ends.
    const auto column = [&](int nColumn, int cellTop, int cellBottom) {
        return RectEdges{left + wh * 2 * nColumn, cellTop, left + wh * (2 + 2 * nColumn),
                         cellBottom};
    };
    const auto header = [&]() {
        static constexpr const char* kHeader[] = {"Cut", "Level", "Direction", "Position",
                                                  "Length"};
        for (int n = 0; n < 5; ++n) {
            pages.back().cells.push_back(TableCell{column(n, y, y + th), kHeader[n]});
        }
        pages.back().rules.push_back(RectEdges{left, y + th, left + 10 * wh, y + th});
        y += th;
    };
    // Room for the header and one row. An area on the pane's own page was chosen with that room,
    // so this breaks only after figures on a page of their own.
    if (y + 2 * th > bottomLimit) {
        newPage();
    }
    header();
    for (std::size_t k = 0; k < rows; ++k) {
        if (y + th > bottomLimit) {
            newPage();
            header();
        }
        const Cut& cut = tree.cuts[k];
        const std::string texts[] = {
            std::to_string(cut.number), std::to_string(cut.level),
            cut.direction == CutDirection::Vertical ? "Vertical" : "Horizontal",
            DimensionLabel(cut.position, format), DimensionLabel(cut.length, format)};
        for (int n = 0; n < 5; ++n) {
            pages.back().cells.push_back(TableCell{column(n, y + 5, y + th), texts[n]});
        }
        y += th;
    }
    return pages;
}

void AddPlanTotals(std::vector<PartTablePage>& pages, const std::vector<std::string>& lines,
                   const PartTableFont& font, float pageHeight) {
    // A job without parts has no table page, and then the totals are left out too.
    if (pages.empty() || lines.empty()) {
        return;
    }
    const int th = font.textHeight;
    const int wh = font.columnUnit;
    // Not to be used after the emplace_back below, which may move the pages in memory; y is worked
    // out before that.
    const PartTablePage& last = pages.back();
    int y = (last.rows.empty() ? last.rule.top : last.rows.back()[0].rect.bottom) + th;
    if (y + static_cast<int>(lines.size()) * th > static_cast<int>(pageHeight)) {
        pages.emplace_back();
        y = 2 * th;
    }
    const int right = 30 * wh; // a line is clipped to its cell: room for the longest
    for (const std::string& line : lines) {
        pages.back().notes.push_back(TableCell{{wh, y, right, y + th}, line, true});
        y += th;
    }
}

} // namespace lumisect
