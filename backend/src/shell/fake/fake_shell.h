#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/application.h"
#include "shell/exit_latch.h"
#include "shell/shell.h"

namespace nivolet::shell::fake {

// An in-process shell for tests. It records what the back end asks of it; the thread that made it counts
// as the main thread, and work posted from other threads waits until the test drains the queue.
class FakeShell : public Shell {
public:
    struct Window {
        platform::Hwnd native_handle = 0;
        bool visible = true;
        bool minimized = false;
        bool focused = false;
        bool maximized = false;
        bool always_on_top = false;
        PhysicalPosition position;
        PhysicalSize size;
        double scale_factor = 1.0;
        bool bridge = false;  // made by create_window: our page with the page API
        WindowOptions options;
        NavigationHook navigation;  // set for windows without bridge
    };

    struct Emitted {
        std::string event;
        nlohmann::json payload;
    };

    FakeShell();

    FakeShell& add_window(const std::string& label, platform::Hwnd native_handle);
    // Makes the named operation fail with `error` for every window from now on ("show", "hide",
    // "unminimize", "set_focus", "close", "destroy", "emit", "save_window_state", "open_url",
    // "native_handle", "create_external_window", "create_window", "create_tray_icon", "minimize",
    // "toggle_maximize", "center", "set_always_on_top", "is_visible", "outer_position", "outer_size",
    // "scale_factor").
    FakeShell& fail(const std::string& operation, std::string error);
    FakeShell& set_primary_monitor(std::optional<MonitorGeometry> monitor);
    // Receives the run events as the real shell reports them: the exit request that is acted on.
    FakeShell& set_run_event_handler(RunEventHandler handler);

    // What the real shell does once its event loop is ready: creates the windows in order, then runs the
    // set-up step. A failure answers the text the shell stops the program with.
    ShellResult<void> start(const std::vector<WindowOptions>& windows, const SetupStep& setup);

    // Fires the tray icon's handlers as a click on the icon or a chosen menu item would.
    void choose_tray_item(const std::string& item_id);
    void tray_icon_event(const TrayIconEvent& event);
    std::optional<TrayIconOptions> tray();

    // Runs the work queued from other threads, in order, on the calling thread.
    void drain_main_thread();
    // After this, work from other threads is refused as it is once a real event loop has ended.
    void end_event_loop();

    std::optional<Window> window(const std::string& label);
    std::vector<std::string> operations();  // "show main", "destroy settings", ... in call order
    std::vector<Emitted> emitted();
    std::vector<int> exit_requests();            // every code the back end asked for
    std::optional<int> acted_exit_code();        // the one request acted on (the shell's own counts as 0)
    std::vector<std::string> created_windows();  // labels in creation order
    int state_saves();
    std::vector<std::string> opened_urls();

    std::vector<std::string> window_labels() override;
    bool has_window(const std::string& label) override;
    ShellResult<platform::Hwnd> native_handle(const std::string& label) override;
    ShellResult<void> show(const std::string& label) override;
    ShellResult<void> hide(const std::string& label) override;
    ShellResult<void> unminimize(const std::string& label) override;
    ShellResult<void> set_focus(const std::string& label) override;
    ShellResult<void> close(const std::string& label) override;
    ShellResult<void> destroy(const std::string& label) override;
    ShellResult<void> create_window(const WindowOptions& options) override;
    ShellResult<void> minimize(const std::string& label) override;
    ShellResult<void> toggle_maximize(const std::string& label) override;
    ShellResult<void> center(const std::string& label) override;
    ShellResult<void> set_always_on_top(const std::string& label, bool on_top) override;
    ShellResult<bool> is_visible(const std::string& label) override;
    ShellResult<PhysicalPosition> outer_position(const std::string& label) override;
    ShellResult<PhysicalSize> outer_size(const std::string& label) override;
    ShellResult<double> scale_factor(const std::string& label) override;
    ShellResult<void> create_external_window(const WindowOptions& options,
                                             NavigationHook navigation) override;
    std::optional<MonitorGeometry> primary_monitor() override;
    ShellResult<void> emit(const std::string& event, const nlohmann::json& payload) override;
    ShellResult<void> run_on_main_thread(std::function<void()> task) override;
    void request_exit(int code) override;
    ShellResult<void> save_window_state() override;
    ShellResult<void> open_url(const std::string& url) override;
    ShellResult<void> create_tray_icon(TrayIconOptions options) override;

private:
    Window& add_created(const WindowOptions& options);
    // The shell's own exit request once its last window has gone.
    void after_window_gone();
    void report_exit_request(std::optional<int> code);

    // Records the operation; the configured failure, or the window missing, answers an error.
    ShellResult<Window*> window_operation(const std::string& operation, const std::string& label);
    std::optional<std::string> failure_of(const std::string& operation);

    std::mutex mutex_;
    std::thread::id main_thread_;
    std::map<std::string, Window> windows_;
    std::map<std::string, std::string> failures_;
    std::vector<std::string> operations_;
    std::vector<Emitted> emitted_;
    std::vector<int> exit_requests_;
    int state_saves_ = 0;
    std::vector<std::string> opened_urls_;
    std::optional<MonitorGeometry> primary_monitor_;
    std::optional<TrayIconOptions> tray_;
    std::vector<std::string> created_;
    RunEventHandler run_event_handler_;
    ExitLatch exit_latch_;
    std::deque<std::function<void()>> main_queue_;
    bool loop_ended_ = false;
    platform::Hwnd next_handle_ = 0x10000;
};

}  // namespace nivolet::shell::fake
