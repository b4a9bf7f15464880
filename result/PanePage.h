// The pages of a plan described once on a PageCanvas (result/PageCanvas.h): a pane page (the
// pane drawn to scale with its pieces, their labels and the numbered cuts) and the part
// tables, for the printouts (result/Printing.cpp on the printer's device context) and the
// exports (export/PlanExport.cpp with cairo). The two look differently today; what differs
// is the look's parameters: the page's ground and heading, the fonts, the colours, whether
// the pieces stand on whole device units as on screen, how the labels and the cut numbers
// are placed.
#pragma once

#include "result/PageCanvas.h"
#include "result/PaneLayout.h"
#include "result/PrintLayout.h"
#include "result/WorkedPlan.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumisect {

// How the labels of the pieces are placed.
enum class PieceLabelStyle {
    // The export's: a part's number over its size, a scrap's size, centred and made as large
    // as fits up to the look's size; nothing where even a small size does not fit.
    Fitted,
    // The printout's, as on screen: the sizes at the top and the left edge, the number in the
    // centre, as the label options ask, each clipped to its piece.
    AtEdges,
};

// How the cuts' numbers are placed.
enum class CutNumberStyle {
    // The export's: in a small box on the line, near its start.
    BoxedAtStart,
    // The printout's, as on screen: beside the line, clear of the labels, on white.
    ClearOfLabels,
};

struct PanePageLook {
    double pageWidth = 0;
    double pageHeight = 0;
    // The ground of the whole page; none leaves the paper as it is.
    std::optional<PageColour> ground;

    // The export's heading: the pane's title and its figures above the drawing, a legend
    // under it; the drawing fills the page between them within the margins.
    bool heading = false;
    double margin = 0;
    double lineStep = 0;
    PageFont titleFont;
    PageFont textFont;

    // The printout's drawing: from the margin at this scale, the pieces on whole device units
    // as on screen; 0 for the export's drawing, scaled to its area.
    double wholeUnitScale = 0;

    // The pane under the pieces (what they leave is lost to the saw), when given.
    std::optional<PageColour> sawGround;
    PageColour outline;
    double outlineWidth = 1;
    PageColour partFill;
    PageColour scrapFill;
    PageColour significantScrapFill;
    PageColour scrapOutline;
    bool crossScraps = false; // each scrap crossed corner to corner

    PieceLabelStyle labels = PieceLabelStyle::Fitted;
    LabelOptions labelOptions;   // AtEdges: what shows, and the lengths' format
    PageFont scrapLabelFont;     // Fitted: its size is the largest
    PageFont partLabelFont;      // also the cut numbers' font for ClearOfLabels
    PageColour scrapLabelColour; // Fitted; AtEdges labels have their own colours
    PageColour partLabelColour;  // Fitted

    CutNumberStyle cutNumbers = CutNumberStyle::BoxedAtStart;
    PageColour cutColour;
    double cutWidth = 1;    // BoxedAtStart; ClearOfLabels: pens as the page's height says
    PageFont cutNumberFont; // BoxedAtStart
    double cutNumberLineWidth = 1;
};

// The export's pane page on a page of the size (points), and the printout's on a device page
// of the extents at the scale.
PanePageLook ExportPanePageLook(double pageWidth, double pageHeight);
PanePageLook PrintedPanePageLook(float pageWidth, float pageHeight, double scale,
                                 const LabelOptions& labels);

// Draws main pane nPane of the worked plan on the canvas as the look says: the scraps first,
// in list order, then the parts in placement order, then the cuts of its tree over them.
void DrawPanePage(PageCanvas& canvas, const WorkedPlan& worked, int nPane,
                  const PanePageLook& look);

// The export's part table, as many pages as it takes, then the plan's totals, on pages of
// the height: a part a line in list order with its size, whether it may turn, and where it
// is placed. newPage ends a full page and starts the next.
void DrawExportPartTable(PageCanvas& canvas, const WorkedPlan& worked,
                         const std::vector<Part>& partsInListOrder, double pageHeight,
                         const std::function<void()>& newPage);

// A page of the printout's tables (result/PrintLayout.h) in the canvas's font: its cells in
// the colour, each at the top of its cell, clipped to it, and its rules as solid lines of
// one unit.
void DrawTableCells(PageCanvas& canvas, const std::vector<TableCell>& cells,
                    const std::vector<RectEdges>& rules, const PageColour& colour);

} // namespace lumisect
