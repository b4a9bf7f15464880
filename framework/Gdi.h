// Owners and guards of GDI handles, icons, image lists and device contexts, and the
// conversion of the portable core's colours to GDI's. Each owner deletes its handle once and
// can be moved but not copied; each guard puts back what it changed. They keep the handle they are to release in a member and test it, so a guard that
// was never given one releases nothing.
#pragma once

#include "framework/OwnedHandle.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cstdint>

// One owned GDI object of handle type H, deleted with DeleteObject.
template <class H> using CGdiObject = COwnedHandle<H, &DeleteObject>;

class CPen : public CGdiObject<HPEN> {
public:
    using COwnedHandle::COwnedHandle;
    CPen(int nStyle, int nWidth, COLORREF color) noexcept
        : COwnedHandle(CreatePen(nStyle, nWidth, color)) {}
};

class CBrush : public CGdiObject<HBRUSH> {
public:
    using COwnedHandle::COwnedHandle;
    explicit CBrush(COLORREF color) noexcept : COwnedHandle(CreateSolidBrush(color)) {}
};

class CFont : public CGdiObject<HFONT> {
public:
    using COwnedHandle::COwnedHandle;
    explicit CFont(const LOGFONTW& font) noexcept : COwnedHandle(CreateFontIndirectW(&font)) {}
};

class CBitmap : public CGdiObject<HBITMAP> {
public:
    using COwnedHandle::COwnedHandle;
    // A bitmap in the format of the device context.
    CBitmap(HDC hDC, int nWidth, int nHeight) noexcept
        : COwnedHandle(CreateCompatibleBitmap(hDC, nWidth, nHeight)) {}
};

class CRgn : public CGdiObject<HRGN> {
public:
    using COwnedHandle::COwnedHandle;
    static CRgn Rect(const RECT& rect) noexcept {
        return CRgn(CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom));
    }
    static CRgn RoundRect(const RECT& rect, int nEllipseWidth, int nEllipseHeight) noexcept {
        return CRgn(CreateRoundRectRgn(rect.left, rect.top, rect.right, rect.bottom,
                                       nEllipseWidth, nEllipseHeight));
    }
};

// An icon this program made or loaded (not a shared one of LoadIcon), destroyed with it.
class CIcon : public COwnedHandle<HICON, &DestroyIcon> {
public:
    using COwnedHandle::COwnedHandle;
    // Icon resource nId of the module at cx x cy (0 x 0: the resource's own size); none when
    // the module has no such icon.
    CIcon(HINSTANCE hInstance, WORD nId, int cx, int cy) noexcept
        : COwnedHandle(static_cast<HICON>(
              LoadImageW(hInstance, MAKEINTRESOURCEW(nId), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR))) {}
};

// An image list this program created, destroyed with its bitmaps.
class CImageList : public COwnedHandle<HIMAGELIST, &ImageList_Destroy> {
public:
    using COwnedHandle::COwnedHandle;
    CImageList(int cx, int cy, UINT nFlags, int nInitial, int nGrow) noexcept
        : COwnedHandle(ImageList_Create(cx, cy, nFlags, nInitial, nGrow)) {}
};

// Selects a pen, brush, font or bitmap into a device context and selects the previous one
// back at the end of the scope, so that the object can be deleted after it. Regions are not
// selected this way: SelectObject copies them and returns no handle.
class CSelectObject {
public:
    CSelectObject(HDC hDC, HGDIOBJ hObject) noexcept
        : m_hDC(hDC), m_hPrevious(SelectObject(hDC, hObject)) {}
    ~CSelectObject() {
        if (m_hDC != nullptr && m_hPrevious != nullptr) {
            SelectObject(m_hDC, m_hPrevious);
        }
    }
    CSelectObject(const CSelectObject&) = delete;
    CSelectObject& operator=(const CSelectObject&) = delete;

    HGDIOBJ GetPrevious() const noexcept { return m_hPrevious; }

private:
    HDC m_hDC;
    HGDIOBJ m_hPrevious;
};

// SaveDC at the start of the scope, RestoreDC of that state at its end: modes, colours,
// selected objects, clipping and the mapping come back together.
class CSaveDC {
public:
    explicit CSaveDC(HDC hDC) noexcept : m_hDC(hDC), m_nSaved(SaveDC(hDC)) {}
    ~CSaveDC() {
        if (m_nSaved != 0) {
            RestoreDC(m_hDC, m_nSaved);
        }
    }
    CSaveDC(const CSaveDC&) = delete;
    CSaveDC& operator=(const CSaveDC&) = delete;

private:
    HDC m_hDC;
    int m_nSaved;
};

// BeginPaint ... EndPaint in a WM_PAINT handler.
class CPaintDC {
public:
    explicit CPaintDC(HWND hWnd) noexcept : m_hWnd(hWnd), m_hDC(BeginPaint(hWnd, &m_paint)) {}
    ~CPaintDC() {
        if (m_hDC != nullptr) {
            EndPaint(m_hWnd, &m_paint);
        }
    }
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    HDC Get() const noexcept { return m_hDC; }
    const PAINTSTRUCT& GetPaintStruct() const noexcept { return m_paint; }

private:
    HWND m_hWnd;
    PAINTSTRUCT m_paint{};
    HDC m_hDC;
};

// The device context of a window's client area (GetDC) or of the whole window
// (GetWindowDC), released at the end of the scope.
class CClientDC {
public:
    explicit CClientDC(HWND hWnd) noexcept : m_hWnd(hWnd), m_hDC(GetDC(hWnd)) {}
    ~CClientDC() { Release(); }
    CClientDC(const CClientDC&) = delete;
    CClientDC& operator=(const CClientDC&) = delete;

    HDC Get() const noexcept { return m_hDC; }

protected:
    CClientDC(HWND hWnd, HDC hDC) noexcept : m_hWnd(hWnd), m_hDC(hDC) {}

private:
    void Release() noexcept {
        if (m_hDC != nullptr) {
            ReleaseDC(m_hWnd, m_hDC);
        }
    }

    HWND m_hWnd;
    HDC m_hDC;
};

class CWindowDC : public CClientDC {
public:
    explicit CWindowDC(HWND hWnd) noexcept : CClientDC(hWnd, GetWindowDC(hWnd)) {}
};

// A memory device context compatible with another one (or with the screen for none),
// deleted at the end of the scope. Select a bitmap into it with CSelectObject.
class CMemoryDC {
public:
    explicit CMemoryDC(HDC hCompatible = nullptr) noexcept
        : m_hDC(CreateCompatibleDC(hCompatible)) {}
    ~CMemoryDC() {
        if (m_hDC != nullptr) {
            DeleteDC(m_hDC);
        }
    }
    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;

    HDC Get() const noexcept { return m_hDC; }

private:
    HDC m_hDC;
};

// A device context this program created (CreateDC, or one a common dialog handed over, as
// the print dialog's defaults query does).
using COwnedDC = COwnedHandle<HDC, &DeleteDC>;
// A movable global memory block (the DEVMODE and DEVNAMES a common dialog returns).
using CGlobalMemory = COwnedHandle<HGLOBAL, &GlobalFree>;

// An icon's own width and height: twice its hot spot, which an icon has in its middle; 0 x 0
// for no icon. GetIconInfo hands out copies of the icon's bitmaps, deleted here.
inline SIZE IconOwnSize(HICON hIcon) {
    ICONINFO info{};
    if (hIcon == nullptr || !GetIconInfo(hIcon, &info)) {
        return SIZE{0, 0};
    }
    const CBitmap colour(info.hbmColor);
    const CBitmap mask(info.hbmMask);
    return SIZE{static_cast<LONG>(std::min<DWORD>(info.xHotspot, INT_MAX / 2)) * 2,
                static_cast<LONG>(std::min<DWORD>(info.yHotspot, INT_MAX / 2)) * 2};
}

// The core keeps colours as 0x00BBGGRR, the layout of COLORREF.
constexpr COLORREF ToColorRef(std::uint32_t colour) noexcept {
    return static_cast<COLORREF>(colour);
}
