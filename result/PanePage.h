// The pages of a plan described once on a PageCanvas (result/PageCanvas.h): a pane page (the
// pane drawn to scale with its pieces, their labels and the numbered cuts) and the part
// tables, for the printouts (result/Printing.cpp on the printer's device context) and the
// exports (export/PlanExport.cpp with cairo). The two look differently; what differs is the
// look's parameters: the page's ground and heading, the layout (the export's drawing scaled
// to its area, or the printout's on whole device units as on screen, with the labels and the
// cut numbers placed as each places them), the fonts, the colours and the line widths.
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

// How the pane is laid out on its page, its labels placed and its cuts numbered.
enum class PanePageLayout {
    // The export's: the pane scaled to the area between the heading and the legend (or the
    // margins); a part's number over its size and a scrap's size centred in the piece, as
    // large as fits up to the label font's size, nothing where even a small size does not
    // fit; each cut's number in a small box on its line, near its start.
    Scaled,
    // The printout's, as on screen: the pane from the margin at the look's scale, the pieces
    // on whole device units; the sizes at the top and the left edge and the number in the
    // centre, as the label options ask, each clipped to its piece; the cuts' numbers beside
    // their lines, clear of the labels, on white, in the part labels' font.
    WholeUnits,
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

    PanePageLayout layout = PanePageLayout::Scaled;
    double scale = 0; // WholeUnits: device units per length unit

    // The pane under the pieces (what they leave is lost to the saw), when given.
    std::optional<PageColour> sawGround;
    PageColour outline;
    double outlineWidth = 1;
    PageColour partFill;
    PageColour scrapFill;
    PageColour significantScrapFill;
    PageColour scrapOutline;
    bool crossScraps = false; // each scrap crossed corner to corner
    // A scrap kept as a new offcut: never crossed, labelled "keep" with its id.
    PageColour offcutFill;
    PageColour offcutLabelColour; // Scaled; WholeUnits labels have their own colours
    // The strips a sheet's trims take: filled, then hatched with lines this far apart.
    PageColour trimFill;
    PageColour trimHatch;
    double trimHatchStep = 1;
    double trimHatchWidth = 1;

    LabelOptions labelOptions; // WholeUnits: what shows, and the lengths' format
    PageFont scrapLabelFont;   // Scaled: its size is the largest
    PageFont partLabelFont;
    PageColour scrapLabelColour; // Scaled; WholeUnits labels have their own colours
    PageColour partLabelColour;  // Scaled

    // A flaw of the sheet: outlined and crossed corner to corner.
    PageColour flawColour;
    double flawLineWidth = 1;
    // Scaled: a part's place off the table, small at its bottom right (WholeUnits: a label).
    PageColour sequenceColour;

    PageColour cutColour;
    double cutWidth = 1;    // Scaled, for the cuts of the last stage and of plans without own
                            // cuts; WholeUnits: pens as the page's height says
    PageFont cutNumberFont; // Scaled
    double cutNumberLineWidth = 1;
};

// The export's pane page on a page of the size (points), and the printout's on a device page
// of the extents at the scale (PrintScale of the pane's kind: a look drawing panes of other
// kinds has its scale set for each).
PanePageLook ExportPanePageLook(double pageWidth, double pageHeight);
PanePageLook PrintedPanePageLook(float pageWidth, float pageHeight, double scale,
                                 const LabelOptions& labels);

// Draws main pane nPane of the worked plan on the canvas as the look says, at the size of
// its own stock kind: its trimmed strips, then the scraps in list order (the new offcuts
// among them labelled "keep" with their ids), then the parts in placement order (with their
// places off the table, for a job with table rules or stacks), then the sheet's flaws, then
// the cuts of its tree over them (a plan's own cuts the wider the earlier their stage). The
// export's title names the kind's id when it has one.
void DrawPanePage(PageCanvas& canvas, const WorkedPlan& worked, int nPane,
                  const PanePageLook& look);

// The export's part table, as many pages as it takes, then the plan's totals, on pages of
// the height: a part a line in list order with its size, whether it may turn, and where it
// is placed. newPage ends a full page and starts the next. With a stock list the totals give
// the panes' count, the cost and the sheets and area of each kind used in place of the main
// pane's size.
void DrawExportPartTable(PageCanvas& canvas, const WorkedPlan& worked, double pageHeight,
                         const std::function<void()>& newPage);

// A page of the printout's tables (result/PrintLayout.h) in the canvas's font: its cells in
// the colour, each at the top of its cell, clipped to it, and its rules as solid lines of
// one unit.
void DrawTableCells(PageCanvas& canvas, const std::vector<TableCell>& cells,
                    const std::vector<RectEdges>& rules, const PageColour& colour);

} // namespace lumisect
