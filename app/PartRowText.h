// What the main dialog's part list editing decides without a window: the checks of an entered
// part and of the main pane, the texts of their messages and the count of the count dialog.
// The texts of the list cells themselves, the part list's only store, are partlist/CellText.h.
#pragma once

#include "partlist/CellText.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumisect {

// The caption of every input check's message box.
inline constexpr std::string_view kMessageCaption = "Lumisect";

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
