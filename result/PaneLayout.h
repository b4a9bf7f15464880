// How one main pane of a plan becomes a picture, without a window: the scale, the pixel
// rectangles of its pieces in the order they are drawn, their colours, the texts of their
// labels and where DrawText puts them. The result dialog draws from this; its
// piece tips and printing take the same rectangles and extents.
#pragma once

#include "measure/DimensionText.h"
#include "measure/RectEdges.h"
#include "optimizer/CuttingJob.h"
#include "result/CutTree.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumisect {

// The drawing area of the result dialog and the size of its bitmap, in pixels.
inline constexpr int kLayoutWidth = 355;
inline constexpr int kLayoutHeight = 430;
// Where the result dialog shows the bitmap's top-left pixel, in its client pixels.
inline constexpr int kLayoutLeft = 20;
inline constexpr int kLayoutTop = 20;

// Colours as COLORREF has them, 0x00BBGGRR.
constexpr std::uint32_t LayoutRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
           static_cast<std::uint32_t>(blue) << 16;
}
// What no piece covers: the saw cuts.
inline constexpr std::uint32_t kSawCutColour = LayoutRgb(160, 160, 160);
// The 1-pixel outline of every piece.
inline constexpr std::uint32_t kOutlineColour = LayoutRgb(255, 0, 0);
inline constexpr std::uint32_t kPartFillColour = LayoutRgb(255, 255, 255);
inline constexpr std::uint32_t kScrapFillColour = LayoutRgb(0, 0, 0);
inline constexpr std::uint32_t kDimensionTextColour = LayoutRgb(192, 192, 192);
inline constexpr std::uint32_t kOrderTextColour = LayoutRgb(0, 0, 0);
// A new offcut, a scrap the job keeps: dark green, its label white.
inline constexpr std::uint32_t kOffcutFillColour = LayoutRgb(0, 100, 0);
inline constexpr std::uint32_t kOffcutTextColour = LayoutRgb(255, 255, 255);
// A sheet's trimmed edges: hatched in dark grey over the saw cuts' grey.
inline constexpr std::uint32_t kTrimHatchColour = LayoutRgb(70, 70, 70);
// A flaw of a sheet: outlined and cross-hatched in crimson over what lies there, so that it
// stands out from the red outlines of the pieces.
inline constexpr std::uint32_t kFlawColour = LayoutRgb(200, 0, 90);
// A part's place in the order the parts come off the table: small, at its bottom right.
inline constexpr std::uint32_t kSequenceTextColour = LayoutRgb(170, 80, 0);

// Pixels per length unit: the largest scale at which the main pane fits the drawing area,
// the smaller of 355 / width and 430 / height in double precision.
double LayoutScale(float mainWidth, float mainHeight);
// The scale of pane `pane` (from 1) of the plan, at its own kind's size; without a plan, of
// the job's first kind.
double LayoutScaleOfPane(const CuttingJob& job, const Solution* plan, int pane);

// A length as a pixel coordinate: trunc(value x scale + offset), toward zero. The screen
// has no offset; a printed page has its margin. (NaN gives 0, and what lies beyond a billion
// pixels is held there.)
int ToPixel(double value, double scale, double offset = 0);

// A far edge (right or bottom) from its near edge and the extent: the sum first, in single
// precision as the records hold both, then the scale. This is not the sum of the two
// converted values, which can be a pixel short.
int FarEdgeToPixel(float position, float extent, double scale, double offset = 0);

// The part of the bitmap the main pane covers, from (0, 0): the grey fill of the drawing and
// the block the dialog copies to the screen.
RectEdges PaneArea(float mainWidth, float mainHeight, double scale);

// A piece's extents in the pane's coordinates: along x (horizontal) and along y (vertical).
struct PieceExtents {
    float horizontal = 0;
    float vertical = 0;
};
// The entered width along x when asEntered is set, else the entered height; y the other.
PieceExtents PlacementExtents(const CuttingJob& job, const Placement& placement);
// right - left and bottom - top, computed in double precision and rounded to single, as the
// screen shows them (printing keeps the double differences).
PieceExtents ScrapExtents(const Scrap& scrap);

enum class PieceKind { Part, Scrap };

// One drawn piece: a part as a white rectangle, a scrap as a black one, each outlined.
struct LayoutPiece {
    PieceKind kind = PieceKind::Part;
    // The record's position in the plan's placements (a part) or scraps (a scrap).
    std::size_t index = 0;
    // Pixels of the bitmap, right and bottom exclusive, as Rectangle takes them.
    RectEdges rect;
    PieceExtents extents;
    int order = 0; // the part's order number; 0 for a scrap
    // A scrap the job keeps as a new offcut: its id ("O2"); empty for any other piece.
    std::string offcutId;
    // A part of a job with table rules or stacks: its place in the order the parts come off
    // the table (OffTableOrder), from 1; 0 for any other piece. Its stack, when it has one.
    int sequence = 0;
    StackPlace stack;
};

// The order the parts come off the table, for a job whose plans keep a cutting table's rules
// or stacks (CuttingJob::HasTableRules): the plan's own cut tree read depth first, pane after
// pane, each Part node the next. At placement i of the plan its place, from 1 (0 for a part
// the tree does not name); empty for any other job or a plan without its own tree.
std::vector<int> OffTableOrder(const CuttingJob& job, const Solution& plan);

// A flaw of a sheet in pixels, as ToPixel gives its edges; at least one pixel each way, so
// that the smallest flaw still shows.
RectEdges FlawRect(const Flaw& flaw, double scale, double offset = 0);

// The id of each of the plan's scraps that is a new offcut (NewOffcutsOf, numbered from 1 in
// its order), at the scrap's index in the plan's scraps; empty for the others.
std::vector<std::string> OffcutIdsOfScraps(const CuttingJob& job, const Solution& plan);

// A new offcut's label: "keep O2".
std::string OffcutLabel(const std::string& id);

// A strip along a sheet's edge that its trim takes, in the sheet's coordinates.
struct TrimStrip {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};
// The trimmed strips of a sheet of the kind: the left and right ones the sheet's full height,
// the top and bottom ones between them; none for a side without trim.
std::vector<TrimStrip> TrimStripsOf(const StockKind& kind);
// A strip in pixels, as ToPixel gives its edges.
RectEdges TrimStripRect(const TrimStrip& strip, double scale, double offset = 0);

// The pieces of pane `pane` of the plan in drawing order: its parts in placement order, then
// its scraps from the last of the list to the first. Records of other panes are left out, so
// a later piece that shares an edge pixel with an earlier one wins it. Every coordinate is
// ToPixel's with the scale and the offset. A scrap kept as a new offcut has its id.
std::vector<LayoutPiece> LayOutPane(const CuttingJob& job, const Solution& solution, int pane,
                                    double scale, double offset = 0);

// Which labels a drawing shows, and in which text form.
struct LabelOptions {
    bool showOrder = true;
    bool showDimension = false;
    DimensionFormat format = DimensionFormat::Decimal;
};

// Where a label stands in its piece's rectangle; every label is one line, clipped to it.
enum class LabelPlace {
    TopCentre,   // the horizontal extent: at the top, centred horizontally
    LeftMiddle,  // the vertical extent: at the left edge, centred vertically
    Centre,      // the order number, centred both ways
    BottomRight, // the place off the table, in the bottom right corner
};

struct PieceLabel {
    std::string text;
    LabelPlace place = LabelPlace::Centre;
    std::uint32_t colour = kOrderTextColour;
};

// A dimension's label: "%g" of the value, or its fractional-inch text. A float is widened
// to double exactly, so a float's label is that of the float's value.
std::string DimensionLabel(double value, DimensionFormat format);

// A piece's labels in drawing order: with showDimension its horizontal and then its vertical
// extent in light grey; for a part with showOrder then its order number ("%d") in black; for
// a new offcut, whatever is shown, its OffcutLabel in the centre in white; for a part with a
// place off the table, with showOrder, that place ("%d") at the bottom right.
std::vector<PieceLabel> PieceLabels(const LayoutPiece& piece, const LabelOptions& options);

// Where DrawText puts a single line of textWidth x textHeight pixels in the rectangle:
// centred horizontally at (left + right - textWidth) / 2, centred vertically at
// top + (bottom - top) / 2 - textHeight / 2 (C's integer division, toward zero). visible is
// the part inside the rectangle, where the text is clipped; it is empty (right == left or
// bottom == top) when nothing shows.
struct LabelBox {
    RectEdges text;
    RectEdges visible;
};
LabelBox PlaceLabel(const RectEdges& piece, LabelPlace place, int textWidth, int textHeight);

// The cut lines drawn over a pane when the cuts are shown: blue, three pixels wide for the
// cuts through the whole pane (level 1), one pixel for the rest, each with its number
// beside it.
inline constexpr std::uint32_t kCutLineColour = LayoutRgb(0, 0, 255);
inline constexpr int kLevelOneCutPenWidth = 3;
inline constexpr int kCutPenWidth = 1;

// One cut as drawn: a vertical line from (from.x, from.y) down to (to.x, to.y) or a
// horizontal one from left to right, along the middle of the saw's strip.
struct CutLinePoint {
    int x = 0;
    int y = 0;
};
struct CutLine {
    std::size_t cut = 0; // its index in the tree's cuts
    int number = 0;
    int level = 1;
    CutDirection direction = CutDirection::Vertical;
    CutLinePoint from;
    CutLinePoint to;
    int penWidth = kCutPenWidth;
    std::string label; // its number, "%d"; result/CutNumbers.h says where it goes
};

// The pen width of a cut of the level: three pixels at level 1, one for the rest; by stage
// (a plan with its own cut tree, whose levels are the table's stages) two pixels at stage 2.
inline constexpr int kStageTwoCutPenWidth = 2;
int CutPenWidth(int level, bool byStage);

// The tree's cuts as lines, in cut order. A tree that is not cuttable has no lines. byStage:
// the tree is a plan's own, and the pens are those of its stages.
std::vector<CutLine> LayOutCutLines(const PaneCutTree& tree, float sawWidth, double scale,
                                    double offset = 0, bool byStage = false);

} // namespace lumisect
