/*
 * Hands out the single process-wide WindowTables, which a function-local static builds on first
 * use.
 */
#include "lib/windows/window_tables.h"

namespace nivolet::windows {

WindowTables& process_window_tables() {
    static WindowTables tables;
    return tables;
}

}  // namespace nivolet::windows
