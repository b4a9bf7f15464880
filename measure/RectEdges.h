// A rectangle in pixels by its edges, right and bottom exclusive, as a RECT has them: the
// portable core's layouts (fraction fields, buttons, cell editors, drawings, printouts,
// tooltips) hand them to the Win32 side, which turns them into RECTs with ToRect of
// measure/RectEdgesGdi.h.
#pragma once

namespace lumisect {

struct RectEdges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const RectEdges&, const RectEdges&) = default;
};

} // namespace lumisect
