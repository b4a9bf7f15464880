#include "result/HyperLink.h"

#include "framework/Gdi.h"

#include <array>
#include <cstddef>
#include <cwchar>

namespace {

constexpr int kCursorSize = 32;
constexpr std::size_t kMaskBytes = kCursorSize * kCursorSize / 8;
constexpr UINT kClassStyle = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;

// The hand: a white hand with a black outline, the index finger pointing up; its tip is the
// hot spot. A run of rows shares its four AND bytes and four XOR bytes; in a byte the most
// significant bit is the leftmost pixel. AND 0 and XOR 0 is black, AND 0 and XOR 1 white,
// AND 1 and XOR 0 transparent.
struct HandRows {
    int nFirst;
    int nLast;
    std::array<BYTE, 4> andBytes;
    std::array<BYTE, 4> xorBytes;
};
constexpr HandRows kHandRows[] = {
    {0, 0, {0xf9, 0xff, 0xff, 0xff}, {0x00, 0x00, 0x00, 0x00}},
    {1, 4, {0xf0, 0xff, 0xff, 0xff}, {0x06, 0x00, 0x00, 0x00}},
    {5, 5, {0xf0, 0x3f, 0xff, 0xff}, {0x06, 0x00, 0x00, 0x00}},
    {6, 6, {0xf0, 0x07, 0xff, 0xff}, {0x06, 0xc0, 0x00, 0x00}},
    {7, 7, {0xf0, 0x01, 0xff, 0xff}, {0x06, 0xd8, 0x00, 0x00}},
    {8, 8, {0xf0, 0x00, 0xff, 0xff}, {0x06, 0xda, 0x00, 0x00}},
    {9, 9, {0x10, 0x00, 0x7f, 0xff}, {0x06, 0xdb, 0x00, 0x00}},
    {10, 10, {0x00, 0x00, 0x7f, 0xff}, {0x67, 0xfb, 0x00, 0x00}},
    {11, 11, {0x00, 0x00, 0x7f, 0xff}, {0x77, 0xff, 0x00, 0x00}},
    {12, 12, {0x80, 0x00, 0x7f, 0xff}, {0x37, 0xff, 0x00, 0x00}},
    {13, 13, {0xc0, 0x00, 0x7f, 0xff}, {0x17, 0xff, 0x00, 0x00}},
    {14, 14, {0xc0, 0x00, 0x7f, 0xff}, {0x1f, 0xff, 0x00, 0x00}},
    {15, 15, {0xe0, 0x00, 0x7f, 0xff}, {0x0f, 0xff, 0x00, 0x00}},
    {16, 16, {0xe0, 0x00, 0xff, 0xff}, {0x0f, 0xfe, 0x00, 0x00}},
    {17, 18, {0xf0, 0x00, 0xff, 0xff}, {0x07, 0xfe, 0x00, 0x00}},
    {19, 20, {0xf8, 0x01, 0xff, 0xff}, {0x03, 0xfc, 0x00, 0x00}},
    {21, 21, {0xf8, 0x01, 0xff, 0xff}, {0x00, 0x00, 0x00, 0x00}},
    {22, 31, {0xff, 0xff, 0xff, 0xff}, {0x00, 0x00, 0x00, 0x00}},
};

HCURSOR CreateHandCursor() noexcept {
    std::array<BYTE, kMaskBytes> andMask{};
    std::array<BYTE, kMaskBytes> xorMask{};
    for (const HandRows& rows : kHandRows) {
        for (int nRow = rows.nFirst; nRow <= rows.nLast; ++nRow) {
            for (std::size_t i = 0; i < 4; ++i) {
                const std::size_t nByte = static_cast<std::size_t>(nRow) * 4 + i;
                andMask[nByte] = rows.andBytes[i];
                xorMask[nByte] = rows.xorBytes[i];
            }
        }
    }
    return CreateCursor(GetModuleHandleW(nullptr), CHyperLink::kCursorHotSpotX,
                        CHyperLink::kCursorHotSpotY, kCursorSize, kCursorSize, andMask.data(),
                        xorMask.data());
}

// Made with the first registration of the class and never destroyed: the class draws every
// link's cursor with it for the rest of the process.
HCURSOR g_hHandCursor = nullptr;

CHyperLink* LinkOf(HWND hWnd) noexcept {
    return reinterpret_cast<CHyperLink*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
}

} // namespace

CHyperLink::~CHyperLink() {
    if (m_hWndLink != nullptr && IsWindow(m_hWndLink) && LinkOf(m_hWndLink) == this) {
        SetWindowLongPtrW(m_hWndLink, GWLP_USERDATA, 0);
    }
}

bool CHyperLink::RegisterWindowClass() noexcept {
    if (g_hHandCursor == nullptr) {
        g_hHandCursor = CreateHandCursor();
    }
    return CWindow::RegisterWindowClass(
        kClassName, kClassStyle, g_hHandCursor, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)),
        LoadIconW(nullptr, IDI_APPLICATION), &CHyperLink::LinkWindowProc);
}

HCURSOR CHyperLink::GetHandCursor() noexcept {
    return g_hHandCursor;
}

bool CHyperLink::ReplaceStatic(HWND hStatic) {
    if (hStatic == nullptr || m_hWndLink != nullptr) {
        return false;
    }
    m_static.Attach(hStatic);
    const RECT rect = m_static.GetRectInParent();
    m_nWidth = rect.right - rect.left;
    m_nHeight = rect.bottom - rect.top;
    m_dwStyle = m_static.GetStyle();
    if (!RegisterWindowClass()) {
        return false;
    }
    GetWindowTextW(hStatic, m_szText, kMaxTextChars + 1);

    const HWND hWndLink = CreateWindowExW(0, kClassName, m_szText, m_dwStyle, rect.left, rect.top,
                                          m_nWidth, m_nHeight, m_static.GetParent(), nullptr,
                                          GetModuleHandleW(nullptr), nullptr);
    if (hWndLink == nullptr) {
        return false;
    }
    m_hWndLink = hWndLink;
    m_static.Show(SW_HIDE);
    SetWindowLongPtrW(hWndLink, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

LRESULT CALLBACK CHyperLink::LinkWindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    CHyperLink* const pLink = LinkOf(hWnd);
    if (pLink == nullptr) {
        return DefWindowProcW(hWnd, nMsg, wParam, lParam);
    }
    switch (nMsg) {
    case WM_PAINT:
        pLink->OnPaint();
        return 0;
    case WM_MOUSEMOVE:
        pLink->OnMouseMove(lParam);
        return 0;
    case WM_CAPTURECHANGED:
        pLink->OnCaptureChanged();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        pLink->PostClick();
        return 0;
    case WM_NCDESTROY:
        // The window's last message: the object no longer has a link window.
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        pLink->m_hWndLink = nullptr;
        return DefWindowProcW(hWnd, nMsg, wParam, lParam);
    default:
        return DefWindowProcW(hWnd, nMsg, wParam, lParam);
    }
}

void CHyperLink::OnPaint() {
    const CPaintDC paint(m_hWndLink);
    if (paint.Get() != nullptr) {
        DrawLinkText(paint.Get(), kNormalColour);
    }
}

void CHyperLink::OnMouseMove(LPARAM lParam) {
    const HWND hCapture = GetCapture();
    if (hCapture == nullptr) {
        // The mouse has come onto the link: it is hot until the mouse leaves it.
        SetCapture(m_hWndLink);
        const CClientDC client(m_hWndLink);
        if (client.Get() != nullptr) {
            DrawLinkText(client.Get(), kHotColour);
        }
        return;
    }
    if (hCapture != m_hWndLink) {
        return; // another window of ours holds the mouse: not ours to let go
    }
    // Read unsigned, a point left of or above the window is a large number and so outside
    // too. The width and the height themselves are the first pixels outside.
    const UINT x = LOWORD(lParam);
    const UINT y = HIWORD(lParam);
    if (x >= static_cast<UINT>(m_nWidth) || y >= static_cast<UINT>(m_nHeight)) {
        ReleaseCapture();
    }
}

void CHyperLink::OnCaptureChanged() {
    // Back to blue: the whole link paints again.
    InvalidateRect(m_hWndLink, nullptr, TRUE);
}

void CHyperLink::PostClick() const {
    const int nId = m_static.GetDlgCtrlID();
    PostMessageW(m_static.GetParent(), WM_COMMAND, MAKEWPARAM(nId, 0),
                 reinterpret_cast<LPARAM>(m_static.GetHwnd()));
}

int CHyperLink::TextLength() const noexcept {
    return static_cast<int>(std::wcslen(m_szText));
}

void CHyperLink::DrawLinkText(HDC hDC, COLORREF colour) const {
    // The static's font, underlined.
    LOGFONTW logFont{};
    HFONT hStaticFont = m_static.GetFont();
    if (hStaticFont == nullptr) {
        hStaticFont = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    }
    GetObjectW(hStaticFont, sizeof logFont, &logFont);
    logFont.lfUnderline = TRUE;
    const CFont underlined(logFont);
    const CSelectObject selectFont(hDC, underlined.Get());
    SetTextColor(hDC, colour);
    SetBkMode(hDC, TRANSPARENT);

    // Centred in the link whatever the static's own alignment.
    const int nLength = TextLength();
    SIZE size{};
    GetTextExtentPoint32W(hDC, m_szText, nLength, &size);
    TextOutW(hDC, (m_nWidth - size.cx) / 2, (m_nHeight - size.cy) / 2, m_szText, nLength);
}
