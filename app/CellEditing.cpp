/*
 * Turns the old text of a part list cell and what the user entered into a decision: whether the
 * cell changes, and to which text. The functions keep no state and write to no window, so the
 * caller must store an accepted or changed text itself. A dimension commit compares the two values
 * first, checks the range next and chooses the text last.
 */
#include "app/CellEditing.h"

namespace lumisect {

CellEditor EditorForColumn(int nColumn) {
    switch (nColumn) {
    case kPartColumnWidth:
    case kPartColumnHeight:
        return CellEditor::Dimension;
    case kPartColumnRotation:
        return CellEditor::Rotation;
    default:
        return CellEditor::None;
    }
}

RectEdges CellEditorRect(CellEditor editor, const RectEdges& cell) {
    if (editor != CellEditor::Rotation) {
        return cell;
    }
    // Only the vertical extent changes: a cell from top 40 to bottom 56 gives an editor from 37 to
    // 140.
    return {cell.left, cell.top - 3, cell.right, cell.top + 100};
}

DimensionCommit CommitDimensionCell(std::string_view oldCell, std::string_view typed, int nColumn,
                                    DimensionFormat format, float mainWidth, float mainHeight) {
    DimensionCommit commit;
    const auto oldValue = static_cast<float>(ReadDimensionCell(oldCell, format));
    commit.value = static_cast<float>(ReadDimensionCell(typed, format));
    // Values are compared, not texts: in decimal format "12.50" typed over "12.5" is Unchanged,
    // and the cell keeps "12.5".
    if (commit.value == oldValue) {
        return commit;
    }
    // Only the edited side is checked: the row's other side was checked when it came in,
    // and a main pane changed since then must not refuse an edit of this side.
    const bool bWidth = nColumn == kPartColumnWidth;
    const float limit = bWidth ? mainWidth : mainHeight;
    // An "inside" test, so that NaN fails it.
    if (!(commit.value > 0 && commit.value <= limit)) {
        commit.outcome = CommitOutcome::Rejected;
        commit.message = PartCheckMessage(bWidth ? PartCheck::BadWidth : PartCheck::BadHeight);
        return commit;
    }
    commit.outcome = CommitOutcome::Accepted;
    commit.text = CommittedDimensionText(typed, commit.value, format);
    return commit;
}

std::string CommittedDimensionText(std::string_view typed, float value, DimensionFormat format) {
    if (format == DimensionFormat::Fractional) {
        return FormatFraction(static_cast<double>(value));
    }
    std::string_view trimmed = typed;
    const auto first = trimmed.find_first_not_of(" \t");
    trimmed = first == std::string_view::npos ? std::string_view{} : trimmed.substr(first);
    const auto last = trimmed.find_last_not_of(" \t");
    trimmed = trimmed.substr(0, last == std::string_view::npos ? 0 : last + 1);
    // The scan must use up the whole trimmed text: " 12.50 " is stored as "12.50", while blank
    // text or trailing characters fall through to the formatted value.
    if (!trimmed.empty() && ScanDouble(trimmed).length == trimmed.size()) {
        return std::string(trimmed);
    }
    return DimensionCellText(value, format);
}

int RotationSelectionOf(std::string_view cell) {
    return IsRotationAllowedText(cell) ? 0 : 1;
}

RotationCommit CommitRotationCell(std::string_view oldCell, int nSelection) {
    RotationCommit commit;
    commit.text = RotationCellText(nSelection == 0);
    // Compared with the cell's exact text, so a cell holding neither "Yes" nor "No" counts as
    // changed whatever is selected.
    commit.changed = commit.text != oldCell;
    return commit;
}

} // namespace lumisect
