/*
 * Lists every command name the dispatcher recognises and where each runs. A name outside kCommands
 * is not handled as a command, and Dispatcher::provide refuses to install a body for it.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace nivolet::app {

enum class Runs {
    main,  // synchronously on the main thread, inside handle_invoke
    task,  // as a task whose work runs on the blocking pool
};

struct CommandSpec {
    std::string_view name;
    Runs runs;
};

// The array size must match the number of entries, so adding a command means raising 29 as well;
// only attach_below, follow_below, check_update and download_install run as tasks.
inline constexpr std::array<CommandSpec, 29> kCommands{{
    {"list_windows", Runs::main},     {"get_window_rect", Runs::main},
    {"set_no_activate", Runs::main},  {"allow_shutdown_close", Runs::main},
    {"attach_below", Runs::task},     {"follow_below", Runs::task},
    {"dock_side", Runs::main},        {"reserve_if_docked", Runs::main},
    {"begin_bar_drag", Runs::main},   {"bar_drag_move", Runs::main},
    {"collapse_self", Runs::main},    {"get_icon", Runs::main},
    {"close_window", Runs::main},     {"minimize_window", Runs::main},
    {"minimize_others", Runs::main},  {"show_tab_menu", Runs::main},
    {"log_event", Runs::main},        {"open_logs", Runs::main},
    {"get_registered", Runs::main},   {"set_registered", Runs::main},
    {"system_load", Runs::main},      {"run_as_admin_status", Runs::main},
    {"set_run_as_admin", Runs::main}, {"relaunch_as_admin", Runs::main},
    {"app_version", Runs::main},      {"check_update", Runs::task},
    {"download_install", Runs::task}, {"set_telemetry", Runs::main},
    {"telemetry_status", Runs::main},
}};

// Byte-exact lookup: no aliases, prefixes or case folding.
constexpr std::optional<CommandSpec> find_command(std::string_view name) {
    // A linear scan over the 29 entries; being constexpr, it can also run in constant expressions,
    // and an empty name matches nothing because no entry is empty.
    for (const auto& spec : kCommands) {
        if (spec.name == name) return spec;
    }
    return std::nullopt;
}

}  // namespace nivolet::app
