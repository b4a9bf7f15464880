/*
 * Turns the list's cell texts into the content a part list file is written from: ReadPartRows
 * parses the two sizes in the given format and keeps the rotation as text, which PartListOfRows
 * then reads as a yes or no.
 */
#include "app/PartListCells.h"

#include "app/PartRowText.h"

namespace lumisect {

std::vector<PartRow> ReadPartRows(std::span<const PartCells> cells, DimensionFormat format) {
    std::vector<PartRow> rows;
    rows.reserve(cells.size());
    for (const PartCells& row : cells) {
        rows.push_back(PartRow{static_cast<float>(ReadDimensionCell(row.width, format)),
                               static_cast<float>(ReadDimensionCell(row.height, format)),
                               row.rotation});
    }
    return rows;
}

// Gives one entry per row in row order; the stock is left for the caller to fill in.
PartListContent PartListOfRows(float mainWidth, float mainHeight, std::span<const PartRow> rows) {
    PartListContent content;
    content.mainWidth = mainWidth;
    content.mainHeight = mainHeight;
    content.parts.reserve(rows.size());
    for (const PartRow& row : rows) {
        content.parts.push_back(
            PartListEntry{row.width, row.height, IsRotationAllowedText(row.rotationText)});
    }
    return content;
}

} // namespace lumisect
