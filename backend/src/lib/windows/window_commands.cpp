#include "lib/windows/window_commands.h"

#include <memory>

#include "lib/windows/close_window.h"
#include "lib/windows/icon_cache.h"
#include "lib/windows/minimize.h"
#include "lib/windows/placement.h"
#include "lib/windows/window_hwnd.h"
#include "lib/windows/window_list.h"
#include "lib/windows/window_rect.h"

namespace nivolet::windows {
namespace {

using app::CommandCall;
using shell::Reply;

using PlacementBody = std::expected<WindowRect, std::string> (*)(const WindowPlatform&, platform::Hwnd,
                                                                 platform::Hwnd, std::string_view,
                                                                 std::string_view);

// attach_below and follow_below: they already run on the blocking pool, as task commands do.
Reply placement_command(const WindowPlatform& platform, CommandCall& call, PlacementBody body) {
    const auto target = call.integer("target");
    if (!target) return std::unexpected(target.error());
    const auto size_mode = call.text("sizeMode");
    if (!size_mode) return std::unexpected(size_mode.error());
    const auto align = call.text("align");
    if (!align) return std::unexpected(align.error());
    const auto bar = window_hwnd(call.app(), call.window_label());
    if (!bar) return std::unexpected(bar.error());
    const auto rect = body(platform, *target, *bar, *size_mode, *align);
    if (!rect) return std::unexpected(rect.error());
    return to_json(*rect);
}

}  // namespace

void provide_window_commands(app::Dispatcher& dispatcher, WindowPlatform platform, WindowTables& tables) {
    // Every body shares the one platform; task bodies may outlive this call.
    const auto shared = std::make_shared<const WindowPlatform>(std::move(platform));
    const WindowPlatform& p = *shared;

    dispatcher.provide("list_windows", [shared, &p](CommandCall&) -> Reply {
        return to_json(list_windows(p.windows, p.dwm, p.processes));
    });
    dispatcher.provide("get_window_rect", [shared, &p](CommandCall& call) -> Reply {
        const auto hwnd = call.integer("hwnd");
        if (!hwnd) return std::unexpected(hwnd.error());
        const auto rect = get_window_rect(p.windows, *hwnd);
        if (!rect) return nullptr;
        return to_json(*rect);
    });
    dispatcher.provide("attach_below", [shared, &p](CommandCall& call) -> Reply {
        return placement_command(p, call, attach_below_blocking);
    });
    dispatcher.provide("follow_below", [shared, &p](CommandCall& call) -> Reply {
        return placement_command(p, call, follow_below_blocking);
    });
    dispatcher.provide("get_icon", [shared, &p, &tables](CommandCall& call) -> Reply {
        const auto path = call.text("path");
        if (!path) return std::unexpected(path.error());
        auto icon = get_icon(p.icons, tables.icons, *path);
        if (!icon) return nullptr;
        return std::move(*icon);
    });
    dispatcher.provide("close_window", [shared, &p](CommandCall& call) -> Reply {
        const auto hwnd = call.integer("hwnd");
        if (!hwnd) return std::unexpected(hwnd.error());
        if (auto closed = close_window(p, *hwnd); !closed) return std::unexpected(closed.error());
        return nullptr;
    });
    dispatcher.provide("minimize_window", [shared, &p](CommandCall& call) -> Reply {
        const auto hwnd = call.integer("hwnd");
        if (!hwnd) return std::unexpected(hwnd.error());
        minimize_window(p.windows, *hwnd);
        return nullptr;
    });
    dispatcher.provide("minimize_others", [shared, &p](CommandCall& call) -> Reply {
        const auto keep = call.integer_list("keep");
        if (!keep) return std::unexpected(keep.error());
        minimize_others(p.windows, p.dwm, p.processes, *keep);
        return nullptr;
    });
}

}  // namespace nivolet::windows
