/*
 * Registers the window commands with the dispatcher. Each command is a lambda that reads its
 * arguments from the call and, where needed, resolves the calling bar's handle. It then runs the
 * matching window function and turns the result into a JSON reply, null, or error text. All
 * lambdas share one heap-held copy of the platform, and several also reach the process-wide tables
 * for the icon cache, the appbar table and the drag offset. Argument errors are answered before
 * any window work starts.
 */
#include "lib/windows/window_commands.h"

#include <fmt/format.h>

#include <memory>

#include "logger/log_writer.h"

#include "lib/windows/appbar.h"
#include "lib/windows/bar_drag.h"
#include "lib/windows/bar_subclasses.h"
#include "lib/windows/close_window.h"
#include "lib/windows/docking.h"
#include "lib/windows/dpi_scaling.h"
#include "lib/windows/icon_cache.h"
#include "lib/windows/menu_spec.h"
#include "lib/windows/minimize.h"
#include "lib/windows/placement.h"
#include "lib/windows/tab_menu.h"
#include "lib/windows/window_hwnd.h"
#include "lib/windows/window_list.h"
#include "lib/windows/window_rect.h"

namespace nivolet::windows {
namespace {

using app::CommandCall;
using app::null_or_error;
using shell::Reply;

using PlacementBody = std::expected<WindowRect, std::string> (*)(const WindowPlatform&, platform::Hwnd,
                                                                 platform::Hwnd, std::string_view,
                                                                 std::string_view);

// attach_below and follow_below: they already run on the blocking pool, as task commands do.
Reply placement_command(const WindowPlatform& platform, CommandCall& call, PlacementBody body) {
    // Arguments are read in order and the first failing one is answered; the bar handle is looked
    // up only after all three are read.
    const auto target = call.integer("target");
    if (!target) return std::unexpected(target.error());
    const auto size_mode = call.text("sizeMode");
    if (!size_mode) return std::unexpected(size_mode.error());
    const auto align = call.text("align");
    if (!align) return std::unexpected(align.error());
    const auto bar = window_hwnd(call.app(), call.window_label());
    if (!bar) return std::unexpected(bar.error());
    // The body is attach_below_blocking or follow_below_blocking; the size mode and the alignment
    // are passed on as text.
    const auto rect = body(platform, *target, *bar, *size_mode, *align);
    if (!rect) return std::unexpected(rect.error());
    return to_json(*rect);
}

// A command on the calling bar that answers null or its body's error text.
template <class Body>
Reply on_calling_bar(CommandCall& call, Body body) {
    const auto bar = window_hwnd(call.app(), call.window_label());
    if (!bar) return std::unexpected(bar.error());
    // The body's expected<void> becomes null on success or its error text on failure.
    return null_or_error(body(*bar));
}

}  // namespace

void provide_window_commands(app::Dispatcher& dispatcher, WindowPlatform platform, WindowTables& tables) {
    // Every body shares the one platform; task bodies may outlive this call.
    const auto shared = std::make_shared<const WindowPlatform>(std::move(platform));
    // Each lambda holds a copy of `shared`, so the platform lives as long as any registered lambda
    // does.
    const WindowPlatform& p = *shared;

    dispatcher.provide("list_windows", [shared, &p](CommandCall&) -> Reply {
        return to_json(list_windows(p.windows, p.dwm, p.processes));
    });
    dispatcher.provide("get_window_rect", [shared, &p](CommandCall& call) -> Reply {
        const auto hwnd = call.integer("hwnd");
        if (!hwnd) return std::unexpected(hwnd.error());
        const auto rect = get_window_rect(p.windows, *hwnd);
        // A window whose rectangle cannot be read answers null, not an error.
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
        auto icon = get_icon(p.icons, tables.icon_cache, *path);
        // An icon that cannot be had answers null; the icon cache lives in the tables, so every
        // call shares it.
        if (!icon) return nullptr;
        return std::move(*icon);
    });
    dispatcher.provide("close_window", [shared, &p](CommandCall& call) -> Reply {
        const auto hwnd = call.integer("hwnd");
        if (!hwnd) return std::unexpected(hwnd.error());
        return null_or_error(close_window(p, *hwnd));
    });
    dispatcher.provide("minimize_window", [shared, &p](CommandCall& call) -> Reply {
        const auto hwnd = call.integer("hwnd");
        if (!hwnd) return std::unexpected(hwnd.error());
        // Answers null once the call returns, reporting nothing from the minimize.
        minimize_window(p.windows, *hwnd);
        return nullptr;
    });
    dispatcher.provide("minimize_others", [shared, &p](CommandCall& call) -> Reply {
        const auto keep = call.integer_list("keep");
        if (!keep) return std::unexpected(keep.error());
        // The `keep` list names the handles left alone; the reply is null whatever the minimizing
        // did.
        minimize_others(p.windows, p.dwm, p.processes, *keep);
        return nullptr;
    });

    dispatcher.provide("set_no_activate", [shared, &p](CommandCall& call) -> Reply {
        // Both commands take the calling bar's label, not a handle, and resolve it themselves.
        return null_or_error(set_no_activate(p, call.app(), call.window_label()));
    });
    dispatcher.provide("allow_shutdown_close", [shared, &p](CommandCall& call) -> Reply {
        return null_or_error(allow_shutdown_close(p, call.app(), call.window_label()));
    });
    dispatcher.provide("dock_side", [shared, &p, &tables](CommandCall& call) -> Reply {
        const auto mode = call.text("mode");
        if (!mode) return std::unexpected(mode.error());
        return on_calling_bar(call, [&](platform::Hwnd bar) {
            // A failed dock is logged with the bar's label and mode, and it is also answered as
            // the command's error.
            auto docked = dock_to_side(p, tables.appbar_table, bar, *mode, kBarHeight);
            if (!docked) {
                logger::write_log("ERROR", fmt::format("dock_side bar={} mode={}: {}", call.window_label(),
                                                       *mode, docked.error()));
            }
            return docked;
        });
    });
    dispatcher.provide("reserve_if_docked", [shared, &p, &tables](CommandCall& call) -> Reply {
        return on_calling_bar(call, [&](platform::Hwnd bar) -> std::expected<void, std::string> {
            // Answers null in every case; nothing from reserve_if_docked is passed on.
            reserve_if_docked(p, tables.appbar_table, bar, kBarHeight);
            return {};
        });
    });
    dispatcher.provide("begin_bar_drag", [shared, &p, &tables](CommandCall& call) -> Reply {
        return on_calling_bar(call, [&](platform::Hwnd bar) {
            // Both drag commands pass the one drag offset held in the tables.
            return begin_bar_drag(p, tables.appbar_table, tables.drag_offset, bar);
        });
    });
    dispatcher.provide("bar_drag_move", [shared, &p, &tables](CommandCall& call) -> Reply {
        return on_calling_bar(call,
                              [&](platform::Hwnd bar) { return bar_drag_move(p, tables.drag_offset, bar); });
    });
    dispatcher.provide("collapse_self", [shared, &p](CommandCall& call) -> Reply {
        // Collapses the calling bar to kBarHeight, the same height that docking and reserving are
        // given.
        return on_calling_bar(call,
                              [&](platform::Hwnd bar) { return collapse_to_height(p, bar, kBarHeight); });
    });
    dispatcher.provide("show_tab_menu", [shared, &p](CommandCall& call) -> Reply {
        auto path = call.text("path");
        if (!path) return std::unexpected(path.error());
        // Items are parsed with read_menu_spec_list; the path and items are then moved into
        // show_tab_menu, which runs the menu on the main thread.
        auto items = call.read("items", read_menu_spec_list);
        if (!items) return std::unexpected(items.error());
        return null_or_error(
            show_tab_menu(p, call.app(), call.window_label(), std::move(*path), std::move(*items)));
    });
}

}  // namespace nivolet::windows
