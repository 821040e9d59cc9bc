#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "shell/managed_state.h"
#include "shell/tray.h"

namespace nivolet::shell {

// A failure of the shell itself carries the shell's own description.
template <class T>
using ShellResult = std::expected<T, std::string>;

// Options of a window created by label. Lengths are logical pixels; absent ones take the shell's defaults.
struct WindowOptions {
    std::string label;
    std::string url;  // an asset path of our pages, or an external address for a window without bridge
    std::string title;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> x;
    std::optional<double> y;
    std::optional<double> min_width;
    std::optional<double> min_height;
    bool center = false;
    bool decorations = true;
    bool always_on_top = false;
    bool resizable = true;
    bool focus = true;
    bool visible = true;
    bool skip_taskbar = false;
    bool shadow = true;
};

// A monitor in physical pixels with the scale factor the shell draws it with.
struct MonitorGeometry {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double scale_factor = 1.0;
};

struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};

struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

// Decides one navigation of a window without bridge before any request is made for it: true lets it happen.
using NavigationHook = std::function<bool(const std::string& url)>;

// What the back end asks of the web-view application shell. Window operations run on the main thread
// unless a method says otherwise.
class Shell {
public:
    virtual ~Shell() = default;

    virtual std::vector<std::string> window_labels() = 0;
    virtual bool has_window(const std::string& label) = 0;
    // The native handle of the window with this label; callable from any thread.
    virtual ShellResult<platform::Hwnd> native_handle(const std::string& label) = 0;
    virtual ShellResult<void> show(const std::string& label) = 0;
    virtual ShellResult<void> hide(const std::string& label) = 0;
    virtual ShellResult<void> unminimize(const std::string& label) = 0;
    virtual ShellResult<void> set_focus(const std::string& label) = 0;
    // A close request, answered by the window's close handling as its close button would be.
    virtual ShellResult<void> close(const std::string& label) = 0;
    // Destroys the window at once; no close-requested event reaches its page.
    virtual ShellResult<void> destroy(const std::string& label) = 0;

    // A window of our own pages, with the page API; the window-state store applies the label's saved size
    // and position unless the label is one it does not restore. A label in use is refused.
    virtual ShellResult<void> create_window(const WindowOptions& options) = 0;
    virtual ShellResult<void> minimize(const std::string& label) = 0;
    virtual ShellResult<void> toggle_maximize(const std::string& label) = 0;
    virtual ShellResult<void> center(const std::string& label) = 0;
    virtual ShellResult<void> set_always_on_top(const std::string& label, bool on_top) = 0;
    virtual ShellResult<bool> is_visible(const std::string& label) = 0;
    virtual ShellResult<PhysicalPosition> outer_position(const std::string& label) = 0;
    virtual ShellResult<PhysicalSize> outer_size(const std::string& label) = 0;
    virtual ShellResult<double> scale_factor(const std::string& label) = 0;

    // A window that shows an external address, with no page API; `navigation` decides every navigation of
    // its view (its initial address, each redirect, and those of the page's frames) before its request.
    virtual ShellResult<void> create_external_window(const WindowOptions& options,
                                                     NavigationHook navigation) = 0;
    virtual std::optional<MonitorGeometry> primary_monitor() = 0;

    // Delivers an event to every page.
    virtual ShellResult<void> emit(const std::string& event, const nlohmann::json& payload) = 0;
    // Runs the task on the main thread: at once when called there, otherwise queued to the event loop.
    // Callable from any thread; refused once the event loop has ended.
    virtual ShellResult<void> run_on_main_thread(std::function<void()> task) = 0;
    // Asks the application to end with this code; callable from any thread.
    virtual void request_exit(int code) = 0;
    // Saves the size and position of every tracked window to the window-state file.
    virtual ShellResult<void> save_window_state() = 0;
    // Opens an address with the system's default handler (the URL opener's scope applies).
    virtual ShellResult<void> open_url(const std::string& url) = 0;
    // Shows a tray icon with its menu until the process ends.
    virtual ShellResult<void> create_tray_icon(TrayIconOptions options) = 0;

    // The application's managed state.
    ManagedState& state() { return state_; }

private:
    ManagedState state_;
};

}  // namespace nivolet::shell
