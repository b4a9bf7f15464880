// The core's rectangles as GDI's RECTs and back, for the Win32 side of the subsystems that
// draw or place what the portable layouts compute. Windows build only.
#pragma once

#include "measure/RectEdges.h"

#include <windows.h>

// The core's rectangles and GDI's have the same edges, right and bottom exclusive.
constexpr RECT ToRect(const lumisect::RectEdges& edges) noexcept {
    return RECT{edges.left, edges.top, edges.right, edges.bottom};
}
constexpr lumisect::RectEdges ToRectEdges(const RECT& rect) noexcept {
    return lumisect::RectEdges{static_cast<int>(rect.left), static_cast<int>(rect.top),
                               static_cast<int>(rect.right), static_cast<int>(rect.bottom)};
}
