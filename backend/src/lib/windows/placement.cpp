/*
 * Places a target window just below a bar. An attach restores it, may slide it, makes a final move
 * and brings it to the foreground; a follow makes one asynchronous move and waits for it.
 * place_below builds a BarFrame from two reads of the bar's rectangle around its insets. It then
 * computes the target's final Placement: in keep mode from the target's current visible width and
 * alignment, in fill mode from the bar frame and the bottom of the monitor's work area.
 * place_and_read runs either path and reads the target's rectangle afterwards.
 */
#include "lib/windows/placement.h"

#include "lib/errors/error_text.h"
#include "lib/windows/frame_rect.h"
#include "lib/windows/placement_geometry.h"
#include "lib/windows/posted_move.h"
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

// Where a kept-size target goes, from its width as read now.
std::expected<Placement, std::string> kept_place(const WindowPlatform& platform, platform::Hwnd target,
                                                 const BarFrame& frame, const FrameInsets& target_insets,
                                                 Align align) {
    const auto target_rect = platform.windows.get_window_rect(target);
    if (!target_rect) return std::unexpected("failed to read target rect");
    // The insets used for the width are read afresh here, while target_insets from the caller sets
    // the position.
    const FrameInsets width_insets = frame_rect(platform.windows, platform.dwm, target);
    const auto position =
        keep_position(frame, visible_width(*target_rect, width_insets), target_insets, align);
    // Width and height stay 0, so this placement only works with the no-size flag, which every
    // keep-mode move adds.
    return Placement{position.x, position.y, 0, 0};
}

std::expected<void, std::string> move_and_await(const WindowPlatform& platform, platform::Hwnd target,
                                                const Placement& final, std::uint32_t flags, SizeMode mode) {
    std::optional<platform::Rect> before;
    // Only fill mode hands the rectangle from before the move to await_posted_move; keep mode
    // passes none.
    if (mode == SizeMode::fill) {
        if (const auto current = platform.windows.get_window_rect(target)) before = *current;
    }
    const auto moved = platform.windows.set_window_pos(target, kInsertAtTop, final.x, final.y, final.width,
                                                       final.height, flags);
    if (!moved) return std::unexpected(errors::win32_error_text(platform.messages, moved.error()));
    (void)await_posted_move(platform.windows, platform.clock, target, before, final, mode);
    // The wait's result is dropped: once set_window_pos succeeds, the move counts as done.
    return {};
}

// The follow's move, and in keep mode one more when the target came out of it at another width: a window
// placed while maximised leaves that state at a width of its own (on X11 it does).
std::expected<void, std::string> follow_to(const WindowPlatform& platform, platform::Hwnd target,
                                           const BarFrame& frame, const Placement& final, SizeMode mode,
                                           Align align) {
    // Fill mode moves once with the size; keep mode adds the no-size flag and may correct once.
    if (mode == SizeMode::fill) return move_and_await(platform, target, final, kFollowFlags, mode);
    const std::uint32_t flags = kFollowFlags | kSwpNoSize;
    if (auto moved = move_and_await(platform, target, final, flags, mode); !moved) return moved;
    const auto again =
        kept_place(platform, target, frame, frame_rect(platform.windows, platform.dwm, target), align);
    // When the second read fails or lands at the same place, the first move stands; at most one
    // correction is made.
    if (!again || *again == final) return {};
    return move_and_await(platform, target, *again, flags, mode);
}

}  // namespace

std::expected<void, std::string> place_below(const WindowPlatform& platform, platform::Hwnd target,
                                             platform::Hwnd bar, bool attach, std::string_view size_mode,
                                             std::string_view align) {
    auto& windows = platform.windows;
    // The bar's rectangle is read before and after its insets, and both reads go to bar_frame. The
    // first failure answers fixed text, the second the system's error text.
    const auto first_read = windows.get_window_rect(bar);
    if (!first_read) return std::unexpected("failed to read controller rect");
    const FrameInsets bar_insets = frame_rect(windows, platform.dwm, bar);
    const auto second_read = windows.get_window_rect(bar);
    if (!second_read)
        return std::unexpected(errors::win32_error_text(platform.messages, second_read.error()));
    const std::uint32_t dpi = windows.get_dpi_for_window(bar);
    const BarFrame frame = bar_frame(*first_read, bar_insets, *second_read, dpi);

    // Only an attach restores the target, and it does so before the target's insets are read.
    if (attach) windows.show_window(target, platform::kSwRestore);
    const FrameInsets target_insets = frame_rect(windows, platform.dwm, target);

    const SizeMode mode = parse_size_mode(size_mode);
    const Align alignment = parse_align(align);
    Placement final;
    if (mode == SizeMode::keep) {
        const auto kept = kept_place(platform, target, frame, target_insets, alignment);
        if (!kept) return std::unexpected(kept.error());
        final = *kept;
    } else {
        // The monitor under the probe point bounds the fill by its work-area bottom; when its info
        // cannot be read, fill_rect gets no bottom.
        const auto monitor = platform.monitors.monitor_from_point(fill_monitor_probe(frame),
                                                                  platform::kMonitorDefaultToNearest);
        const auto info = platform.monitors.get_monitor_info(monitor);
        final = fill_rect(frame, target_insets,
                          info ? std::optional<std::int32_t>(info->work.bottom) : std::nullopt);
    }
    // This flag is used only by the attach path's final move; the follow path sets its own flags.
    const std::uint32_t size_flag = mode == SizeMode::keep ? kSwpNoSize : 0;

    // A follow ends here; everything below is the attach path.
    if (!attach) return follow_to(platform, target, frame, final, mode, alignment);

    // The slide runs only when the current rectangle can be read and needs_slide says so; slide
    // frames only move the target and their results are dropped.
    if (const auto current = windows.get_window_rect(target); current && needs_slide(*current, final, mode)) {
        run_slide(platform.clock, *current, {final.x, final.y}, [&](platform::Point position) {
            (void)windows.set_window_pos(target, kInsertAtTop, position.x, position.y, 0, 0,
                                         kSlideFrameFlags);
        });
    }
    (void)windows.set_window_pos(target, kInsertAtTop, final.x, final.y, final.width, final.height,
                                 kAttachFlags | size_flag);
    // The foreground call comes after the final move, which raised the target without activating
    // it.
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
    // After a successful placement a failed read still makes the whole answer an error.
    const auto rect = get_window_rect(platform.windows, target);
    if (!rect) return std::unexpected("failed to read rect");
    return *rect;
}

}  // namespace

std::expected<WindowRect, std::string> attach_below_blocking(const WindowPlatform& platform,
                                                             platform::Hwnd target, platform::Hwnd bar,
                                                             std::string_view size_mode,
                                                             std::string_view align) {
    // Passes attach as true.
    return place_and_read(platform, target, bar, true, size_mode, align);
}

std::expected<WindowRect, std::string> follow_below_blocking(const WindowPlatform& platform,
                                                             platform::Hwnd target, platform::Hwnd bar,
                                                             std::string_view size_mode,
                                                             std::string_view align) {
    // Passes attach as false, so the target gets one asynchronous move.
    return place_and_read(platform, target, bar, false, size_mode, align);
}

}  // namespace nivolet::windows
