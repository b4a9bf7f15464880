// What the main dialog's part list editing decides without a window: the texts of the list
// cells, the checks of an entered part and of the main pane, the texts of their messages and
// the count of the count dialog. The list control's cells are the part list's only store, so
// every number goes through these texts.
#pragma once

#include "measure/DimensionText.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumisect {

// The list holds at most this many rows: order numbers and the row count are 16-bit.
inline constexpr int kMaxListRows = 32767;

// The caption of every input check's message box.
inline constexpr std::string_view kMessageCaption = "Lumisect";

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

// The checks of an entered part against the main pane, width first: each side must be above
// 0 and not above the main pane's side. NaN fails both.
enum class PartCheck { Ok, BadWidth, BadHeight };
PartCheck CheckPartSize(float width, float height, float mainWidth, float mainHeight);
// The message of a failed check ("" for Ok).
std::string_view PartCheckMessage(PartCheck check);

// The main pane's width or height leaving its field, against the widest or highest part of
// the list: below it, the field takes the largest part's size.
enum class PaneSide { Width, Height };
struct PaneCorrection {
    double value = 0;       // what the main pane becomes
    bool corrected = false; // the field was too small: show the message, write value back
};
PaneCorrection CorrectMainPane(double fieldValue, std::span<const double> cellValues);
std::string_view PaneCorrectionMessage(PaneSide side);

// The count dialog's field: read like atoi, then the low 16 bits as a signed count.
std::int16_t PartCountOf(std::string_view text);

// The message shown when an Add would take the list past kMaxListRows.
std::string_view ListFullMessage();

} // namespace lumisect
