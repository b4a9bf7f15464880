// Search threads that fail on purpose: the hooks of SearchThreads make one start fail as a
// thread that cannot be started, or one helper thread's body run out of memory.
#pragma once

#include "optimizer/SearchThreads.h"

#include <atomic>
#include <cstddef>
#include <new>
#include <system_error>

namespace lumisect::test {

// The starts and helper bodies of every group so far, and which of them fails (-1: none).
inline std::atomic<int> g_nStarts{0};
inline std::atomic<int> g_nBodies{0};
inline int g_nFailingStart = -1;
inline int g_nFailingBody = -1;

inline void FailingStart(std::size_t) {
    if (g_nStarts++ == g_nFailingStart) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "no thread");
    }
}

inline void FailingBody() {
    if (g_nBodies++ == g_nFailingBody) {
        throw std::bad_alloc();
    }
}

} // namespace lumisect::test
