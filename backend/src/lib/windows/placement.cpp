#include "lib/windows/placement.h"

#include "lib/errors/error_text.h"
#include "lib/windows/frame_rect.h"
#include "lib/windows/placement_geometry.h"
#include "lib/windows/slide.h"
#include "platform/win32_constants.h"

namespace nivolet::windows {
namespace {

using platform::kSwpAsyncWindowPos;
using platform::kSwpNoActivate;
using platform::kSwpNoSendChanging;
using platform::kSwpNoSize;
using platform::kSwpNoZOrder;

// A follow never raises or activates, and does not wait for the target's thread.
constexpr std::uint32_t kFollowFlags = kSwpAsyncWindowPos | kSwpNoZOrder | kSwpNoActivate;
// An attach's final move raises the target (the null insert-after handle is the top) without activating it.
constexpr std::uint32_t kAttachFlags = kSwpNoActivate;
// A slide frame only moves the target.
constexpr std::uint32_t kSlideFrameFlags = kSwpNoSize | kSwpNoZOrder | kSwpNoActivate | kSwpNoSendChanging;
static_assert(kFollowFlags == 0x4014 && kAttachFlags == 0x10 && kSlideFrameFlags == 0x415);

constexpr platform::Hwnd kInsertAtTop = platform::kHwndTop;

}  // namespace

std::expected<void, std::string> place_below(const WindowPlatform& platform, platform::Hwnd target,
                                             platform::Hwnd bar, bool attach, std::string_view size_mode,
                                             std::string_view align) {
    auto& windows = platform.windows;
    const auto first_read = windows.get_window_rect(bar);
    if (!first_read) return std::unexpected("failed to read controller rect");
    const FrameInsets bar_insets = frame_rect(windows, platform.dwm, bar);
    const auto second_read = windows.get_window_rect(bar);
    if (!second_read)
        return std::unexpected(errors::win32_error_text(platform.messages, second_read.error()));
    const std::uint32_t dpi = windows.get_dpi_for_window(bar);
    const BarFrame frame = bar_frame(*first_read, bar_insets, *second_read, dpi);

    if (attach) windows.show_window(target, platform::kSwRestore);
    const FrameInsets target_insets = frame_rect(windows, platform.dwm, target);

    const SizeMode mode = parse_size_mode(size_mode);
    Placement final;
    if (mode == SizeMode::keep) {
        const auto target_rect = windows.get_window_rect(target);
        if (!target_rect) return std::unexpected("failed to read target rect");
        const FrameInsets width_insets = frame_rect(windows, platform.dwm, target);
        const auto position = keep_position(frame, visible_width(*target_rect, width_insets), target_insets,
                                            parse_align(align));
        final = {position.x, position.y, 0, 0};
    } else {
        const auto monitor = platform.monitors.monitor_from_point(fill_monitor_probe(frame),
                                                                  platform::kMonitorDefaultToNearest);
        const auto info = platform.monitors.get_monitor_info(monitor);
        final = fill_rect(frame, target_insets,
                          info ? std::optional<std::int32_t>(info->work.bottom) : std::nullopt);
    }
    const std::uint32_t size_flag = mode == SizeMode::keep ? kSwpNoSize : 0;

    if (!attach) {
        const auto moved = windows.set_window_pos(target, kInsertAtTop, final.x, final.y, final.width,
                                                  final.height, kFollowFlags | size_flag);
        if (!moved) return std::unexpected(errors::win32_error_text(platform.messages, moved.error()));
        return {};
    }

    if (const auto current = windows.get_window_rect(target); current && needs_slide(*current, final, mode)) {
        run_slide(platform.clock, *current, {final.x, final.y}, [&](platform::Point position) {
            (void)windows.set_window_pos(target, kInsertAtTop, position.x, position.y, 0, 0,
                                         kSlideFrameFlags);
        });
    }
    (void)windows.set_window_pos(target, kInsertAtTop, final.x, final.y, final.width, final.height,
                                 kAttachFlags | size_flag);
    windows.set_foreground_window(target);
    return {};
}

namespace {

std::expected<WindowRect, std::string> place_and_read(const WindowPlatform& platform, platform::Hwnd target,
                                                      platform::Hwnd bar, bool attach,
                                                      std::string_view size_mode, std::string_view align) {
    if (auto placed = place_below(platform, target, bar, attach, size_mode, align); !placed) {
        return std::unexpected(placed.error());
    }
    const auto rect = get_window_rect(platform.windows, target);
    if (!rect) return std::unexpected("failed to read rect");
    return *rect;
}

}  // namespace

std::expected<WindowRect, std::string> attach_below_blocking(const WindowPlatform& platform,
                                                             platform::Hwnd target, platform::Hwnd bar,
                                                             std::string_view size_mode,
                                                             std::string_view align) {
    return place_and_read(platform, target, bar, true, size_mode, align);
}

std::expected<WindowRect, std::string> follow_below_blocking(const WindowPlatform& platform,
                                                             platform::Hwnd target, platform::Hwnd bar,
                                                             std::string_view size_mode,
                                                             std::string_view align) {
    return place_and_read(platform, target, bar, false, size_mode, align);
}

}  // namespace nivolet::windows
