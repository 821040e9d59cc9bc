/*
 * Wires the shell's own commands to the platform services. Each provider receives only the
 * interfaces it uses. The folders and files pair is passed as the data-folder platform for the log
 * and registered commands.
 */
#include "lib/app/app_platform_commands.h"

#include "lib/app/log_commands.h"
#include "lib/app/registered_commands.h"
#include "lib/app/run_as_admin_commands.h"
#include "lib/app/system_load_commands.h"

namespace nivolet::app {

void provide_app_platform_commands(Dispatcher& dispatcher, const AppPlatform& platform) {
    provide_log_commands(dispatcher, {platform.folders, platform.files}, platform.file_manager);
    provide_registered_commands(dispatcher, {platform.folders, platform.files}, platform.messages);
    provide_system_load_commands(dispatcher, platform.system_info);
    provide_run_as_admin_commands(dispatcher, {platform.registry, platform.processes, platform.messages});
}

}  // namespace nivolet::app
