// The layout drawing on a device context: one main pane of one plan, parts white, scraps
// black and new offcuts dark green with red outlines, on the grey of the saw cuts, its
// trimmed edges hatched, with the labels asked for. The geometry comes from result/PaneLayout.h.
#pragma once

#include "result/CutNumbers.h"
#include "result/PaneLayout.h"

#include <windows.h>

#include <string>
#include <vector>

// What one drawing reads; all of it belongs to the caller.
struct PaneDrawing {
    const lumisect::CuttingJob* pJob = nullptr;
    // The plan drawn; none draws the grey alone.
    const lumisect::Solution* pSolution = nullptr;
    int nPane = 1;
    double dScale = 1;
    lumisect::LabelOptions labels;
};

// Fills the main pane's area of hDC from (0, 0) at its own stock kind's size with the saw
// cut grey, hatches its trimmed edges and draws the pane's pieces over it in drawing order
// (a new offcut dark green), then the sheet's flaws cross-hatched over them, each label in the
// device context's own font and clipped to its piece. Selections, background mode and text colour
// are as before when it returns, and its pen and brushes are gone. Returns the pieces as drawn, for
// the piece tips.
std::vector<lumisect::LayoutPiece> DrawPane(HDC hDC, const PaneDrawing& drawing);

// Draws one label of a piece as the layout drawing does: one line in the label's colour,
// placed in the piece's rectangle as its LabelPlace says and clipped to it. The text colour
// stays the label's.
void DrawPieceLabel(HDC hDC, const RECT& piece, const lumisect::PieceLabel& label);

// The extent of one line of text in the device context's selected font.
lumisect::TextSize TextSizeOf(HDC hDC, const std::string& text);

// Draws the cut lines over the pane drawn: each line in the cut colour, as wide as its pen
// width (one pen for each width), then each number on white in the
// device context's own font at the top-left corner of its rectangle in numbers (as
// lumisect::PlaceCutNumbers gives them, one a line; an empty one draws no number).
// Selections, background mode and text colour are as before when it returns.
void DrawCutLines(HDC hDC, const std::vector<lumisect::CutLine>& lines,
                  const std::vector<lumisect::RectEdges>& numbers);
