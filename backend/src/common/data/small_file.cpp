#include "common/data/small_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <random>

#include "platform/utf.h"

namespace nivolet::data {
namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";
// A temporary file nobody has written to for this long belongs to a write that ended without finishing;
// a write in progress (another copy of the program saving the same file) keeps changing its own.
constexpr std::chrono::seconds kLeftoverAge{60};
// eight hexadecimal digits of a random number and four of a sequence number
constexpr std::size_t kUniqueDigits = 12;

// Unique per write, so that two writers (two threads, or two copies of the program) never share a
// temporary file: each move is whole and the last one wins.
std::filesystem::path temporary_beside(const std::filesystem::path& path) {
    static std::atomic<std::uint32_t> sequence{0};
    thread_local std::mt19937 random{std::random_device{}()};
    const std::string name = fmt::format(".{}.{:08x}{:04x}{}", platform::path_to_utf8_lossy(path.filename()),
                                         random(), sequence.fetch_add(1) & 0xFFFF, kTemporarySuffix);
    return path.parent_path() / platform::path_from_utf8(name);
}

// Whether `name` is a temporary file `temporary_beside` names for the file `target`.
bool is_temporary_of(std::string_view name, std::string_view target) {
    const std::string prefix = fmt::format(".{}.", target);
    if (name.size() != prefix.size() + kUniqueDigits + kTemporarySuffix.size()) return false;
    if (!name.starts_with(prefix) || !name.ends_with(kTemporarySuffix)) return false;
    const std::string_view unique = name.substr(prefix.size(), kUniqueDigits);
    return std::ranges::all_of(
        unique, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'); });
}

// A write cut short by the end of the process (a kill, a power cut) leaves its temporary file behind, as
// large as the text it held; a later write of the same file takes those away first, which also gives
// their room back to a disk they filled.
void remove_leftovers(platform::FileApi& files, const std::filesystem::path& path) {
    const auto listing = files.read_dir(path.parent_path());
    if (!listing) return;
    const std::string target = platform::path_to_utf8_lossy(path.filename());
    for (const auto& entry : listing->entries) {
        const bool abandoned = entry.written_ago && *entry.written_ago >= kLeftoverAge;
        if (abandoned && is_temporary_of(platform::path_to_utf8_lossy(entry.name), target)) {
            (void)files.remove_file(path.parent_path() / entry.name);
        }
    }
}

}  // namespace

platform::IoResult<void> write_small_file(platform::FileApi& files, const std::filesystem::path& path,
                                          std::string_view bytes) {
    remove_leftovers(files, path);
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

std::optional<std::string> read_small_file(platform::FileApi& files, const std::filesystem::path& path,
                                           std::size_t max_bytes) {
    auto bytes = files.read_file(path, max_bytes);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

}  // namespace nivolet::data
