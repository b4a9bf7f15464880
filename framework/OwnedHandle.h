// The owner of one Win32 handle: it releases the handle once, with the function that kind
// of handle is released with, and can be moved but not copied. framework/Gdi.h names the GDI
// objects, icons and image lists, framework/Registry.h the registry keys.
#pragma once

#include <utility>

// One owned handle of type H, released with Free once; movable, not copyable.
template <class H, auto Free> class COwnedHandle {
public:
    COwnedHandle() noexcept = default;
    explicit COwnedHandle(H hHandle) noexcept : m_hHandle(hHandle) {}
    ~COwnedHandle() { Reset(); }

    COwnedHandle(const COwnedHandle&) = delete;
    COwnedHandle& operator=(const COwnedHandle&) = delete;
    COwnedHandle(COwnedHandle&& other) noexcept : m_hHandle(other.Release()) {}
    COwnedHandle& operator=(COwnedHandle&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }

    H Get() const noexcept { return m_hHandle; }
    explicit operator bool() const noexcept { return m_hHandle != nullptr; }
    // Gives the handle up to whoever takes it over (SetWindowRgn owns its region).
    H Release() noexcept { return std::exchange(m_hHandle, nullptr); }
    void Reset(H hHandle = nullptr) noexcept {
        const H hOld = std::exchange(m_hHandle, hHandle);
        if (hOld != nullptr) {
            Free(hOld);
        }
    }

private:
    H m_hHandle = nullptr;
};
