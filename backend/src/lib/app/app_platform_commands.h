#pragma once

#include "lib/app/dispatcher.h"
#include "platform/files.h"
#include "platform/system.h"

namespace nivolet::app {

// The system the application shell's own commands reach.
struct AppPlatform {
    platform::KnownFolderApi& folders;
    platform::FileApi& files;
    platform::MessageApi& messages;
    platform::SystemInfoApi& system_info;
    platform::RegistryApi& registry;
    platform::ProcessApi& processes;
    platform::FileManagerApi& file_manager;
};

// log_event, open_logs, get_registered, set_registered, system_load, run_as_admin_status,
// set_run_as_admin and relaunch_as_admin. The platform must outlive the dispatcher.
void provide_app_platform_commands(Dispatcher& dispatcher, const AppPlatform& platform);

}  // namespace nivolet::app
