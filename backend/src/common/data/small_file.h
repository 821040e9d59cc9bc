#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

// The small text files of the data folder, each written whole.
namespace nivolet::data {

// The largest data file read. The program's own are far smaller (a registered list of a hundred programs
// is about 15 KB, the window state of a hundred bars about 20 KB, a marker a few bytes), so a larger one
// is not what the program wrote: it reads as unreadable rather than holding up the start (a list of
// 256 KiB already takes the pages seconds to show).
inline constexpr std::size_t kMaxSmallFileBytes = 64 * 1024;

// Writes the bytes to a temporary file next to `path` and moves it over `path`, so that a failed or
// interrupted write leaves the old file whole. On failure the temporary file is removed again; temporary
// files that earlier writes of the same file left behind when their process ended are removed first.
[[nodiscard]] platform::IoResult<void> write_small_file(platform::FileApi& files,
                                                        const std::filesystem::path& path,
                                                        std::string_view bytes);

// The file's bytes; absent when it cannot be read for any reason (read failures count as absent), and
// when it is no regular file or larger than `max_bytes`.
std::optional<std::string> read_small_file(platform::FileApi& files, const std::filesystem::path& path,
                                           std::size_t max_bytes = kMaxSmallFileBytes);

}  // namespace nivolet::data
