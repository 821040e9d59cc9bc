#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

// The small text files of the data folder, each written whole.
namespace nivolet::data {

// Writes the bytes to a temporary file next to `path` and moves it over `path`, so that a failed or
// interrupted write leaves the old file whole. On failure the temporary file is removed again; temporary
// files that earlier writes of the same file left behind when their process ended are removed first.
[[nodiscard]] platform::IoResult<void> write_small_file(platform::FileApi& files,
                                                        const std::filesystem::path& path,
                                                        std::string_view bytes);

// The file's bytes; absent when it cannot be read for any reason (read failures count as absent).
std::optional<std::string> read_small_file(platform::FileApi& files, const std::filesystem::path& path);

}  // namespace nivolet::data
