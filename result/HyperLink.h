// The link of the About box: a window of the class "HyperLink" that takes the place of a static
// text control. It draws the static's text underlined in blue, turns light cyan while the
// mouse is over it (it holds the mouse capture for as long), shows a pointing hand, and a press
// of the left button posts the static's own command to the static's parent, which handles it
// as a click on the static.
//
// A "HyperLink" window that no CHyperLink has put in place (one a dialog template names) has
// no static to speak for: it is a plain window of the class and posts nothing.
#pragma once

#include "framework/Controls.h"

#include <windows.h>

class CHyperLink {
public:
    static constexpr const wchar_t* kClassName = L"HyperLink";
    static constexpr COLORREF kNormalColour = RGB(0, 0, 255);
    static constexpr COLORREF kHotColour = RGB(100, 255, 255);
    // The most of the static's text the link shows.
    static constexpr int kMaxTextChars = 255;
    static constexpr int kCursorHotSpotX = 6;
    static constexpr int kCursorHotSpotY = 0;

    CHyperLink() noexcept = default;
    // The link window, if it is still there, forgets this object: it stays the dialog's and
    // goes with it.
    virtual ~CHyperLink();

    CHyperLink(const CHyperLink&) = delete;
    CHyperLink& operator=(const CHyperLink&) = delete;

    // Puts a link window at the static's place and size, with its text and style, as a child
    // of its parent with id 0, and hides the static. Once per object, after the static
    // exists; false when the class or the window could not be made (the static then stays).
    bool ReplaceStatic(HWND hStatic);

    // Registers "HyperLink" for this program; the first registration makes the hand cursor,
    // which the class keeps until the process ends. Registering again does no harm.
    static bool RegisterWindowClass() noexcept;
    // The class's hand cursor; none before the class was first registered.
    static HCURSOR GetHandCursor() noexcept;

    HWND GetLinkHwnd() const noexcept { return m_hWndLink; }
    HWND GetStaticHwnd() const noexcept { return m_static.GetHwnd(); }

private:
    static LRESULT CALLBACK LinkWindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnMouseMove(LPARAM lParam);
    void OnCaptureChanged();
    // The command a click on the static would have sent, posted to its parent.
    void PostClick() const;
    void DrawLinkText(HDC hDC, COLORREF colour) const;
    int TextLength() const noexcept;

    HWND m_hWndLink = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    CStatic m_static; // wrapped, not taken over: hidden, its id and handle go with the command
    DWORD m_dwStyle = 0;
    wchar_t m_szText[kMaxTextChars + 1]{};
};
