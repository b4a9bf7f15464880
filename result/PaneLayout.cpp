/*
 * Turns one pane of a plan into whole-pixel rectangles, cut lines and label texts, and draws
 * nothing itself. A caller settles on one scale and one offset and passes both to the functions
 * for pieces, trims, flaws and cuts, because their edges meet only when all are converted alike.
 * Each of those coordinates goes through ToPixel, which drops the fraction after scaling.
 * LayOutPane gathers offcut ids and table places for the whole plan and copies them into its
 * pieces, from which PieceLabels makes texts; PlaceLabel then finds the box of each. Nothing is
 * kept between calls.
 */
#include "result/PaneLayout.h"

#include <algorithm>
#include <cmath>

namespace lumisect {

namespace {

// Far enough beyond any bitmap, and safe to add two of.
constexpr double kPixelLimit = 1e9;

// Casting a double outside the range of int is undefined, so the value is held in range first. The
// NaN test has to come before that, since clamp would pass a NaN on to the cast. With edges held
// at a billion, the sum left + right in PlaceLabel still fits a 32-bit int.
int TruncateToPixel(double pixels) {
    if (std::isnan(pixels)) {
        return 0;
    }
    return static_cast<int>(std::clamp(pixels, -kPixelLimit, kPixelLimit));
}

} // namespace

// The smaller ratio wins, because the larger one would push the other side out of the area. A pane
// of 2000 x 3000 has 355 / 2000 = 0.1775 and 430 / 3000 = 0.1433, so the height decides and the
// width takes about 286 of the 355 pixels.
double LayoutScale(float mainWidth, float mainHeight) {
    double scale = kLayoutWidth / static_cast<double>(mainWidth);
    const double heightScale = kLayoutHeight / static_cast<double>(mainHeight);
    if (heightScale < scale) {
        scale = heightScale;
    }
    return scale;
}

double LayoutScaleOfPane(const CuttingJob& job, const Solution* plan, int pane) {
    const StockKind& stock = job.StockOfPane(plan, pane);
    return LayoutScale(stock.width, stock.height);
}

// The offset is added before the fraction is dropped, so a position is rounded once: 10.6 with an
// offset of 20.5 gives 31, where truncating the length first would give 30.
int ToPixel(double value, double scale, double offset) {
    return TruncateToPixel(value * scale + offset);
}

// Position 6 and extent 6 at scale 0.25 give 12 x 0.25 = 3, while the two converted apart would
// give 1 + 1 = 2.
int FarEdgeToPixel(float position, float extent, double scale, double offset) {
    const float edge = position + extent;
    return ToPixel(static_cast<double>(edge), scale, offset);
}

RectEdges PaneArea(float mainWidth, float mainHeight, double scale) {
    return {0, 0, ToPixel(static_cast<double>(mainWidth), scale),
            ToPixel(static_cast<double>(mainHeight), scale)};
}

PieceExtents PlacementExtents(const CuttingJob& job, const Placement& placement) {
    // A placement of a part the job does not have (only in a damaged list) has no extent.
    const auto index = static_cast<std::size_t>(placement.order - 1);
    // An order of 0 becomes -1 and wraps to a huge unsigned index, so this one comparison catches
    // orders below 1 as well as those past the last part.
    if (index >= job.PartCount()) {
        return {0, 0};
    }
    const PlacedSize size = PlacedSizeOf(job, placement);
    return {size.dx, size.dy};
}

PieceExtents ScrapExtents(const Scrap& scrap) {
    const double horizontal = static_cast<double>(scrap.right) - static_cast<double>(scrap.left);
    const double vertical = static_cast<double>(scrap.bottom) - static_cast<double>(scrap.top);
    return {static_cast<float>(horizontal), static_cast<float>(vertical)};
}

std::vector<std::string> OffcutIdsOfScraps(const CuttingJob& job, const Solution& plan) {
    std::vector<std::string> ids(plan.scraps.size());
    const std::vector<NewOffcut> offcuts = NewOffcutsOf(job, plan);
    // Scraps do not overlap, so a pane and a top-left corner name one.
    for (std::size_t k = 0; k < offcuts.size(); ++k) {
        for (std::size_t i = 0; i < plan.scraps.size(); ++i) {
            const Scrap& s = plan.scraps[i];
            // The corner is compared exactly, without a tolerance, so an offcut whose corner
            // differed by a rounding would match no scrap and its id would show nowhere.
            if (s.pane == offcuts[k].pane && s.left == offcuts[k].left && s.top == offcuts[k].top) {
                // Ids count from 1 in the offcuts' order, and an offcut that matches no scrap
                // still uses up its number.
                ids[i] = NewOffcutId(k + 1);
                break;
            }
        }
    }
    return ids;
}

std::string OffcutLabel(const std::string& id) {
    return "keep " + id;
}

// The strips do not overlap, so a corner is hatched once. For a 100 x 200 sheet with a usable area
// from (2, 3) to (98, 195), the left strip is 0 to 2 over the full height and the top one runs
// from 2 to 98 at a height of 3.
std::vector<TrimStrip> TrimStripsOf(const StockKind& kind) {
    std::vector<TrimStrip> strips;
    const UsableArea area = UsableAreaOf(kind);
    if (kind.trims.left > 0) {
        strips.push_back({0, 0, area.left, kind.height});
    }
    if (kind.trims.right > 0) {
        strips.push_back({area.right, 0, kind.width, kind.height});
    }
    if (kind.trims.top > 0) {
        strips.push_back({area.left, 0, area.right, area.top});
    }
    if (kind.trims.bottom > 0) {
        strips.push_back({area.left, area.bottom, area.right, kind.height});
    }
    return strips;
}

// Each edge is converted from its own sheet coordinate, not from a width, so strips that share an
// edge share its pixel. A strip thinner than a pixel can come out with no width, as nothing widens
// it here.
RectEdges TrimStripRect(const TrimStrip& strip, double scale, double offset) {
    return {ToPixel(static_cast<double>(strip.left), scale, offset),
            ToPixel(static_cast<double>(strip.top), scale, offset),
            ToPixel(static_cast<double>(strip.right), scale, offset),
            ToPixel(static_cast<double>(strip.bottom), scale, offset)};
}

std::vector<int> OffTableOrder(const CuttingJob& job, const Solution& plan) {
    std::vector<int> sequence;
    // An empty result means that the order does not apply at all, which callers test for; a zero
    // inside a filled one means a single part without a place.
    if (!job.HasTableRules() || plan.cutTree.empty()) {
        return sequence;
    }
    sequence.assign(plan.placements.size(), 0);
    // The placement of each order number: a tree names a part by its order.
    std::vector<std::size_t> placementOf(job.PartCount() + 1, plan.placements.size());
    // Turns the list round, from order number to placement index. The number of placements serves
    // as the mark for "none", and if two placements carry one order the later one is kept.
    for (std::size_t i = 0; i < plan.placements.size(); ++i) {
        const auto order = static_cast<std::size_t>(plan.placements[i].order);
        if (order < placementOf.size()) {
            placementOf[order] = i;
        }
    }
    int next = 0;
    for (const CutNode& node : plan.cutTree) {
        const auto order = static_cast<std::size_t>(node.order);
        // The first bound keeps the lookup inside the table, even for a negative order that
        // wrapped; the second drops orders that no placement has.
        if (node.kind == CutNodeKind::Part && order < placementOf.size() &&
            placementOf[order] < sequence.size()) {
            // With placements of orders 3, 1, 2 and Part nodes 1, 3, 2 the result is {2, 1, 3}:
            // part 1, at index 1, comes off first.
            sequence[placementOf[order]] = ++next;
        }
    }
    return sequence;
}

RectEdges FlawRect(const Flaw& flaw, double scale, double offset) {
    RectEdges rect{ToPixel(static_cast<double>(flaw.left), scale, offset),
                   ToPixel(static_cast<double>(flaw.top), scale, offset),
                   ToPixel(static_cast<double>(flaw.right), scale, offset),
                   ToPixel(static_cast<double>(flaw.bottom), scale, offset)};
    // A flaw whose left and right both truncate to 40 becomes 40 to 41. The right edge is
    // exclusive, so equal edges would draw nothing.
    rect.right = std::max(rect.right, rect.left + 1);
    rect.bottom = std::max(rect.bottom, rect.top + 1);
    return rect;
}

std::vector<LayoutPiece> LayOutPane(const CuttingJob& job, const Solution& solution, int pane,
                                    double scale, double offset) {
    std::vector<LayoutPiece> pieces;
    // Both lists are indexed by the record's position in the whole plan, not in this pane, so they
    // are made once before the loops and read with the same i.
    const std::vector<std::string> offcutIds = OffcutIdsOfScraps(job, solution);
    const std::vector<int> sequence = OffTableOrder(job, solution);
    for (std::size_t i = 0; i < solution.placements.size(); ++i) {
        const Placement& placement = solution.placements[i];
        if (placement.pane != pane) {
            continue;
        }
        LayoutPiece piece;
        piece.kind = PieceKind::Part;
        piece.index = i;
        piece.extents = PlacementExtents(job, placement);
        // A placement holds only its near corner, so its far edges come from the extents; a scrap
        // holds all four edges and needs no sum.
        piece.rect = {ToPixel(static_cast<double>(placement.left), scale, offset),
                      ToPixel(static_cast<double>(placement.top), scale, offset),
                      FarEdgeToPixel(placement.left, piece.extents.horizontal, scale, offset),
                      FarEdgeToPixel(placement.top, piece.extents.vertical, scale, offset)};
        piece.order = placement.order;
        if (i < sequence.size()) {
            piece.sequence = sequence[i];
            piece.stack = job.StackOf(placement.order);
        }
        pieces.push_back(piece);
    }
    // The test comes before the decrement, so the body sees size - 1 down to 0 and an empty list
    // never enters, though i is unsigned.
    for (std::size_t i = solution.scraps.size(); i-- > 0;) {
        const Scrap& scrap = solution.scraps[i];
        if (scrap.pane != pane) {
            continue;
        }
        LayoutPiece piece;
        piece.kind = PieceKind::Scrap;
        piece.index = i;
        piece.extents = ScrapExtents(scrap);
        piece.rect = {ToPixel(static_cast<double>(scrap.left), scale, offset),
                      ToPixel(static_cast<double>(scrap.top), scale, offset),
                      ToPixel(static_cast<double>(scrap.right), scale, offset),
                      ToPixel(static_cast<double>(scrap.bottom), scale, offset)};
        piece.offcutId = offcutIds[i];
        pieces.push_back(piece);
    }
    return pieces;
}

std::string DimensionLabel(double value, DimensionFormat format) {
    return format == DimensionFormat::Decimal ? FormatDecimal(value) : FormatFraction(value);
}

std::vector<PieceLabel> PieceLabels(const LayoutPiece& piece, const LabelOptions& options) {
    std::vector<PieceLabel> labels;
    if (options.showDimension) {
        labels.push_back({DimensionLabel(piece.extents.horizontal, options.format),
                          LabelPlace::TopCentre, kDimensionTextColour});
        labels.push_back({DimensionLabel(piece.extents.vertical, options.format),
                          LabelPlace::LeftMiddle, kDimensionTextColour});
    }
    if (options.showOrder && piece.kind == PieceKind::Part) {
        labels.push_back({std::to_string(piece.order), LabelPlace::Centre, kOrderTextColour});
    }
    // This shares the centre with the order number. They do not collide, because LayOutPane gives
    // ids to scraps alone and the order number is for parts alone.
    if (!piece.offcutId.empty()) {
        labels.push_back({OffcutLabel(piece.offcutId), LabelPlace::Centre, kOffcutTextColour});
    }
    if (options.showOrder && piece.sequence > 0) {
        labels.push_back(
            {std::to_string(piece.sequence), LabelPlace::BottomRight, kSequenceTextColour});
    }
    return labels;
}

LabelBox PlaceLabel(const RectEdges& piece, LabelPlace place, int textWidth, int textHeight) {
    const int centredX = (piece.left + piece.right - textWidth) / 2;
    // The two halves are truncated apart. A height of 14 and a text of 9 give 7 - 4 = 3, while (14
    // - 9) / 2 would give 2 and move the text by a pixel.
    const int centredY = piece.top + (piece.bottom - piece.top) / 2 - textHeight / 2;
    int x = piece.left;
    int y = piece.top;
    switch (place) {
    case LabelPlace::TopCentre:
        x = centredX;
        break;
    case LabelPlace::LeftMiddle:
        y = centredY;
        break;
    case LabelPlace::Centre:
        x = centredX;
        y = centredY;
        break;
    case LabelPlace::BottomRight:
        x = piece.right - textWidth;
        y = piece.bottom - textHeight;
        break;
    }
    LabelBox box;
    box.text = {x, y, x + textWidth, y + textHeight};
    box.visible.left = std::max(box.text.left, piece.left);
    box.visible.top = std::max(box.text.top, piece.top);
    // The outer max keeps right from falling below left, so a label with nothing to show gives an
    // empty box and not an inverted one.
    box.visible.right = std::max(box.visible.left, std::min(box.text.right, piece.right));
    box.visible.bottom = std::max(box.visible.top, std::min(box.text.bottom, piece.bottom));
    return box;
}

int CutPenWidth(int level, bool byStage) {
    if (level == 1) {
        return kLevelOneCutPenWidth;
    }
    return byStage && level == 2 ? kStageTwoCutPenWidth : kCutPenWidth;
}

std::vector<CutLine> LayOutCutLines(const PaneCutTree& tree, float sawWidth, double scale,
                                    double offset, bool byStage) {
    std::vector<CutLine> lines;
    if (!tree.cuttable) {
        return lines;
    }
    const double halfSaw = static_cast<double>(sawWidth) / 2;
    for (std::size_t k = 0; k < tree.cuts.size(); ++k) {
        const Cut& cut = tree.cuts[k];
        CutLine line;
        line.cut = k;
        line.number = cut.number;
        line.level = cut.level;
        line.direction = cut.direction;
        line.penWidth = CutPenWidth(cut.level, byStage);
        line.label = std::to_string(cut.number);
        // The cut's position is the near side of the saw's strip, and half the saw brings the line
        // to its middle: 100 with a saw of 3 at scale 2 gives 203. Adding the half before scaling
        // keeps its fraction.
        const int across = ToPixel(cut.position + halfSaw, scale, offset);
        const int start = ToPixel(cut.start, scale, offset);
        const int end = ToPixel(cut.end, scale, offset);
        if (cut.direction == CutDirection::Vertical) {
            line.from = {across, start};
            line.to = {across, end};
        } else {
            line.from = {start, across};
            line.to = {end, across};
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace lumisect
