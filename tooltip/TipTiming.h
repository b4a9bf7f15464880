// The decisions of the rich tooltip that need no window: its flags, the per-tool settings
// and how the tooltip-wide values fill them in, which registered tool lies under a point,
// and when a tip is shown and hidden as the owner relays mouse moves, keys and clicks and
// the two timers fire. The window side (tooltip/RichToolTip.h) supplies what only the
// system knows through TipHost and carries out what the timing asks of it.
#pragma once

#include "measure/RectEdges.h"
#include "tooltip/BalloonGeometry.h"

#include <array>
#include <cstdint>
#include <span>

namespace lumisect {

// Tip style flags. The low seven may be set per tool; the last two are tooltip-wide only.
// The balloon's three are the bits the balloon geometry reads.
inline constexpr unsigned RTT_POINTER = kBalloonPointer;
inline constexpr unsigned RTT_SHADOW = kBalloonShadow;
inline constexpr unsigned RTT_ROUND_CORNERS = kBalloonRoundCorners;
inline constexpr unsigned RTT_TEXT_MIDDLE = 0x008;
inline constexpr unsigned RTT_TEXT_BOTTOM = 0x010;
inline constexpr unsigned RTT_ICON_MIDDLE = 0x020;
inline constexpr unsigned RTT_ICON_BOTTOM = 0x040;
inline constexpr unsigned RTT_WHEN_INACTIVE = 0x100;
inline constexpr unsigned RTT_DISABLED_WINDOWS = 0x200;
// Pointer, shadow, round corners, icon centred.
inline constexpr unsigned kStandardTipStyle = 0x27;

// Show flags.
inline constexpr unsigned RTS_RESTART_ON_MOVE = 0x01;
inline constexpr unsigned RTS_STAY_OVER_TIP = 0x04;
inline constexpr unsigned RTS_NO_TIMEOUT_OVER_TIP = 0x08;
inline constexpr unsigned RTS_NO_TIMEOUT = 0x10;

// Sides of the cursor the balloon stands on.
inline constexpr unsigned RTP_LEFT_UP = 0;
inline constexpr unsigned RTP_RIGHT_UP = 1;
inline constexpr unsigned RTP_LEFT_DOWN = 2;
inline constexpr unsigned RTP_RIGHT_DOWN = 3;

// Which fields of a tool's settings are its own rather than the tooltip-wide ones.
inline constexpr unsigned RTM_TIPSTYLE = 0x01;
inline constexpr unsigned RTM_FILL = 0x02;
inline constexpr unsigned RTM_COLORS = 0x04;
inline constexpr unsigned RTM_SIDE = 0x08;
inline constexpr unsigned RTM_SHOWFLAGS = 0x10;

// The look and behaviour of one tip. A tool's record holds its own values where its mask
// says so; the tooltip's defaults are one of these too, with every field in use.
struct TipSettings {
    unsigned mask = 0;
    unsigned tipStyle = kStandardTipStyle;
    unsigned side = RTP_RIGHT_DOWN;
    unsigned fill = 0;
    unsigned showFlags = 0;
    std::uint8_t grain = 2;
    std::array<std::uint32_t, 3> bkColors{}; // COLORREF values, background colours 1 to 3
};

// The tip about to be shown: every field whose mask bit is clear comes from the defaults.
// The mask itself stays as it was.
void FillInDefaults(TipSettings& tip, const TipSettings& defaults);

// The setters' rules: with a tool record the value becomes that tool's own (its mask bit is
// set), without one (pTool null) the tooltip-wide default changes.
void SetTipStyle(TipSettings& defaults, TipSettings* pTool, unsigned flags);
// (style AND NOT remove) OR add, starting from the tool's own style when it has one and from
// the tooltip-wide one otherwise.
void ModifyTipStyle(TipSettings& defaults, TipSettings* pTool, unsigned add, unsigned remove);
// The grain keeps its low byte.
void SetFill(TipSettings& defaults, TipSettings* pTool, unsigned fill, unsigned grain);
// Ignored unless side < 4.
void SetSide(TipSettings& defaults, TipSettings* pTool, unsigned side);
void SetShowFlags(TipSettings& defaults, TipSettings* pTool, unsigned flags);

// No area at all: a tool with such a rectangle covers its whole window.
constexpr bool IsEmptyArea(const RectEdges& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}
// Right and bottom edges are outside, as the window system counts them.
constexpr bool AreaContains(const RectEdges& rect, TipPoint point) {
    return rect.left <= point.x && point.x < rect.right && rect.top <= point.y &&
           point.y < rect.bottom;
}

// Where one registered tool answers: its window (any value that tells windows apart) and
// the rectangle in that window's client coordinates.
struct TipToolArea {
    std::uintptr_t window = 0;
    RectEdges rect;
};

// The first tool, in registration order, of that window whose rectangle holds the point
// (in the window's client coordinates) or is empty; -1 when none is.
int FindToolIndex(std::span<const TipToolArea> tools, std::uintptr_t window, TipPoint point);

// What the timing needs of the tooltip window and the system around it.
class TipHost {
public:
    virtual ~TipHost() = default;
    // The tool under a point of the screen, or -1.
    virtual int ToolAt(TipPoint screen) = 0;
    virtual int ToolCount() const = 0;
    // The cursor's position on the screen now.
    virtual TipPoint CursorPosition() = 0;
    virtual bool IsApplicationActive() = 0;
    virtual bool IsTipVisible() = 0;
    // The cursor is over the tip window while it is visible.
    virtual bool IsCursorOverTip() = 0;
    // The show flags of the tip being shown or waiting to be shown.
    virtual unsigned CurrentShowFlags() = 0;
    // Copies tool i into the tip waiting to be shown; an invalid i is passed too.
    virtual void SelectTool(int nTool) = 0;
    // Measures, places and shows the tip at the cursor point.
    virtual void ShowTip(TipPoint cursor) = 0;
    // Stops both timers and hides the window.
    virtual void HideTip() = 0;
    virtual void StartShowTimer(int nMilliseconds) = 0;
    virtual void StartTimeoutTimer(int nMilliseconds) = 0;
};

// The show/hide state: idle (nothing pending, window hidden), waiting (a tool pending, the
// show timer running) and shown (the window up, the time-out running).
class TipTiming {
public:
    // A key or a mouse button went down: the tip goes.
    void OnKeyOrButton(TipHost& host);
    // A mouse move at a point of the screen. bWhenInactive: tips also follow the mouse
    // while no window of the application is active.
    void OnMouseMove(TipHost& host, TipPoint point, bool bWhenInactive);
    // Hides the tip and makes tool nTool the pending one, shown after the initial time or,
    // without bDelayed, at once.
    void StartShow(TipHost& host, int nTool, bool bDelayed);
    // The show timer fired: the pending tool's tip is shown if the cursor still rests on it.
    void OnShowTimer(TipHost& host);
    // The time-out timer fired: the tip goes, unless it is to stay while the cursor is over it.
    void OnTimeoutTimer(TipHost& host);
    // The mouse has left the window of the tool waiting or shown, for no tool and not onto
    // the tip: the tip goes, and nothing waits. The next move starts afresh, even one back
    // to the very point the mouse left from.
    void OnMouseLeave(TipHost& host);
    // A tool's tip is waiting or has been shown since the mouse came onto the tool.
    bool IsEngaged() const noexcept { return m_pendingTool != -1 || m_shownTool != -1; }
    // The window paints: true when a tip was pending and is now the one shown, which is
    // then to be drawn.
    bool OnPaint(int nToolCount);
    // A move off every tool, or a tool list emptied: nothing pending or shown.
    void Forget() {
        m_pendingTool = -1;
        m_shownTool = -1;
    }

    int PendingTool() const noexcept { return m_pendingTool; }
    int ShownTool() const noexcept { return m_shownTool; }
    TipPoint LastPoint() const noexcept { return m_lastPoint; }

    // How long a tip stays (0: for ever) and how long the cursor must rest before one shows.
    int m_autoPopTime = 5000;
    int m_initialTime = 500;

private:
    static bool IsValid(int nTool, int nCount) { return 0 <= nTool && nTool < nCount; }

    int m_pendingTool = -1;
    int m_shownTool = -1;
    TipPoint m_lastPoint{-1, -1};
};

} // namespace lumisect
