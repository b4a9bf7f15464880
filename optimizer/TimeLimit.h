// The time limits of a run, in one place for both searches, the command line and the program.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>

namespace lumisect {

// The longest limit a run keeps, in seconds (some 31 years): beyond any run, and short enough
// for the steady clock's nanoseconds to count to from its start.
inline constexpr double kLongestTimeLimit = 1e9;

// A limit of seconds as a run keeps it: a longer one (infinity too) as the longest, so that
// a huge limit is a very long one and never turns into none when it becomes nanoseconds; 0,
// less or not a number stays none (0).
inline double CappedTimeLimit(double seconds) {
    if (!(seconds > 0)) {
        return 0;
    }
    return std::min(seconds, kLongestTimeLimit);
}

// When a run that started at start reaches its limit of seconds (more than 0), capped.
inline std::chrono::steady_clock::time_point
TimeLimitDeadline(std::chrono::steady_clock::time_point start, double seconds) {
    return start + std::chrono::ceil<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(CappedTimeLimit(seconds)));
}

} // namespace lumisect
