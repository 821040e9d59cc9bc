#pragma once

#include "lib/windows/icon_cache.h"

namespace nivolet::windows {

// The window rules' lock-guarded tables. The program has one set, for the life of the process.
struct WindowTables {
    IconCache icons;
};

WindowTables& process_window_tables();

}  // namespace nivolet::windows
