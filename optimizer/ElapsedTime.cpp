/*
 * Splits a second count into clock text by integer division and remainder.
 */
#include "optimizer/ElapsedTime.h"

#include <cstdio>

namespace lumisect {

std::string FormatElapsedTime(std::int32_t seconds) {
    // Fits every 32-bit input: at most 13 characters plus the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(seconds / 60),
                  static_cast<int>(seconds % 60));
    return text;
}

} // namespace lumisect
