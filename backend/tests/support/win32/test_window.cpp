/*
 * Creates real top-level windows of one window class, registered once per process before the first
 * window is made. The window procedure reads per-window properties to decide whether to ignore
 * WM_CLOSE or refuse WM_QUERYENDSESSION, and it answers the two test messages itself. The
 * constructor sets those properties after creation and then handles queued messages. The
 * destructor destroys the window if it still exists and handles messages again, so a test sees the
 * window's state settled.
 */
#include "support/win32/test_window.h"

#include <stdexcept>

namespace nivolet::testing {
namespace {

constexpr wchar_t kClassName[] = L"NivoletTestWindow";
constexpr wchar_t kIgnoresClose[] = L"NivoletIgnoresClose";
constexpr wchar_t kRefusesSessionEnd[] = L"NivoletRefusesSessionEnd";

LRESULT CALLBACK test_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CLOSE:
            // Returning 0 without calling DefWindowProcW means DestroyWindow is never called, so
            // the window stays open.
            if (GetPropW(hwnd, kIgnoresClose) != nullptr) return 0;
            break;
        case WM_QUERYENDSESSION:
            if (GetPropW(hwnd, kRefusesSessionEnd) != nullptr) return FALSE;
            break;
        case kTestMessage:
            return kTestAnswer;
        case kEndMenuMessage:
            EndMenu();
            return 0;
        // WM_NCDESTROY is the last message a window receives, so the properties are removed here
        // before the window is gone.
        case WM_NCDESTROY:
            RemovePropW(hwnd, kIgnoresClose);
            RemovePropW(hwnd, kRefusesSessionEnd);
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

void register_class_once() {
    // The lambda runs once per process. A failed registration leaves atom at 0, so every later
    // construction throws as well.
    static const ATOM atom = [] {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = test_window_proc;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = kClassName;
        window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        return RegisterClassW(&window_class);
    }();
    if (atom == 0) throw std::runtime_error("the test window class cannot be registered");
}

}  // namespace

TestWindow::TestWindow(const TestWindowOptions& options) {
    register_class_once();
    // Width and height come from the rect's corners: the default 100,100,500,400 gives a 400 by
    // 300 window at 100,100.
    hwnd_ = CreateWindowExW(options.ex_style, kClassName, options.title.c_str(), options.style,
                            options.rect.left, options.rect.top, options.rect.right - options.rect.left,
                            options.rect.bottom - options.rect.top, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    if (hwnd_ == nullptr) throw std::runtime_error("the test window cannot be created");
    // The flags are set only after creation, so messages sent during CreateWindowExW are handled
    // normally.
    if (options.ignores_close) SetPropW(hwnd_, kIgnoresClose, reinterpret_cast<HANDLE>(1));
    if (options.refuses_session_end) SetPropW(hwnd_, kRefusesSessionEnd, reinterpret_cast<HANDLE>(1));
    pump_messages();
}

TestWindow::~TestWindow() {
    // The window may already be gone, for example after a WM_CLOSE it did not ignore, hence the
    // IsWindow check.
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    pump_messages();
}

RECT TestWindow::rect() const {
    RECT rect{};
    // If GetWindowRect fails, the zeroed rect is returned.
    GetWindowRect(hwnd_, &rect);
    return rect;
}

void pump_messages() {
    MSG message;
    // Returns as soon as the queue is empty; it never waits for new messages.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace nivolet::testing
