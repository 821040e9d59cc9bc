#pragma once

#include "lib/app/dispatcher.h"
#include "lib/windows/window_platform.h"
#include "lib/windows/window_tables.h"

namespace nivolet::windows {

// The window-tracking commands on the given platform. Tests pass tables of their own.
void provide_window_commands(app::Dispatcher& dispatcher, WindowPlatform platform,
                             WindowTables& tables = process_window_tables());

}  // namespace nivolet::windows
