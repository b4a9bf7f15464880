/*
 * Shows one tip at a time for a list of registered tools, driven by the messages the owner relays
 * and by two window timers. RelayEvent and OnTimer pass events to m_timing, which calls back
 * through host methods such as SelectTool, ShowTip and HideTip. SelectTool copies the tool into
 * m_current; ShowTip completes, measures and places that copy, and OnPaint draws it from the sizes
 * and regions kept in members. Create has to succeed before a timer can start. m_tools and
 * m_loadedIcons run in parallel, so a change to one must keep the other in step.
 */
#include "tooltip/RichToolTip.h"

#include "tooltip/Background.h"
#include "tooltip/Balloon.h"
#include "tooltip/GdiMarkupCanvas.h"

#include <algorithm>
#include <cstdint>
#include <utility>

using lumisect::RTT_DISABLED_WINDOWS;
using lumisect::RTT_ICON_BOTTOM;
using lumisect::RTT_ICON_MIDDLE;
using lumisect::RTT_SHADOW;
using lumisect::RTT_TEXT_BOTTOM;
using lumisect::RTT_TEXT_MIDDLE;
using lumisect::RTT_WHEN_INACTIVE;

namespace {

// The textures are moved this far toward background colour 1.
constexpr int kFillTintPercent = 5;

// Counts a rectangle with zero or negative width or height as empty, so a client area of one
// pixel, less its last column and row, is not painted.
bool IsEmptyRect(const RECT& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

// Double-clicks are listed beside presses because the second press of a pair arrives as a
// double-click message instead. Releases and wheel turns leave the tip alone.
bool HidesTip(UINT nMsg) {
    switch (nMsg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

} // namespace

// The regions start as real but empty ones, so a handle exists for them before the first tip is
// placed.
CRichToolTip::CRichToolTip() {
    m_colors = DefaultMarkupColoursFromSystem();
    m_tipRgn.Reset(CreateRectRgn(0, 0, 0, 0));
    m_shadowRgn.Reset(CreateRectRgn(0, 0, 0, 0));
    SetSystemTipFont();
}

// The icons go with their owners; the window goes with CWindow's destructor, and its timers
// with it.
CRichToolTip::~CRichToolTip() = default;

// Keeps the raw pointer, so the parent object must outlive its use here. It is stored even when
// creation fails. A font or metrics set before this call are overwritten by the standard ones.
bool CRichToolTip::Create(CWindow* pParentWnd, bool bBalloonMetrics) {
    m_pParentWnd = pParentWnd;
    const HWND hParent = pParentWnd != nullptr ? pParentWnd->GetHwnd() : nullptr;
    // Registering again once the class is there only checks that it is ours.
    if (!RegisterWindowClass(kClassName, CS_SAVEBITS, LoadCursorW(nullptr, IDC_ARROW), nullptr) ||
        !CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, RECT{}, hParent,
                  0)) {
        return false;
    }
    SetSystemTipFont();
    SetStandardMetrics(bBalloonMetrics);
    return true;
}

// OnMessage sends the tip window's own mouse messages through here too, so an override sees those
// as well as the owner's.
bool CRichToolTip::PreTranslateMessage(MSG& msg) {
    RelayEvent(&msg);
    return false;
}

// ---------------------------------------------------------------------------------------
// Tools

void CRichToolTip::AddTool(CWindow* pWnd, const std::wstring& text, UINT nIconId, int cx, int cy,
                           const RECT* pRect, UINT nToolId) {
    CIcon icon;
    if (nIconId != 0) {
        icon = CIcon(GetModuleHandleW(nullptr), static_cast<WORD>(nIconId), cx, cy);
    }
    // The record takes the bare handle while ownership goes into the slot of the same index.
    // AddToolRecord has already emptied or appended that slot.
    const std::size_t n = AddToolRecord(pWnd, text, icon.Get(), pRect, nToolId);
    m_loadedIcons[n] = std::move(icon);
}

void CRichToolTip::AddTool(CWindow* pWnd, const std::wstring& text, HICON hIcon, const RECT* pRect,
                           UINT nToolId) {
    AddToolRecord(pWnd, text, hIcon, pRect, nToolId);
}

// Keeps one record for each pair of window and rectangle. A replaced tool keeps its index but
// loses the settings made for it, because the new record starts with an empty mask. EqualRect
// compares all four edges, so two different empty rectangles count as two tools.
std::size_t CRichToolTip::AddToolRecord(CWindow* pWnd, const std::wstring& text, HICON hIcon,
                                        const RECT* pRect, UINT nToolId) {
    TipTool tool;
    tool.hWnd = pWnd != nullptr ? pWnd->GetHwnd() : nullptr;
    tool.toolId = nToolId;
    tool.rect = pRect != nullptr ? *pRect : RECT{};
    tool.hIcon = hIcon;
    tool.text = text;
    tool.mask = 0;
    for (std::size_t n = 0; n < m_tools.size(); ++n) {
        if (m_tools[n].hWnd == tool.hWnd && EqualRect(&m_tools[n].rect, &tool.rect) != FALSE) {
            ReleaseLoadedIcon(std::move(m_loadedIcons[n]));
            m_tools[n] = std::move(tool);
            return n;
        }
    }
    m_tools.push_back(std::move(tool));
    // An empty owner is added with every new tool, so that one index serves both lists.
    m_loadedIcons.emplace_back();
    return m_tools.size() - 1;
}

// m_current is a copy and stays as it is, so a visible tip can still be repainted after its tool
// is gone.
void CRichToolTip::DeleteAllTools() {
    for (CIcon& icon : m_loadedIcons) {
        ReleaseLoadedIcon(std::move(icon));
    }
    m_tools.clear();
    m_loadedIcons.clear();
}

bool CRichToolTip::GetToolRecord(int nTool, TipTool& tool) const {
    if (!IsValidTool(nTool)) {
        return false;
    }
    tool = m_tools[static_cast<std::size_t>(nTool)];
    return true;
}

// Replaces the whole record, mask included. Reading a record, changing its text and writing it
// back keeps the loaded icon, since the handle is still the same. A different handle put in here
// stays the caller's to destroy.
void CRichToolTip::SetToolRecord(int nTool, const TipTool& tool) {
    if (!IsValidTool(nTool)) {
        return;
    }
    const auto n = static_cast<std::size_t>(nTool);
    // A record that no longer shows the icon loaded for the tool lets it go.
    if (m_loadedIcons[n] && m_loadedIcons[n].Get() != tool.hIcon) {
        ReleaseLoadedIcon(std::move(m_loadedIcons[n]));
    }
    m_tools[n] = tool;
}

// Takes the icon by value: unless it is moved to the retired list, it is destroyed on return.
// Destroying one that m_current still names would leave DrawTip with a dead handle.
void CRichToolTip::ReleaseLoadedIcon(CIcon icon) {
    // The tip waiting or shown has its own copy of the record; the icon lives until that
    // copy is replaced.
    if (icon && icon.Get() == m_current.hIcon) {
        m_retiredIcons.push_back(std::move(icon));
    }
}

// Works in two steps: find the window under the point, then look for a tool of that window whose
// area holds the point. A window of another program lying on top is found first, so tools beneath
// it are not hit.
int CRichToolTip::FindToolAtPoint(POINT point) {
    if (m_pParentWnd == nullptr || !m_pParentWnd->IsWindow()) {
        return -1;
    }
    const HWND hParent = m_pParentWnd->GetHwnd();
    POINT screen = point;
    ClientToScreen(hParent, &screen);
    HWND hWnd = WindowFromPoint(screen);
    if (hWnd == hParent) {
        // The system passes over disabled windows; a disabled child counts only when asked.
        UINT nFlags = CWP_SKIPINVISIBLE;
        if ((m_defaults.tipStyle & RTT_DISABLED_WINDOWS) == 0) {
            nFlags |= CWP_SKIPDISABLED;
        }
        // Looks at direct children only. It returns the parent itself where no child matches, and
        // null outside the parent's client area, which is taken as the parent too.
        const HWND hChild = ChildWindowFromPointEx(hParent, point, nFlags);
        hWnd = hChild != nullptr ? hChild : hParent;
    }
    if (hWnd == nullptr) {
        return -1;
    }
    POINT inWindow = point;
    // Tool rectangles are in their own window's coordinates. For a child whose client area starts
    // at (100, 50) in the parent, the point (120, 80) becomes (20, 30).
    MapWindowPoints(hParent, hWnd, &inWindow, 1);
    std::vector<lumisect::TipToolArea> areas;
    areas.reserve(m_tools.size());
    // The areas are built in the order of m_tools, so an index into one is an index into the
    // other.
    for (const TipTool& tool : m_tools) {
        areas.push_back({reinterpret_cast<std::uintptr_t>(tool.hWnd),
                         {tool.rect.left, tool.rect.top, tool.rect.right, tool.rect.bottom}});
    }
    return lumisect::FindToolIndex(areas, reinterpret_cast<std::uintptr_t>(hWnd),
                                   {inWindow.x, inWindow.y});
}

// ---------------------------------------------------------------------------------------
// Relayed messages and timers

void CRichToolTip::RelayEvent(const MSG* pMsg) {
    if (pMsg == nullptr) {
        return;
    }
    if (HidesTip(pMsg->message)) {
        m_timing.OnKeyOrButton(*this);
    } else if (pMsg->message == WM_MOUSEMOVE) {
        m_timing.OnMouseMove(*this, {pMsg->pt.x, pMsg->pt.y},
                             (m_defaults.tipStyle & RTT_WHEN_INACTIVE) != 0);
        // Comes after OnMouseMove because that call may just have made a tool pending, and
        // IsWatchedWindow accepts a window only while a tip waits or is up.
        WatchForLeave(pMsg->hwnd);
    } else if (pMsg->message == WM_MOUSELEAVE) {
        OnMouseLeft(pMsg->hwnd);
    }
}

// m_current keeps the last tool after its tip has gone, hence the check that the timing is
// engaged. The null check stops a missing window from matching a tool or tip without a handle.
bool CRichToolTip::IsWatchedWindow(HWND hWnd) const {
    return m_timing.IsEngaged() && hWnd != nullptr &&
           (hWnd == m_current.hWnd || hWnd == GetHwnd());
}

// The system drops the request once it has sent WM_MOUSELEAVE, so it is made again with each
// relayed move; repeating it for the same window does no harm.
void CRichToolTip::WatchForLeave(HWND hWnd) {
    if (!IsWatchedWindow(hWnd)) {
        return;
    }
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = hWnd;
    TrackMouseEvent(&track);
}

void CRichToolTip::OnMouseLeft(HWND hWnd) {
    if (!IsWatchedWindow(hWnd)) {
        return;
    }
    // From the tool onto the tip, or from the tip back onto the tool: the moves relayed
    // there decide, as they do for any move.
    POINT cursor{};
    // Asks for the cursor's present place, since WM_MOUSELEAVE carries no position.
    GetCursorPos(&cursor);
    const HWND hUnder = WindowFromPoint(cursor);
    if (hUnder == m_current.hWnd || (hUnder != nullptr && hUnder == GetHwnd())) {
        return;
    }
    m_timing.OnMouseLeave(*this);
}

void CRichToolTip::StartShow(int nTool, bool bDelayed) {
    m_timing.StartShow(*this, nTool, bDelayed);
}

// A window timer repeats until it is killed, and this class kills its two only in HideTipWindow
// and OnDestroy. Other timer ids are reported as not handled.
bool CRichToolTip::OnTimer(UINT_PTR nId) {
    if (nId == kShowTimer) {
        m_timing.OnShowTimer(*this);
        return true;
    }
    if (nId == kTimeoutTimer) {
        m_timing.OnTimeoutTimer(*this);
        return true;
    }
    return false;
}

// The timing works in screen coordinates and FindToolAtPoint in the parent's client coordinates,
// so the point is converted here. Without a live parent there is no tool.
int CRichToolTip::ToolAt(lumisect::TipPoint screen) {
    if (m_pParentWnd == nullptr || !m_pParentWnd->IsWindow()) {
        return -1;
    }
    POINT point{screen.x, screen.y};
    ScreenToClient(m_pParentWnd->GetHwnd(), &point);
    return FindToolAtPoint(point);
}

lumisect::TipPoint CRichToolTip::CursorPosition() {
    POINT cursor{};
    GetCursorPos(&cursor);
    return {cursor.x, cursor.y};
}

// GetActiveWindow sees only windows of the calling thread's queue, so it gives null while another
// application is in front.
bool CRichToolTip::IsApplicationActive() {
    return GetActiveWindow() != nullptr;
}

bool CRichToolTip::IsTipVisible() {
    return IsWindow() && IsVisible();
}

// The visibility test also rules out a missing window, whose null handle would equal the null that
// WindowFromPoint gives over no window.
bool CRichToolTip::IsCursorOverTip() {
    if (!IsTipVisible()) {
        return false;
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    return WindowFromPoint(cursor) == GetHwnd();
}

void CRichToolTip::SelectTool(int nTool) {
    if (!IsValidTool(nTool)) {
        return;
    }
    // A copy, so later changes to the tool list don't touch the tip in progress. ShowTip also
    // writes defaults into it, and the registered tool must not receive those, or it would stop
    // following later changes of the defaults.
    m_current = m_tools[static_cast<std::size_t>(nTool)];
    // Icons of removed tools that the previous copy showed are no one's now.
    m_retiredIcons.clear();
}

// Without a window (Create failed or not called) there is no timer: a timer without one
// would fire for the thread instead.
void CRichToolTip::StartShowTimer(int nMilliseconds) {
    if (IsWindow()) {
        SetTimer(kShowTimer, static_cast<UINT>(nMilliseconds));
    }
}

void CRichToolTip::StartTimeoutTimer(int nMilliseconds) {
    if (IsWindow()) {
        SetTimer(kTimeoutTimer, static_cast<UINT>(nMilliseconds));
    }
}

// Stops both timers even when nothing is visible yet: that is how a waiting tip is called off.
// Without a window no timer was started.
void CRichToolTip::HideTipWindow() {
    if (!IsWindow()) {
        return;
    }
    KillTimer(kShowTimer);
    KillTimer(kTimeoutTimer);
    Show(SW_HIDE);
}

// ---------------------------------------------------------------------------------------
// Showing a tip

void CRichToolTip::ShowTip(POINT c) {
    // The background colours are read from the colour table at each show, so a change by
    // SetColorSlot reaches the next tip.
    lumisect::TipSettings defaults = m_defaults;
    defaults.bkColors = {m_colors[lumisect::kBackColourSlot], m_colors[lumisect::kBackColour2Slot],
                         m_colors[lumisect::kBackColour3Slot]};
    lumisect::FillInDefaults(m_current, defaults);
    // Sent after the defaults are filled in, so the receiver sees the final settings, and before
    // measuring, so that its changes count.
    SendShowNotification(c);
    // Tested after the notification: a receiver can supply the text of an empty tool, or suppress
    // the tip by clearing both text and icon.
    if (m_current.hIcon == nullptr && m_current.text.empty()) {
        return;
    }

    // Only the size matters: the text is measured from the window's present corner.
    {
        const CMemoryDC measureDC;
        const RECT rcWindow = GetWindowRect();
        m_textSize = RenderMarkup(measureDC.Get(),
                                  RECT{rcWindow.left, rcWindow.top, rcWindow.left, rcWindow.top},
                                  m_current.text, true);
    }
    m_iconSize = IconOwnSize(m_current.hIcon);

    // Adds up the window size. With text 100 x 20, an icon 16 x 16, metrics 2, 3 and 7 at 10, 5
    // and 15, and metrics 4 and 5 at 4, the content is 126 x 20, margins and pointer band make it
    // 146 x 45, and a shadow 150 x 49. The gap between icon and text is left out when the text has
    // no width.
    int w = m_textSize.cx;
    int h = m_textSize.cy;
    if (m_iconSize.cx != 0 || m_iconSize.cy != 0) {
        w = m_textSize.cx + m_iconSize.cx + (m_textSize.cx != 0 ? m_metrics[2] : 0);
        h = std::max(m_textSize.cy, m_iconSize.cy);
    }
    // The pointer's band is kept whether or not the pointer is drawn.
    w += 2 * m_metrics[2];
    h += 2 * m_metrics[3] + m_metrics[7];
    if ((m_current.tipStyle & RTT_SHADOW) != 0) {
        w += m_metrics[4];
        h += m_metrics[5];
    }
    // The texture must be ready before PlaceAndShape shows the window, because painting reads it.
    if (lumisect::IsTextureFill(m_current.fill)) {
        PrepareFill(RECT{0, 0, w, h}, m_current.fill, m_current.grain, kFillTintPercent,
                    m_current.bkColors[0]);
    }
    PlaceAndShape(c, w, h);
}

// The receiver works on a copy of the tip, which then becomes m_current. SendMessageW returns only
// when the receiver is done, so the pointers to locals hold during the call and must not be kept.
// The cursor is a copy as well: writing to it does not move the tip.
void CRichToolTip::SendShowNotification(POINT c) {
    if (m_hNotifyWnd == nullptr) {
        return;
    }
    TipTool tip = m_current;
    if (m_pParentWnd != nullptr && tip.hWnd != nullptr) {
        // Maps the two corners. For a tool window starting at (100, 50) in the parent, the
        // rectangle 0, 0, 20, 10 is sent as 100, 50, 120, 60.
        MapWindowPoints(tip.hWnd, m_pParentWnd->GetHwnd(), reinterpret_cast<POINT*>(&tip.rect), 2);
    }
    POINT cursor = c;
    RichTipNotify notify{};
    notify.hdr.hwndFrom = GetHwnd();
    notify.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    notify.hdr.code = kRichTipShowNotification;
    notify.pCursor = &cursor;
    notify.pTool = &tip;
    SendMessageW(m_hNotifyWnd, WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
    // Puts the rectangle back into the tool window's coordinates; the mapped one served only the
    // receiver.
    tip.rect = m_current.rect;
    m_current = std::move(tip);
}

// ---------------------------------------------------------------------------------------
// Painting

bool CRichToolTip::OnMessage(UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (nMsg == WM_ERASEBKGND) {
        // The screen under the window stays: the paint buffer starts as a copy of it.
        result = 0;
        return true;
    }
    if (nMsg == WM_MOUSEMOVE || nMsg == WM_MOUSELEAVE || HidesTip(nMsg)) {
        // What happens over the tip window itself is relayed as well: the cursor may rest
        // on the tip (RTS_STAY_OVER_TIP) and leave it from there, and a click on it hides it.
        MSG msg{};
        msg.hwnd = GetHwnd();
        msg.message = nMsg;
        msg.wParam = wParam;
        msg.lParam = lParam;
        msg.time = static_cast<DWORD>(GetMessageTime());
        const DWORD dwPos = GetMessagePos();
        // The halves are signed: on a monitor left of the primary one x is negative, and 65526 has
        // to be read as -10.
        msg.pt = POINT{static_cast<short>(LOWORD(dwPos)), static_cast<short>(HIWORD(dwPos))};
        // The result is not used, so the message still goes on to the base class below.
        PreTranslateMessage(msg);
    }
    return CWindow::OnMessage(nMsg, wParam, lParam, result);
}

bool CRichToolTip::OnPaint() {
    // Constructed before any early return: it marks the window as painted, and without that the
    // system would keep sending WM_PAINT.
    const CPaintDC paint(GetHwnd());
    // A tip that was waiting is the one shown from its first paint on. Later paints (the tip
    // uncovered) draw the same tip again.
    const bool bFirst = m_timing.OnPaint(GetToolCount());
    // The first paint draws whatever the visibility says; later ones stop here when the window is
    // hidden.
    if (!bFirst && !IsVisible()) {
        return true;
    }
    const RECT rcClient = GetClientRect();
    const RECT r{0, 0, rcClient.right - 1, rcClient.bottom - 1};
    if (IsEmptyRect(r)) {
        return true;
    }
    const CMemoryDC buffer(paint.Get());
    CBitmap bitmap(paint.Get(), r.right, r.bottom);
    // Declared last and so destroyed first: the bitmap has to leave the context before either of
    // them is deleted.
    const CSelectObject selected(buffer.Get(), bitmap.Get());
    {
        // What lies under the window now: the shadow darkens it, the balloon covers it.
        const RECT rcWindow = GetWindowRect();
        // A context for no window covers the whole screen, so the window's screen corner is the
        // source point of the copy.
        const CClientDC screen(nullptr);
        BitBlt(buffer.Get(), 0, 0, r.right, r.bottom, screen.Get(), rcWindow.left, rcWindow.top,
               SRCCOPY);
    }
    DrawTip(buffer.Get(), r);
    // The finished tip reaches the window in one copy, so no half-drawn state is seen.
    BitBlt(paint.Get(), 0, 0, r.right, r.bottom, buffer.Get(), 0, 0, SRCCOPY);
    return true;
}

void CRichToolTip::DrawTip(HDC hDC, RECT r) {
    // Restores the clipping region and background mode for the caller on return.
    const CSaveDC saved(hDC);
    SetBkMode(hDC, TRANSPARENT);
    // The shadow is drawn before clipping is set, since it reaches beyond the balloon. Taking
    // metrics 4 and 5 off undoes what ShowTip added for it.
    if ((m_current.tipStyle & RTT_SHADOW) != 0) {
        DrawShadow(hDC);
        r.right -= m_metrics[4];
        r.bottom -= m_metrics[5];
    }
    // The background is filled as a rectangle, and this clipping gives it the balloon's outline.
    // The frame follows the fill, which would otherwise cover it.
    SelectClipRgn(hDC, m_tipRgn.Get());
    FillBackground(hDC, r);
    {
        const CBrush frame(m_colors[lumisect::kBorderColourSlot]);
        FrameRgn(hDC, m_tipRgn.Get(), frame.Get(), m_metrics[9], m_metrics[10]);
    }

    // Narrows r to the content. With margins 10 and 5 and a band of 15, a balloon of 140 x 60
    // leaves 10 to 130 across, and 5 to 40 down when the band is at the bottom or 20 to 55 when it
    // is at the top. The side used is the one placement reported, which may differ from the one
    // asked for.
    r.left += m_metrics[2];
    r.right -= m_metrics[2];
    r.top += m_metrics[3];
    r.bottom -= m_metrics[3];
    if (lumisect::IsUpSide(m_usedSide)) {
        r.bottom -= m_metrics[7];
    } else {
        r.top += m_metrics[7];
    }

    if (m_current.hIcon != nullptr) {
        // The icon stands at the top unless a style moves it; middle wins over bottom if both are
        // set. Between 5 and 45 an icon 16 high is centred at 5 + (45 - 16 - 5) / 2 = 17.
        int y = r.top;
        if ((m_current.tipStyle & RTT_ICON_MIDDLE) != 0) {
            y = r.top + (r.bottom - m_iconSize.cy - r.top) / 2;
        } else if ((m_current.tipStyle & RTT_ICON_BOTTOM) != 0) {
            y = r.bottom - m_iconSize.cy;
        }
        DrawIconEx(hDC, r.left, y, m_current.hIcon, m_iconSize.cx, m_iconSize.cy, 0, nullptr,
                   DI_NORMAL);
        // The text starts one gap after the icon, the same gap ShowTip counted in the width.
        r.left += m_iconSize.cx + m_metrics[2];
    }

    // Only the top edge moves, by the height measured in ShowTip. For the text, bottom wins over
    // middle if both are set.
    if ((m_current.tipStyle & RTT_TEXT_BOTTOM) != 0) {
        r.top = r.bottom - m_textSize.cy;
    } else if ((m_current.tipStyle & RTT_TEXT_MIDDLE) != 0) {
        r.top += (r.bottom - m_textSize.cy - r.top) / 2;
    }
    RenderMarkup(hDC, r, m_current.text, false);
}

// Lets the default handling run first, then hides the tip and stops its timers.
bool CRichToolTip::OnKillFocus(HWND) {
    Default();
    HideTipWindow();
    return true;
}

void CRichToolTip::OnDestroy() {
    KillTimer(kShowTimer);
    KillTimer(kTimeoutTimer);
}

// ---------------------------------------------------------------------------------------
// The mark-up layout, the balloon and the backgrounds

SIZE CRichToolTip::RenderMarkup(HDC hDC, const RECT& rect, const std::wstring& text,
                                bool bMeasure) {
    // Measuring and drawing both come through here with the same members, so the sizes agree as
    // long as the font stays the same. A font set while a tip is up would be drawn into the space
    // measured for the old one.
    return RenderMarkupOnDC(hDC, rect, text, bMeasure, m_logFont, m_colors, m_lineWidths,
                            m_lineHeights, m_imageList, m_namedImages);
}

// Places the window, shows it and gives it the balloon (body and pointer) united with its
// shadow; m_tipRgn and m_shadowRgn keep the two for painting.
void CRichToolTip::PlaceAndShape(POINT c, int w, int h) {
    const lumisect::BalloonPlacement placement = PlaceAndShapeBalloon(
        GetHwnd(), c, w, h, m_current.side, m_current.tipStyle, m_metrics, m_tipRgn, m_shadowRgn);
    m_usedSide = placement.usedSide;
}

void CRichToolTip::DrawShadow(HDC hDC) {
    DrawBalloonShadow(hDC, m_shadowRgn.Get(), m_colors[lumisect::kShadowColourSlot]);
}

// The leading :: is needed: name lookup would otherwise stop at this member, which takes other
// arguments.
void CRichToolTip::PrepareFill(const RECT& rect, unsigned fill, unsigned grain, int nTintPercent,
                               COLORREF color1) {
    ::PrepareFill(
        m_fillPicture, rect, fill, grain, nTintPercent, color1,
        BackgroundColoursOf(m_current.bkColors[0], m_current.bkColors[1], m_current.bkColors[2]));
}

// The picture matters for texture fills only; ShowTip doesn't refresh it for other fills, so it
// may then still hold an earlier tip's texture.
void CRichToolTip::FillBackground(HDC hDC, const RECT& r) {
    ::FillBackground(
        hDC, r, m_current.fill,
        BackgroundColoursOf(m_current.bkColors[0], m_current.bkColors[1], m_current.bkColors[2]),
        m_fillPicture);
}

// ---------------------------------------------------------------------------------------
// Settings

lumisect::TipSettings* CRichToolTip::ToolSettings(int nTool) {
    // The pointer goes into the vector and is good only until the tool list changes; the setters
    // use it at once.
    return IsValidTool(nTool) ? &m_tools[static_cast<std::size_t>(nTool)] : nullptr;
}

// Like the other setters, changes the stored settings and not m_current, so a tip already selected
// keeps its style.
void CRichToolTip::SetTipStyle(unsigned flags, int nTool) {
    lumisect::SetTipStyle(m_defaults, ToolSettings(nTool), flags);
}

void CRichToolTip::ModifyTipStyle(unsigned add, unsigned remove, int nTool) {
    lumisect::ModifyTipStyle(m_defaults, ToolSettings(nTool), add, remove);
}

void CRichToolTip::SetFill(unsigned fill, unsigned grain, int nTool) {
    lumisect::SetFill(m_defaults, ToolSettings(nTool), fill, grain);
}

void CRichToolTip::SetSide(unsigned side, int nTool) {
    lumisect::SetSide(m_defaults, ToolSettings(nTool), side);
}

void CRichToolTip::SetShowFlags(unsigned flags, int nTool) {
    lumisect::SetShowFlags(m_defaults, ToolSettings(nTool), flags);
}

// Sets the time for timers started later; one already running keeps its old time.
void CRichToolTip::SetDelayTime(DWORD dwKind, int nMilliseconds) {
    if (dwKind == TTDT_AUTOPOP) {
        m_timing.m_autoPopTime = nMilliseconds;
    } else if (dwKind == TTDT_INITIAL) {
        m_timing.m_initialTime = nMilliseconds;
    }
}

void CRichToolTip::SetColorSlot(int nSlot, COLORREF color) {
    // Checked while still signed: after the cast a negative slot would be a huge index.
    if (0 <= nSlot && nSlot < static_cast<int>(lumisect::kMarkupColourCount)) {
        m_colors[static_cast<std::size_t>(nSlot)] = color;
    }
}

COLORREF CRichToolTip::GetColorSlot(int nSlot) const noexcept {
    if (0 <= nSlot && nSlot < static_cast<int>(lumisect::kMarkupColourCount)) {
        return m_colors[static_cast<std::size_t>(nSlot)];
    }
    // Zero is also the value of black, so it does not tell a caller that the slot was out of
    // range.
    return 0;
}

// Both ShowTip and DrawTip read the metrics. A change while a tip is up lets a repaint lay out its
// content differently from the window already sized.
void CRichToolTip::SetMetric(int nIndex, int nValue) {
    if (0 <= nIndex && nIndex < static_cast<int>(m_metrics.size())) {
        m_metrics[static_cast<std::size_t>(nIndex)] = nValue;
    }
}

void CRichToolTip::SetStandardMetrics(bool bBalloon) {
    m_metrics = bBalloon ? lumisect::kBalloonMetrics : lumisect::kPlainMetrics;
}

void CRichToolTip::SetSystemTipFont() {
    NONCLIENTMETRICSW metrics{};
    // The system checks this size and refuses the call when it is not set.
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) != FALSE) {
        m_logFont = metrics.lfStatusFont;
        return;
    }
    // Without the status font, the font of dialogs and controls.
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof m_logFont, &m_logFont);
}

// Takes the parent's handle as it is now, so it has to be called after Create; before that there
// is no parent and notifications stay off.
void CRichToolTip::EnableShowNotify(bool bEnable) {
    m_hNotifyWnd = bEnable && m_pParentWnd != nullptr ? m_pParentWnd->GetHwnd() : nullptr;
}
