/*
 * Simulates top-level windows behind the window, DWM, monitor, appbar and subclass facades, all
 * guarded by one recursive mutex so that public methods may call each other while holding it.
 * Windows live in a handle-keyed map beside a z-order list that runs topmost first. Scripted
 * faults are looked up by facade name and handle, and posted moves of late windows wait in a queue
 * until their clock reaches the due time.
 */
#include "platform/sim/sim_desktop.h"

#include <algorithm>
#include <utility>

#include "platform/utf.h"
#include "platform/win32_constants.h"

namespace nivolet::platform::sim {
namespace {

// The size a minimised window's rectangle reports.
constexpr std::int32_t kMinimizedWidth = 160;
constexpr std::int32_t kMinimizedHeight = 28;

std::string copy_units(const std::u16string& text, std::int32_t capacity) {
    if (capacity <= 0) return {};
    // Copies at most capacity - 1 UTF-16 units, leaving room for a terminator: a 7-unit title with
    // capacity 5 yields its first 4 units, and a capacity of 0 or less yields an empty string.
    const auto copied = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity) - 1);
    return utf16_to_utf8_lossy(std::u16string_view(text).substr(0, copied));
}

}  // namespace

Hwnd SimDesktop::add_window(SimWindow window) {
    const std::lock_guard lock(mutex_);
    const Hwnd hwnd = next_handle_;
    // Handles start at 0x10010 and step by 0x10, so the first two windows get 0x10010 and 0x10020;
    // appending to z_order_ puts each new window bottommost.
    next_handle_ += 0x10;
    windows_[hwnd].spec = std::move(window);
    z_order_.push_back(hwnd);
    return hwnd;
}

void SimDesktop::set_cursor(Point position) {
    const std::lock_guard lock(mutex_);
    cursor_ = position;
}

void SimDesktop::fail(std::string_view call, std::int64_t handle, OsError error, int successes_first) {
    const std::lock_guard lock(mutex_);
    faults_.push_back({std::string(call), handle, error, successes_first});
}

void SimDesktop::on_set_window_pos(std::function<void(const SetWindowPosCall&)> hook) {
    const std::lock_guard lock(mutex_);
    set_window_pos_hook_ = std::move(hook);
}

void SimDesktop::post_moves_late(Hwnd hwnd, std::chrono::nanoseconds delay, ClockApi& clock) {
    const std::lock_guard lock(mutex_);
    // Replaces any earlier setting for the window, and the empty queue drops moves that were still
    // waiting.
    late_moves_[hwnd] = {delay, &clock, {}};
}

void SimDesktop::fail_enumeration_after(std::size_t visited, OsError error) {
    const std::lock_guard lock(mutex_);
    enumeration_fault_ = {visited, error};
}

void SimDesktop::destroy_window(Hwnd hwnd) {
    const std::lock_guard lock(mutex_);
    forget(hwnd);
}

// Expects the lock to be held. Also drops queued moves and the appbar entry, and clears the
// foreground if the window held it.
void SimDesktop::forget(Hwnd hwnd) {
    windows_.erase(hwnd);
    std::erase(z_order_, hwnd);
    app_bars_.erase(hwnd);
    late_moves_.erase(hwnd);
    if (foreground_ == hwnd) foreground_ = 0;
}

std::optional<SimWindow> SimDesktop::window(Hwnd hwnd) {
    const std::lock_guard lock(mutex_);
    apply_due_moves();
    const auto* found = find(hwnd);
    if (found == nullptr) return std::nullopt;
    return found->spec;
}

std::vector<Hwnd> SimDesktop::z_order() {
    const std::lock_guard lock(mutex_);
    apply_due_moves();
    return z_order_;
}

Hwnd SimDesktop::foreground() const {
    const std::lock_guard lock(mutex_);
    return foreground_;
}

std::vector<SetWindowPosCall> SimDesktop::set_window_pos_calls() const {
    const std::lock_guard lock(mutex_);
    return set_window_pos_calls_;
}

SimDesktop::WindowState* SimDesktop::find(Hwnd hwnd) {
    const auto found = windows_.find(hwnd);
    return found == windows_.end() ? nullptr : &found->second;
}

const SimDesktop::WindowState* SimDesktop::find(Hwnd hwnd) const {
    const auto found = windows_.find(hwnd);
    return found == windows_.end() ? nullptr : &found->second;
}

// Only the first entry matching call and handle counts. With successes_first 2 the first two calls
// pass, and every later one returns the error.
std::optional<OsError> SimDesktop::fault(std::string_view call, std::int64_t handle) {
    for (auto& entry : faults_) {
        if (entry.call != call || entry.handle != handle) continue;
        if (entry.successes_left > 0) {
            --entry.successes_left;
            return std::nullopt;
        }
        return entry.error;
    }
    return std::nullopt;
}

Rect SimDesktop::reported_rect(const WindowState& window) const {
    if (window.spec.minimized) {
        // A minimised window reports the fixed rectangle (-32000, -32000, -31840, -31972), while
        // its stored rect keeps the normal position.
        return {kMinimizedPosition, kMinimizedPosition, kMinimizedPosition + kMinimizedWidth,
                kMinimizedPosition + kMinimizedHeight};
    }
    return window.spec.rect;
}

void SimDesktop::apply_move(WindowState& window, const SetWindowPosCall& call) {
    Rect& rect = window.spec.rect;
    // SWP_NOSIZE keeps the current width and height, and SWP_NOMOVE keeps the corner: rect
    // {10,20,110,70} moved to x 50, y 60 under SWP_NOSIZE becomes {50,60,150,110}.
    const std::int32_t width = (call.flags & kSwpNoSize) != 0 ? rect.right - rect.left : call.cx;
    const std::int32_t height = (call.flags & kSwpNoSize) != 0 ? rect.bottom - rect.top : call.cy;
    const std::int32_t left = (call.flags & kSwpNoMove) != 0 ? rect.left : call.x;
    const std::int32_t top = (call.flags & kSwpNoMove) != 0 ? rect.top : call.y;
    rect = {left, top, left + width, top + height};
    if ((call.flags & kSwpNoZOrder) == 0) raise(call.hwnd, call.insert_after);
    if ((call.flags & kSwpNoActivate) == 0) foreground_ = call.hwnd;
}

void SimDesktop::apply_due_moves() {
    for (auto& [hwnd, late] : late_moves_) {
        if (late.pending.empty()) continue;
        const auto now = late.clock->monotonic_now();
        auto& pending = late.pending;
        // Applies the queued moves oldest first while they are due by the window's own clock,
        // stopping at the first that is not.
        while (!pending.empty() && pending.front().due <= now) {
            if (auto* window = find(hwnd)) apply_move(*window, pending.front().call);
            pending.erase(pending.begin());
        }
    }
}

// The window is removed before reinsertion so it is never listed twice. A value at or below
// kHwndTop, or a handle not in the list, puts it topmost.
void SimDesktop::raise(Hwnd hwnd, Hwnd insert_after) {
    std::erase(z_order_, hwnd);
    if (insert_after == kHwndBottom) {
        z_order_.push_back(hwnd);
        return;
    }
    const auto after = std::find(z_order_.begin(), z_order_.end(), insert_after);
    if (insert_after <= kHwndTop || after == z_order_.end()) {
        z_order_.insert(z_order_.begin(), hwnd);
    } else {
        z_order_.insert(after + 1, hwnd);
    }
}

OsResult<void> SimDesktop::enum_windows(const std::function<bool(Hwnd)>& visit) {
    std::vector<Hwnd> order;
    std::optional<std::pair<std::size_t, OsError>> stop;
    {
        const std::lock_guard lock(mutex_);
        // Walks a copy taken under the lock, so windows added or removed by visit do not change
        // this walk.
        order = z_order_;
        stop = enumeration_fault_;
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        // With a fault after 2, windows 0 and 1 are visited and then the call fails. If there are
        // fewer windows than that, the walk ends normally, and visit returning false ends it with
        // success.
        if (stop && i == stop->first) return std::unexpected(stop->second);
        if (!visit(order[i])) return {};
    }
    return {};
}

bool SimDesktop::is_window_visible(Hwnd hwnd) {
    const std::lock_guard lock(mutex_);
    const auto* window = find(hwnd);
    return window != nullptr && window->spec.visible;
}

bool SimDesktop::is_window(Hwnd hwnd) {
    const std::lock_guard lock(mutex_);
    return find(hwnd) != nullptr;
}

bool SimDesktop::is_zoomed(Hwnd hwnd) {
    const std::lock_guard lock(mutex_);
    const auto* window = find(hwnd);
    return window != nullptr && window->spec.maximized && !window->spec.minimized;
}

std::int32_t SimDesktop::get_window_text_length(Hwnd hwnd) {
    const std::lock_guard lock(mutex_);
    const auto* window = find(hwnd);
    // Counts UTF-16 units, not the UTF-8 bytes that get_window_text returns.
    return window == nullptr ? 0 : static_cast<std::int32_t>(window->spec.title.size());
}

std::string SimDesktop::get_window_text(Hwnd hwnd, std::int32_t capacity) {
    const std::lock_guard lock(mutex_);
    const auto* window = find(hwnd);
    return window == nullptr ? std::string() : copy_units(window->spec.title, capacity);
}

std::string SimDesktop::get_class_name(Hwnd hwnd, std::int32_t capacity) {
    const std::lock_guard lock(mutex_);
    const auto* window = find(hwnd);
    return window == nullptr ? std::string() : copy_units(window->spec.class_name, capacity);
}

std::uint32_t SimDesktop::get_window_thread_process_id(Hwnd hwnd) {
    const std::lock_guard lock(mutex_);
    const auto* window = find(hwnd);
    return window == nullptr ? 0 : window->spec.pid;
}

std::int64_t SimDesktop::get_window_long_ptr(Hwnd hwnd, std::int32_t index) {
    const std::lock_guard lock(mutex_);
    const auto* window = find(hwnd);
    if (window == nullptr) return 0;
    if (index == kGwlExStyle) return window->spec.ex_style;
    if (index == kGwlStyle) return window->spec.style;
    return 0;
}

std::int64_t SimDesktop::set_window_long_ptr(Hwnd hwnd, std::int32_t index, std::int64_t value) {
    const std::lock_guard lock(mutex_);
    auto* window = find(hwnd);
    if (window == nullptr) return 0;
    // Only the two style indexes are stored; any other index changes nothing and returns 0, while
    // a stored one returns its previous value.
    std::int64_t* field = index == kGwlExStyle ? &window->spec.ex_style
                          : index == kGwlStyle ? &window->spec.style
                                               : nullptr;
    if (field == nullptr) return 0;
    return std::exchange(*field, value);
}

OsResult<Rect> SimDesktop::get_window_rect(Hwnd hwnd) {
    const std::lock_guard lock(mutex_);
    apply_due_moves();
    const auto* window = find(hwnd);
    // The handle is checked before the fault list, so a vanished window never uses up a scripted
    // success.
    if (window == nullptr) return std::unexpected(OsError{kErrorInvalidWindowHandle});
    if (auto error = fault("get_window_rect", hwnd)) return std::unexpected(*error);
    return reported_rect(*window);
}

OsResult<void> SimDesktop::set_window_pos(Hwnd hwnd, Hwnd insert_after, std::int32_t x, std::int32_t y,
                                          std::int32_t cx, std::int32_t cy, std::uint32_t flags) {
    std::function<void(const SetWindowPosCall&)> hook;
    const SetWindowPosCall call{hwnd, insert_after, x, y, cx, cy, flags};
    {
        const std::lock_guard lock(mutex_);
        auto* window = find(hwnd);
        if (window == nullptr) return std::unexpected(OsError{kErrorInvalidWindowHandle});
        if (auto error = fault("set_window_pos", hwnd)) return std::unexpected(*error);
        // Only accepted calls are recorded and reach the hook.
        set_window_pos_calls_.push_back(call);
        apply_due_moves();
        const auto late = late_moves_.find(hwnd);
        // Only SWP_ASYNCWINDOWPOS moves of a window set up with post_moves_late are queued, due
        // `delay` after that window's clock; every other move takes effect at once, after older
        // due moves.
        if ((flags & kSwpAsyncWindowPos) != 0 && late != late_moves_.end()) {
            late->second.pending.push_back({late->second.clock->monotonic_now() + late->second.delay, call});
        } else {
            apply_move(*window, call);
        }
        hook = set_window_pos_hook_;
    }
    // Runs outside the lock on a copy, so other threads can use the desktop while it lets time
    // pass.
    if (hook) hook(call);
    return {};
}

bool SimDesktop::show_window(Hwnd hwnd, std::int32_t command) {
    const std::lock_guard lock(mutex_);
    apply_due_moves();
    auto* window = find(hwnd);
    if (window == nullptr) return false;
    SimWindow& spec = window->spec;
    const bool was_visible = spec.visible;
    // Returns the visibility the window had before the command. Minimising leaves visible
    // unchanged, and unlisted commands change nothing.
    switch (command) {
        case kSwHide:
            spec.visible = false;
            break;
        case kSwMinimize:
            spec.minimized = true;
            break;
        case kSwShowNormal:
        case kSwRestore:
            spec.visible = true;
            // Restoring a minimised window only clears minimized, so a maximised window that was
            // minimised stays maximised. A maximised window moves to restored_rect when one is
            // set.
            if (spec.minimized) {
                spec.minimized = false;
            } else if (spec.maximized) {
                spec.maximized = false;
                if (spec.restored_rect) spec.rect = *spec.restored_rect;
            }
            break;
        default:
            break;
    }
    return was_visible;
}

bool SimDesktop::show_window_async(Hwnd hwnd, std::int32_t command) {
    // Reports whether the window existed rather than its earlier visibility.
    if (!is_window(hwnd)) return false;
    show_window(hwnd, command);
    return true;
}

bool SimDesktop::set_foreground_window(Hwnd hwnd) {
    const std::lock_guard lock(mutex_);
    if (find(hwnd) == nullptr) return false;
    foreground_ = hwnd;
    return true;
}

OsResult<Point> SimDesktop::get_cursor_pos() {
    const std::lock_guard lock(mutex_);
    if (auto error = fault("get_cursor_pos", 0)) return std::unexpected(*error);
    return cursor_;
}

std::uint32_t SimDesktop::get_dpi_for_window(Hwnd hwnd) {
    const std::lock_guard lock(mutex_);
    const auto* window = find(hwnd);
    if (window == nullptr) return 0;
    // A per-window DPI wins; otherwise the DPI of the monitor nearest its rectangle is used, or 96
    // when none is found.
    if (window->spec.dpi != 0) return window->spec.dpi;
    const auto* monitor = monitor_of_rect(window->spec.rect, true);
    return monitor == nullptr ? 96 : monitor->spec.dpi;
}

OsResult<std::uint32_t> SimDesktop::dwm_get_window_attribute_cloaked(Hwnd hwnd) {
    const std::lock_guard lock(mutex_);
    const auto* window = find(hwnd);
    if (window == nullptr) return std::unexpected(OsError{kEHandleHresult});
    if (window->spec.dwm_unavailable) return std::unexpected(OsError{kEnotimplHresult});
    return window->spec.cloaked;
}

OsResult<Rect> SimDesktop::dwm_get_window_attribute_extended_frame_bounds(Hwnd hwnd) {
    const std::lock_guard lock(mutex_);
    apply_due_moves();
    const auto* window = find(hwnd);
    if (window == nullptr) return std::unexpected(OsError{kEHandleHresult});
    if (window->spec.dwm_unavailable) return std::unexpected(OsError{kEnotimplHresult});
    const Rect rect = reported_rect(*window);
    const Frame& frame = window->spec.frame;
    // Shrinks the reported rectangle by the frame: rect {0,0,800,600} with frame {7,0,7,7} gives
    // {7,0,793,593}.
    return Rect{rect.left + frame.left, rect.top + frame.top, rect.right - frame.right,
                rect.bottom - frame.bottom};
}

}  // namespace nivolet::platform::sim
