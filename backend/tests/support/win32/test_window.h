#pragma once

#include <windows.h>

#include <string>

#include "platform/types.h"

namespace nivolet::testing {

struct TestWindowOptions {
    std::wstring title = L"Nivolet test window";
    RECT rect{100, 100, 500, 400};
    DWORD style = WS_POPUP | WS_VISIBLE;
    DWORD ex_style = 0;
    bool ignores_close = false;        // answers WM_CLOSE without closing, as a program asking to save would
    bool refuses_session_end = false;  // answers WM_QUERYENDSESSION with FALSE
};

// Every test window answers this message with kTestAnswer, so a test can see a message pass a subclass.
inline constexpr UINT kTestMessage = WM_APP + 5;
inline constexpr LRESULT kTestAnswer = 77;
// A test window that receives this ends the menu that is being tracked, from inside the menu's own loop.
inline constexpr UINT kEndMenuMessage = WM_APP + 6;

// A real top-level window of the test's own thread, destroyed with its owner.
class TestWindow {
public:
    explicit TestWindow(const TestWindowOptions& options = {});
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    platform::Hwnd handle() const { return reinterpret_cast<std::intptr_t>(hwnd_); }
    HWND hwnd() const { return hwnd_; }
    RECT rect() const;

private:
    HWND hwnd_ = nullptr;
};

// Handles every message waiting for the test's thread, as its message loop would.
void pump_messages();

}  // namespace nivolet::testing
