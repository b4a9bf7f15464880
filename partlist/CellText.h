// The texts of the part list's cells, which are the list's only store: what a row's order,
// dimensions and rotation flag look like in the list, and how a cell's text is read back. The
// main dialog's list, its files and the command line all go through these texts.
#pragma once

#include "measure/DimensionText.h"

#include <string>
#include <string_view>

namespace lumisect {

// The list holds at most this many rows: order numbers and the row count are 16-bit.
inline constexpr int kMaxListRows = 32767;

// The order cell of a row at a 0-based position: "%d" of position + 1.
std::string OrderCellText(int nRow);

// A Width or Height cell: the value is held as a float first, so "%g" shows at most six
// significant digits of the float; the fractional-inch text in fractional format.
std::string DimensionCellText(float value, DimensionFormat format);

// A Width or Height cell read back: the decimal conversion in decimal format, the
// fractional-inch reading otherwise.
double ReadDimensionCell(std::string_view text, DimensionFormat format);

// The Rotation allowed cell, and back: only "Yes" exactly allows turning.
std::string_view RotationCellText(bool bAllowed);
bool IsRotationAllowedText(std::string_view text);

// A cell rewritten for the format just switched to: a decimal text (read at full double
// precision) becomes its fractional-inch text, a fractional-inch text becomes "%g".
std::string ConvertDimensionCell(std::string_view text, DimensionFormat newFormat);

} // namespace lumisect
