// CRichToolTip: the popup that shows a help tip next to the cursor once it has rested on a
// registered tool, a window or a rectangle of one with a mark-up text and an optional icon.
// The owner creates it, registers its tools and relays every message it pre-translates; the
// tip is measured, placed and shaped as a balloon pointing at the cursor, painted over a copy
// of the screen beneath it (so the shadow darkens what lies there), and hidden again by a
// key, a click, a move off the tool or the time-out. When it shows and hides is decided in
// tooltip/TipTiming.h; the mark-up layout, the balloon and the backgrounds have files of
// their own.
#pragma once

#include "framework/Gdi.h"
#include "framework/Window.h"
#include "tooltip/BalloonGeometry.h"
#include "tooltip/IndexedBitmap.h"
#include "tooltip/Markup.h"
#include "tooltip/TipTiming.h"

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

// One registered tool, copied by value. The settings of lumisect::TipSettings are the
// tool's own where its mask says so.
struct TipTool : lumisect::TipSettings {
    HWND hWnd = nullptr;
    UINT toolId = 0; // the caller's number, kept and never used here
    RECT rect{};     // in hWnd's client coordinates; empty: the whole window
    HICON hIcon = nullptr;
    std::wstring text; // mark-up
};

// The WM_NOTIFY code sent to the notify window just before a tip shows.
inline constexpr UINT kRichTipShowNotification = 1124;

// What the show notification points to. The receiver may change every field of *pTool but
// rect (which is in the parent's client coordinates); they are taken over for the tip.
struct RichTipNotify {
    NMHDR hdr;
    POINT* pCursor; // screen coordinates
    TipTool* pTool;
};

class CRichToolTip : public CWindow, private lumisect::TipHost {
public:
    static constexpr UINT_PTR kShowTimer = 256;
    static constexpr UINT_PTR kTimeoutTimer = 257;
    // The window class of the tip, registered by the first Create of the process.
    static constexpr const wchar_t* kClassName = L"LumisectRichToolTip";

    // The defaults: standard tip style, right and down, solid fill with grain 2, no show
    // flags, 5000 ms time-out, 500 ms initial delay, balloon metrics, no notify window.
    CRichToolTip();
    ~CRichToolTip() override;

    // The hidden topmost popup, owned by pParentWnd, with the status-bar font and the
    // standard metrics (balloon or plain). False when the window class cannot be registered
    // (a class of that name with another window procedure is there) or the window cannot be
    // made: the owner says so, since a tooltip without a window shows no tip.
    virtual bool Create(CWindow* pParentWnd, bool bBalloonMetrics);

    // Relays msg to RelayEvent and lets it go on.
    virtual bool PreTranslateMessage(MSG& msg);

    // Registers a tool with icon resource nIconId at cx x cy (0 x 0: its own size), loaded
    // here and destroyed with the tool; a failed load leaves the tool without icon.
    void AddTool(CWindow* pWnd, const std::wstring& text, UINT nIconId, int cx, int cy,
                 const RECT* pRect, UINT nToolId);
    // Registers a tool with an icon that stays the caller's. A tool of the same window with
    // an equal rectangle is replaced; otherwise the tool is appended. A null pRect is an
    // empty rectangle: the whole window.
    void AddTool(CWindow* pWnd, const std::wstring& text, HICON hIcon, const RECT* pRect,
                 UINT nToolId);
    // Empties the tool list; a tip that is up stays until the next relayed move.
    void DeleteAllTools();
    int GetToolCount() const noexcept { return static_cast<int>(m_tools.size()); }
    bool GetToolRecord(int nTool, TipTool& tool) const;
    void SetToolRecord(int nTool, const TipTool& tool);

    // Key and button presses hide the tip; mouse moves drive the timing; the mouse leaving
    // the tool's window (WM_MOUSELEAVE) hides it.
    void RelayEvent(const MSG* pMsg);

    // The tool under a point of the parent's client area, or -1.
    int FindToolAtPoint(POINT point);
    // Hides the tip and makes tool nTool pending: shown after the initial delay or at once.
    void StartShow(int nTool, bool bDelayed);
    // Measures the pending tip, places it at the cursor point c (screen) and shows it.
    void ShowTip(POINT c);
    // Draws the tip into a device context holding what lies under the window, r being the
    // client area less its last column and row.
    void DrawTip(HDC hDC, RECT r);

    // The setters. With a valid tool index they change that tool and mark the value as its
    // own; with any other index, -1 too, the tooltip-wide default.
    void SetTipStyle(unsigned flags, int nTool = -1);
    void ModifyTipStyle(unsigned add, unsigned remove, int nTool = -1);
    void SetStandardTipStyle(int nTool = -1) { SetTipStyle(lumisect::kStandardTipStyle, nTool); }
    void SetFill(unsigned fill, unsigned grain, int nTool = -1);
    void SetSide(unsigned side, int nTool = -1);
    void SetShowFlags(unsigned flags, int nTool = -1);
    // TTDT_AUTOPOP: how long a tip stays (0: no time-out); TTDT_INITIAL: how long the cursor
    // rests first. Other kinds are ignored.
    void SetDelayTime(DWORD dwKind, int nMilliseconds);
    void SetColorSlot(int nSlot, COLORREF color);
    void SetMetric(int nIndex, int nValue);
    void SetStandardMetrics(bool bBalloon);
    void SetTipFont(const LOGFONTW& font) { m_logFont = font; }
    void SetSystemTipFont();
    void EnableShowNotify(bool bEnable);

    // What the tooltip holds, for its owner and its tests.
    const lumisect::TipSettings& GetDefaults() const noexcept { return m_defaults; }
    const TipTool& GetCurrentTip() const noexcept { return m_current; }
    int GetPendingTool() const noexcept { return m_timing.PendingTool(); }
    int GetShownTool() const noexcept { return m_timing.ShownTool(); }
    POINT GetLastPoint() const noexcept { return {m_timing.LastPoint().x, m_timing.LastPoint().y}; }
    int GetAutoPopTime() const noexcept { return m_timing.m_autoPopTime; }
    int GetInitialTime() const noexcept { return m_timing.m_initialTime; }
    const lumisect::BalloonMetrics& GetMetrics() const noexcept { return m_metrics; }
    COLORREF GetColorSlot(int nSlot) const noexcept;
    const LOGFONTW& GetTipFont() const noexcept { return m_logFont; }
    unsigned GetUsedSide() const noexcept { return m_usedSide; }
    SIZE GetTextSize() const noexcept { return m_textSize; }
    SIZE GetIconSize() const noexcept { return m_iconSize; }
    HRGN GetTipRgn() const noexcept { return m_tipRgn.Get(); }
    HRGN GetShadowRgn() const noexcept { return m_shadowRgn.Get(); }
    HWND GetNotifyWnd() const noexcept { return m_hNotifyWnd; }

protected:
    bool OnMessage(UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool OnPaint() override;
    bool OnTimer(UINT_PTR nId) override;
    bool OnKillFocus(HWND hNewFocus) override;
    void OnDestroy() override;

private:
    // The thin calls into the mark-up layout, the balloon and the backgrounds.
    SIZE RenderMarkup(HDC hDC, const RECT& rect, const std::wstring& text, bool bMeasure);
    void PlaceAndShape(POINT c, int w, int h);
    void DrawShadow(HDC hDC);
    void PrepareFill(const RECT& rect, unsigned fill, unsigned grain, int nTintPercent,
                     COLORREF color1);
    void FillBackground(HDC hDC, const RECT& r);

    // The settings a setter writes for a tool index: the tool's, or the defaults (null).
    lumisect::TipSettings* ToolSettings(int nTool);
    // Appends the tool or replaces the one of the same window and rectangle; its index.
    std::size_t AddToolRecord(CWindow* pWnd, const std::wstring& text, HICON hIcon,
                              const RECT* pRect, UINT nToolId);
    bool IsValidTool(int nTool) const noexcept { return 0 <= nTool && nTool < GetToolCount(); }
    void SendShowNotification(POINT c);
    void HideTipWindow();
    // The owner's mouse messages are all the tip hears of the mouse, and none come once it
    // has left the window: while a tip waits or is up, the window the mouse moves in (the
    // tool's, or the tip itself) is asked to say when the mouse leaves it.
    void WatchForLeave(HWND hWnd);
    // While a tip waits or is up: the window of its tool, or the tip window.
    bool IsWatchedWindow(HWND hWnd) const;
    // The mouse left hWnd: unless it went onto the tip or back onto the tool's window, the
    // tip of a tool of that window goes.
    void OnMouseLeft(HWND hWnd);
    // Destroys an icon this tooltip loaded, or keeps it until the tip showing it hides.
    void ReleaseLoadedIcon(CIcon icon);

    // lumisect::TipHost
    int ToolAt(lumisect::TipPoint screen) override;
    int ToolCount() const override { return GetToolCount(); }
    lumisect::TipPoint CursorPosition() override;
    bool IsApplicationActive() override;
    bool IsTipVisible() override;
    bool IsCursorOverTip() override;
    unsigned CurrentShowFlags() override { return m_current.showFlags; }
    void SelectTool(int nTool) override;
    void ShowTip(lumisect::TipPoint cursor) override { ShowTip(POINT{cursor.x, cursor.y}); }
    void HideTip() override { HideTipWindow(); }
    void StartShowTimer(int nMilliseconds) override;
    void StartTimeoutTimer(int nMilliseconds) override;

    // Registered tools in registration order, and beside each the icon this tooltip loaded
    // for it (null when the icon is the caller's or there is none).
    std::vector<TipTool> m_tools;
    std::vector<CIcon> m_loadedIcons;
    // Loaded icons of removed tools that the tip on screen still shows.
    std::vector<CIcon> m_retiredIcons;
    // The tip being shown or waiting to be, with the defaults filled in when it shows.
    TipTool m_current;
    lumisect::TipTiming m_timing;
    CWindow* m_pParentWnd = nullptr;
    HWND m_hNotifyWnd = nullptr;
    // The tooltip-wide tip style, side, fill, grain and show flags (its mask is unused; the
    // background colours come from m_colors when a tip shows).
    lumisect::TipSettings m_defaults;
    lumisect::BalloonMetrics m_metrics = lumisect::kBalloonMetrics;
    unsigned m_usedSide = lumisect::RTP_RIGHT_DOWN;
    CRgn m_tipRgn;
    CRgn m_shadowRgn;
    SIZE m_iconSize{};
    SIZE m_textSize{};

    // What the mark-up layout reads and writes.
    LOGFONTW m_logFont{};
    lumisect::MarkupColourTable m_colors{};
    std::vector<unsigned int> m_lineWidths;
    std::vector<unsigned int> m_lineHeights;
    HIMAGELIST m_imageList = nullptr;
    std::vector<lumisect::NamedImage> m_namedImages;

    // The texture of fills 7 to 15, computed when a tip shows.
    CIndexedBitmap m_fillPicture;
};
