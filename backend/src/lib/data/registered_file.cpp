#include "lib/data/registered_file.h"

#include "common/data/small_file.h"
#include "platform/utf.h"

namespace nivolet::data {
namespace {

std::filesystem::path registered_path(const DataFolderPlatform& platform) {
    return app_data_dir(platform) / platform::path_from_utf8(kRegisteredFileName);
}

}  // namespace

std::string get_registered(const DataFolderPlatform& platform) {
    auto text = read_small_file(platform.files, registered_path(platform));
    if (!text || !platform::is_valid_utf8(*text)) return {};
    return std::move(*text);
}

platform::IoResult<void> set_registered(const DataFolderPlatform& platform, std::string_view data) {
    return write_small_file(platform.files, registered_path(platform), data);
}

}  // namespace nivolet::data
