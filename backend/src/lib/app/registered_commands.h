#pragma once

#include "common/data/data_folder.h"
#include "lib/app/dispatcher.h"
#include "platform/system.h"

namespace nivolet::app {

// get_registered and set_registered over "registered.json" in the data folder.
void provide_registered_commands(Dispatcher& dispatcher, const data::DataFolderPlatform& data_folder,
                                 platform::MessageApi& messages);

}  // namespace nivolet::app
