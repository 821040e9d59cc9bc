#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/desktop.h"
#include "platform/linux/desktop_hooks.h"
#include "platform/linux/x11_client.h"
#include "platform/linux/x11_session.h"
#include "platform/linux/x11_window_snapshot.h"

namespace nivolet::platform::linux_binding {

// What a close request answers for a window whose client takes no close request (the code Windows gives
// for a window that cannot act on the message sent); its message says so.
inline constexpr std::uint32_t kErrorNoCloseRequest = 1002;

// Top-level windows as an EWMH window manager keeps them: the managed clients, their frames, state and
// desktops. Window handles are client window ids. An enumeration reads every client once, at its start, and
// the calls its visitor makes about those windows on the same thread are answered from that reading; any
// other call reads the server afresh.
class X11Windows final : public WindowApi, public DwmApi {
public:
    X11Windows(std::shared_ptr<X11Session> session, std::shared_ptr<DesktopHooks> hooks);

    OsResult<void> enum_windows(const std::function<bool(Hwnd)>& visit) override;
    bool is_window_visible(Hwnd hwnd) override;
    bool is_window(Hwnd hwnd) override;
    bool is_zoomed(Hwnd hwnd) override;
    std::int32_t get_window_text_length(Hwnd hwnd) override;
    std::string get_window_text(Hwnd hwnd, std::int32_t capacity) override;
    std::string get_class_name(Hwnd hwnd, std::int32_t capacity) override;
    std::uint32_t get_window_thread_process_id(Hwnd hwnd) override;
    std::int64_t get_window_long_ptr(Hwnd hwnd, std::int32_t index) override;
    std::int64_t set_window_long_ptr(Hwnd hwnd, std::int32_t index, std::int64_t value) override;
    OsResult<Rect> get_window_rect(Hwnd hwnd) override;
    OsResult<void> set_window_pos(Hwnd hwnd, Hwnd insert_after, std::int32_t x, std::int32_t y,
                                  std::int32_t cx, std::int32_t cy, std::uint32_t flags) override;
    bool show_window(Hwnd hwnd, std::int32_t command) override;
    bool show_window_async(Hwnd hwnd, std::int32_t command) override;
    OsResult<void> post_message(Hwnd hwnd, std::uint32_t message, std::uint64_t wparam,
                                std::int64_t lparam) override;
    bool set_foreground_window(Hwnd hwnd) override;
    OsResult<Point> get_cursor_pos() override;
    std::uint32_t get_dpi_for_window(Hwnd hwnd) override;

    OsResult<std::uint32_t> dwm_get_window_attribute_cloaked(Hwnd hwnd) override;
    OsResult<Rect> dwm_get_window_attribute_extended_frame_bounds(Hwnd hwnd) override;

private:
    ClientReader reader();
    // The snapshot of the enumeration this binding runs on this thread, if one is under way.
    const WindowSnapshot* enumeration_snapshot() const;
    // One window's facts: those the enumeration under way read, when it covers the window and read them;
    // otherwise read now into `fresh`.
    const ClientFacts& facts_of(xcb_window_t window, FactMask wanted, ClientFacts& fresh);
    std::int64_t derived_ex_style(const Atoms& atoms, xcb_window_t window, const ClientFacts& facts);
    bool change_show_state(Hwnd hwnd, std::int32_t command, bool wait);
    // A restore ends the shell's own maximise of its window too, as it ends a maximise on Windows; the
    // window stays where it lies until the caller places it, as docking does.
    void end_own_maximize(Hwnd hwnd, std::int32_t command);
    // Sends what this thread's connection holds back.
    void flush();
    // Asks the window manager to take both maximised states off; when `wait`, waits until it has and the
    // window has its own size again.
    bool leave_maximized(const ClientReader& clients, xcb_window_t window, const ClientFacts& before,
                         bool wait);

    std::shared_ptr<X11Session> session_;
    std::shared_ptr<DesktopHooks> hooks_;
    std::mutex own_styles_mutex_;
    std::map<xcb_window_t, std::int64_t> own_styles_;  // extended styles the shell took on for its windows
};

}  // namespace nivolet::platform::linux_binding
