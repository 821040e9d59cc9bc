/*
 * Registers the system_load command, answering each call with a fresh reading as JSON; system_info
 * is held by reference and must outlive the dispatcher.
 */
#include "lib/app/system_load_commands.h"

#include "lib/system/system_load.h"

namespace nivolet::app {

void provide_system_load_commands(Dispatcher& dispatcher, platform::SystemInfoApi& system_info) {
    dispatcher.provide("system_load", [&system_info](CommandCall&) -> shell::Reply {
        return system::to_json(system::system_load(system_info, system::process_cpu_sample()));
    });
}

}  // namespace nivolet::app
