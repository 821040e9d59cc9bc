#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/desktop.h"

// A simulated desktop: top-level windows in z-order, monitors with work areas and DPI, the appbar
// registry, the cursor and subclass dispatch. Tests describe it in a few lines, act through the facade
// and read the state back. Every method may be called from any thread.
namespace nivolet::platform::sim {

// What a window's own procedure does with WM_CLOSE.
enum class CloseBehaviour {
    closes,   // the default procedure: the window is destroyed
    ignores,  // it stays, as a program asking to save first would
};

// The widths of a window's invisible frame; its visible frame (the extended frame bounds) is its
// rectangle shrunk by them.
struct Frame {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// A window as a test describes it; the desktop keeps it up to date as calls change it.
struct SimWindow {
    std::u16string title{};  // UTF-16, so that a test can give unpaired surrogates
    std::u16string class_name = u"SimWindow";
    Rect rect{};  // the window rectangle while not minimised
    Frame frame{};
    std::int64_t style = 0;
    std::int64_t ex_style = 0;
    bool visible = true;
    bool minimized = false;
    bool maximized = false;
    std::optional<Rect> restored_rect{};  // where SW_RESTORE puts a maximised window
    std::uint32_t cloaked = 0;
    bool dwm_unavailable = false;  // DwmGetWindowAttribute fails, as it does under Wine
    std::uint32_t pid = 0;
    std::uint32_t dpi = 0;  // 0: the DPI of its monitor
    CloseBehaviour on_close = CloseBehaviour::closes;
    std::int64_t query_end_session_answer = 1;
};

struct SimMonitor {
    Rect monitor{};
    Rect work{};  // without any appbar strips
    std::uint32_t dpi = 96;
};

struct SetWindowPosCall {
    Hwnd hwnd = 0;
    Hwnd insert_after = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    std::uint32_t flags = 0;
    friend bool operator==(const SetWindowPosCall&, const SetWindowPosCall&) = default;
};

struct AppBarCall {
    std::uint32_t message = 0;
    AppBarData sent;  // the structure as the caller filled it
    friend bool operator==(const AppBarCall&, const AppBarCall&) = default;
};

// A GetWindowRect of a minimised window reports this corner.
inline constexpr std::int32_t kMinimizedPosition = -32000;

class SimDesktop final : public WindowApi,
                         public DwmApi,
                         public MonitorApi,
                         public AppBarApi,
                         public SubclassApi {
public:
    // Adds a window below every window already there; the handle is new.
    Hwnd add_window(SimWindow window);
    Hmonitor add_monitor(SimMonitor monitor);
    void set_cursor(Point position);
    // From now on, `call` (the facade method's name) fails with `error` for `handle` (a window, a
    // monitor, or 0 for calls without one) after `successes_first` calls that succeed.
    void fail(std::string_view call, std::int64_t handle, OsError error, int successes_first = 0);
    // Called with every SetWindowPos the desktop accepts, after it took effect (say, to let time pass).
    void on_set_window_pos(std::function<void(const SetWindowPosCall&)> hook);
    // From now on a posted move (SWP_ASYNCWINDOWPOS) of `hwnd` takes effect `delay` after it was posted, as
    // `clock` counts, as a window whose thread is busy gets to it; a window that never does has a delay
    // longer than anyone waits. Until then the window is where it was.
    void post_moves_late(Hwnd hwnd, std::chrono::nanoseconds delay, ClockApi& clock);
    // Stops EnumWindows with `error` after it has visited `visited` windows.
    void fail_enumeration_after(std::size_t visited, OsError error);
    // The window goes; the shell drops its appbar registration, as it does for a window that is gone.
    void destroy_window(Hwnd hwnd);

    // What the desktop shows now: the posted moves whose time has come have taken effect.
    std::optional<SimWindow> window(Hwnd hwnd);
    std::vector<Hwnd> z_order();  // topmost first
    Rect work_area(Hmonitor monitor) const;
    Hwnd foreground() const;
    std::vector<SetWindowPosCall> set_window_pos_calls() const;
    std::vector<WindowMessage> posted_messages() const;
    std::vector<AppBarCall> app_bar_calls() const;
    std::vector<Hwnd> registered_app_bars() const;
    std::size_t subclass_count(Hwnd hwnd) const;
    // Delivers a message as the window's thread would: through its subclasses, newest first, to its own
    // procedure. Absent when the handle names no window.
    std::optional<std::int64_t> send_message(Hwnd hwnd, std::uint32_t message, std::uint64_t wparam,
                                             std::int64_t lparam);
    // The messages that reached the window's own procedure, in order.
    std::vector<std::uint32_t> own_procedure_messages(Hwnd hwnd) const;

    // WindowApi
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

    // DwmApi
    OsResult<std::uint32_t> dwm_get_window_attribute_cloaked(Hwnd hwnd) override;
    OsResult<Rect> dwm_get_window_attribute_extended_frame_bounds(Hwnd hwnd) override;

    // MonitorApi
    Hmonitor monitor_from_window(Hwnd hwnd, std::uint32_t flags) override;
    Hmonitor monitor_from_point(Point point, std::uint32_t flags) override;
    OsResult<MonitorInfo> get_monitor_info(Hmonitor monitor) override;

    // AppBarApi
    std::uint64_t sh_app_bar_message(std::uint32_t message, AppBarData& data) override;

    // SubclassApi
    bool set_window_subclass(Hwnd hwnd, SubclassProc proc, std::uint64_t subclass_id,
                             std::uint64_t ref_data) override;

private:
    struct Subclass {
        SubclassProc proc = nullptr;
        std::uint64_t id = 0;
        std::uint64_t ref_data = 0;
    };
    struct WindowState {
        SimWindow spec;
        std::vector<Subclass> subclasses;  // in installation order
        std::vector<std::uint32_t> own_procedure_messages;
    };
    struct MonitorState {
        Hmonitor handle = 0;
        SimMonitor spec;
    };
    struct AppBar {
        std::uint32_t edge = 0;
        std::optional<Rect> rect;  // set by ABM_SETPOS
    };
    struct PostedMove {
        std::chrono::steady_clock::time_point due;
        SetWindowPosCall call;
    };
    struct LateMoves {
        std::chrono::nanoseconds delay{};
        ClockApi* clock = nullptr;
        std::vector<PostedMove> pending;  // in the order they were posted
    };
    struct Fault {
        std::string call;
        std::int64_t handle = 0;
        OsError error;
        int successes_left = 0;
    };

    // All private helpers expect the lock to be held.
    WindowState* find(Hwnd hwnd);
    const WindowState* find(Hwnd hwnd) const;
    std::optional<OsError> fault(std::string_view call, std::int64_t handle);
    Rect reported_rect(const WindowState& window) const;
    const MonitorState* monitor_of_rect(const Rect& rect, bool nearest) const;
    const MonitorState* monitor_by_handle(Hmonitor monitor) const;
    Rect current_work_area(const MonitorState& monitor) const;
    void raise(Hwnd hwnd, Hwnd insert_after);
    void apply_move(WindowState& window, const SetWindowPosCall& call);
    // Carries out the posted moves whose time has come.
    void apply_due_moves();
    void forget(Hwnd hwnd);
    std::int64_t own_procedure(Hwnd hwnd, std::uint32_t message, std::uint64_t wparam);
    std::int64_t dispatch(Hwnd hwnd, std::uint32_t message, std::uint64_t wparam, std::int64_t lparam);
    std::int64_t call_chain(const std::vector<Subclass>& chain, std::size_t index,
                            const WindowMessage& message);

    mutable std::recursive_mutex mutex_;
    std::map<Hwnd, WindowState> windows_;
    std::vector<Hwnd> z_order_;
    std::vector<MonitorState> monitors_;
    std::map<Hwnd, AppBar> app_bars_;
    std::vector<Fault> faults_;
    std::optional<std::pair<std::size_t, OsError>> enumeration_fault_;
    std::function<void(const SetWindowPosCall&)> set_window_pos_hook_;
    std::map<Hwnd, LateMoves> late_moves_;
    std::vector<SetWindowPosCall> set_window_pos_calls_;
    std::vector<WindowMessage> posted_;
    std::vector<AppBarCall> app_bar_calls_;
    Point cursor_;
    Hwnd foreground_ = 0;
    std::int64_t next_handle_ = 0x10010;
};

}  // namespace nivolet::platform::sim
