#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "lib/app/command_call.h"
#include "shell/async_runtime.h"
#include "shell/invoke.h"
#include "shell/shell.h"

namespace nivolet::app {

using CommandBody = std::function<shell::Reply(CommandCall& call)>;

// The command dispatcher: recognises the system's command names, runs main-thread commands at once and
// starts task commands on the runtime. The composition root provides each command's body; a command of
// the table without a body answers that it is not available in this build.
class Dispatcher {
public:
    Dispatcher(shell::Shell& app, shell::AsyncRuntime& runtime);

    // Installs the body of one of the table's commands; any other name is a programming error.
    void provide(std::string_view command, CommandBody body);

    // True when the name is one of the table's commands (the reply is then given or will be given by
    // the task); false for any other name, leaving the request unread.
    bool handle_invoke(shell::InvokeRequest request);

private:
    shell::Shell& app_;
    shell::AsyncRuntime& runtime_;
    std::map<std::string, CommandBody, std::less<>> bodies_;
};

}  // namespace nivolet::app
