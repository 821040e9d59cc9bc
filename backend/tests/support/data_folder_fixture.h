#pragma once

#include <filesystem>

#include "common/data/data_folder.h"
#include "config/identity.h"
#include "platform/sim/failing_files.h"
#include "platform/sim/sim_known_folders.h"
#include "support/native_files.h"
#include "support/temp_folder.h"

namespace nivolet::testing {

// A roaming folder in a fresh temporary folder, real files with scriptable failures on top.
struct DataFolderFixture {
    DataFolderFixture() { folders.set_roaming(temp.path()); }

    std::filesystem::path data_dir() const { return temp.path() / std::string(config::kBundleIdentifier); }

    TempFolder temp;
    platform::sim::SimKnownFolders folders;
    platform::sim::FailingFiles files{native_files()};
    data::DataFolderPlatform data_folder{folders, files};
};

}  // namespace nivolet::testing
