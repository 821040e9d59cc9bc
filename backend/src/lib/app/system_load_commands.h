#pragma once

#include "lib/app/dispatcher.h"
#include "platform/system.h"

namespace nivolet::app {

// system_load, measured against the process's one processor sample.
void provide_system_load_commands(Dispatcher& dispatcher, platform::SystemInfoApi& system_info);

}  // namespace nivolet::app
