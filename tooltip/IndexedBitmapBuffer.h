// A palettised device-independent bitmap held in one buffer, without a window system: the
// 40-byte bitmap info header, the palette (4 bytes per colour: blue, green, red, 0) and the
// pixel rows, bottom row first, each row padded to 4 bytes. The buffer is laid out as a
// BITMAPINFO followed by its bits, so CIndexedBitmap (tooltip/IndexedBitmap.h) hands it to
// CreateDIBSection as it stands.
//
//   Create(width, height, bitsPerPixel) -> the buffer, or null (releases first)
//   Release()                   frees the buffer, zeroes the header and the sizes
//   Bits(), Palette(), Data()   pixel rows / palette / the whole buffer, null without one
//   Width(), Height(), Stride(), BitCount(), ColorCount(), ImageSize()
//   SetPaletteEntry(index, red, green, blue), Tint(colour, percent)
//   Fill(index), PutPixel(x, y, index) (8 bits, y from the top; outside does nothing)
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace lumisect {

// The fields of BITMAPINFOHEADER in its order and sizes, little-endian as both builds are.
struct DibHeader {
    std::uint32_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0; // positive: the rows are stored bottom-up
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0; // 0 = BI_RGB
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t clrUsed = 0;
    std::uint32_t clrImportant = 0;
};
static_assert(sizeof(DibHeader) == 40);

// Colours are COLORREF values, 0x00BBGGRR.
constexpr std::uint8_t RedOf(std::uint32_t colour) {
    return colour & 0xFFu;
}
constexpr std::uint8_t GreenOf(std::uint32_t colour) {
    return (colour >> 8) & 0xFFu;
}
constexpr std::uint8_t BlueOf(std::uint32_t colour) {
    return (colour >> 16) & 0xFFu;
}
constexpr std::uint32_t ColourOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
           static_cast<std::uint32_t>(blue) << 16;
}

class IndexedBitmapBuffer {
public:
    IndexedBitmapBuffer() = default;
    IndexedBitmapBuffer(const IndexedBitmapBuffer&) = delete;
    IndexedBitmapBuffer& operator=(const IndexedBitmapBuffer&) = delete;
    virtual ~IndexedBitmapBuffer() = default;

    // Releases everything, sets the header (size 40, planes 1, BI_RGB, image size stride x
    // height), the stride ((width x bitsPerPixel + 31) / 32 x 4) and the palette size (2, 16
    // or 256 colours for 1, 4 or 8 bits, none for any other count), and allocates the
    // buffer with the header copied into it. Palette and pixels start undefined. Returns
    // the buffer, or null when it cannot be had: no memory, a negative size, a bit count of
    // 0 or above 32, or an image beyond 2 GB.
    std::uint8_t* Create(int width, int height, int bitsPerPixel);
    // Frees the buffer and zeroes the header and sizes. A class that keeps something made
    // from the buffer (a DIB section) releases it here too; Create calls this.
    virtual void Release() noexcept;

    std::uint8_t* Data() noexcept { return m_pData.get(); }
    const std::uint8_t* Data() const noexcept { return m_pData.get(); }
    // The palette entries, 4 bytes each: blue, green, red, 0.
    std::uint8_t* Palette() noexcept;
    const std::uint8_t* Palette() const noexcept;
    // The first byte of the bottom row.
    std::uint8_t* Bits() noexcept;
    const std::uint8_t* Bits() const noexcept;

    int Width() const noexcept { return m_header.width; }
    int Height() const noexcept { return m_header.height; }
    int Stride() const noexcept { return m_stride; }
    int BitCount() const noexcept { return m_header.bitCount; }
    std::uint16_t ColorCount() const noexcept { return m_colorCount; }
    // stride x height, the bytes of the pixel rows.
    std::size_t ImageSize() const noexcept { return m_header.sizeImage; }
    const DibHeader& Header() const noexcept { return m_header; }

    // Palette entry `index` (taken as a byte) = (blue, green, red, 0), when there is a
    // buffer with a palette and the index is below the palette size.
    void SetPaletteEntry(unsigned index, std::uint8_t red, std::uint8_t green,
                         std::uint8_t blue) noexcept;
    // Moves every palette entry `percent` of the way toward `colour`: each channel c becomes
    // (c x (100 - percent) + k x percent) / 100, k being colour's channel. Above 100 counts
    // as 100, below 0 as 0.
    void Tint(std::uint32_t colour, int percent) noexcept;
    // Every byte of the image, padding included, = index.
    void Fill(std::uint8_t index) noexcept;
    // For 8-bit pictures: the pixel in column x of row y counted from the top = index, when
    // the point lies inside the picture; nothing otherwise.
    void PutPixel(int x, int y, std::uint8_t index) noexcept;

private:
    std::unique_ptr<std::uint8_t[]> m_pData;
    DibHeader m_header;
    int m_stride = 0;
    std::uint16_t m_colorCount = 0;
};

} // namespace lumisect
