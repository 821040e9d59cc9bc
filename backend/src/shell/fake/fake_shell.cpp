#include "shell/fake/fake_shell.h"

namespace nivolet::shell::fake {

FakeShell::FakeShell() : main_thread_(std::this_thread::get_id()) {}

FakeShell& FakeShell::add_window(const std::string& label, platform::Hwnd native_handle) {
    const std::lock_guard lock(mutex_);
    windows_[label].native_handle = native_handle;
    return *this;
}

FakeShell& FakeShell::fail(const std::string& operation, std::string error) {
    const std::lock_guard lock(mutex_);
    failures_[operation] = std::move(error);
    return *this;
}

FakeShell& FakeShell::set_primary_monitor(std::optional<MonitorGeometry> monitor) {
    const std::lock_guard lock(mutex_);
    primary_monitor_ = monitor;
    return *this;
}

void FakeShell::drain_main_thread() {
    for (;;) {
        std::function<void()> task;
        {
            const std::lock_guard lock(mutex_);
            if (main_queue_.empty()) return;
            task = std::move(main_queue_.front());
            main_queue_.pop_front();
        }
        task();
    }
}

void FakeShell::end_event_loop() {
    const std::lock_guard lock(mutex_);
    loop_ended_ = true;
}

std::optional<FakeShell::Window> FakeShell::window(const std::string& label) {
    const std::lock_guard lock(mutex_);
    const auto found = windows_.find(label);
    if (found == windows_.end()) return std::nullopt;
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
    const auto found = failures_.find(operation);
    if (found == failures_.end()) return std::nullopt;
    return found->second;
}

ShellResult<FakeShell::Window*> FakeShell::window_operation(const std::string& operation,
                                                            const std::string& label) {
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
    for (auto& [other, state] : windows_) state.focused = false;
    (*window)->focused = true;
    return {};
}

ShellResult<void> FakeShell::close(const std::string& label) {
    const std::lock_guard lock(mutex_);
    auto window = window_operation("close", label);
    if (!window) return std::unexpected(window.error());
    windows_.erase(label);
    return {};
}

ShellResult<void> FakeShell::destroy(const std::string& label) {
    const std::lock_guard lock(mutex_);
    auto window = window_operation("destroy", label);
    if (!window) return std::unexpected(window.error());
    windows_.erase(label);
    return {};
}

ShellResult<void> FakeShell::create_external_window(const WindowOptions& options, NavigationHook navigation) {
    const std::lock_guard lock(mutex_);
    operations_.push_back("create_external_window " + options.label);
    if (auto failure = failure_of("create_external_window")) return std::unexpected(*failure);
    if (windows_.contains(options.label))
        return std::unexpected("a window labelled " + options.label + " exists");
    auto& window = windows_[options.label];
    window.native_handle = next_handle_++;
    window.visible = options.visible;
    window.options = options;
    window.navigation = std::move(navigation);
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
    emitted_.push_back({event, payload});
    return {};
}

ShellResult<void> FakeShell::run_on_main_thread(std::function<void()> task) {
    {
        const std::lock_guard lock(mutex_);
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
    const std::lock_guard lock(mutex_);
    exit_requests_.push_back(code);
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
    opened_urls_.push_back(url);
    return {};
}

}  // namespace nivolet::shell::fake
