// CIndexedBitmap: the palettised picture of tooltip/IndexedBitmapBuffer.h drawn through a
// DIB section it makes at the first Draw and keeps, with a memory device context, until the
// next Create or Release.
//
//   Create(width, height, bitsPerPixel), Release(), Bits(), Width(), Height(), Stride(),
//   SetPaletteEntry, Tint, Fill, PutPixel     as IndexedBitmapBuffer
//   Draw(hDC, x, y)                           copies the whole picture to (x, y) of hDC
#pragma once

#include "tooltip/IndexedBitmapBuffer.h"

#include <windows.h>

class CIndexedBitmap : public lumisect::IndexedBitmapBuffer {
public:
    CIndexedBitmap() = default;
    ~CIndexedBitmap() override;

    // Deletes the memory device context and the DIB section, then the buffer.
    void Release() noexcept override;

    // Makes the DIB section from the buffer's header and palette (DIB_RGB_COLORS) if there
    // is none yet, copies the image bytes and the palette into it, selects it into the
    // memory device context (made compatible with hDC at the first call) and copies the
    // whole picture to (x, y) of hDC; the context's previous bitmap is selected back.
    // Returns false and draws nothing without a buffer or when the DIB section cannot be
    // made.
    bool Draw(HDC hDC, int x, int y);

    HBITMAP GetDibSection() const noexcept { return m_hBitmap; }

private:
    HBITMAP m_hBitmap = nullptr;
    HDC m_hDC = nullptr;
    void* m_pBits = nullptr;
};
