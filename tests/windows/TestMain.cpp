// The main() of every Windows test executable, in place of gtest_main.
//
// Under wine a process that dies of an unhandled exception exits with 0 or 5 at random, so
// ctest could count a crash as a pass. This main installs an unhandled-exception filter
// that reports the exception on stderr and ends the process with one fixed non-zero code.
#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>

#ifndef LUMISECT_TEST_CRASH_EXIT_CODE
#error "LUMISECT_TEST_CRASH_EXIT_CODE comes from tests/GoogleTestMinGW.cmake"
#endif

namespace {

void AppendHex(char*& out, unsigned long long value, int digits) {
    static const char kDigits[] = "0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        *out++ = kDigits[(value >> shift) & 0xFu];
    }
}

void Append(char*& out, const char* text) {
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    out += length;
}

// Runs on the crashed thread, perhaps with the heap broken or the stack nearly gone: it
// formats into a small local buffer and writes to the handle directly, no stdio.
LONG WINAPI EndProcessOnCrash(EXCEPTION_POINTERS* exception) {
    char message[128];
    char* out = message;
    Append(out, "\nunhandled exception 0x");
    AppendHex(out, exception->ExceptionRecord->ExceptionCode, 8);
    Append(out, " at 0x");
    AppendHex(out, reinterpret_cast<ULONG_PTR>(exception->ExceptionRecord->ExceptionAddress),
              16);
    Append(out, ": the test process ends\n");
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, static_cast<DWORD>(out - message),
              &written, nullptr);
    TerminateProcess(GetCurrentProcess(), LUMISECT_TEST_CRASH_EXIT_CODE);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

int main(int argc, char** argv) {
    SetUnhandledExceptionFilter(EndProcessOnCrash);
    // No "program has stopped working" boxes either: failures go to stderr.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);

    // LF line ends on stdout, as the native tests print: gtest_discover_tests reads
    // --gtest_list_tests and would take the CR of text mode into the suite names.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();

    // An executable without tests has proved nothing: fail, even when only asked for the
    // list (so gtest_discover_tests reports it rather than quietly adding no tests), and
    // fail a run whose filter matches nothing.
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    if (result == 0 && tests.total_test_count() == 0) {
        std::fputs("no test is linked into this executable\n", stderr);
        return 1;
    }
    if (result == 0 && !GTEST_FLAG_GET(list_tests) && tests.test_to_run_count() == 0) {
        std::fputs("no test ran: the filter matches none\n", stderr);
        return 1;
    }
    return result;
}
