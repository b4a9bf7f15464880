// What the result dialog shows of the last calculation: the plan and the main pane picked in
// its combo boxes. The dialog writes it; its opener keeps it from one opening to the next.
#pragma once

#include <cstdint>

struct ResultSelection {
    std::int16_t currentSolution = 0; // 0-based plan
    std::uint8_t currentPane = 0;     // 1-based main pane
};
