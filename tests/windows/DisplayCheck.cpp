// The display the window-side tests draw on: tools/test starts an Xvfb for them, and the
// test prefix runs its windows unmanaged (there is no window manager).
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>

namespace {

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

TEST(Display, IsTheTestScreenAndHidesWindowsWithoutWaiting) {
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no DISPLAY: tools/test windows starts an Xvfb for these tests";
    }
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PlainWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"LumisectDisplayCheck";
    ASSERT_NE(RegisterClassW(&windowClass), 0) << GetLastError();

    const HWND window =
        CreateWindowExW(0, windowClass.lpszClassName, L"Display check", WS_OVERLAPPEDWINDOW,
                        100, 100, 300, 200, nullptr, nullptr, instance, nullptr);
    ASSERT_NE(window, nullptr) << "CreateWindowEx failed, error " << GetLastError();
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    EXPECT_TRUE(IsWindowVisible(window));

    // A managed window waits 1 to 2 s for a window manager on every hide and destroy.
    const auto started = std::chrono::steady_clock::now();
    ShowWindow(window, SW_HIDE);
    EXPECT_TRUE(DestroyWindow(window));
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, std::chrono::milliseconds(1000))
        << "hiding and destroying a window took "
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
        << " ms: is the prefix's X11 Driver Managed=\"N\" setting lost?";
}
