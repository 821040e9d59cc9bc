#pragma once

#include <functional>
#include <optional>

#include "shell/invoke.h"
#include "shell/shell.h"

// What the program installs into the shell before its event loop runs.
namespace nivolet::shell {

struct RunEvent {
    enum class Kind {
        exit_requested,  // the application was asked to end; `code` is absent for the shell's own request
        exit,            // the event loop has ended; the process ends next
    };
    Kind kind = Kind::exit_requested;
    std::optional<int> code;
};

// Runs once on the main thread after the configured windows exist; an error stops the program.
using SetupStep = std::function<ShellResult<void>(Shell& app)>;
// Takes every command call that is not one of the shell's own services; false means "not a command".
using InvokeHandler = std::function<bool(InvokeRequest request)>;
using RunEventHandler = std::function<void(Shell& app, const RunEvent& event)>;

}  // namespace nivolet::shell
