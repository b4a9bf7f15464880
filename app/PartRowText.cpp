/*
 * Pure decisions on values the caller passes in: sizes are compared with the main pane, the pane
 * with the largest part, and each outcome has its fixed message text. No state is kept, so the
 * calls need no order; the caller shows the message and writes any corrected value back.
 */
#include "app/PartRowText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumisect {

PartCheck CheckPartSize(float width, float height, float mainWidth, float mainHeight) {
    // Written as "inside" tests so that NaN, which compares false, fails them.
    if (!(width > 0 && width <= mainWidth)) {
        return PartCheck::BadWidth;
    }
    if (!(height > 0 && height <= mainHeight)) {
        return PartCheck::BadHeight;
    }
    return PartCheck::Ok;
}

std::string_view PartCheckMessage(PartCheck check) {
    switch (check) {
    case PartCheck::BadWidth:
        return "The width must be between 0 and the main pane width";
    case PartCheck::BadHeight:
        return "The height must be between 0 and the main pane height";
    case PartCheck::Ok:
        break;
    }
    return "";
}

PaneCorrection CorrectMainPane(double fieldValue, std::span<const double> cellValues) {
    // Starting at 0 makes an empty list ask for nothing of a field of 0 or more. A NaN cell never
    // replaces the largest so far, because std::max keeps its first argument when the comparison
    // is false.
    double largest = 0;
    for (double value : cellValues) {
        largest = std::max(largest, value);
    }
    // Equal sizes pass: with cells 40 and 70, a field of 70 stays, while 50 becomes 70 with
    // corrected set.
    if (fieldValue < largest) {
        return {largest, true};
    }
    return {fieldValue, false};
}

std::string_view PaneCorrectionMessage(PaneSide side) {
    return side == PaneSide::Width
               ? "The main pane width must be greater or equal then the max width in the list!"
               : "The main pane height must be greater or equal then the max height in the "
                 "list!";
}

std::int16_t PartCountOf(std::string_view text) {
    // Going through unsigned types makes the cut to 16 bits wrap: 65537 gives 1, and 40000 gives
    // -25536.
    const auto bits = static_cast<std::uint16_t>(static_cast<unsigned>(ParseInteger(text)));
    return static_cast<std::int16_t>(bits);
}

std::string_view ListFullMessage() {
    return "The part list is full: it holds at most 32767 parts";
}

} // namespace lumisect
