/*
 * An in-memory Shell for tests: each window is an entry in a map keyed by label. Each operation
 * records itself in operations_, can be made to fail by name through fail(), and otherwise changes
 * only the window's fields. The setters return the shell, so a test can chain them before start,
 * which creates the configured windows and then runs the setup step. Work posted from other
 * threads waits in a queue until the test calls drain_main_thread, which runs it on the calling
 * thread. Exit requests pass through an ExitLatch so that only the first reaches the run event
 * handler. One mutex guards all state, and handlers are copied out and called after it is
 * released.
 */
#include "shell/fake/fake_shell.h"

#include <cmath>

#include "shell/url_opener.h"
#include "shell/window_label.h"

namespace nivolet::shell::fake {

// The constructing thread counts as the main thread. run_on_main_thread runs tasks at once only
// there and queues them when called from any other thread.
FakeShell::FakeShell() : main_thread_(std::this_thread::get_id()) {}

FakeShell& FakeShell::add_window(const std::string& label, platform::Hwnd native_handle) {
    const std::lock_guard lock(mutex_);
    // This inserts the label when it is absent. For an existing window it replaces only the handle
    // and leaves the other fields as they are.
    windows_[label].native_handle = native_handle;
    return *this;
}

FakeShell& FakeShell::fail(const std::string& operation, std::string error) {
    const std::lock_guard lock(mutex_);
    // Keyed by the operation name as recorded. For example, fail("show", "x") makes every later
    // show return "x", and each still records "show <label>". A second fail for the same name
    // replaces the first.
    failures_[operation] = std::move(error);
    return *this;
}

FakeShell& FakeShell::set_primary_monitor(std::optional<MonitorGeometry> monitor) {
    const std::lock_guard lock(mutex_);
    primary_monitor_ = monitor;
    return *this;
}

FakeShell& FakeShell::set_run_event_handler(RunEventHandler handler) {
    const std::lock_guard lock(mutex_);
    run_event_handler_ = std::move(handler);
    return *this;
}

ShellResult<void> FakeShell::start(const std::vector<WindowOptions>& windows, const SetupStep& setup) {
    for (const auto& options : windows) {
        // Stops at the first window that cannot be made. Windows made before it remain, and setup
        // does not run.
        if (auto made = create_window(options); !made)
            return std::unexpected("Failed to setup app: " + made.error());
    }
    if (setup) {
        if (auto done = setup(*this); !done) return std::unexpected("Failed to setup app: " + done.error());
    }
    return {};
}

void FakeShell::choose_tray_item(const std::string& item_id) {
    TrayMenuHandler handler;
    {
        const std::lock_guard lock(mutex_);
        if (!tray_) return;
        // Copied under the lock and called after it is released, so a handler that calls back into
        // the shell does not run while the shell's lock is held.
        handler = tray_->on_menu;
    }
    if (handler) handler(*this, item_id);
}

void FakeShell::tray_icon_event(const TrayIconEvent& event) {
    TrayIconHandler handler;
    {
        const std::lock_guard lock(mutex_);
        if (!tray_) return;
        handler = tray_->on_icon;
    }
    if (handler) handler(*this, event);
}

std::optional<TrayIconOptions> FakeShell::tray() {
    const std::lock_guard lock(mutex_);
    return tray_;
}

std::optional<int> FakeShell::acted_exit_code() {
    // nullopt until an exit request has been claimed; the shell's own request shows as 0.
    if (!exit_latch_.claimed()) return std::nullopt;
    return exit_latch_.code();
}

std::vector<std::string> FakeShell::created_windows() {
    const std::lock_guard lock(mutex_);
    return created_;
}

void FakeShell::report_exit_request(std::optional<int> code) {
    // Only the first request gets this far. The event is delivered at once when called on the main
    // thread, or when the test drains the queue when called from another thread.
    if (!exit_latch_.claim(code)) return;
    (void)run_on_main_thread([this, code] {
        RunEventHandler handler;
        {
            const std::lock_guard lock(mutex_);
            handler = run_event_handler_;
        }
        if (handler) handler(*this, RunEvent{RunEvent::Kind::exit_requested, code});
    });
}

void FakeShell::after_window_gone() {
    bool last = false;
    {
        const std::lock_guard lock(mutex_);
        // Called after close or destroy has released the lock and erased the window. When the last
        // window is gone, the shell asks to exit without a code.
        last = windows_.empty();
    }
    if (last) report_exit_request(std::nullopt);
}

void FakeShell::drain_main_thread() {
    for (;;) {
        std::function<void()> task;
        {
            const std::lock_guard lock(mutex_);
            if (main_queue_.empty()) return;
            task = std::move(main_queue_.front());
            // One task is taken at a time and run without the lock. A task that queues more work
            // has that work run in the same drain.
            main_queue_.pop_front();
        }
        task();
    }
}

void FakeShell::end_event_loop() {
    const std::lock_guard lock(mutex_);
    // From now on, tasks from other threads are refused; tasks on the main thread still run at
    // once.
    loop_ended_ = true;
}

std::optional<FakeShell::Window> FakeShell::window(const std::string& label) {
    const std::lock_guard lock(mutex_);
    const auto found = windows_.find(label);
    if (found == windows_.end()) return std::nullopt;
    // Returns a copy, so later operations do not change what the test holds.
    return found->second;
}

std::vector<std::string> FakeShell::operations() {
    const std::lock_guard lock(mutex_);
    return operations_;
}

std::vector<FakeShell::Emitted> FakeShell::emitted() {
    const std::lock_guard lock(mutex_);
    return emitted_;
}

std::vector<int> FakeShell::exit_requests() {
    const std::lock_guard lock(mutex_);
    return exit_requests_;
}

int FakeShell::state_saves() {
    const std::lock_guard lock(mutex_);
    return state_saves_;
}

std::vector<std::string> FakeShell::opened_urls() {
    const std::lock_guard lock(mutex_);
    return opened_urls_;
}

std::optional<std::string> FakeShell::failure_of(const std::string& operation) {
    // Takes no lock, so callers must hold mutex_, as every caller here does.
    const auto found = failures_.find(operation);
    if (found == failures_.end()) return std::nullopt;
    return found->second;
}

ShellResult<FakeShell::Window*> FakeShell::window_operation(const std::string& operation,
                                                            const std::string& label) {
    // The call is recorded before the injected failure is checked, so failed calls also appear in
    // operations(). The returned pointer is valid only while the caller holds the lock and the map
    // is unchanged.
    operations_.push_back(operation + " " + label);
    if (auto failure = failure_of(operation)) return std::unexpected(*failure);
    const auto found = windows_.find(label);
    if (found == windows_.end()) return std::unexpected("window not found");
    return &found->second;
}

std::vector<std::string> FakeShell::window_labels() {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> labels;
    for (const auto& [label, window] : windows_) labels.push_back(label);
    return labels;
}

bool FakeShell::has_window(const std::string& label) {
    const std::lock_guard lock(mutex_);
    return windows_.contains(label);
}

ShellResult<platform::Hwnd> FakeShell::native_handle(const std::string& label) {
    const std::lock_guard lock(mutex_);
    // Can be made to fail but, unlike the window operations, is not recorded in operations_.
    if (auto failure = failure_of("native_handle")) return std::unexpected(*failure);
    const auto found = windows_.find(label);
    if (found == windows_.end()) return std::unexpected("window not found");
    return found->second.native_handle;
}

ShellResult<void> FakeShell::show(const std::string& label) {
    const std::lock_guard lock(mutex_);
    auto window = window_operation("show", label);
    if (!window) return std::unexpected(window.error());
    (*window)->visible = true;
    return {};
}

ShellResult<void> FakeShell::hide(const std::string& label) {
    const std::lock_guard lock(mutex_);
    auto window = window_operation("hide", label);
    if (!window) return std::unexpected(window.error());
    (*window)->visible = false;
    return {};
}

ShellResult<void> FakeShell::unminimize(const std::string& label) {
    const std::lock_guard lock(mutex_);
    auto window = window_operation("unminimize", label);
    if (!window) return std::unexpected(window.error());
    (*window)->minimized = false;
    return {};
}

ShellResult<void> FakeShell::set_focus(const std::string& label) {
    const std::lock_guard lock(mutex_);
    auto window = window_operation("set_focus", label);
    if (!window) return std::unexpected(window.error());
    // Focus is exclusive: every other window loses it.
    for (auto& [other, state] : windows_) state.focused = false;
    (*window)->focused = true;
    return {};
}

ShellResult<void> FakeShell::close(const std::string& label) {
    {
        const std::lock_guard lock(mutex_);
        auto window = window_operation("close", label);
        if (!window) return std::unexpected(window.error());
        // Close and destroy both drop the entry at once, and either can trigger the shell's own
        // exit request.
        windows_.erase(label);
    }
    after_window_gone();
    return {};
}

ShellResult<void> FakeShell::destroy(const std::string& label) {
    {
        const std::lock_guard lock(mutex_);
        auto window = window_operation("destroy", label);
        if (!window) return std::unexpected(window.error());
        windows_.erase(label);
    }
    after_window_gone();
    return {};
}

FakeShell::Window& FakeShell::add_created(const WindowOptions& options) {
    auto& window = windows_[options.label];
    // Created windows get distinct handles from a counter. Handles set through add_window are not
    // checked against it.
    window.native_handle = next_handle_++;
    window.visible = options.visible;
    window.always_on_top = options.always_on_top;
    window.options = options;
    // Rounded to the nearest whole pixel, and an unset option counts as 0. For example, x 10.5
    // becomes 11, and a window with no width gets width 0.
    window.position = {static_cast<std::int32_t>(std::lround(options.x.value_or(0))),
                       static_cast<std::int32_t>(std::lround(options.y.value_or(0)))};
    window.size = {static_cast<std::uint32_t>(std::lround(options.width.value_or(0))),
                   static_cast<std::uint32_t>(std::lround(options.height.value_or(0)))};
    // A hidden window never starts focused, even when focus is requested. Other windows keep their
    // focus flags.
    window.focused = options.focus && options.visible;
    created_.push_back(options.label);
    return window;
}

ShellResult<void> FakeShell::create_window(const WindowOptions& options) {
    const std::lock_guard lock(mutex_);
    operations_.push_back("create_window " + options.label);
    if (auto failure = failure_of("create_window")) return std::unexpected(*failure);
    if (!valid_window_label(options.label))
        return std::unexpected("window label " + options.label + " is not valid");
    if (windows_.contains(options.label))
        return std::unexpected("a window labelled " + options.label + " exists");
    // Only windows made here carry the page bridge. External windows skip the label check and get
    // a navigation hook instead.
    add_created(options).bridge = true;
    return {};
}

ShellResult<void> FakeShell::minimize(const std::string& label) {
    const std::lock_guard lock(mutex_);
    auto window = window_operation("minimize", label);
    if (!window) return std::unexpected(window.error());
    (*window)->minimized = true;
    return {};
}

ShellResult<void> FakeShell::toggle_maximize(const std::string& label) {
    const std::lock_guard lock(mutex_);
    auto window = window_operation("toggle_maximize", label);
    if (!window) return std::unexpected(window.error());
    (*window)->maximized = !(*window)->maximized;
    return {};
}

ShellResult<void> FakeShell::center(const std::string& label) {
    const std::lock_guard lock(mutex_);
    auto window = window_operation("center", label);
    // Only recorded and checked; the position stays unchanged.
    if (!window) return std::unexpected(window.error());
    return {};
}

ShellResult<void> FakeShell::set_always_on_top(const std::string& label, bool on_top) {
    const std::lock_guard lock(mutex_);
    auto window = window_operation("set_always_on_top", label);
    if (!window) return std::unexpected(window.error());
    (*window)->always_on_top = on_top;
    return {};
}

ShellResult<bool> FakeShell::is_visible(const std::string& label) {
    const std::lock_guard lock(mutex_);
    auto window = window_operation("is_visible", label);
    if (!window) return std::unexpected(window.error());
    return (*window)->visible;
}

ShellResult<PhysicalPosition> FakeShell::outer_position(const std::string& label) {
    const std::lock_guard lock(mutex_);
    auto window = window_operation("outer_position", label);
    if (!window) return std::unexpected(window.error());
    return (*window)->position;
}

ShellResult<PhysicalSize> FakeShell::outer_size(const std::string& label) {
    const std::lock_guard lock(mutex_);
    auto window = window_operation("outer_size", label);
    if (!window) return std::unexpected(window.error());
    return (*window)->size;
}

ShellResult<double> FakeShell::scale_factor(const std::string& label) {
    const std::lock_guard lock(mutex_);
    auto window = window_operation("scale_factor", label);
    if (!window) return std::unexpected(window.error());
    return (*window)->scale_factor;
}

ShellResult<void> FakeShell::create_external_window(const WindowOptions& options, NavigationHook navigation) {
    const std::lock_guard lock(mutex_);
    operations_.push_back("create_external_window " + options.label);
    if (auto failure = failure_of("create_external_window")) return std::unexpected(*failure);
    if (windows_.contains(options.label))
        return std::unexpected("a window labelled " + options.label + " exists");
    add_created(options).navigation = std::move(navigation);
    return {};
}

std::optional<MonitorGeometry> FakeShell::primary_monitor() {
    const std::lock_guard lock(mutex_);
    return primary_monitor_;
}

ShellResult<void> FakeShell::emit(const std::string& event, const nlohmann::json& payload) {
    const std::lock_guard lock(mutex_);
    operations_.push_back("emit " + event);
    if (auto failure = failure_of("emit")) return std::unexpected(*failure);
    // A failed emit appears in operations() but not in emitted().
    emitted_.push_back({event, payload});
    return {};
}

ShellResult<void> FakeShell::run_on_main_thread(std::function<void()> task) {
    {
        const std::lock_guard lock(mutex_);
        // Only tasks from other threads are queued. On the main thread the task runs inline after
        // the lock is released, so it may call into the shell.
        if (std::this_thread::get_id() != main_thread_) {
            if (loop_ended_) return std::unexpected("the event loop has ended");
            main_queue_.push_back(std::move(task));
            return {};
        }
    }
    task();
    return {};
}

void FakeShell::request_exit(int code) {
    {
        const std::lock_guard lock(mutex_);
        // Every request is recorded, including those the latch ignores. exit_requests() shows all
        // codes, while acted_exit_code() shows the first.
        exit_requests_.push_back(code);
    }
    report_exit_request(code);
}

ShellResult<void> FakeShell::save_window_state() {
    const std::lock_guard lock(mutex_);
    operations_.push_back("save_window_state");
    if (auto failure = failure_of("save_window_state")) return std::unexpected(*failure);
    ++state_saves_;
    return {};
}

ShellResult<void> FakeShell::open_url(const std::string& url) {
    const std::lock_guard lock(mutex_);
    operations_.push_back("open_url " + url);
    if (auto failure = failure_of("open_url")) return std::unexpected(*failure);
    // The real shell's opener applies its scope; so does this one.
    const UrlOpener opener(default_opener_scope(), [this](const std::string& allowed) -> ShellResult<void> {
        opened_urls_.push_back(allowed);
        return {};
    });
    return opener.open(url);
}

ShellResult<void> FakeShell::create_tray_icon(TrayIconOptions options) {
    const std::lock_guard lock(mutex_);
    operations_.push_back("create_tray_icon " + options.id);
    if (auto failure = failure_of("create_tray_icon")) return std::unexpected(*failure);
    // Only one tray icon may exist; a second create fails and leaves the first in place.
    if (tray_) return std::unexpected("a tray icon exists");
    tray_ = std::move(options);
    return {};
}

}  // namespace nivolet::shell::fake
