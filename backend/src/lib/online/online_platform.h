#pragma once

#include <functional>
#include <memory>

#include "common/data/data_folder.h"
#include "lib/online/online_settings.h"
#include "platform/crypto.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/system.h"
#include "platform/writable_file.h"

namespace nivolet::online {

// Starts a thread that runs the body and is not waited for. Tests pass one that they can join.
using StartThread = std::function<void(std::function<void()> body)>;

// A detached thread of the platform's default stack; a thread that cannot be started is skipped.
void start_detached_thread(std::function<void()> body);

// Everything the online services reach the system through. The objects outlive the program's
// operations; the HTTP client is shared with the threads that send.
struct OnlinePlatform {
    std::shared_ptr<platform::HttpClient> http;
    platform::CryptoApi& crypto;
    platform::FileApi& files;
    platform::WritableFileApi& writable_files;
    platform::KnownFolderApi& folders;
    platform::ProcessApi& processes;
    platform::SystemInfoApi& system_info;
    platform::MessageApi& messages;
    std::optional<ServiceSettings> settings;  // none: the build has no online service
    Deadlines deadlines;
    StartThread start_thread = start_detached_thread;

    data::DataFolderPlatform data_folder() const { return {folders, files}; }
};

}  // namespace nivolet::online
