#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "shell/shell.h"

// The window-state store: the size and position of each window label, kept in a state file in the data
// folder, applied when a window of that label is created and saved on request and at the final exit.
namespace nivolet::shell {

// Which properties the store applies and saves.
inline constexpr std::uint32_t kStateSize = 1;
inline constexpr std::uint32_t kStatePosition = 2;
inline constexpr std::uint32_t kStateMaximized = 4;
inline constexpr std::uint32_t kStateVisible = 8;
inline constexpr std::uint32_t kStateDecorations = 16;
inline constexpr std::uint32_t kStateFullscreen = 32;

inline constexpr std::string_view kDefaultStateFileName = ".window-state.json";

struct WindowStateSettings {
    std::uint32_t flags = kStateSize | kStatePosition;
    std::string file_name = std::string(kDefaultStateFileName);
    std::vector<std::string> not_restored;  // labels tracked and saved, but not applied at creation
};

// One window's record, in the order of the file: the inner size and the outer position in physical
// pixels, the position before maximising, and the window's flags.
struct WindowStateRecord {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t prev_x = 0;
    std::int32_t prev_y = 0;
    bool maximized = false;
    bool visible = false;
    bool decorated = false;
    bool fullscreen = false;
    friend bool operator==(const WindowStateRecord&, const WindowStateRecord&) = default;
};

using WindowStates = std::map<std::string, WindowStateRecord>;

// The file's text: one object keyed by label, indented, each record's ten fields in order.
std::string write_window_states(const WindowStates& states);
// A text that is not such an object, or holds a record with a missing or mistyped field, reads as empty.
WindowStates read_window_states(std::string_view file_text);

// What the store applies to a window being created.
struct RestoredPlacement {
    std::optional<PhysicalSize> size;
    std::optional<PhysicalPosition> position;
};

class WindowStateStore {
public:
    WindowStateStore(platform::FileApi& files, std::filesystem::path folder, WindowStateSettings settings);

    // Reads the state file; a missing, unreadable, corrupt or oversized file, or one that is no regular
    // file, leaves the store empty.
    void load();
    std::filesystem::path file_path() const { return folder_ / settings_.file_name; }

    // The saved size and position for a window of this label being created, as the flags allow; nothing
    // for a label without a record or one that is not restored.
    RestoredPlacement placement_for(const std::string& label) const;
    // Keeps the window's current state; records of windows that have gone stay as they were.
    void track(const std::string& label, const WindowStateRecord& record);
    std::optional<WindowStateRecord> record_of(const std::string& label) const;
    // Writes every record to the state file, whole: through a temporary file of its own moved over the
    // state file, so two copies of the program saving at once never mix their texts. A text equal to the
    // one this store last wrote is not written again.
    platform::IoResult<void> save();

private:
    platform::FileApi& files_;
    std::filesystem::path folder_;
    WindowStateSettings settings_;
    mutable std::mutex mutex_;
    WindowStates states_;
    // The text of the last save that reached the file.
    std::optional<std::string> saved_text_;
};

}  // namespace nivolet::shell
