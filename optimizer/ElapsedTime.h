// The progress dialog's clock text.
#pragma once

#include <cstdint>
#include <string>

namespace lumisect {

// "%02d:%02d" of the whole minutes and the remaining seconds: "01:05" after 65 seconds,
// "100:00" after 100 minutes (the minutes take as many digits as they need).
std::string FormatElapsedTime(std::int32_t seconds);

} // namespace lumisect
