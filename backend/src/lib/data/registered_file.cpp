#include "lib/data/registered_file.h"

#include <fmt/format.h>

#include <charconv>
#include <nlohmann/json.hpp>

#include "common/data/small_file.h"
#include "logger/log_writer.h"
#include "platform/utf.h"

namespace nivolet::data {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kJsonWhitespace = " \t\n\r";
constexpr std::string_view kKeptStem = "registered.unreadable-";
constexpr std::string_view kKeptExtension = ".json";

std::filesystem::path registered_path(const DataFolderPlatform& platform) {
    return app_data_dir(platform) / platform::path_from_utf8(kRegisteredFileName);
}

// The number of a name that keeps an unreadable list ("registered.unreadable-7.json"), or none.
std::optional<std::uint64_t> kept_number(std::string_view name) {
    if (!name.starts_with(kKeptStem) || !name.ends_with(kKeptExtension)) return std::nullopt;
    const std::string_view digits =
        name.substr(kKeptStem.size(), name.size() - kKeptStem.size() - kKeptExtension.size());
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return number;
}

// What the folder says of the file: whether it is there, and a name for keeping it that no entry has.
struct KeptName {
    bool file_listed = false;
    std::filesystem::path name;
};

platform::IoResult<KeptName> kept_name_in(platform::FileApi& files, const std::filesystem::path& folder) {
    const auto listing = files.read_dir(folder);
    if (!listing) return std::unexpected(listing.error());
    KeptName kept;
    std::uint64_t highest = 0;
    for (const auto& entry : listing->entries) {
        const std::string name = platform::path_to_utf8_lossy(entry.name);
        if (name == kRegisteredFileName) kept.file_listed = true;
        if (const auto number = kept_number(name); number && *number > highest) highest = *number;
    }
    kept.name = platform::path_from_utf8(fmt::format("{}{}{}", kKeptStem, highest + 1, kKeptExtension));
    return kept;
}

// Moves a registered file that the pages cannot read out of the way of a save, under a name of its own;
// nothing is moved when there is no file or the pages can read it. A file that cannot be moved stops the
// save, which would lose it.
platform::IoResult<void> keep_unreadable_list(platform::FileApi& files, const std::filesystem::path& path) {
    if (const auto text = files.read_file(path, kMaxRegisteredFileBytes);
        text && (text->empty() || is_readable_list(*text)))
        return {};
    const auto kept = kept_name_in(files, path.parent_path());
    if (!kept) return std::unexpected(kept.error());
    if (!kept->file_listed) return {};
    const auto kept_path = path.parent_path() / kept->name;
    if (auto moved = files.move_file(path, kept_path); !moved) return moved;
    logger::write_log("WARN", fmt::format("registered.json could not be read as a list; it is kept as {}",
                                          platform::path_to_utf8_lossy(kept_path)));
    return {};
}

}  // namespace

bool is_readable_list(std::string_view text) {
    if (!platform::is_valid_utf8(text) || text.starts_with(kByteOrderMark)) return false;
    const auto first = text.find_first_not_of(kJsonWhitespace);
    return first != std::string_view::npos && text[first] == '[' && nlohmann::json::accept(text);
}

std::string get_registered(const DataFolderPlatform& platform) {
    auto text = read_small_file(platform.files, registered_path(platform), kMaxRegisteredFileBytes);
    if (!text || !platform::is_valid_utf8(*text)) return {};
    return std::move(*text);
}

platform::IoResult<void> set_registered(const DataFolderPlatform& platform, std::string_view data) {
    const auto path = registered_path(platform);
    if (auto kept = keep_unreadable_list(platform.files, path); !kept) return kept;
    return write_small_file(platform.files, path, data);
}

}  // namespace nivolet::data
