/*
 * Shows the memory buffer of the base class on a device context through a DIB section that is
 * created on demand and then reused. The buffer stays the master copy: every Draw copies its
 * pixels and palette into the section again, so changes made in between appear.
 */
#include "tooltip/IndexedBitmap.h"

#include <cstddef>
#include <cstring>

// Draw hands the buffer to GDI as a BITMAPINFO by a cast, which works only while both headers have
// the same layout.
static_assert(sizeof(lumisect::DibHeader) == sizeof(BITMAPINFOHEADER));
static_assert(offsetof(lumisect::DibHeader, bitCount) == offsetof(BITMAPINFOHEADER, biBitCount));
static_assert(offsetof(lumisect::DibHeader, sizeImage) == offsetof(BITMAPINFOHEADER, biSizeImage));
static_assert(offsetof(lumisect::DibHeader, clrImportant) ==
              offsetof(BITMAPINFOHEADER, biClrImportant));

CIndexedBitmap::~CIndexedBitmap() {
    // The base destructor could not reach this override, so the GDI handles must be released here.
    Release();
}

void CIndexedBitmap::Release() noexcept {
    if (m_hDC != nullptr) {
        DeleteDC(m_hDC);
        m_hDC = nullptr;
    }
    if (m_hBitmap != nullptr) {
        DeleteObject(m_hBitmap);
        m_hBitmap = nullptr;
    }
    m_pBits = nullptr;
    IndexedBitmapBuffer::Release();
}

bool CIndexedBitmap::Draw(HDC hDC, int x, int y) {
    if (Data() == nullptr) {
        return false;
    }
    if (m_hBitmap == nullptr) {
        m_hBitmap = CreateDIBSection(hDC, reinterpret_cast<const BITMAPINFO*>(Data()),
                                     DIB_RGB_COLORS, &m_pBits, nullptr, 0);
        // Past this block a non-null m_hBitmap always comes with a valid m_pBits, which later
        // calls rely on.
        if (m_hBitmap == nullptr || m_pBits == nullptr) {
            if (m_hBitmap != nullptr) {
                DeleteObject(m_hBitmap);
                m_hBitmap = nullptr;
            }
            m_pBits = nullptr;
            return false;
        }
    }
    std::memcpy(m_pBits, Bits(), ImageSize());
    if (m_hDC == nullptr) {
        m_hDC = CreateCompatibleDC(hDC);
        if (m_hDC == nullptr) {
            return false;
        }
    }
    // SetDIBColorTable acts on the section selected into the context, so selecting comes first.
    const HGDIOBJ hPrevious = SelectObject(m_hDC, m_hBitmap);
    // The palette as it is now: it may have changed since the DIB section was made.
    if (ColorCount() != 0) {
        SetDIBColorTable(m_hDC, 0, ColorCount(), reinterpret_cast<const RGBQUAD*>(Palette()));
    }
    BitBlt(hDC, x, y, Width(), Height(), m_hDC, 0, 0, SRCCOPY);
    SelectObject(m_hDC, hPrevious);
    return true;
}
