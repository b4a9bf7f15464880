/*
 * Keeps a bitmap in one memory block laid out as a packed DIB: header, palette, then pixel rows.
 * Create sizes and allocates the block, and the other methods find their place in it from
 * m_colorCount and m_stride, so these must always match the block. Without a block the accessors
 * return null and the modifying methods do nothing.
 */
#include "tooltip/IndexedBitmapBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace lumisect {

namespace {

// Other depths have no palette, so their pixels follow the header directly.
std::uint16_t PaletteSizeFor(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

constexpr std::size_t kHeaderSize = sizeof(DibHeader);
constexpr std::size_t kPaletteEntrySize = 4;

} // namespace

std::uint8_t* IndexedBitmapBuffer::Create(int width, int height, int bitsPerPixel) {
    // Release is virtual, so a derived class also drops whatever it made from the old picture. A
    // failed Create therefore leaves the buffer empty, not with its former content.
    Release();
    if (width < 0 || height < 0 || bitsPerPixel <= 0 || bitsPerPixel > 32) {
        return nullptr;
    }
    // In 64 bits: ((width x bits + 31) / 32) x 4 cannot overflow there, and the image size
    // must stay within what the header's 32-bit fields and GDI take.
    const std::int64_t stride = (std::int64_t{width} * bitsPerPixel + 31) / 32 * 4;
    // Rows are padded to whole 32-bit units: 5 pixels at 8 bits are 40 bits, which gives a stride
    // of 8 bytes.
    const std::int64_t imageSize = stride * height;
    if (imageSize > std::numeric_limits<std::int32_t>::max()) {
        return nullptr;
    }
    const std::uint16_t colorCount = PaletteSizeFor(bitsPerPixel);
    const std::size_t total =
        kHeaderSize + kPaletteEntrySize * colorCount + static_cast<std::size_t>(imageSize);
    // The palette and pixel bytes are not initialised; the caller has to fill them.
    std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[total]);
    if (!data) {
        return nullptr;
    }

    m_header = DibHeader{};
    m_header.size = static_cast<std::uint32_t>(kHeaderSize);
    m_header.width = width;
    m_header.height = height;
    m_header.planes = 1;
    m_header.bitCount = static_cast<std::uint16_t>(bitsPerPixel);
    m_header.compression = 0;
    m_header.sizeImage = static_cast<std::uint32_t>(imageSize);
    m_stride = static_cast<int>(stride);
    m_colorCount = colorCount;
    // The block needs its own copy of the header because it is read as a complete DIB.
    std::memcpy(data.get(), &m_header, kHeaderSize);
    m_pData = std::move(data);
    return m_pData.get();
}

void IndexedBitmapBuffer::Release() noexcept {
    m_pData.reset();
    m_header = DibHeader{};
    m_stride = 0;
    m_colorCount = 0;
}

std::uint8_t* IndexedBitmapBuffer::Palette() noexcept {
    return m_pData ? m_pData.get() + kHeaderSize : nullptr;
}

const std::uint8_t* IndexedBitmapBuffer::Palette() const noexcept {
    return m_pData ? m_pData.get() + kHeaderSize : nullptr;
}

std::uint8_t* IndexedBitmapBuffer::Bits() noexcept {
    // At 8 bits the pixels start at 40 + 4 x 256 = 1064.
    return m_pData ? m_pData.get() + kHeaderSize + kPaletteEntrySize * m_colorCount : nullptr;
}

const std::uint8_t* IndexedBitmapBuffer::Bits() const noexcept {
    return m_pData ? m_pData.get() + kHeaderSize + kPaletteEntrySize * m_colorCount : nullptr;
}

void IndexedBitmapBuffer::SetPaletteEntry(unsigned index, std::uint8_t red, std::uint8_t green,
                                          std::uint8_t blue) noexcept {
    // The index wraps at 256, so 257 means entry 1; an entry beyond a smaller palette is ignored.
    const unsigned entry = index & 0xFFu;
    if (!m_pData || entry >= m_colorCount) {
        return;
    }
    std::uint8_t* p = Palette() + kPaletteEntrySize * entry;
    // Blue comes first, the byte order of RGBQUAD.
    p[0] = blue;
    p[1] = green;
    p[2] = red;
    p[3] = 0;
}

// Works on the palette as it stands, so repeated calls add up.
void IndexedBitmapBuffer::Tint(std::uint32_t colour, int percent) noexcept {
    if (!m_pData) {
        return;
    }
    const int p = std::clamp(percent, 0, 100);
    const std::uint8_t target[3] = {BlueOf(colour), GreenOf(colour), RedOf(colour)};
    std::uint8_t* entry = Palette();
    for (unsigned i = 0; i < m_colorCount; ++i, entry += kPaletteEntrySize) {
        for (int channel = 0; channel < 3; ++channel) {
            // At 25 percent, 200 moves toward 100 as (200 x 75 + 100 x 25) / 100 = 175; fractions
            // are cut off.
            entry[channel] =
                static_cast<std::uint8_t>((entry[channel] * (100 - p) + target[channel] * p) / 100);
        }
    }
}

void IndexedBitmapBuffer::Fill(std::uint8_t index) noexcept {
    if (m_pData) {
        // Sets whole bytes, row padding included. At 4 bits a byte holds two pixels, so filling
        // with entry 3 takes 0x33.
        std::memset(Bits(), index, ImageSize());
    }
}

void IndexedBitmapBuffer::PutPixel(int x, int y, std::uint8_t index) noexcept {
    if (!m_pData || m_header.bitCount != 8) {
        return;
    }
    if (x < 0 || x >= m_header.width || y < 0 || y >= m_header.height) {
        return;
    }
    // A positive DIB height means the bottom row is stored first: with height 10, y = 0 lies in
    // row 9.
    const std::size_t row = static_cast<std::size_t>(m_header.height - 1 - y);
    Bits()[row * static_cast<std::size_t>(m_stride) + static_cast<std::size_t>(x)] = index;
}

} // namespace lumisect
