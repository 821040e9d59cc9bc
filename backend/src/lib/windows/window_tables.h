#pragma once

#include "lib/windows/appbar_table.h"
#include "lib/windows/bar_drag.h"
#include "lib/windows/icon_cache.h"

namespace nivolet::windows {

// The window rules' lock-guarded tables. The program has one set, for the life of the process.
struct WindowTables {
    IconCache icon_cache;
    AppbarTable appbar_table;
    DragOffset drag_offset;
};

WindowTables& process_window_tables();

}  // namespace nivolet::windows
