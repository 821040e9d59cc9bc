#pragma once

#include <memory>
#include <string>

#include "lib/app/dispatcher.h"
#include "shell/fake/fake_shell.h"
#include "support/queued_runtime.h"
#include "support/recording_responder.h"

namespace nivolet::testing {

// A dispatcher on the in-process shell; commands are called as a page calls them.
struct CommandFixture {
    shell::Reply call(std::string command, shell::InvokePayload payload = nlohmann::json::object()) {
        auto responder = std::make_shared<RecordingResponder>();
        if (!dispatcher.handle_invoke({std::move(command), std::move(payload), "main", responder})) {
            throw std::logic_error("not a command");
        }
        runtime.run_all();
        return responder->wait();
    }

    shell::fake::FakeShell shell;
    QueuedRuntime runtime;
    app::Dispatcher dispatcher{shell, runtime};
};

}  // namespace nivolet::testing
