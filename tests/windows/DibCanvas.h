// Pixels for the window-side tests: a memory DC with a 32-bit top-down DIB section to draw
// into and read back, and a copy of a block of any device context.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// A COLORREF (0x00BBGGRR) as a 32-bit DIB holds it (0x00RRGGBB).
inline std::uint32_t DibColour(COLORREF colorref) {
    return (colorref & 0xFFu) << 16 | (colorref & 0xFF00u) | (colorref >> 16 & 0xFFu);
}

// A memory DC (compatible with hCompatible, or the screen) with a top-down 32-bit DIB
// section selected, every pixel set to fill (0x00RRGGBB).
class CDibCanvas {
public:
    CDibCanvas(int nWidth, int nHeight, HDC hCompatible = nullptr, std::uint32_t fill = 0)
        : m_nWidth(nWidth), m_nHeight(nHeight), m_hDC(CreateCompatibleDC(hCompatible)) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = nWidth;
        info.bmiHeader.biHeight = -nHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_hBitmap = CreateDIBSection(m_hDC, &info, DIB_RGB_COLORS,
                                     reinterpret_cast<void**>(&m_pBits), nullptr, 0);
        if (m_hDC != nullptr && m_hBitmap != nullptr) {
            m_hOriginal = SelectObject(m_hDC, m_hBitmap);
            std::fill(m_pBits, m_pBits + PixelCount(), fill);
        }
    }
    ~CDibCanvas() {
        if (m_hOriginal != nullptr) {
            SelectObject(m_hDC, m_hOriginal);
        }
        if (m_hBitmap != nullptr) {
            DeleteObject(m_hBitmap);
        }
        if (m_hDC != nullptr) {
            DeleteDC(m_hDC);
        }
    }
    CDibCanvas(const CDibCanvas&) = delete;
    CDibCanvas& operator=(const CDibCanvas&) = delete;

    bool IsValid() const { return m_hOriginal != nullptr; }
    HDC Get() const { return m_hDC; }
    HBITMAP Bitmap() const { return m_hBitmap; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    std::size_t PixelCount() const {
        return static_cast<std::size_t>(m_nWidth) * static_cast<std::size_t>(m_nHeight);
    }
    // The rows top down, after whatever GDI still had queued.
    const std::uint32_t* Bits() const {
        GdiFlush();
        return m_pBits;
    }
    // 0x00RRGGBB.
    std::uint32_t Pixel(int x, int y) const {
        return Bits()[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nWidth) +
                      static_cast<std::size_t>(x)] &
               0x00FFFFFFu;
    }

private:
    int m_nWidth;
    int m_nHeight;
    HDC m_hDC;
    HBITMAP m_hBitmap = nullptr;
    std::uint32_t* m_pBits = nullptr;
    HGDIOBJ m_hOriginal = nullptr;
};

// A block of a device context, copied out to be read pixel by pixel.
class CPixels {
public:
    CPixels(HDC hSource, int x, int y, int nWidth, int nHeight) : m_nWidth(nWidth) {
        const CDibCanvas canvas(nWidth, nHeight, hSource);
        if (!canvas.IsValid()) {
            ADD_FAILURE() << "no DIB section to read pixels into";
            return;
        }
        BitBlt(canvas.Get(), 0, 0, nWidth, nHeight, hSource, x, y, SRCCOPY);
        const std::uint32_t* pFirst = canvas.Bits();
        m_pixels.assign(pFirst, pFirst + canvas.PixelCount());
    }

    bool Empty() const { return m_pixels.empty(); }
    // 0x00RRGGBB.
    std::uint32_t At(int x, int y) const {
        return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nWidth) +
                        static_cast<std::size_t>(x)] &
               0xFFFFFFu;
    }
    bool operator==(const CPixels& other) const = default;

private:
    int m_nWidth;
    std::vector<std::uint32_t> m_pixels;
};
