#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "lib/app/online_lifecycle.h"
#include "platform/clock.h"
#include "shell/application.h"
#include "shell/shell.h"
#include "shell/tray.h"

namespace nivolet::app {

// The session's start instant, placed in the application's managed state as the set-up step begins.
struct SessionStart {
    std::chrono::steady_clock::time_point instant;
};

// What the set-up step and the exit hook use.
struct AppServices {
    platform::ClockApi& clock;
    OnlineLifecycle* online = nullptr;
    std::optional<shell::RgbaIcon> default_icon;
};

// "=== Nivolet v0.1.79 started ===": the one line the set-up step writes.
std::string start_banner();

// The set-up step: runs once on the main thread after the configured windows exist.
shell::ShellResult<void> setup_app(shell::Shell& app, const AppServices& services);

// The exit hook: sends the exit event with the session's whole seconds for an exit request once the
// set-up step has run; every other run event is ignored, and no exit is ever vetoed.
void handle_run_event(shell::Shell& app, const shell::RunEvent& event, const AppServices& services);

// Whole seconds from the session's start, the fraction dropped.
std::uint64_t session_seconds(std::chrono::steady_clock::time_point start,
                              std::chrono::steady_clock::time_point now);

}  // namespace nivolet::app
