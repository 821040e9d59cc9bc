#pragma once

#include "common/data/data_folder.h"
#include "lib/app/dispatcher.h"
#include "platform/system.h"

namespace nivolet::app {

// log_event (a page's line, written as it came) and open_logs.
void provide_log_commands(Dispatcher& dispatcher, const data::DataFolderPlatform& data_folder,
                          platform::FileManagerApi& file_manager);

}  // namespace nivolet::app
