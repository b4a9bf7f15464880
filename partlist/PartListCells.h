// The part list's rows read back from the texts of their cells, which are the list's only
// store: for a calculation (the job's rows) and for saving (the file's part lines).
#pragma once

#include "measure/DimensionText.h"
#include "optimizer/JobFill.h"
#include "partlist/PartListFile.h"

#include <span>
#include <string>
#include <vector>

namespace lumisect {

// The Width, Height and Rotation allowed cells of one row, as the list control holds them.
// The Order cell is not read: a row's order number is its position.
// The row's stack is no cell's text: the list holds it with the row, as the file gave it.
struct PartCells {
    std::string width;
    std::string height;
    std::string rotation;
    StackPlace stack = {};
};

// Each row's width and height read in the display format (the decimal conversion, or the
// fractional-inch reading) and held as floats; a row may be turned when its Rotation allowed
// text is "Yes" exactly. Each keeps its stack.
std::vector<PartRow> ReadPartRows(std::span<const PartCells> cells, DimensionFormat format);

// What Calculate reads of a part list that Open left in the dialog: the main pane and each row
// as the fields and cells show them in the display format ("%g" texts of six significant
// digits in decimal format, fractional-inch texts otherwise), read back. So a size of more
// than six significant digits is calculated as its decimal text shows it.
struct ShownPartList {
    float mainWidth = 0; // the main pane fields read back
    float mainHeight = 0;
    std::vector<PartRow> rows; // the list's rows read back
};
ShownPartList ShowPartList(const PartListContent& content, DimensionFormat format);

// The message of a job that FillJob refused, naming the part or the stock kind by its number:
// "The width of part 2 is too small for a main pane of 1000 x 1000: each side must be at
// least 0.000476837", "Part 3 is larger than the usable area of every stock kind, turned or
// not".
std::string FillRefusalMessage(const FillResult& result);

// Why FillJob refused a stock kind (numbered from 1): "The trims of stock kind 2 leave no area
// to cut parts from".
std::string StockRefusalMessage(std::size_t kind, StockFault fault);

// Why FillJob refused a cutting table's rule: "The least waste must be 0 or more".
std::string TableRuleRefusalMessage(TableRule rule);

// What Save writes: the main pane and every row in list order with its flag as read (a square
// part's too: only the job leaves it upright) and its stack.
PartListContent PartListOfRows(float mainWidth, float mainHeight, std::span<const PartRow> rows);

} // namespace lumisect
