/*
 * Routes an invoke request to the body installed for its command. The table decides whether the
 * name is known. It also decides whether the body runs at once on the calling thread or through
 * the runtime's blocking pool. run_body turns every outcome, including a missing body or an
 * exception, into a reply given through the request's responder.
 */
#include "lib/app/dispatcher.h"

#include <fmt/format.h>

#include <exception>
#include <memory>
#include <stdexcept>

#include "lib/app/command_table.h"

namespace nivolet::app {

Dispatcher::Dispatcher(shell::Shell& app, shell::AsyncRuntime& runtime) : app_(app), runtime_(runtime) {}

void Dispatcher::provide(std::string_view command, CommandBody body) {
    // Checked so that a misspelt name fails at set-up instead of leaving a table command without
    // its body; a second call for the same name replaces the earlier body.
    if (!find_command(command)) throw std::logic_error(fmt::format("{} is not a command", command));
    bodies_.insert_or_assign(std::string(command), std::move(body));
}

namespace {

// A body's failure that escaped as an exception still answers the page, with a description of it.
shell::Reply run_body(const CommandBody& body, CommandCall& call, std::string_view failure) {
    // An empty body stands for a table command that was never provided.
    if (!body)
        return std::unexpected(fmt::format("command {} is not available in this build", call.command()));
    try {
        return body(call);
    } catch (const std::exception& e) {
        // failure is a format string with one {} for the command name; "command {} failed" for
        // list_windows gives "command list_windows failed: " followed by the exception's text.
        return std::unexpected(fmt::format(fmt::runtime(failure), call.command()) + ": " + e.what());
    } catch (...) {
        return std::unexpected(fmt::format(fmt::runtime(failure), call.command()));
    }
}

}  // namespace

bool Dispatcher::handle_invoke(shell::InvokeRequest request) {
    const auto spec = find_command(request.command);
    if (!spec) return false;

    const auto found = bodies_.find(request.command);
    // Copied out of bodies_, so the task carries its own body rather than a reference into the
    // map.
    CommandBody body = found == bodies_.end() ? CommandBody{} : found->second;
    // Taken out before the request is moved apart; the lambda captures a copy, so both the task
    // and the spawn-failure path below can still answer.
    auto responder = std::move(request.responder);
    CommandCall call(std::move(request.command), std::move(request.payload), std::move(request.window_label),
                     app_, std::move(request.unreadable));

    if (spec->runs == Runs::main) {
        responder->respond(run_body(body, call, "command {} failed"));
        return true;
    }
    auto spawned =
        runtime_.spawn_blocking([body = std::move(body), call = std::move(call), responder]() mutable {
            responder->respond(run_body(body, call, "task {} panicked"));
        });
    // Work that could not start never ran, so this is the call's one reply; the program runs on.
    if (!spawned) responder->respond(std::unexpected(spawned.error()));
    // True even when spawning failed, since the command was recognised and has been answered.
    return true;
}

}  // namespace nivolet::app
