// Helpers of the window-side tests: the display check, dialog templates built in memory and
// message pumping with a deadline.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

#include "framework/Dialog.h"

// Windows need the display tools/test starts; without one these tests skip.
#define LUMISECT_REQUIRE_DISPLAY()                                                           \
    do {                                                                                     \
        if (std::getenv("DISPLAY") == nullptr) {                                             \
            GTEST_SKIP() << "no DISPLAY: tools/test windows starts an Xvfb for these tests"; \
        }                                                                                    \
    } while (false)

// A dialog template in memory: a DLGTEMPLATE with "MS Sans Serif" 8 and its items, each
// aligned to a DWORD as the dialog manager requires.
class CDialogTemplate {
public:
    CDialogTemplate(DWORD dwStyle, short cx, short cy, const wchar_t* pszTitle) {
        AppendDword(dwStyle | DS_SETFONT);
        AppendDword(0); // extended style
        m_words.push_back(0); // item count, counted up by AddItem
        for (short n : {short{0}, short{0}, cx, cy}) {
            m_words.push_back(static_cast<WORD>(n));
        }
        m_words.push_back(0); // no menu
        m_words.push_back(0); // the dialog class
        AppendString(pszTitle);
        m_words.push_back(8);
        AppendString(L"MS Sans Serif");
    }

    void AddItem(const wchar_t* pszClass, int nId, DWORD dwStyle, short x, short y, short cx,
                 short cy, const wchar_t* pszText = L"") {
        if (m_words.size() % 2 != 0) {
            m_words.push_back(0);
        }
        AppendDword(dwStyle | WS_CHILD | WS_VISIBLE);
        AppendDword(0);
        for (short n : {x, y, cx, cy}) {
            m_words.push_back(static_cast<WORD>(n));
        }
        m_words.push_back(static_cast<WORD>(nId));
        AppendString(pszClass);
        AppendString(pszText);
        m_words.push_back(0); // no creation data
        ++m_words[kCountIndex];
    }

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    static constexpr std::size_t kCountIndex = 4; // after the two DWORDs

    void AppendDword(DWORD value) {
        m_words.push_back(LOWORD(value));
        m_words.push_back(HIWORD(value));
    }
    void AppendString(const wchar_t* pszText) {
        for (const wchar_t* p = pszText; *p != L'\0'; ++p) {
            m_words.push_back(static_cast<WORD>(*p));
        }
        m_words.push_back(0);
    }

    std::vector<WORD> m_words;
};

// Runs the thread's messages (modeless dialogs routed) until the condition holds or the
// time is up; returns the condition's last value.
inline bool PumpUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        PumpWaitingMessages();
        Sleep(1);
    }
    return true;
}

// Holds keys down in the thread's keyboard state (what GetKeyState and TranslateAccelerator
// read) for the scope, without touching the real keyboard.
class CHeldKeys {
public:
    explicit CHeldKeys(std::initializer_list<int> keys) {
        GetKeyboardState(m_saved);
        BYTE state[256];
        GetKeyboardState(state);
        for (int nKey : keys) {
            state[nKey] = 0x80;
        }
        SetKeyboardState(state);
    }
    ~CHeldKeys() { SetKeyboardState(m_saved); }
    CHeldKeys(const CHeldKeys&) = delete;
    CHeldKeys& operator=(const CHeldKeys&) = delete;

private:
    BYTE m_saved[256]{};
};
