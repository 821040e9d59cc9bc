#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "config/app_context.h"
#include "platform/files.h"
#include "shell/application.h"
#include "shell/exit_latch.h"
#include "shell/gtk/scoped_environment.h"
#include "shell/page_services.h"
#include "shell/shell.h"
#include "shell/url_opener.h"
#include "shell/window_state.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkPixbuf GdkPixbuf;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitSettings WebKitSettings;

namespace nivolet::shell::gtk {

class StatusTrayIcon;
class WebProcessRecovery;
enum class WebProcessEnd;
struct WebWindow;
class GtkShell;

// Outlives the shell for replies and queued tasks that may still try to reach it: they find it gone and
// are dropped. Cleared on the main thread when the shell goes.
struct ShellAnchor {
    std::mutex mutex;
    GtkShell* shell = nullptr;
};

struct UrlOpenerSettings {
    bool intercept_link_clicks = true;
};

struct AutostartSettings {
    std::vector<std::string> arguments;
};

// Where the shell writes what the program's log is to keep (a web process that ended); a level and a
// message.
using ShellLog = std::function<void(std::string_view level, std::string_view message)>;

// How the shell is assembled: its three services, the handler of command calls, the set-up step, and
// where it keeps its state.
struct ShellSetup {
    UrlOpenerSettings opener;
    AutostartSettings autostart;
    WindowStateSettings window_state;
    InvokeHandler invoke_handler;
    SetupStep setup;
    std::filesystem::path data_dir;  // the window-state file and the pages' web storage
    ShellLog log;                    // unset: the standard error stream
    // Lets WebKit's WebDriver drive the program; only for end-to-end tests, never in normal use.
    bool automation = false;
};

// The web-view application shell on GTK 3 and WebKitGTK: windows by label showing our embedded pages
// through our own scheme with the page API, or an external address without it; the command bridge;
// events; the tray icon; the window-state store, start-with-login and the URL opener.
class GtkShell final : public Shell, private PageListeners {
public:
    // Opens the display and reads the window-state file; fails when there is no display.
    static ShellResult<std::unique_ptr<GtkShell>> build(config::AppContext context, ShellSetup setup,
                                                        platform::FileApi& files);
    ~GtkShell() override;

    // Creates the configured windows, runs the set-up step and the event loop until an exit request has
    // been acted on; saves the window state, closes the windows and answers the exit code. The shell
    // stays usable from other threads afterwards (their calls to the main thread are refused).
    int run(RunEventHandler handler);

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

    // Used by the window and bridge callbacks.
    void handle_message(WebWindow& window, const std::string& message_json);
    // Hands the page of the window `label` the reply to its call `call_id` (JSON text).
    void deliver_reply(const std::string& label, const std::string& call_id, const std::string& envelope);
    void handle_close_request(WebWindow& window);
    void handle_destroyed(WebWindow& window);
    void handle_geometry(WebWindow& window);
    void handle_focus(WebWindow& window, bool focused);
    void handle_page_load_started(WebWindow& window);
    void handle_page_loaded(WebWindow& window);
    void handle_web_process_ended(WebWindow& window, WebProcessEnd end);
    void deliver(WebWindow& window, const std::string& event, const nlohmann::json& payload);
    // The page view WebDriver gets when it asks for a browsing context.
    GtkWidget* automation_view();
    const config::AppContext& context() const { return context_; }
    const std::shared_ptr<ShellAnchor>& anchor() const { return anchor_; }
    bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }
    void log(std::string_view level, std::string_view message);
    // Our pages whose web process has ended load again, as at a start: the shown ones first.
    void load_gone_pages();

private:
    GtkShell(config::AppContext context, ShellSetup setup, platform::FileApi& files);

    void listen(const std::string& label, const std::string& event, std::int64_t id) override;
    void unlisten(const std::string& label, const std::string& event, std::int64_t id) override;

    ShellResult<WebWindow*> find(const std::string& label);
    ShellResult<void> add_window(const WindowOptions& options, bool bridge, NavigationHook navigation);
    void load(WebWindow& window, const std::string& address);
    // Once the leading page has loaded (or will not), the pages waiting for it begin loading.
    void release_waiting_pages(const WebWindow& window);
    void start();
    void act_on_exit_request(std::optional<int> code);
    // The exit request the shell makes by itself: its last window has gone, or the process was told to end.
    void request_own_exit();
    void track_state(WebWindow& window);
    [[noreturn]] void fatal_stop(const std::string& message);
    WebKitWebContext* page_context();

    std::shared_ptr<ShellAnchor> anchor_ = std::make_shared<ShellAnchor>();
    config::AppContext context_;
    ShellSetup setup_;
    platform::FileApi& files_;
    WindowStateStore window_state_;
    UrlOpener opener_;
    std::unique_ptr<Autostart> autostart_;
    ServiceRouter router_;
    RunEventHandler run_event_;
    ExitLatch exit_latch_;
    std::atomic<bool> loop_running_{false};
    std::atomic<bool> loop_ended_{false};
    std::thread::id main_thread_;
    // Until the first page load has started the web process.
    std::vector<ScopedEnvironment> web_process_settings_;

    WebKitWebContext* page_context_ = nullptr;
    WebKitSettings* page_settings_ = nullptr;
    GdkPixbuf* default_icon_ = nullptr;
    std::unique_ptr<StatusTrayIcon> tray_;
    std::unique_ptr<WebProcessRecovery> recovery_;

    std::map<std::string, std::unique_ptr<WebWindow>> windows_;  // main thread only
    // The first shown page of our own, while it loads. All our pages share one web process, which works
    // on one page at a time: pages of windows created hidden meanwhile wait for it, so that the page the
    // user sees first is not kept back by pages nobody sees yet.
    std::optional<std::string> leading_page_;
    bool leading_page_chosen_ = false;
    std::mutex handles_mutex_;
    std::map<std::string, platform::Hwnd> handles_;  // read from any thread
};

}  // namespace nivolet::shell::gtk
