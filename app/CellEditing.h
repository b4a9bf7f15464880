// What in-place editing of a part list cell decides without a window: which editor a column
// gets and where it goes, and what a committed editor leaves in its cell. The list's cells
// are the part list's store, so a commit is a decision about a cell's text: keep the old one
// (unchanged or refused) or write the new one.
#pragma once

#include "app/PartRowText.h"
#include "measure/RectEdges.h"

#include <string>
#include <string_view>

namespace lumisect {

// The part list's columns, as the list control numbers them.
inline constexpr int kPartColumnOrder = 0;
inline constexpr int kPartColumnWidth = 1;
inline constexpr int kPartColumnHeight = 2;
inline constexpr int kPartColumnRotation = 3;

// Order numbers are the row positions and are not edited; the dimensions get an edit box,
// the rotation flag a Yes/No drop-down list.
enum class CellEditor { None, Dimension, Rotation };
CellEditor EditorForColumn(int nColumn);

// The editor's rectangle in the list's client coordinates, from the cell's own (the list's
// LVM_GETSUBITEMRECT): an edit box covers the cell exactly; a drop-down list's window height
// includes its opened list, so it reaches from 3 pixels above the cell to 100 below the
// cell's top.
RectEdges CellEditorRect(CellEditor editor, const RectEdges& cell);

// A dimension cell's edit box leaving: the typed text against the cell's text, both read in
// the display format as 32-bit floats. An equal value changes nothing and is not checked; a
// different one must lie above 0 and not above the main pane's side (the Width column
// against the width, any other against the height).
enum class CommitOutcome { Unchanged, Rejected, Accepted };
struct DimensionCommit {
    CommitOutcome outcome = CommitOutcome::Unchanged;
    float value = 0;          // the typed value
    std::string text;         // Accepted: the cell's new text
    std::string_view message; // Rejected: what the user is told
};
DimensionCommit CommitDimensionCell(std::string_view oldCell, std::string_view typed, int nColumn,
                                    DimensionFormat format, float mainWidth, float mainHeight);

// The text an accepted dimension is written with. Fractional format: the fractional-inch
// text of the value. Decimal format: the typed text itself when it is all number ("12.50"
// stays), else "%g" of the value, so that a cell never shows more than the value it reads
// back as ("5 1/2" would read as 5).
std::string CommittedDimensionText(std::string_view typed, float value, DimensionFormat format);

// The Yes/No combo box: entry 0 is "Yes", entry 1 "No"; the cell's text selects "Yes" only
// when it is exactly "Yes".
int RotationSelectionOf(std::string_view cell);
struct RotationCommit {
    std::string_view text; // the selection's text; "No" also when nothing is selected
    bool changed = false;  // differs from the cell's text: write it, withdraw the result
};
RotationCommit CommitRotationCell(std::string_view oldCell, int nSelection);

} // namespace lumisect
