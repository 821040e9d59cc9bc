#pragma once

#include <filesystem>

#include "platform/files.h"
#include "platform/system.h"

// The one folder the back end keeps its own durable files in.
namespace nivolet::data {

// Where the data folder lives: the roaming application-data folder, and the files to create it with.
struct DataFolderPlatform {
    platform::KnownFolderApi& folders;
    platform::FileApi& files;
};

// The roaming application-data folder (or "." when it cannot be found) joined with the bundle identifier,
// created with every missing parent on every call. Never fails: a folder that cannot be created is
// answered all the same, and the caller's own file operation then fails. Callable from any thread.
std::filesystem::path app_data_dir(const DataFolderPlatform& platform);

}  // namespace nivolet::data
