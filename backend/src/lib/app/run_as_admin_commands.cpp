/*
 * Registers the three elevation commands on the dispatcher, each forwarding to the matching
 * elevation function. Every handler holds its own copy of the platform bundle, whose references
 * must outlive the dispatcher.
 */
#include "lib/app/run_as_admin_commands.h"

namespace nivolet::app {

void provide_run_as_admin_commands(Dispatcher& dispatcher, const elevation::ElevationPlatform& platform) {
    dispatcher.provide("run_as_admin_status", [platform](CommandCall&) -> shell::Reply {
        return elevation::run_as_admin_status(platform);
    });
    dispatcher.provide("set_run_as_admin", [platform](CommandCall& call) -> shell::Reply {
        const auto enabled = call.boolean("enabled");
        // When "enabled" cannot be read as a boolean, its error is the reply and the flag is left
        // untouched.
        if (!enabled) return std::unexpected(enabled.error());
        return null_or_error(elevation::set_run_as_admin(platform, *enabled));
    });
    dispatcher.provide("relaunch_as_admin", [platform](CommandCall& call) -> shell::Reply {
        return null_or_error(elevation::relaunch_as_admin(platform, call.app()));
    });
}

}  // namespace nivolet::app
