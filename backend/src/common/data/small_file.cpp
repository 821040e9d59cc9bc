#include "common/data/small_file.h"

#include <fmt/format.h>

#include <atomic>
#include <random>

#include "platform/utf.h"

namespace nivolet::data {
namespace {

// Unique per write, so that two writers (two threads, or two copies of the program) never share a
// temporary file: each move is whole and the last one wins.
std::filesystem::path temporary_beside(const std::filesystem::path& path) {
    static std::atomic<std::uint32_t> sequence{0};
    thread_local std::mt19937 random{std::random_device{}()};
    const std::string name =
        fmt::format(".{}.{:08x}{:04x}.tmp", platform::path_to_utf8_lossy(path.filename()), random(),
                    sequence.fetch_add(1) & 0xFFFF);
    return path.parent_path() / platform::path_from_utf8(name);
}

}  // namespace

platform::IoResult<void> write_small_file(platform::FileApi& files, const std::filesystem::path& path,
                                          std::string_view bytes) {
    const std::filesystem::path temporary = temporary_beside(path);
    if (auto written = files.write_file(temporary, bytes); !written) {
        (void)files.remove_file(temporary);
        return written;
    }
    if (auto moved = files.replace_file(temporary, path); !moved) {
        (void)files.remove_file(temporary);
        return moved;
    }
    return {};
}

std::optional<std::string> read_small_file(platform::FileApi& files, const std::filesystem::path& path) {
    auto bytes = files.read_file(path);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

}  // namespace nivolet::data
