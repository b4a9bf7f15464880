// Plans compared bit for bit, so that -0 and 0 or a last-bit difference of an edge count as
// different: what the command line prints from them would differ.
#pragma once

#include "optimizer/CuttingJob.h"

#include <cstring>

namespace lumisect::test {

template <typename T> bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

inline bool SameScrap(const Scrap& a, const Scrap& b) {
    return SameBits(a.top, b.top) && SameBits(a.left, b.left) && SameBits(a.right, b.right) &&
           SameBits(a.bottom, b.bottom) && SameBits(a.area, b.area) && a.pane == b.pane;
}

inline bool SamePlacement(const Placement& a, const Placement& b) {
    return SameBits(a.top, b.top) && SameBits(a.left, b.left) && a.order == b.order &&
           a.pane == b.pane && a.asEntered == b.asEntered;
}

} // namespace lumisect::test
