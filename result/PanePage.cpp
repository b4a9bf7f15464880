/*
 * Draws the pages of a worked plan on a PageCanvas: a pane with its pieces and cuts, the export's
 * parts and totals, and the cells and rules of a table. DrawPanePage takes one of two paths by the
 * look it is given, whole units for the printer or free scaling for the exports, and colours,
 * fonts and line widths come mostly from that look. Both paths paint from back to front, from the
 * saw ground through trims, scraps, parts and flaws to the cuts, so a change of order hides
 * things. The font is state of the canvas and governs measuring as well as drawing, so each helper
 * depends on the last UseFont before it.
 */
#include "result/PanePage.h"

#include "result/CutNumbers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

namespace lumisect {

namespace {

// The export's page: half-inch margins, a 14-point title, 9.5-point text 14 points apart.
constexpr double kExportMargin = 36;
constexpr double kExportTitleSize = 14;
constexpr double kExportTextSize = 9.5;
constexpr double kExportLineStep = 14;
constexpr const char* kExportFont = "DejaVu Sans";
constexpr int kRegular = 400;
constexpr int kBold = 700;

constexpr PageColour kBlack{0, 0, 0};
constexpr PageColour kWhite{1, 1, 1};

// The font is taken by value, so the look's own font keeps its size while a smaller copy is used
// for one piece.
PageFont WithSize(PageFont font, double size) {
    font.size = size;
    return font;
}

// Right and bottom are exclusive, so the plain difference is the width; adding one would make
// neighbouring pieces overlap.
PageBox BoxOf(const RectEdges& rect) {
    return {static_cast<double>(rect.left), static_cast<double>(rect.top),
            static_cast<double>(rect.right - rect.left),
            static_cast<double>(rect.bottom - rect.top)};
}

// Lines from corner to corner.
void CrossBox(PageCanvas& canvas, const PageBox& box, const PageColour& colour, double width) {
    const double right = box.left + box.width;
    const double bottom = box.top + box.height;
    canvas.Line({box.left, box.top}, {right, bottom}, colour, width);
    canvas.Line({right, box.top}, {box.left, bottom}, colour, width);
}

// A trimmed strip: filled, then hatched with rising lines `step` apart, each clipped to it.
void HatchedStrip(PageCanvas& canvas, const PageBox& box, const PanePageLook& look) {
    canvas.Rectangle(box, look.trimFill, look.outline, look.outlineWidth);
    const double right = box.left + box.width;
    const double bottom = box.top + box.height;
    // A step of zero or less would keep the loop below from ever reaching its end, hence the floor
    // of one unit.
    const double step = std::max(look.trimHatchStep, 1.0);
    // The line x + y = c, for c from the top-left corner to the bottom-right one.
    for (double c = box.left + box.top + step; c < right + bottom; c += step) {
        // On the line y is c - x, so staying above the bottom needs x of at least c - bottom, and
        // staying below the top needs x of at most c - top. In a box from (0, 0) to (10, 4) with c
        // = 8 the line runs from (4, 4) to (8, 0).
        const double x1 = std::max(box.left, c - bottom);
        const double x2 = std::min(right, c - box.top);
        if (x2 > x1) {
            canvas.Line({x1, c - x1}, {x2, c - x2}, look.trimHatch, look.trimHatchWidth);
        }
    }
}

// A flaw's mark: outlined and crossed corner to corner.
void FlawMark(PageCanvas& canvas, const PageBox& box, const PanePageLook& look) {
    // No fill is given, so the piece and its label still show through the mark.
    canvas.Rectangle(box, std::nullopt, look.flawColour, look.flawLineWidth);
    CrossBox(canvas, box, look.flawColour, look.flawLineWidth);
}

// A plan's own cuts by stage, in the export: stage 1 the widest.
double StageCutWidth(double lastStageWidth, int stage) {
    // With the export's width of 0.9 the stages are drawn at 2.16, 1.44 and 0.9 from the third
    // stage on.
    return stage == 1 ? 2.4 * lastStageWidth : stage == 2 ? 1.6 * lastStageWidth : lastStageWidth;
}

// The legend's line for the flaws of the pane's sheet and the parts' order off the table;
// empty when it has neither.
std::string FlawAndOrderLegend(const WorkedPlan& worked, int nPane) {
    const bool flaws = !worked.job.StockOfPane(worked.plan, nPane).flaws.empty();
    // This asks about the whole plan, while the flaws are those of this pane's sheet alone. A plan
    // with an order off the table therefore has this sentence on each pane's page.
    const bool order = !OffTableOrder(worked.job, worked.plan).empty();
    const std::string flawText = flaws ? "Crossed in crimson: the flaws of the sheet." : "";
    const std::string orderText =
        order ? "Small numbers at a part's corner: the order the parts come off the table." : "";
    // The space is added only between two sentences; with one or none, joining them leaves just
    // what there is.
    return flaws && order ? flawText + " " + orderText : flawText + orderText;
}

// The legend's line for the pane's trimmed strips and new offcuts; empty when it has neither.
std::string TrimAndOffcutLegend(const WorkedPlan& worked, int nPane) {
    const bool trims = !TrimStripsOf(worked.job.StockOfPane(worked.plan, nPane)).empty();
    const std::vector<std::string> offcutIds = OffcutIdsOfScraps(worked.job, worked.plan);
    bool offcuts = false;
    for (std::size_t i = 0; i < offcutIds.size(); ++i) {
        // The ids cover the scraps of all panes, so the pane is checked too, or a page could
        // explain a green it does not show. The list is as long as the scraps, which makes i valid
        // for both.
        offcuts = offcuts || (!offcutIds[i].empty() && worked.plan.scraps[i].pane == nPane);
    }
    const std::string trimText = trims ? "Hatched: the trimmed edges." : "";
    const std::string offcutText = offcuts ? "Green: the offcuts to keep, with their ids." : "";
    return trims && offcuts ? trimText + " " + offcutText : trimText + offcutText;
}

// Centre leaves the switch for the common return, which also answers a value outside the
// enumeration.
PageTextPlace PlaceOf(LabelPlace place) {
    switch (place) {
    case LabelPlace::TopCentre:
        return PageTextPlace::TopCentre;
    case LabelPlace::LeftMiddle:
        return PageTextPlace::LeftMiddle;
    case LabelPlace::BottomRight:
        return PageTextPlace::BottomRight;
    case LabelPlace::Centre:
        break;
    }
    return PageTextPlace::Centre;
}

// Lines of text centred in the box at the largest size up to the font's at which the widest
// one fits; nothing when even the smallest readable size does not fit.
void FittedLines(PageCanvas& canvas, const PageBox& box, const std::vector<std::string>& lines,
                 const PageFont& font, const PageColour& colour) {
    constexpr double kSmallest = 3;
    constexpr double kPad = 2;
    // In a box of 54 x 34, two lines whose widest measures 100 at size 11 have 50 units of room,
    // so the size falls to 5.5. The height would allow 30 / 2.4 = 12.5, so 5.5 stands. The first
    // baseline is then 17 - 6.6 + 4.95 = 15.35 below the top, and the second 6.6 further down.
    double size = font.size;
    canvas.UseFont(font);
    double widest = 0;
    for (const std::string& line : lines) {
        widest = std::max(widest, canvas.MeasureText(line).width);
    }
    // The widths are taken to shrink in proportion to the size. The test for zero matters in a box
    // narrower than its padding, where texts without width would otherwise be divided by. A
    // negative size from such a box is turned away below.
    if (widest > 0 && widest > box.width - 2 * kPad) {
        size *= (box.width - 2 * kPad) / widest;
    }
    const auto count = static_cast<double>(lines.size());
    // A line takes 1.2 times its size in height, the same factor as the step between baselines, so
    // the block fits when this holds.
    size = std::min(size, (box.height - 2 * kPad) / (1.2 * count));
    if (size < kSmallest) {
        return;
    }
    // This font stays selected after the return, at a size that depends on the piece. Whatever
    // text follows has to select its own font first.
    canvas.UseFont(WithSize(font, size));
    const double step = 1.2 * size;
    double baseline = box.top + box.height / 2 - step * count / 2 + size * 0.9;
    for (const std::string& line : lines) {
        // The line is measured again because the widths above were those of the full size.
        canvas.Text(box.left + (box.width - canvas.MeasureText(line).width) / 2, baseline, line,
                    colour);
        baseline += step;
    }
}

// The export's title, figures and legend; returns the drawing's area between them.
PageBox DrawHeading(PageCanvas& canvas, const WorkedPlan& worked, int nPane,
                    const PanePageLook& look) {
    const StockKind& stock = worked.job.StockOfPane(worked.plan, nPane);
    const PaneCutTree* pTree = worked.TreeOfPane(nPane);
    const YieldFigures* pFigures = worked.FiguresOfPane(nPane);
    canvas.UseFont(look.titleFont);
    canvas.Text(look.margin, look.margin + look.titleFont.size,
                "Pane " + std::to_string(nPane) + " of " + std::to_string(worked.panes) + ": " +
                    StockKindName(stock.id, stock.width, stock.height, worked.format),
                kBlack);
    canvas.UseFont(look.textFont);
    // Without figures the line stays blank, but its room is still kept, so the drawing starts at
    // the same height on each page.
    if (pFigures != nullptr) {
        canvas.Text(look.margin, look.margin + look.titleFont.size + look.lineStep,
                    FiguresSentence(*pFigures, worked.format, true), kBlack);
    }
    // The legend grows upwards from the bottom margin: the fixed line stands lowest and each
    // optional one goes a step above it, taking its height from the drawing.
    const double legendY = look.pageHeight - look.margin;
    canvas.Text(look.margin, legendY,
                pTree == nullptr || pTree->cuttable
                    ? "White: the parts, number and size. Shaded: the scraps. Red: the cuts, "
                      "numbered in the order they are made."
                    : "No through cuts free these pieces: " + pTree->fault,
                kBlack);
    double bottom = legendY - look.lineStep;
    const std::string stockLegend = TrimAndOffcutLegend(worked, nPane);
    if (!stockLegend.empty()) {
        canvas.Text(look.margin, bottom, stockLegend, kBlack);
        bottom -= look.lineStep;
    }
    const std::string tableLegend = FlawAndOrderLegend(worked, nPane);
    if (!tableLegend.empty()) {
        canvas.Text(look.margin, bottom, tableLegend, kBlack);
        bottom -= look.lineStep;
    }
    // With the export's look the top is 36 + 14 + 28 = 78. On a page 800 high the legend stands at
    // 764 and the bottom at 750, which leaves 672 for the drawing, or 644 with both optional
    // lines.
    const double top = look.margin + look.titleFont.size + 2 * look.lineStep;
    return {look.margin, top, look.pageWidth - 2 * look.margin, bottom - top};
}

// The export's pieces: to scale in the area, each label fitted in its piece.
void DrawScaledPieces(PageCanvas& canvas, const WorkedPlan& worked, int nPane,
                      const PanePageLook& look, const PageBox& area) {
    const StockKind& stock = worked.job.StockOfPane(worked.plan, nPane);
    // One scale serves both directions, so shapes keep their proportions. The drawing stands at
    // the area's top left corner, and what room is left over lies to the right or below.
    const double scale = std::min(area.width / static_cast<double>(stock.width),
                                  area.height / static_cast<double>(stock.height));
    // These place a coordinate and so include the area's origin; widths and heights are multiplied
    // by the scale alone. Nothing is rounded to whole units on this path.
    const auto X = [&](double x) { return area.left + x * scale; };
    const auto Y = [&](double y) { return area.top + y * scale; };
    if (look.sawGround) {
        canvas.Rectangle({X(0), Y(0), stock.width * scale, stock.height * scale}, look.sawGround,
                         look.outline, look.outlineWidth);
    }
    for (const TrimStrip& strip : TrimStripsOf(stock)) {
        HatchedStrip(canvas,
                     {X(strip.left), Y(strip.top), (strip.right - strip.left) * scale,
                      (strip.bottom - strip.top) * scale},
                     look);
    }
    const std::vector<std::string> offcutIds = OffcutIdsOfScraps(worked.job, worked.plan);
    for (std::size_t i = 0; i < worked.plan.scraps.size(); ++i) {
        const Scrap& s = worked.plan.scraps[i];
        if (s.pane != nPane) {
            continue;
        }
        const PieceExtents size = ScrapExtents(s);
        const std::string sizeText =
            worked.Dim(size.horizontal) + " x " + worked.Dim(size.vertical);
        const PageBox box{X(s.left), Y(s.top), size.horizontal * scale, size.vertical * scale};
        if (!offcutIds[i].empty()) {
            canvas.Rectangle(box, look.offcutFill, look.scrapOutline, look.outlineWidth);
            FittedLines(canvas, box, {OffcutLabel(offcutIds[i]), sizeText}, look.partLabelFont,
                        look.offcutLabelColour);
            // A kept offcut is done here: it is neither weighed against the scrap threshold nor
            // crossed, and its size is already the second line of its label.
            continue;
        }
        const bool significant = IsSignificant(s, worked.job.ScrapThreshold());
        canvas.Rectangle(box, significant ? look.significantScrapFill : look.scrapFill,
                         look.scrapOutline, look.outlineWidth);
        if (look.crossScraps) {
            CrossBox(canvas, box, look.scrapOutline, look.outlineWidth);
        }
        FittedLines(canvas, box, {sizeText}, look.scrapLabelFont, look.scrapLabelColour);
    }
    const std::vector<int> sequence = OffTableOrder(worked.job, worked.plan);
    for (std::size_t i = 0; i < worked.plan.placements.size(); ++i) {
        const Placement& p = worked.plan.placements[i];
        if (p.pane != nPane) {
            continue;
        }
        const PieceExtents size = PlacementExtents(worked.job, p);
        const PageBox box{X(p.left), Y(p.top), size.horizontal * scale, size.vertical * scale};
        // Parts are filled after the scraps, so where edges meet the part's outline lies on top.
        canvas.Rectangle(box, look.partFill, look.outline, look.outlineWidth);
        FittedLines(canvas, box,
                    {std::to_string(p.order), worked.Dim(size.horizontal) + " x " +
                                                  worked.Dim(size.vertical) +
                                                  (p.asEntered ? "" : " (turned)")},
                    look.partLabelFont, look.partLabelColour);
        // The list is empty for a job without an order off the table, and holds 0 for a part that
        // the tree does not name.
        if (i < sequence.size() && sequence[i] > 0) {
            // FittedLines may have left a reduced font behind, so the number's font is selected
            // for each part.
            canvas.UseFont(look.cutNumberFont);
            // The box is drawn in by one unit on each side to keep the number off the outline. The
            // text is clipped there, not shrunk as the main label is.
            canvas.TextInBox({box.left + 1, box.top + 1, box.width - 2, box.height - 2},
                             std::to_string(sequence[i]), PageTextPlace::BottomRight,
                             look.sequenceColour);
        }
    }
    // Flaws come after the parts, or a part's white fill would cover them.
    for (const Flaw& flaw : stock.flaws) {
        FlawMark(canvas,
                 {X(flaw.left), Y(flaw.top), (flaw.right - flaw.left) * scale,
                  (flaw.bottom - flaw.top) * scale},
                 look);
    }

    // A cut runs down the middle of its saw strip; its number in a small box near its start.
    const PaneCutTree* pTree = worked.TreeOfPane(nPane);
    if (pTree == nullptr) {
        return;
    }
    const double half = static_cast<double>(worked.job.SawWidth()) / 2;
    const bool byStage = !worked.plan.cutTree.empty();
    for (const Cut& cut : pTree->cuts) {
        const bool vertical = cut.direction == CutDirection::Vertical;
        // A cut's position is the near side of the saw's strip, so half the saw is added in plan
        // units, before X or Y scales it.
        const double at = cut.position + half;
        canvas.Line(vertical ? PagePoint{X(at), Y(cut.start)} : PagePoint{X(cut.start), Y(at)},
                    vertical ? PagePoint{X(at), Y(cut.end)} : PagePoint{X(cut.end), Y(at)},
                    look.cutColour,
                    byStage ? StageCutWidth(look.cutWidth, cut.level) : look.cutWidth, true);
        // The font comes before the measurement, since the width of the box depends on it.
        canvas.UseFont(look.cutNumberFont);
        const std::string number = std::to_string(cut.number);
        // The 3 is the padding of both sides together; the text below starts 1.5 in, which centres
        // it.
        const double tw = canvas.MeasureText(number).width + 3;
        const double th = 8;
        // The number sits 2 units past the cut's start and across its line: a vertical cut has the
        // box centred on x, a horizontal one on y.
        const double bx = vertical ? X(at) - tw / 2 : X(cut.start) + 2;
        const double by = vertical ? Y(cut.start) + 2 : Y(at) - th / 2;
        // The white box is drawn over the line it belongs to, so that the number stays readable. A
        // later cut can still cross it, because each cut is finished before the next.
        canvas.Rectangle({bx, by, tw, th}, kWhite, look.cutColour, look.cutNumberLineWidth);
        canvas.Text(bx + 1.5, by + th - 1.8, number, look.cutColour);
    }
}

// Draws a piece's labels and notes where they lie, so that the cut numbers can be kept clear of
// them. Both halves rely on the font the caller has selected, and changing it between them would
// record boxes that do not match the texts.
void DrawEdgeLabels(PageCanvas& canvas, const PrintedPiece& piece,
                    std::vector<RectEdges>& labelRects, const MeasureText& measure) {
    const PageBox box = BoxOf(piece.rect);
    for (const PieceLabel& label : piece.labels) {
        canvas.TextInBox(box, label.text, PlaceOf(label.place), PageColourOf(label.colour));
    }
    // The rectangles of all pieces collect in the one list, which has to be complete before the
    // cut numbers are placed.
    AddLabelRects(piece.rect, piece.labels, measure, labelRects);
}

// The printout's pieces: on whole units from the margin, labelled at their edges; the cut
// lines over them with their numbers clear of the labels, each measured in its own font.
void DrawWholeUnitPieces(PageCanvas& canvas, const WorkedPlan& worked, int nPane,
                         const PanePageLook& look) {
    const double scale = look.scale;
    const PrintedPane pane =
        LayOutPrintedPane(worked.job, worked.plan, nPane, scale, look.labelOptions);
    // The canvas is held by reference, so the measure answers in whichever font is selected when
    // it is called, not when it is made. Fractions of a unit are dropped to fit the whole-unit
    // layout.
    const MeasureText measure = [&canvas](const std::string& text) {
        const PageTextSize size = canvas.MeasureText(text);
        return TextSize{static_cast<int>(size.width), static_cast<int>(size.height)};
    };
    std::vector<RectEdges> labelRects;
    const StockKind& stock = worked.job.StockOfPane(worked.plan, nPane);
    // The far edges are converted from the margin in the same way as those of the pieces, so the
    // ground ends on the same unit as a piece at the sheet's edge.
    const RectEdges drawing{kPrintMargin, kPrintMargin,
                            ToPixel(static_cast<double>(stock.width), scale, kPrintMargin),
                            ToPixel(static_cast<double>(stock.height), scale, kPrintMargin)};
    if (look.sawGround) {
        canvas.Rectangle(BoxOf(drawing), look.sawGround, look.outline, look.outlineWidth);
    }
    for (const TrimStrip& strip : TrimStripsOf(stock)) {
        HatchedStrip(canvas, BoxOf(TrimStripRect(strip, scale, kPrintMargin)), look);
    }
    // One selection is enough for all scraps, because the edge labels do not change the font as
    // FittedLines does.
    canvas.UseFont(look.scrapLabelFont);
    for (const PrintedPiece& scrap : pane.scraps) {
        const PageBox box = BoxOf(scrap.rect);
        const bool offcut = !scrap.offcutId.empty();
        // The index points into the whole plan's scraps, not into this pane's list, so it has to
        // be used on the plan.
        const bool significant =
            IsSignificant(worked.plan.scraps[scrap.index], worked.job.ScrapThreshold());
        // Being an offcut comes before being significant: a kept scrap above the threshold still
        // gets the offcut's fill.
        canvas.Rectangle(box,
                         offcut        ? look.offcutFill
                         : significant ? look.significantScrapFill
                                       : look.scrapFill,
                         look.scrapOutline, look.outlineWidth);
        // An offcut is left uncrossed, because the cross marks what is thrown away.
        if (look.crossScraps && !offcut) {
            CrossBox(canvas, box, look.scrapOutline, look.outlineWidth);
        }
        DrawEdgeLabels(canvas, scrap, labelRects, measure);
    }
    canvas.UseFont(look.partLabelFont);
    for (const PrintedPiece& part : pane.parts) {
        canvas.Rectangle(BoxOf(part.rect), look.partFill, look.outline, look.outlineWidth);
        DrawEdgeLabels(canvas, part, labelRects, measure);
    }
    for (const Flaw& flaw : stock.flaws) {
        FlawMark(canvas, BoxOf(FlawRect(flaw, scale, kPrintMargin)), look);
    }

    const PaneCutTree* pTree = worked.TreeOfPane(nPane);
    if (pTree == nullptr) {
        return;
    }
    // The pens go by stage only when the plan has its own cut tree.
    const std::vector<CutLine> lines =
        LayOutPrintedCutLines(*pTree, worked.job.SawWidth(), scale,
                              static_cast<float>(look.pageHeight), !worked.plan.cutTree.empty());
    // The part labels' font is still selected here and stays so until the numbers are drawn, so
    // they are measured in the font they appear in. Selecting another font in between would make
    // the places wrong.
    const std::vector<RectEdges> numbers =
        PlaceCutNumbers(lines, measure, labelRects, PrintedCutNumberArea(drawing));
    canvas.BeginLayer();
    // All lines are drawn before the first number, so that no line runs through a number's white
    // ground.
    for (const CutLine& line : lines) {
        canvas.Line({static_cast<double>(line.from.x), static_cast<double>(line.from.y)},
                    {static_cast<double>(line.to.x), static_cast<double>(line.to.y)},
                    look.cutColour, line.penWidth, true);
    }
    for (std::size_t k = 0; k < lines.size() && k < numbers.size(); ++k) {
        // An empty rectangle means that the number has no place, and its cut is then drawn without
        // one.
        if (numbers[k].right > numbers[k].left) {
            canvas.TextOnGround(numbers[k].left, numbers[k].top, lines[k].label, look.cutColour,
                                kWhite);
        }
    }
    canvas.EndLayer();
}

} // namespace

// The look of a page for the PDF and the SVG. It sets neither the scale nor the label options,
// because the scaled path works out its own scale and always shows order number and size.
PanePageLook ExportPanePageLook(double pageWidth, double pageHeight) {
    PanePageLook look;
    look.pageWidth = pageWidth;
    look.pageHeight = pageHeight;
    look.ground = kWhite;
    look.heading = true;
    look.margin = kExportMargin;
    look.lineStep = kExportLineStep;
    look.titleFont = {kExportFont, kExportTitleSize, kBold};
    look.textFont = {kExportFont, kExportTextSize, kRegular};
    look.sawGround = PageColour{0.62, 0.62, 0.62};
    look.outline = kBlack;
    look.outlineWidth = 0.6;
    look.partFill = kWhite;
    look.scrapFill = {0.88, 0.88, 0.88};
    look.significantScrapFill = {0.80, 0.84, 0.90};
    look.scrapOutline = {0.35, 0.35, 0.35};
    look.offcutFill = {0.78, 0.90, 0.76};
    look.offcutLabelColour = {0.05, 0.30, 0.05};
    look.trimFill = {0.74, 0.70, 0.64};
    look.trimHatch = {0.35, 0.32, 0.28};
    look.trimHatchStep = 4;
    look.trimHatchWidth = 0.4;
    look.layout = PanePageLayout::Scaled;
    look.scrapLabelFont = {kExportFont, 7, kRegular};
    look.partLabelFont = {kExportFont, 11, kRegular};
    look.scrapLabelColour = {0.3, 0.3, 0.3};
    look.partLabelColour = kBlack;
    look.flawColour = {0.78, 0.0, 0.35};
    look.flawLineWidth = 1;
    // The one colour shared with the result dialog; the others are the export's own.
    look.sequenceColour = PageColourOf(kSequenceTextColour);
    look.cutColour = {0.85, 0.05, 0.05};
    look.cutWidth = 0.9;
    look.cutNumberFont = {kExportFont, 6.5, kBold};
    look.cutNumberLineWidth = 0.5;
    return look;
}

// The look of a printed page. The caller gives the scale, which the whole-unit path uses as it
// stands and does not fit to the page. The cuts' widths and the colours of the edge labels are not
// set here, since each line and label brings its own.
PanePageLook PrintedPanePageLook(float pageWidth, float pageHeight, double scale,
                                 const LabelOptions& labels) {
    PanePageLook look;
    look.pageWidth = pageWidth;
    look.pageHeight = pageHeight;
    look.layout = PanePageLayout::WholeUnits;
    look.scale = scale;
    look.outline = PageColourOf(kPrintLineColour);
    look.outlineWidth = 1;
    look.partFill = PageColourOf(kPrintFillColour);
    // Scraps have the same fill as parts on paper, so the cross is what tells them apart.
    look.scrapFill = look.partFill;
    look.significantScrapFill = look.partFill;
    look.scrapOutline = look.outline;
    look.crossScraps = true;
    // On paper an offcut is a white piece with its label, a trim black hatching on light grey.
    look.offcutFill = look.partFill;
    look.offcutLabelColour = PageColourOf(kPrintTextColour);
    look.trimFill = PageColourOf(LayoutRgb(225, 225, 225));
    look.trimHatch = look.outline;
    // The spacing follows the page's height in device units, so a finer printer does not get a
    // denser hatching: 3000 units give 20. Pages below 600 units stay at 4.
    look.trimHatchStep = std::max(4.0, static_cast<double>(pageHeight) / 150);
    look.trimHatchWidth = PrintedCutPenUnit(pageHeight);
    look.labelOptions = labels;
    // Scraps and parts share one height and differ only in weight.
    const double fontHeight = LabelFontHeight(pageHeight);
    look.scrapLabelFont = {kPrintFontFace, fontHeight, kScrapLabelWeight};
    look.partLabelFont = {kPrintFontFace, fontHeight, kPartLabelWeight};
    look.flawColour = PageColourOf(kFlawColour);
    look.flawLineWidth = 2 * PrintedCutPenUnit(pageHeight);
    look.cutColour = PageColourOf(kCutLineColour);
    return look;
}

void DrawPanePage(PageCanvas& canvas, const WorkedPlan& worked, int nPane,
                  const PanePageLook& look) {
    if (look.ground) {
        canvas.FillPage(*look.ground);
    }
    // This path returns before the heading is looked at, so the look's heading flag has no effect
    // on it.
    if (look.layout == PanePageLayout::WholeUnits) {
        DrawWholeUnitPieces(canvas, worked, nPane, look);
        return;
    }
    // Without a heading the drawing gets the whole page inside the margins; with one, the heading
    // is drawn first because its legend decides how much is left.
    const PageBox area = look.heading
                             ? DrawHeading(canvas, worked, nPane, look)
                             : PageBox{look.margin, look.margin, look.pageWidth - 2 * look.margin,
                                       look.pageHeight - 2 * look.margin};
    DrawScaledPieces(canvas, worked, nPane, look, area);
}

// Lists the parts and then the totals, going on to further pages as needed. The first page has to
// be open already: newPage is called only before a later one.
void DrawExportPartTable(PageCanvas& canvas, const WorkedPlan& worked, double pageHeight,
                         const std::function<void()>& newPage) {
    const PageFont title{kExportFont, kExportTitleSize, kBold};
    const PageFont text{kExportFont, kExportTextSize, kRegular};
    const PageFont bold{kExportFont, kExportTextSize, kBold};
    constexpr double kMargin = kExportMargin;
    constexpr double kLineStep = kExportLineStep;
    // The length of this array also bounds the loops over the headings and the cells, so a new
    // column needs an entry in all three.
    const double columns[] = {kMargin,       kMargin + 50,  kMargin + 140, kMargin + 230,
                              kMargin + 290, kMargin + 330, kMargin + 430};
    const char* headings[] = {"Part", "Width", "Height", "May turn", "Pane", "At x, y", "Turned"};
    double y = 0;
    // Besides the heading, this sets y to the first row and leaves the plain text font selected,
    // and the rows below depend on both.
    const auto NewPage = [&](bool first) {
        if (!first) {
            newPage();
        }
        canvas.FillPage(kWhite);
        canvas.UseFont(title);
        canvas.Text(kMargin, kMargin + kExportTitleSize, first ? "Parts" : "Parts (continued)",
                    kBlack);
        canvas.UseFont(bold);
        // The column heads stand at 36 + 14 + 28 = 78 and the first row at 92.
        y = kMargin + kExportTitleSize + 2 * kLineStep;
        for (std::size_t c = 0; c < std::size(columns); ++c) {
            canvas.Text(columns[c], y, headings[c], kBlack);
        }
        y += kLineStep;
        canvas.UseFont(text);
    };
    NewPage(true);
    for (const Part& part : worked.job.Parts()) {
        // A baseline exactly on the margin is still allowed. On a page 800 high the rows run from
        // 92 to 764, which makes 49 of them.
        if (y > pageHeight - kMargin) {
            NewPage(false);
        }
        const Placement* placed = nullptr;
        // The first placement with the part's order is taken. If there is none, the pointer stays
        // null and the cells show a dash.
        for (const Placement& p : worked.plan.placements) {
            if (p.order == part.order) {
                placed = &p;
                break;
            }
        }
        // The last cell tests the pointer before reading it, so a part that is not placed counts
        // as not turned.
        const std::string cells[] = {
            std::to_string(part.order),
            worked.Dim(part.width),
            worked.Dim(part.height),
            part.rotationAllowed != 0 ? "yes" : "no",
            placed != nullptr ? std::to_string(placed->pane) : "-",
            placed != nullptr ? worked.Dim(placed->left) + ", " + worked.Dim(placed->top) : "-",
            placed != nullptr && placed->asEntered == 0 ? "yes" : "no",
        };
        for (std::size_t c = 0; c < std::size(columns); ++c) {
            canvas.Text(columns[c], y, cells[c], kBlack);
        }
        y += kLineStep;
    }

    const YieldFigures& t = worked.figures.plan;
    const CuttingJob& job = worked.job;
    std::vector<std::array<std::string, 2>> totals;
    // With a stock list the kinds differ in size, so each has its own row; otherwise one row gives
    // the number of panes and their common size.
    if (worked.figures.stockList) {
        totals.push_back({"Panes", std::to_string(worked.panes)});
        totals.push_back({"Cost", AreaText(worked.figures.cost)});
        for (const KindUse& kind : worked.figures.kinds) {
            totals.push_back({(kind.offcut ? "Offcut " : "Stock ") +
                                  StockKindName(kind.id, kind.width, kind.height, worked.format),
                              std::to_string(kind.sheets) +
                                  (kind.sheets == 1 ? " sheet, area " : " sheets, area ") +
                                  AreaText(kind.area)});
        }
    } else {
        totals.push_back({"Main panes", std::to_string(worked.panes) + " of " +
                                            worked.Dim(job.MainPane().width) + " x " +
                                            worked.Dim(job.MainPane().height)});
    }
    const std::array<std::string, 2> rest[] = {
        {"Saw width", worked.Dim(job.SawWidth())},
        {"Parts", std::to_string(job.PartCount()) + ", area " + AreaText(t.partsArea)},
        {"Pane area", AreaText(t.paneArea)},
        {"Yield", YieldText(t.yieldPercent) + "%"},
        {"Waste (scraps and saw cuts)", AreaText(t.wasteArea)},
        {"Cuts", std::to_string(t.cutCount) + ", " + LengthFigureText(t.cutLength, worked.format) +
                     " long" + (t.cuttable ? "" : " (the panes that through cuts free)")},
        {"Largest scrap", AreaText(t.largestScrap)},
        {"Significant scraps (area above " + AreaText(job.ScrapThreshold()) + ")",
         std::to_string(t.significantScraps)},
    };
    totals.insert(totals.end(), std::begin(rest), std::end(rest));
    // The totals are kept together. The space, the title and the gap take 14 + 14 + 21 = 49 units,
    // or 3.5 steps, before the first row, so the last of n rows stands n + 2.5 steps down and the
    // 3 leaves half a step to spare. The nine rows of a plan without a stock list ask for 12
    // steps.
    if (y + static_cast<double>(totals.size() + 3) * kLineStep > pageHeight - kMargin) {
        NewPage(false);
    }
    y += kLineStep;
    canvas.UseFont(title);
    canvas.Text(kMargin, y + kExportTitleSize, "Totals", kBlack);
    y += kExportTitleSize + kLineStep * 1.5;
    for (const auto& row : totals) {
        // The two columns differ in weight, so the font is switched twice in each row.
        canvas.UseFont(text);
        canvas.Text(kMargin, y, row[0], kBlack);
        canvas.UseFont(bold);
        canvas.Text(kMargin + 230, y, row[1], kBlack);
        y += kLineStep;
    }
}

// No font is selected here, so the cells appear in the one the caller has set. Each text is
// clipped to its cell and never runs into the next.
void DrawTableCells(PageCanvas& canvas, const std::vector<TableCell>& cells,
                    const std::vector<RectEdges>& rules, const PageColour& colour) {
    for (const TableCell& cell : cells) {
        canvas.TextInBox(BoxOf(cell.rect), cell.text,
                         cell.alignLeft ? PageTextPlace::TopLeft : PageTextPlace::TopCentre,
                         colour);
    }
    // A rule is a horizontal line along the top of its rectangle; the bottom edge is not used.
    for (const RectEdges& rule : rules) {
        canvas.Line({static_cast<double>(rule.left), static_cast<double>(rule.top)},
                    {static_cast<double>(rule.right), static_cast<double>(rule.top)},
                    PageColourOf(kPrintLineColour), 1);
    }
}

} // namespace lumisect
