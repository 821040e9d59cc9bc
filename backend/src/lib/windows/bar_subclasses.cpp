/*
 * Installs subclass procedures on the program's own windows, found by label. set_no_activate adds
 * the no-activate and tool-window extended styles, then installs a procedure that refuses
 * activation by a mouse click. allow_shutdown_close installs one that agrees to end the session.
 * Each procedure answers one message itself and passes every other to the default subclass
 * procedure. Separate ids keep the two subclasses apart on one window.
 */
#include "lib/windows/bar_subclasses.h"

#include <fmt/format.h>

#include "lib/windows/window_hwnd.h"
#include "logger/log_writer.h"
#include "platform/win32_constants.h"

namespace nivolet::windows {
namespace {

constexpr std::uint64_t kNoReferenceData = 0;
constexpr std::int64_t kAgreesToEndTheSession = 1;

}  // namespace

std::int64_t no_activate_proc(const platform::WindowMessage& message, std::uint64_t, std::uint64_t,
                              const std::function<std::int64_t()>& def_subclass_proc) {
    // The click still reaches the window; only the activation is refused.
    if (message.message == platform::kWmMouseActivate) return platform::kMaNoActivate;
    return def_subclass_proc();
}

std::int64_t shutdown_close_proc(const platform::WindowMessage& message, std::uint64_t, std::uint64_t,
                                 const std::function<std::int64_t()>& def_subclass_proc) {
    // Only the query is answered here; the end-session notice and the close that follow go through
    // unchanged.
    if (message.message == platform::kWmQueryEndSession) return kAgreesToEndTheSession;
    return def_subclass_proc();
}

std::expected<void, std::string> set_no_activate(const WindowPlatform& platform, shell::Shell& app,
                                                 const std::string& label) {
    const auto bar = window_hwnd(app, label);
    if (!bar) return std::unexpected(bar.error());
    // The existing extended style is read and OR-ed, so its other bits survive; the results of the
    // style and subclass calls are not checked.
    const std::int64_t style = platform.windows.get_window_long_ptr(*bar, platform::kGwlExStyle);
    platform.windows.set_window_long_ptr(*bar, platform::kGwlExStyle,
                                         style | platform::kWsExNoActivate | platform::kWsExToolWindow);
    platform.subclasses.set_window_subclass(*bar, no_activate_proc, kNoActivateSubclassId, kNoReferenceData);
    logger::write_log("INFO", fmt::format("set_no_activate applied bar={} ctrl={}", label, *bar));
    return {};
}

std::expected<void, std::string> allow_shutdown_close(const WindowPlatform& platform, shell::Shell& app,
                                                      const std::string& label) {
    const auto window = window_hwnd(app, label);
    if (!window) return std::unexpected(window.error());
    // Unlike set_no_activate, this writes no log line.
    platform.subclasses.set_window_subclass(*window, shutdown_close_proc, kShutdownCloseSubclassId,
                                            kNoReferenceData);
    return {};
}

}  // namespace nivolet::windows
