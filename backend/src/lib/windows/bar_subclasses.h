#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>

#include "lib/windows/window_platform.h"
#include "shell/shell.h"

// How the program's own windows answer the system: a bar a click does not activate, and a settings window
// that never stands in the way of the session's end.
namespace nivolet::windows {

inline constexpr std::uint64_t kNoActivateSubclassId = 1;
inline constexpr std::uint64_t kShutdownCloseSubclassId = 2;

// WM_MOUSEACTIVATE answers MA_NOACTIVATE; everything else goes on.
std::int64_t no_activate_proc(const platform::WindowMessage& message, std::uint64_t subclass_id,
                              std::uint64_t ref_data, const std::function<std::int64_t()>& def_subclass_proc);
// WM_QUERYENDSESSION answers TRUE; everything else, closing included, goes on.
std::int64_t shutdown_close_proc(const platform::WindowMessage& message, std::uint64_t subclass_id,
                                 std::uint64_t ref_data,
                                 const std::function<std::int64_t()>& def_subclass_proc);

// Makes the calling window a tool window that takes no activation, and logs it.
std::expected<void, std::string> set_no_activate(const WindowPlatform& platform, shell::Shell& app,
                                                 const std::string& label);
std::expected<void, std::string> allow_shutdown_close(const WindowPlatform& platform, shell::Shell& app,
                                                      const std::string& label);

}  // namespace nivolet::windows
