#pragma once

#include "lib/app/dispatcher.h"
#include "lib/elevation/run_as_admin.h"

namespace nivolet::app {

// run_as_admin_status, set_run_as_admin and relaunch_as_admin.
void provide_run_as_admin_commands(Dispatcher& dispatcher, const elevation::ElevationPlatform& platform);

}  // namespace nivolet::app
