/*
 * Converts window-state records to and from the state file's JSON, and keeps them in a store that
 * several threads can share. read_window_states parses a bounded JSON object and gives up on the
 * whole file at the first bad record; write_window_states emits each label's ten fields in a fixed
 * order. WindowStateStore keeps the map under one mutex: load fills it, track updates it, and
 * placement_for and record_of answer from it. Until load or track has run, the map is empty and
 * placement_for gives nothing. save writes only when the text differs from the last successful
 * write.
 */
#include "shell/window_state.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "common/data/small_file.h"
#include "common/text/bounded_json.h"

namespace nivolet::shell {

namespace {

constexpr int kIndent = 2;

// Accepts only JSON integers that fit T exactly. A float such as 1.5, a missing key or an
// out-of-range value returns false. For uint32_t, 4294967296 fails the maximum check and -1 fails
// the sign check.
template <class T>
bool read_whole(const nlohmann::json& record, const char* key, T& out) {
    const auto found = record.find(key);
    if (found == record.end() || !found->is_number_integer()) return false;
    if constexpr (std::is_unsigned_v<T>) {
        if (found->is_number_unsigned()) {
            const auto value = found->get<std::uint64_t>();
            if (value > std::numeric_limits<T>::max()) return false;
            out = static_cast<T>(value);
            return true;
        }
        const auto value = found->get<std::int64_t>();
        if (value < 0 || static_cast<std::uint64_t>(value) > std::numeric_limits<T>::max()) return false;
        out = static_cast<T>(value);
    } else {
        // A value above the int64_t maximum is stored as unsigned and would wrap if read as
        // int64_t, so it is refused before that read.
        if (found->is_number_unsigned() &&
            found->get<std::uint64_t>() > std::uint64_t{std::numeric_limits<T>::max()})
            return false;
        const auto value = found->get<std::int64_t>();
        if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) return false;
        out = static_cast<T>(value);
    }
    return true;
}

bool read_flag(const nlohmann::json& record, const char* key, bool& out) {
    const auto found = record.find(key);
    if (found == record.end() || !found->is_boolean()) return false;
    out = found->get<bool>();
    return true;
}

std::optional<WindowStateRecord> read_record(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    WindowStateRecord r;
    // The && chain stops at the first missing or mistyped field; r may then be only partly filled,
    // but it is dropped.
    const bool complete =
        read_whole(value, "width", r.width) && read_whole(value, "height", r.height) &&
        read_whole(value, "x", r.x) && read_whole(value, "y", r.y) && read_whole(value, "prev_x", r.prev_x) &&
        read_whole(value, "prev_y", r.prev_y) && read_flag(value, "maximized", r.maximized) &&
        read_flag(value, "visible", r.visible) && read_flag(value, "decorated", r.decorated) &&
        read_flag(value, "fullscreen", r.fullscreen);
    if (!complete) return std::nullopt;
    return r;
}

}  // namespace

std::string write_window_states(const WindowStates& states) {
    nlohmann::ordered_json file = nlohmann::ordered_json::object();
    for (const auto& [label, r] : states) {
        nlohmann::ordered_json record;
        record["width"] = r.width;
        record["height"] = r.height;
        record["x"] = r.x;
        record["y"] = r.y;
        record["prev_x"] = r.prev_x;
        record["prev_y"] = r.prev_y;
        record["maximized"] = r.maximized;
        record["visible"] = r.visible;
        record["decorated"] = r.decorated;
        record["fullscreen"] = r.fullscreen;
        file[label] = std::move(record);
    }
    // The replace handler puts the replacement character in place of invalid UTF-8 in a label,
    // where the default handler would throw.
    return file.dump(kIndent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

WindowStates read_window_states(std::string_view file_text) {
    const auto file = text::read_bounded_json<nlohmann::json>(file_text);
    if (!file || !file->is_object()) return {};
    WindowStates states;
    for (const auto& [label, value] : file->items()) {
        auto record = read_record(value);
        // One bad record discards every record, so a partly corrupt file restores no window at
        // all.
        if (!record) return {};
        states.emplace(label, *record);
    }
    return states;
}

WindowStateStore::WindowStateStore(platform::FileApi& files, std::filesystem::path folder,
                                   WindowStateSettings settings)
    : files_(files), folder_(std::move(folder)), settings_(std::move(settings)) {}

void WindowStateStore::load() {
    auto text = data::read_small_file(files_, file_path());
    // The file is read before the lock is taken, so disk access does not hold up other callers;
    // only the swap of states_ is guarded.
    const std::lock_guard lock(mutex_);
    states_ = text ? read_window_states(*text) : WindowStates{};
}

RestoredPlacement WindowStateStore::placement_for(const std::string& label) const {
    const auto& skipped = settings_.not_restored;
    // not_restored never changes after construction, so it is checked without the lock.
    if (std::find(skipped.begin(), skipped.end(), label) != skipped.end()) return {};
    const std::lock_guard lock(mutex_);
    const auto found = states_.find(label);
    if (found == states_.end()) return {};
    RestoredPlacement placement;
    const auto& r = found->second;
    // Only the size and position flags are applied here. With the default flags a record gives
    // both; with flags of 0 it gives an empty placement.
    if (settings_.flags & kStateSize) placement.size = PhysicalSize{r.width, r.height};
    if (settings_.flags & kStatePosition) placement.position = PhysicalPosition{r.x, r.y};
    return placement;
}

void WindowStateStore::track(const std::string& label, const WindowStateRecord& record) {
    const std::lock_guard lock(mutex_);
    states_.insert_or_assign(label, record);
}

std::optional<WindowStateRecord> WindowStateStore::record_of(const std::string& label) const {
    const std::lock_guard lock(mutex_);
    const auto found = states_.find(label);
    if (found == states_.end()) return std::nullopt;
    return found->second;
}

platform::IoResult<void> WindowStateStore::save() {
    std::string text;
    {
        const std::lock_guard lock(mutex_);
        text = write_window_states(states_);
    }
    {
        // The bar saves every few seconds; the same text again need not touch the disk.
        const std::lock_guard lock(mutex_);
        // saved_text_ stays empty until the first successful write, so the first save always
        // reaches the disk.
        if (saved_text_ == text) return {};
    }
    // The folder is created on every save that writes, so a data folder removed while the program
    // runs comes back. A failure here returns before the file is touched.
    if (auto made = files_.create_dir_all(folder_); !made) return made;
    auto written = data::write_small_file(files_, file_path(), text);
    // saved_text_ changes only after a successful write, so a failed write is tried again at the
    // next save, even with the same text.
    if (written) {
        const std::lock_guard lock(mutex_);
        saved_text_ = std::move(text);
    }
    return written;
}

}  // namespace nivolet::shell
