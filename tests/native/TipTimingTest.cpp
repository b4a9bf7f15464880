// The rich tooltip's decisions without a window: which tool answers at a point, how the
// per-tool settings and the tooltip-wide defaults combine, and the show/hide state as mouse
// moves, keys and the two timers reach it, against a host that plays the window.
#include "tooltip/TipTiming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace lumisect;

TEST(TipTools, FirstRegisteredToolOfTheWindowAnswers) {
    const std::vector<TipToolArea> tools = {
        {1, {10, 10, 50, 50}}, // 0
        {1, {40, 40, 90, 90}}, // 1: overlaps 0 from (40, 40) to (50, 50)
        {2, {}},               // 2: the whole of window 2
        {1, {}},               // 3: the rest of window 1
    };
    struct Case {
        std::uintptr_t window;
        TipPoint point;
        int expected;
    };
    const Case cases[] = {
        {1, {10, 10}, 0},  {1, {49, 49}, 0}, // the overlap goes to the first one
        {1, {50, 50}, 1},                    // right and bottom edges are outside
        {1, {89, 40}, 1},  {1, {90, 40}, 3},
        {1, {0, 0}, 3},    {2, {-5, 1000}, 2}, // an empty rectangle: anywhere in its window
        {3, {20, 20}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindToolIndex(tools, c.window, c.point), c.expected)
            << c.window << " at " << c.point.x << "," << c.point.y;
    }
    EXPECT_EQ(FindToolIndex({}, 1, {0, 0}), -1);
    // A rectangle with no height is empty too, so it covers the whole window.
    const std::vector<TipToolArea> flat = {{1, {10, 10, 50, 10}}};
    EXPECT_EQ(FindToolIndex(flat, 1, {200, 200}), 0);
}

TEST(TipSettings, ClearMaskBitsTakeTheTooltipWideValues) {
    TipSettings defaults;
    defaults.tipStyle = 0x06;
    defaults.side = RTP_LEFT_UP;
    defaults.fill = 9;
    defaults.grain = 40;
    defaults.showFlags = RTS_NO_TIMEOUT;
    defaults.bkColors = {0x111111, 0x222222, 0x333333};

    TipSettings own;
    own.mask = RTM_FILL | RTM_SIDE;
    own.tipStyle = 0x01;
    own.side = RTP_RIGHT_UP;
    own.fill = 3;
    own.grain = 7;
    own.showFlags = RTS_RESTART_ON_MOVE;
    own.bkColors = {1, 2, 3};
    FillInDefaults(own, defaults);
    EXPECT_EQ(own.mask, RTM_FILL | RTM_SIDE);
    EXPECT_EQ(own.tipStyle, 0x06u);
    EXPECT_EQ(own.side, RTP_RIGHT_UP);
    EXPECT_EQ(own.fill, 3u);
    EXPECT_EQ(own.grain, 7);
    EXPECT_EQ(own.showFlags, RTS_NO_TIMEOUT);
    EXPECT_EQ(own.bkColors, defaults.bkColors);

    TipSettings all = own;
    all.mask = RTM_TIPSTYLE | RTM_FILL | RTM_COLORS | RTM_SIDE | RTM_SHOWFLAGS;
    all.bkColors = {1, 2, 3};
    const TipSettings before = all;
    FillInDefaults(all, TipSettings{});
    EXPECT_EQ(all.tipStyle, before.tipStyle);
    EXPECT_EQ(all.bkColors, before.bkColors);
    EXPECT_EQ(all.showFlags, before.showFlags);
}

TEST(TipSettings, SettersWriteTheToolWithItsMaskBitOrTheDefaults) {
    TipSettings defaults;
    TipSettings tool;

    SetSide(defaults, &tool, 4); // out of range: nothing, not even the mask bit
    EXPECT_EQ(tool.mask, 0u);
    SetSide(defaults, &tool, RTP_LEFT_DOWN);
    EXPECT_EQ(tool.mask, RTM_SIDE);
    EXPECT_EQ(tool.side, RTP_LEFT_DOWN);
    EXPECT_EQ(defaults.side, RTP_RIGHT_DOWN);
    SetSide(defaults, nullptr, RTP_LEFT_UP);
    EXPECT_EQ(defaults.side, RTP_LEFT_UP);

    SetFill(defaults, &tool, 12, 0x1FF);
    EXPECT_EQ(tool.mask, RTM_SIDE | RTM_FILL);
    EXPECT_EQ(tool.fill, 12u);
    EXPECT_EQ(tool.grain, 0xFF);
    SetShowFlags(defaults, nullptr, RTS_STAY_OVER_TIP);
    EXPECT_EQ(defaults.showFlags, RTS_STAY_OVER_TIP);
    EXPECT_EQ(tool.mask & RTM_SHOWFLAGS, 0u);

    // Without a style of its own, the tool starts from the tooltip-wide one.
    SetTipStyle(defaults, nullptr, 0x27);
    ModifyTipStyle(defaults, &tool, RTT_TEXT_BOTTOM, RTT_SHADOW);
    EXPECT_EQ(tool.tipStyle, 0x35u);
    EXPECT_NE(tool.mask & RTM_TIPSTYLE, 0u);
    EXPECT_EQ(defaults.tipStyle, 0x27u);
    // With one, from its own.
    ModifyTipStyle(defaults, &tool, 0, RTT_POINTER);
    EXPECT_EQ(tool.tipStyle, 0x34u);
    ModifyTipStyle(defaults, nullptr, RTT_WHEN_INACTIVE, RTT_ICON_MIDDLE);
    EXPECT_EQ(defaults.tipStyle, 0x107u);
}

// ---------------------------------------------------------------------------------------
// The timing against a host that keeps the window's state and records what it was asked.

class CFakeHost : public TipHost {
public:
    std::vector<TipToolArea> tools;
    std::vector<unsigned> showFlags; // per tool; the selected tool's are the current ones
    TipPoint cursor{-1, -1};
    bool bActive = true;
    bool bVisible = false;
    bool bOverTip = false;
    int nSelected = -1;
    int nShowTimer = 0;    // its interval while it runs, else 0
    int nTimeoutTimer = 0; // the same
    std::vector<std::string> calls;
    TipPoint shownAt{-1, -1};

    int ToolAt(TipPoint screen) override { return FindToolIndex(tools, 1, screen); }
    int ToolCount() const override { return static_cast<int>(tools.size()); }
    TipPoint CursorPosition() override { return cursor; }
    bool IsApplicationActive() override { return bActive; }
    bool IsTipVisible() override { return bVisible; }
    bool IsCursorOverTip() override { return bVisible && bOverTip; }
    unsigned CurrentShowFlags() override {
        return nSelected >= 0 && nSelected < ToolCount()
                   ? showFlags[static_cast<std::size_t>(nSelected)]
                   : 0;
    }
    void SelectTool(int nTool) override { nSelected = nTool; }
    void ShowTip(TipPoint point) override {
        calls.push_back("show " + std::to_string(nSelected));
        shownAt = point;
        bVisible = true;
    }
    void HideTip() override {
        nShowTimer = 0;
        nTimeoutTimer = 0;
        bVisible = false;
    }
    void StartShowTimer(int nMilliseconds) override { nShowTimer = nMilliseconds; }
    void StartTimeoutTimer(int nMilliseconds) override { nTimeoutTimer = nMilliseconds; }
};

class TipTimingTest : public testing::Test {
protected:
    void SetUp() override {
        // Two buttons side by side, the second a wide one.
        host.tools = {{1, {0, 0, 50, 50}}, {1, {50, 0, 200, 50}}};
        host.showFlags = {0, 0};
    }
    // The owner relays a move to where the cursor now is.
    void Move(int x, int y) {
        host.cursor = {x, y};
        timing.OnMouseMove(host, host.cursor, false);
    }
    // The show timer fires and the window paints what it was shown with.
    void FireShowTimer() {
        ASSERT_NE(host.nShowTimer, 0) << "no show timer runs";
        timing.OnShowTimer(host);
        if (host.bVisible) {
            timing.OnPaint(host.ToolCount());
        }
    }

    CFakeHost host;
    TipTiming timing;
};

TEST_F(TipTimingTest, RestingShowsTheTipAfterTheInitialTimeAndTheTimeOutHidesIt) {
    Move(10, 10);
    EXPECT_EQ(host.nShowTimer, 500);
    EXPECT_EQ(timing.PendingTool(), 0);
    EXPECT_FALSE(host.bVisible);
    FireShowTimer();
    EXPECT_EQ(host.calls, std::vector<std::string>{"show 0"});
    EXPECT_EQ(host.shownAt, (TipPoint{10, 10}));
    EXPECT_EQ(host.nShowTimer, 0);
    EXPECT_EQ(host.nTimeoutTimer, 5000);
    EXPECT_EQ(timing.ShownTool(), 0);
    EXPECT_EQ(timing.PendingTool(), -1);
    timing.OnTimeoutTimer(host);
    EXPECT_FALSE(host.bVisible);
    EXPECT_EQ(host.nTimeoutTimer, 0);
}

TEST_F(TipTimingTest, NoTipWhenTheCursorMovedOrLeftBeforeTheTimer) {
    Move(10, 10);
    host.cursor = {11, 10}; // moved, but the move was not relayed (yet)
    FireShowTimer();
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(host.nShowTimer, 0);

    Move(12, 12);
    host.cursor = {100, 10}; // now over the other tool
    FireShowTimer();
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(TipTimingTest, AMoveInsideTheShownToolHidesTheTipUntilTheCursorLeaves) {
    Move(10, 10);
    FireShowTimer();
    Move(11, 10);
    EXPECT_FALSE(host.bVisible);
    EXPECT_EQ(host.nShowTimer, 0);
    Move(12, 10); // still the shown tool: nothing new starts
    EXPECT_EQ(host.nShowTimer, 0);
    Move(300, 300); // off every tool
    EXPECT_EQ(timing.ShownTool(), -1);
    EXPECT_EQ(timing.PendingTool(), -1);
    Move(20, 20); // back on: the wait starts again
    EXPECT_EQ(host.nShowTimer, 500);
}

// The mouse leaves the tool's window with no move off the tool relayed first.
TEST_F(TipTimingTest, LeavingTheWindowHidesTheTipAndAReturnStartsAfresh) {
    Move(10, 10);
    FireShowTimer();
    ASSERT_TRUE(host.bVisible);
    timing.OnMouseLeave(host);
    EXPECT_FALSE(host.bVisible);
    EXPECT_EQ(host.nTimeoutTimer, 0);
    EXPECT_FALSE(timing.IsEngaged());
    Move(10, 10); // back where it left: the same tool waits again
    EXPECT_EQ(host.nShowTimer, 500);
    EXPECT_EQ(timing.PendingTool(), 0);
    timing.OnMouseLeave(host); // and a wait ends with the mouse gone too
    EXPECT_EQ(host.nShowTimer, 0);
    EXPECT_FALSE(timing.IsEngaged());
}

TEST_F(TipTimingTest, RestartOnMoveWaitsAgainAtTheNewPosition) {
    host.showFlags[0] = RTS_RESTART_ON_MOVE;
    Move(10, 10);
    FireShowTimer();
    Move(20, 20);
    EXPECT_FALSE(host.bVisible);
    EXPECT_EQ(host.nShowTimer, 500);
    FireShowTimer();
    EXPECT_EQ(host.shownAt, (TipPoint{20, 20}));
}

TEST_F(TipTimingTest, StayOverTipKeepsTheTipWhileTheCursorIsOnItOrInTheTool) {
    host.showFlags[0] = RTS_STAY_OVER_TIP;
    Move(10, 10);
    FireShowTimer();
    Move(11, 11);
    EXPECT_TRUE(host.bVisible);
    host.bOverTip = true;
    Move(400, 400); // off every tool, but over the tip
    EXPECT_TRUE(host.bVisible);
    host.bOverTip = false;
    Move(401, 400);
    EXPECT_FALSE(host.bVisible);
}

TEST_F(TipTimingTest, FromOneVisibleTipOntoAnotherToolShowsItAtOnce) {
    Move(10, 10);
    FireShowTimer();
    Move(100, 10);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"show 0", "show 1"}));
    EXPECT_EQ(host.shownAt, (TipPoint{100, 10}));
    EXPECT_EQ(host.nShowTimer, 0);
    // Until it has painted, a move inside the new tool shows it again at once.
    Move(101, 10);
    EXPECT_EQ(host.calls.back(), "show 1");
    EXPECT_EQ(host.shownAt, (TipPoint{101, 10}));
    // With no tip up, another tool waits.
    host.HideTip();
    Move(20, 20);
    EXPECT_EQ(host.nShowTimer, 500);
}

TEST_F(TipTimingTest, KeysAndButtonsHideTheTip) {
    Move(10, 10);
    FireShowTimer();
    timing.OnKeyOrButton(host);
    EXPECT_FALSE(host.bVisible);
    EXPECT_EQ(host.nTimeoutTimer, 0);
    Move(10, 10); // the same point again: ignored
    EXPECT_EQ(host.nShowTimer, 0);
}

TEST_F(TipTimingTest, TheSameMoveTwiceCountsOnce) {
    Move(10, 10);
    host.nShowTimer = 0;
    Move(10, 10);
    EXPECT_EQ(host.nShowTimer, 0);
    EXPECT_EQ(timing.LastPoint(), (TipPoint{10, 10}));
}

TEST_F(TipTimingTest, WithoutAnActiveWindowMovesAreIgnoredUnlessAskedFor) {
    host.bActive = false;
    Move(10, 10);
    EXPECT_EQ(host.nShowTimer, 0);
    EXPECT_EQ(timing.LastPoint(), (TipPoint{-1, -1}));
    host.cursor = {10, 10};
    timing.OnMouseMove(host, host.cursor, true);
    EXPECT_EQ(host.nShowTimer, 500);
}

TEST_F(TipTimingTest, TimeOutSettingsAndTheCursorOverTheTip) {
    timing.m_autoPopTime = 0;
    Move(10, 10);
    FireShowTimer();
    EXPECT_TRUE(host.bVisible);
    EXPECT_EQ(host.nTimeoutTimer, 0);

    timing.m_autoPopTime = 5000;
    host.showFlags[1] = RTS_NO_TIMEOUT;
    Move(100, 10);
    EXPECT_TRUE(host.bVisible);
    EXPECT_EQ(host.nTimeoutTimer, 0);

    host.showFlags[0] = RTS_NO_TIMEOUT_OVER_TIP;
    Move(10, 10);
    EXPECT_EQ(host.nTimeoutTimer, 5000);
    host.bOverTip = true;
    timing.OnTimeoutTimer(host);
    EXPECT_TRUE(host.bVisible);
    EXPECT_EQ(host.nTimeoutTimer, 5000);
    host.bOverTip = false;
    timing.OnTimeoutTimer(host);
    EXPECT_FALSE(host.bVisible);
}

TEST_F(TipTimingTest, AnEmptiedToolListLeavesTheTipUntilTheNextMove) {
    Move(10, 10);
    FireShowTimer();
    host.tools.clear();
    host.showFlags.clear();
    EXPECT_TRUE(host.bVisible);
    Move(11, 10);
    EXPECT_FALSE(host.bVisible);
    EXPECT_EQ(timing.ShownTool(), -1);
    // A pending tool that no longer exists is neither shown nor painted.
    host.tools = {{1, {}}};
    host.showFlags = {0};
    Move(12, 10);
    host.tools.clear();
    timing.OnShowTimer(host);
    EXPECT_EQ(host.calls.size(), 1u);
    EXPECT_FALSE(timing.OnPaint(0));
}

} // namespace
