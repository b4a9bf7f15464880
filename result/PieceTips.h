// The mark-up texts of the piece tips of the result dialog: a placed part with its order
// number and both extents as drawn, a scrap with its extents, in the display format.
#pragma once

#include "result/PaneLayout.h"

#include <string>

namespace lumisect {

// "Individual part" with Order, Width and Height, or "Unused scrap" with Width and Height,
// under a bold red centred title and a green rule. Width is the horizontal extent as drawn
// (a turned part's entered height), Height the vertical one; "%g" of each widened to double,
// or its fractional-inch text. A scrap kept as a new offcut is an "Offcut to keep" with its
// Id before its Width and Height. A part with a place off the table (a job with table rules or
// stacks) has it after its Height ("Off the table=3"), then its Stack and Sequence when it is
// in a stack.
std::string PieceTipText(const LayoutPiece& piece, DimensionFormat format);

// Where a piece's tip answers in the result dialog's client area: its rectangle in the
// bitmap moved to where the bitmap is shown, at least one pixel wide and high. A piece
// narrower or lower than a pixel truncates to no area at all, and a tool without area would
// answer over the whole dialog; it keeps the pixel its near edge falls in instead.
RectEdges PieceToolRect(const LayoutPiece& piece);

// A cut line's tip: "Cut" and its number under the same title and rule, then its level
// and its length in the display format.
std::string CutTipText(const Cut& cut, DimensionFormat format);

// Where a cut line's tip answers: a band five pixels wide along the line (two pixels on
// either side of it), moved to where the bitmap is shown.
RectEdges CutToolRect(const CutLine& line);

} // namespace lumisect
