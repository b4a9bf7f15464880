// A test that crashes on purpose; see tests/windows/CMakeLists.txt.
#include <gtest/gtest.h>

TEST(CrashCheck, WriteThroughNullPointer) {
    // Both volatile: GCC drops a plain store through a null pointer it cannot see.
    volatile int* volatile target = nullptr;
    *target = 1;
    FAIL() << "the write through a null pointer did not crash";
}
