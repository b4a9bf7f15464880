// Where the numbers of the cut lines stand: beside each line, clear of the pieces' labels and
// of each other, inside the pane where there is room and outside it where there is not, and
// never beyond what the drawing shows. The result dialog and the printout measure the texts
// in their own fonts and draw the numbers where this puts them.
#pragma once

#include "measure/RectEdges.h"
#include "result/PaneLayout.h"

#include <functional>
#include <string>
#include <vector>

namespace lumisect {

// A single line of text as the device measures it, in its pixels or units.
struct TextSize {
    int width = 0;
    int height = 0;
};
using MeasureText = std::function<TextSize(const std::string&)>;

// Adds the rectangles the labels of one piece cover where they show: each label where
// PlaceLabel puts it, clipped to the piece; a label that does not show adds nothing.
void AddLabelRects(const RectEdges& piece, const std::vector<PieceLabel>& labels,
                   const MeasureText& measure, std::vector<RectEdges>& rects);

// pane: the pane as drawn. drawing: what the drawing shows, the pane and the room around it
// (a number there is shown whole); it holds the pane.
struct CutNumberArea {
    RectEdges pane;
    RectEdges drawing;
};

// A number stands next to its line, at most this far beyond the half of its pen's width
// (rounded down): beside the line or beyond one of its ends.
inline constexpr int kCutNumberReach = 3;

// One rectangle for each line, in the lines' order: where its number stands, as wide and high
// as measured. Every rectangle lies within the drawing area, next to its line, over no label
// and no other number. Where several places do, the number goes as the drawing always had
// it, right of a vertical line and below a horizontal one near the line's start, else as
// near to the start as there is room, preferring a place inside the pane that covers no other
// line, then one inside the pane, then one outside it. A line without any such place gets
// an empty rectangle (right == left) and no number; its tip still tells it.
std::vector<RectEdges> PlaceCutNumbers(const std::vector<CutLine>& lines,
                                       const MeasureText& measure,
                                       const std::vector<RectEdges>& labels,
                                       const CutNumberArea& area);

} // namespace lumisect
