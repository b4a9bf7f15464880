// A window procedure put in front of a window whose object is somebody else's: a control the
// part list created or attached (its cell editors, the list control). The handler sees each
// message first and says whether it is done with it; what it leaves goes on to the procedure
// the window had. The hook outlives its window: a handler may destroy the window it is
// handling a message of (a cell editor closing on its own loss of focus), and the hook lets
// go at the window's last message.
#pragma once

#include "framework/Window.h"

#include <functional>
#include <utility>

class CMessageHook : public CWindow {
public:
    // true: handled, the window procedure returns 0; false: passed on.
    using Handler = std::function<bool(UINT nMsg)>;

    explicit CMessageHook(Handler handler) : m_handler(std::move(handler)) {}

protected:
    bool OnMessage(UINT nMsg, WPARAM, LPARAM, LRESULT& result) override {
        if (m_handler && m_handler(nMsg)) {
            result = 0;
            return true;
        }
        return false;
    }

private:
    Handler m_handler;
};
