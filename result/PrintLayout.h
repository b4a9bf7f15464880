// What a printout shows, without a printer: the page extents and the scale, the pieces of a
// pane page in device units with their labels, the label font's height, and the part table
// cut into pages of 50 rows under a repeated header. result/PanePage.cpp draws from this on a
// page canvas, result/Printing.cpp on the printer's; the screen's geometry (result/PaneLayout.h)
// gives the rectangles and the label texts.
#pragma once

#include "result/CutNumbers.h"
#include "result/PaneLayout.h"
#include "result/PlanFigures.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumisect {

// Device units between the page's printable edge and the drawing, on every side.
inline constexpr int kPrintMargin = 20;
// The name of the print job in the spooler, and of the PDF a PDF queue makes of it.
inline constexpr const char* kPrintDocumentName = "Optimized Cutting";

// Outlines, crosses and table lines: a solid black pen one device unit wide. Pieces: white.
inline constexpr std::uint32_t kPrintLineColour = LayoutRgb(0, 0, 0);
inline constexpr std::uint32_t kPrintFillColour = LayoutRgb(255, 255, 255);
// Scrap labels and order numbers are black; the dimensions of parts are grey.
inline constexpr std::uint32_t kPrintTextColour = LayoutRgb(0, 0, 0);
inline constexpr std::uint32_t kPrintPartDimensionColour = LayoutRgb(150, 150, 150);

// The label font: "Times new roman" with a cell height of 1/55 of the page height, heavier
// for scrap labels than for part labels and the table.
inline constexpr const char* kPrintFontFace = "Times new roman";
inline constexpr int kScrapLabelWeight = 300;
inline constexpr int kPartLabelWeight = 100;

// HORZRES or VERTRES as the page's extent: a device that reports 0 is taken as 1 unit, so
// the scale stays finite.
float PageExtent(int deviceUnits);

// Device units per length unit: the smaller of (pageWidth - 40) / mainWidth and
// (pageHeight - 40) / mainHeight, from the float extents in double precision. (A quotient
// rounded to float can put the far edge of a pane that fills the width a unit short.)
double PrintScale(float pageWidth, float pageHeight, float mainWidth, float mainHeight);

// The label font's cell height: pageHeight times the float nearest 1/55 (0.0181818176), in
// double precision, truncated: 59 for a page 3300 units high, not the 60 of a float product.
int LabelFontHeight(float pageHeight);

// A label of a printed piece: its text, where DrawText puts it in the piece's rectangle
// (as on screen) and in which colour.
struct PrintedPiece {
    std::size_t index = 0; // the record's position in the plan's scraps or placements
    RectEdges rect;        // device units with the margin, right and bottom exclusive
    std::vector<PieceLabel> labels;
    std::string offcutId; // a scrap kept as a new offcut: its id; else empty
};

// One pane page: first the scraps of the pane in list order, each outlined and crossed
// from corner to corner, with their extents in black when asked for; then its parts in
// placement order, outlined and white, their extents in grey and their order numbers in
// black. A scrap's extents are the double differences of its edges, not rounded to
// single precision as on screen. A scrap kept as a new offcut is not crossed and is labelled
// in black in its centre, whatever else is shown: "keep O2".
struct PrintedPane {
    std::vector<PrintedPiece> scraps;
    std::vector<PrintedPiece> parts;
};
PrintedPane LayOutPrintedPane(const CuttingJob& job, const Solution& solution, int pane,
                              double scale, const LabelOptions& options);

// The cut lines of a printed pane: as on screen, with the margin, and pens as wide for the
// page as a pixel is for the screen's drawing, a unit for every 1100 of the page's height
// and at least one: level 1 lines three units, the rest one (by stage: stage 2 two units, as
// CutPenWidth says).
int PrintedCutPenUnit(float pageHeight);
std::vector<CutLine> LayOutPrintedCutLines(const PaneCutTree& tree, float sawWidth, double scale,
                                           float pageHeight, bool byStage = false);

// Where the numbers of a printed pane's cuts may stand: on the drawing, since its margin is
// narrower than a number and the figures and the cut list follow close below or beside it.
CutNumberArea PrintedCutNumberArea(const RectEdges& drawing);

// The part table. A page holds 50 rows under the header; every part of the job is listed in
// list order with its entered width and height.
inline constexpr std::size_t kPartTableRowsPerPage = 50;

// What the table's geometry is measured from, in the label font: the height of "Ogg" and
// the width of "Height".
struct PartTableFont {
    int textHeight = 0;
    int columnUnit = 0;
};

// A text drawn centred horizontally and top-aligned in its cell, clipped to it.
struct TableCell {
    RectEdges rect;
    std::string text;
    bool alignLeft = false; // a line of figures: left-aligned instead of centred
};

struct PartTablePage {
    std::array<TableCell, 3> header; // "Order", "Width", "Height"
    RectEdges rule;                  // the line under the header, from (left, top) to (right, top)
    std::vector<std::array<TableCell, 3>> rows;
    // Lines of figures under the rows: the plan's totals on the table's last page.
    std::vector<TableCell> notes;
};

// With Th the text height and Wh the column unit: the header band runs from y0 = 2 Th to
// y0 + Th; the columns are 2 Wh wide from x = Wh ("Order", "Width", "Height"); row k of a
// page spans from y0 + Th + k Th + 5 to y0 + Th + (k + 1) Th. No part: no page.
std::vector<PartTablePage> LayOutPartTable(const CuttingJob& job, DimensionFormat format,
                                           const PartTableFont& font);

// The cut list of a printed pane: the pane's figures, then a table of its cuts in cut order
// ("Cut", "Level", "Direction", "Position", "Length"), with Th and Wh as for the part table:
// lines Th apart, five columns 2 Wh wide from x = Wh. It goes below the drawing when at least
// the figures, the header and one row fit there, else right of it when 11 Wh fit across,
// else wholly on pages of its own; what does not fit goes on pages of its own, from
// y = 2 Th, under a repeated header. pages[0] is what goes on the pane's own page (maybe
// nothing); each further one is a page of its own.
struct CutListPage {
    std::vector<TableCell> cells;
    std::vector<RectEdges> rules; // lines from (left, top) to (right, top)
};
std::vector<CutListPage> LayOutCutList(const std::vector<std::string>& figures,
                                       const PaneCutTree& tree, DimensionFormat format,
                                       const PartTableFont& font, const RectEdges& drawing,
                                       float pageWidth, float pageHeight);

// The plan's totals under the part table's last row, a blank line between, or on a page of
// their own when they do not fit above the page's bottom.
void AddPlanTotals(std::vector<PartTablePage>& pages, const std::vector<std::string>& lines,
                   const PartTableFont& font, float pageHeight);

} // namespace lumisect
