/*
 * Merges per-tool tooltip settings with shared defaults and takes a tip from waiting to shown to
 * hidden. A mouse move looks up the tool and calls StartShow, which records it as pending and
 * either starts the show timer or runs OnShowTimer directly. OnShowTimer asks the host to show the
 * tip, but the tool passes from m_pendingTool to m_shownTool only in OnPaint. Hiding through the
 * host changes neither field, so later moves can still tell which tool had its tip.
 */
#include "tooltip/TipTiming.h"

namespace lumisect {

void FillInDefaults(TipSettings& tip, const TipSettings& defaults) {
    if ((tip.mask & RTM_TIPSTYLE) == 0) {
        tip.tipStyle = defaults.tipStyle;
    }
    // Fill and grain share one mask bit, so a tool owns both or neither.
    if ((tip.mask & RTM_FILL) == 0) {
        tip.fill = defaults.fill;
        tip.grain = defaults.grain;
    }
    if ((tip.mask & RTM_COLORS) == 0) {
        tip.bkColors = defaults.bkColors;
    }
    if ((tip.mask & RTM_SIDE) == 0) {
        tip.side = defaults.side;
    }
    if ((tip.mask & RTM_SHOWFLAGS) == 0) {
        tip.showFlags = defaults.showFlags;
    }
}

namespace {

// The record a setter writes: the tool's, marked as its own, or the defaults.
TipSettings& Target(TipSettings& defaults, TipSettings* pTool, unsigned maskBit) {
    if (pTool == nullptr) {
        return defaults;
    }
    pTool->mask |= maskBit;
    return *pTool;
}

} // namespace

void SetTipStyle(TipSettings& defaults, TipSettings* pTool, unsigned flags) {
    Target(defaults, pTool, RTM_TIPSTYLE).tipStyle = flags;
}

void ModifyTipStyle(TipSettings& defaults, TipSettings* pTool, unsigned add, unsigned remove) {
    // Read before Target sets the mask bit; afterwards a tool without its own style would seem to
    // have one. From 0x27, removing 0x20 and adding 0x10 gives 0x07, then 0x17. A bit in both
    // arguments ends up set.
    const bool bOwn = pTool != nullptr && (pTool->mask & RTM_TIPSTYLE) != 0;
    const unsigned start = bOwn ? pTool->tipStyle : defaults.tipStyle;
    Target(defaults, pTool, RTM_TIPSTYLE).tipStyle = (start & ~remove) | add;
}

void SetFill(TipSettings& defaults, TipSettings* pTool, unsigned fill, unsigned grain) {
    TipSettings& target = Target(defaults, pTool, RTM_FILL);
    target.fill = fill;
    target.grain = static_cast<std::uint8_t>(grain & 0xFFu);
}

void SetSide(TipSettings& defaults, TipSettings* pTool, unsigned side) {
    // Tested before Target runs, so a rejected side does not mark the field as the tool's own.
    if (side < 4) {
        Target(defaults, pTool, RTM_SIDE).side = side;
    }
}

void SetShowFlags(TipSettings& defaults, TipSettings* pTool, unsigned flags) {
    Target(defaults, pTool, RTM_SHOWFLAGS).showFlags = flags;
}

int FindToolIndex(std::span<const TipToolArea> tools, std::uintptr_t window, TipPoint point) {
    for (std::size_t n = 0; n < tools.size(); ++n) {
        const TipToolArea& tool = tools[n];
        // An empty rectangle matches every point, hiding tools registered later for the same
        // window.
        if (tool.window == window && (IsEmptyArea(tool.rect) || AreaContains(tool.rect, point))) {
            return static_cast<int>(n);
        }
    }
    return -1;
}

void TipTiming::OnKeyOrButton(TipHost& host) {
    host.HideTip();
}

void TipTiming::OnMouseMove(TipHost& host, TipPoint point, bool bWhenInactive) {
    // A move reaches us twice when both the tip window and its owner relay it; the second
    // time changes nothing.
    if (point == m_lastPoint) {
        return;
    }
    // Returning before m_lastPoint is stored lets the same point count once the application is
    // active.
    if (!bWhenInactive && !host.IsApplicationActive()) {
        return;
    }
    m_lastPoint = point;
    const int nTool = host.ToolAt(point);
    if (nTool == -1) {
        if (host.IsCursorOverTip() && (host.CurrentShowFlags() & RTS_STAY_OVER_TIP) != 0) {
            return;
        }
        host.HideTip();
        Forget();
        return;
    }
    if (nTool == m_shownTool) {
        if (host.IsTipVisible() && (host.CurrentShowFlags() & RTS_STAY_OVER_TIP) != 0) {
            return;
        }
        if ((host.CurrentShowFlags() & RTS_RESTART_ON_MOVE) != 0) {
            StartShow(host, nTool, true);
        } else {
            // m_shownTool is kept, so further moves on this tool do not bring the tip back.
            host.HideTip();
        }
        return;
    }
    // Straight from one visible tip onto another tool: no second wait.
    StartShow(host, nTool, !host.IsTipVisible());
}

void TipTiming::StartShow(TipHost& host, int nTool, bool bDelayed) {
    m_shownTool = -1;
    host.HideTip();
    host.SelectTool(nTool);
    if (!IsValid(nTool, host.ToolCount())) {
        return;
    }
    // Set before OnShowTimer, which compares it with the tool under the cursor even when there is
    // no delay.
    m_pendingTool = nTool;
    if (bDelayed) {
        host.StartShowTimer(m_initialTime);
    } else {
        OnShowTimer(host);
    }
}

void TipTiming::OnShowTimer(TipHost& host) {
    host.HideTip();
    const TipPoint cursor = host.CursorPosition();
    // The cursor must rest where the last relayed move left it, on the tool it is waiting for.
    if (host.ToolAt(cursor) != m_pendingTool || !(cursor == m_lastPoint) ||
        !IsValid(m_pendingTool, host.ToolCount())) {
        return;
    }
    host.ShowTip(cursor);
    if (m_autoPopTime != 0 && (host.CurrentShowFlags() & RTS_NO_TIMEOUT) == 0) {
        host.StartTimeoutTimer(m_autoPopTime);
    }
}

void TipTiming::OnTimeoutTimer(TipHost& host) {
    if (host.IsCursorOverTip() && (host.CurrentShowFlags() & RTS_NO_TIMEOUT_OVER_TIP) != 0) {
        return; // the timer keeps running and asks again
    }
    host.HideTip();
}

void TipTiming::OnMouseLeave(TipHost& host) {
    host.HideTip();
    Forget();
    m_lastPoint = {-1, -1};
}

bool TipTiming::OnPaint(int nToolCount) {
    // A repaint with nothing pending ends here and leaves m_shownTool as it was.
    if (!IsValid(m_pendingTool, nToolCount)) {
        return false;
    }
    m_shownTool = m_pendingTool;
    m_pendingTool = -1;
    return true;
}

} // namespace lumisect
