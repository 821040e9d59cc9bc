/*
 * Answers Windows window calls (handles, ShowWindow commands, SetWindowPos flags, the extended
 * style) on an X11 desktop. A request goes to the window manager as an EWMH message where the
 * window is managed and the manager supports it, and otherwise straight to the server.
 * enum_windows takes a WindowSnapshot and opens an EnumerationScope, so that calls made from its
 * visitor on the same thread can read cached facts through facts_of. Synchronous changes set up a
 * WindowWatch before sending and wait, up to a limit, until the server shows the result; the
 * program's own windows defer to DesktopHooks for maximising, styles and scale.
 */
#include "platform/linux/x11_windows.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/linux/x11_frame.h"
#include "platform/linux/x11_properties.h"
#include "platform/linux/x11_size_hints.h"
#include "platform/linux/x11_wait.h"
#include "platform/utf.h"
#include "platform/win32_constants.h"

namespace nivolet::platform::linux_binding {
namespace {

using namespace std::chrono_literals;

// Requests to the window manager are answered in its own time: a synchronous call waits this long at most
// for the change to show, and carries on when the window manager chose otherwise.
constexpr auto kMoveSettleLimit = 300ms;
// Used for minimising, restoring and maximising, and for leaving the maximised state; moves and
// resizes use kMoveSettleLimit.
constexpr auto kStateSettleLimit = 500ms;

constexpr std::uint32_t kSourcePager = 2;  // EWMH source indication of a pager or taskbar
constexpr std::uint32_t kNorthWestGravity = 1;
// Bits of the first item of _NET_MOVERESIZE_WINDOW that say which of x, y, width and height are
// given; the source indication sits from bit 12 and the gravity in the low byte.
constexpr std::uint32_t kMoveResizeX = 1u << 8;
constexpr std::uint32_t kMoveResizeY = 1u << 9;
constexpr std::uint32_t kMoveResizeWidth = 1u << 10;
constexpr std::uint32_t kMoveResizeHeight = 1u << 11;
constexpr std::uint32_t kMoveResizeSourceShift = 12;
// The actions of a _NET_WM_STATE message.
constexpr std::uint32_t kStateRemove = 0;
constexpr std::uint32_t kStateAdd = 1;
constexpr std::uint32_t kStackAbove = XCB_STACK_MODE_ABOVE;
constexpr std::uint32_t kStackBelow = XCB_STACK_MODE_BELOW;

// ShowWindow command values; the ones used here without a definition come from win32_constants.
constexpr std::int32_t kSwHide = 0;
constexpr std::int32_t kSwShowMinimized = 2;
constexpr std::int32_t kSwMaximize = 3;
constexpr std::int32_t kSwShowMinNoActive = 7;
constexpr std::int32_t kSwForceMinimize = 11;
// The HWND_TOP and HWND_BOTTOM values of SetWindowPos.
constexpr Hwnd kHwndTop = 0;
constexpr Hwnd kHwndBottom = 1;
constexpr double kBaseDpi = 96.0;

enum class ShowChange { none, minimize, restore, maximize };

// Sorts a ShowWindow command into the one change it asks for; every command not listed, SW_HIDE
// among them, changes nothing.
ShowChange show_change(std::int32_t command) {
    switch (command) {
        case kSwMinimize:
        case kSwShowMinimized:
        case kSwShowMinNoActive:
        case kSwForceMinimize:
            return ShowChange::minimize;
        case kSwRestore:
        case kSwShowNormal:
            return ShowChange::restore;
        case kSwMaximize:
            return ShowChange::maximize;
        default:
            return ShowChange::none;
    }
}

// capacity counts UTF-16 units including the terminating NUL, as a Windows buffer does, so at most
// capacity - 1 units are kept. Example: "hello" with capacity 4 gives "hel", and capacity 1 gives
// an empty text.
std::string truncated_to_units(const std::string& text, std::int32_t capacity) {
    if (capacity <= 0) return {};
    std::u16string units = utf8_to_utf16_lossy(text);
    if (units.size() > static_cast<std::size_t>(capacity - 1))
        units.resize(static_cast<std::size_t>(capacity - 1));
    return utf16_to_utf8_lossy(units);
}

// The factor GDK takes on X11 when the shell has not said: GDK_SCALE, a whole number, else 1.
double environment_scale_factor() {
    // atoi reads a non-number as 0 and stops at a fraction, so "abc" gives 1 and "1.5" gives 1.
    const char* text = std::getenv("GDK_SCALE");
    if (text == nullptr) return 1.0;
    const int scale = std::atoi(text);
    return scale >= 1 ? static_cast<double>(scale) : 1.0;
}

OsError invalid_window() { return OsError{kErrorInvalidWindowHandle}; }

// The enumerations under way on this thread, innermost first, each with the binding that runs it.
class EnumerationScope {
public:
    // Pushes itself onto this thread's list, and the destructor pops it; as locals, scopes end in
    // reverse order. The snapshot is held by reference and must outlive the scope.
    EnumerationScope(const void* owner, const WindowSnapshot& snapshot)
        : owner_(owner), snapshot_(snapshot), outer_(innermost) {
        innermost = this;
    }
    ~EnumerationScope() { innermost = outer_; }
    EnumerationScope(const EnumerationScope&) = delete;
    EnumerationScope& operator=(const EnumerationScope&) = delete;

    // Searches from the innermost scope outward, so a binding sees only its own most recent
    // enumeration and never another binding's.
    static const WindowSnapshot* snapshot_of(const void* owner) {
        for (const auto* scope = innermost; scope != nullptr; scope = scope->outer_) {
            if (scope->owner_ == owner) return &scope->snapshot_;
        }
        return nullptr;
    }

private:
    static thread_local const EnumerationScope* innermost;
    const void* owner_;
    const WindowSnapshot& snapshot_;
    const EnumerationScope* outer_;
};

thread_local const EnumerationScope* EnumerationScope::innermost = nullptr;

// 0 for a rectangle that is not known.
std::int32_t width_of(const std::optional<Rect>& rect) { return rect ? rect->right - rect->left : 0; }
std::int32_t height_of(const std::optional<Rect>& rect) { return rect ? rect->bottom - rect->top : 0; }

// The state changes first, the frame and the size a moment later; a caller that reads or places the
// window needs all three, as a maximise or restore on Windows has them before it returns.
bool has_new_size(const ClientReader& clients, xcb_window_t window, const ClientFacts& before,
                  bool maximized) {
    // Read afresh, never from a snapshot, since the point is to see the change. Maximising needs
    // both directions maximised and leaving needs neither; either way the client size must differ
    // from before in width or height.
    const auto now = clients.facts(window, kFactPosition | kFactNetWmState);
    const bool state =
        maximized ? is_maximized(now, clients.atoms()) : !is_partly_maximized(now, clients.atoms());
    return state && (width_of(now.client_rect) != width_of(before.client_rect) ||
                     height_of(now.client_rect) != height_of(before.client_rect));
}

// A minimised window is where Windows keeps minimised windows, at the size it gives them there.
constexpr std::int32_t kMinimizedPosition = -32000;
constexpr std::int32_t kMinimizedWidth = 160;
constexpr std::int32_t kMinimizedHeight = 28;
// Example: left and top at -32000, right at -31840, bottom at -31972.
constexpr Rect kMinimizedRect{kMinimizedPosition, kMinimizedPosition, kMinimizedPosition + kMinimizedWidth,
                              kMinimizedPosition + kMinimizedHeight};

constexpr FactMask kFactsOfTheWindowRect = kFactOuterRect | kFactWmState;
constexpr FactMask kFactsOfTheShowState = kFactPosition | kFactWmState | kFactNetWmState;

// None for a window that no longer exists; a minimised one gets kMinimizedRect whatever its X
// geometry; any other gets its outer rectangle, which may itself be none.
std::optional<Rect> window_rect_of(const ClientFacts& facts) {
    if (!facts.exists) return std::nullopt;
    if (is_iconic(facts)) return kMinimizedRect;
    return outer_rect(facts);
}

// False when the list could not be read.
bool contains(const std::optional<std::vector<std::uint32_t>>& items, std::uint32_t item) {
    return items && std::find(items->begin(), items->end(), item) != items->end();
}

}  // namespace

X11Windows::X11Windows(std::shared_ptr<X11Session> session, std::shared_ptr<DesktopHooks> hooks)
    : session_(std::move(session)), hooks_(std::move(hooks)) {}

// Each call takes the calling thread's own connection, which is null when the server cannot be
// reached.
ClientReader X11Windows::reader() { return ClientReader(*session_, session_->connection()); }

const WindowSnapshot* X11Windows::enumeration_snapshot() const { return EnumerationScope::snapshot_of(this); }

// The snapshot serves only when every wanted fact is one it read, and only for a window it holds.
// Otherwise the facts are read into the caller's fresh and the returned reference points at it, so
// fresh must outlive its use. Example: kFactTitle can come from the snapshot, kFactShadow never
// does.
const ClientFacts& X11Windows::facts_of(xcb_window_t window, FactMask wanted, ClientFacts& fresh) {
    if ((wanted & ~kFactsOfTheWindowList) == 0) {
        if (const auto* snapshot = enumeration_snapshot()) {
            if (const auto* facts = snapshot->facts(window)) return *facts;
        }
    }
    fresh = reader().facts(window, wanted);
    return fresh;
}

OsResult<void> X11Windows::enum_windows(const std::function<bool(Hwnd)>& visit) {
    // No snapshot means the window manager publishes no client list, which is reported as not
    // supported.
    const auto snapshot = WindowSnapshot::take(reader());
    if (!snapshot) return std::unexpected(OsError{kErrorNotSupported});
    // Lives until the function returns, so every call the visitor makes on this thread sees the
    // snapshot.
    const EnumerationScope scope(this, *snapshot);
    // The stacking list runs bottom to top; the system's order is topmost first.
    const auto& stacking = snapshot->stacking();
    for (auto window = stacking.rbegin(); window != stacking.rend(); ++window) {
        if (!visit(static_cast<Hwnd>(*window))) break;
    }
    // Sends the requests that show_window_async queued during the visits.
    flush();
    return {};
}

bool X11Windows::is_window_visible(Hwnd hwnd) {
    const auto window = window_id(hwnd);
    if (!window) return false;
    // A minimised window stays visible, as on Windows, so that a tab does not vanish with it.
    const auto shown = [](const ClientFacts& facts) {
        return facts.wm_state == kNormalState || facts.wm_state == kIconicState;
    };
    // Within an enumeration, a window the snapshot holds is judged from it; any other window is
    // read afresh.
    if (const auto* snapshot = enumeration_snapshot()) {
        if (const auto* facts = snapshot->facts(*window))
            return snapshot->is_managed(*window) && shown(*facts);
    }
    auto clients = reader();
    // The client list is requested before the facts are read and is collected after them, so both
    // travel in one round trip.
    const auto managed_request =
        request_property(clients.connection(), clients.root(), clients.atoms().net_client_list);
    const auto facts = clients.facts(*window, kFactWmState);
    const auto managed = items32_of(property_reply(clients.connection(), managed_request));
    return contains(managed, *window) && shown(facts);
}

bool X11Windows::is_window(Hwnd hwnd) {
    const auto window = window_id(hwnd);
    ClientFacts fresh;
    // Asks for no facts, so within an enumeration the snapshot answers for any window it holds.
    return window && facts_of(*window, 0, fresh).exists;
}

bool X11Windows::is_zoomed(Hwnd hwnd) {
    const auto window = window_id(hwnd);
    if (!window) return false;
    // A program's own window that its shell maximised counts as zoomed whatever its X state; the
    // hook is used only when it supplies the test.
    if (const auto own = hooks_->own_window_maximize(); own.is_maximized && own.is_maximized(hwnd))
        return true;
    ClientFacts fresh;
    return is_maximized(facts_of(*window, kFactNetWmState, fresh), session_->atoms());
}

std::int32_t X11Windows::get_window_text_length(Hwnd hwnd) {
    const auto window = window_id(hwnd);
    if (!window) return 0;
    ClientFacts fresh;
    // title_units counts the title in UTF-16 units, as GetWindowTextLength does.
    return facts_of(*window, kFactTitle, fresh).title_units;
}

std::string X11Windows::get_window_text(Hwnd hwnd, std::int32_t capacity) {
    const auto window = window_id(hwnd);
    if (!window) return {};
    ClientFacts fresh;
    const auto& facts = facts_of(*window, kFactTitle, fresh);
    if (!facts.title) return {};
    // A buffer with room for the whole title takes it as it is, however long.
    if (capacity > facts.title_units) return *facts.title;
    return truncated_to_units(*facts.title, capacity);
}

std::string X11Windows::get_class_name(Hwnd hwnd, std::int32_t capacity) {
    const auto window = window_id(hwnd);
    if (!window) return {};
    // Always read afresh; a window without a class gives an empty text.
    return truncated_to_units(reader().class_name(*window).value_or(std::string{}), capacity);
}

std::uint32_t X11Windows::get_window_thread_process_id(Hwnd hwnd) {
    const auto window = window_id(hwnd);
    ClientFacts fresh;
    return window ? facts_of(*window, kFactProcessId, fresh).process_id : 0;
}

// A window counts as a tool window when any of its types is one of the eleven below, or when it
// asks to be kept off the taskbar; normal and dialog windows are not listed, so they stay
// application windows. The value last stored by set_window_long_ptr is then OR-ed in, so its bits
// can only add to the derived ones.
std::int64_t X11Windows::derived_ex_style(const Atoms& atoms, xcb_window_t window, const ClientFacts& facts) {
    const std::array<xcb_atom_t, 11> tool_types{
        atoms.net_wm_window_type_desktop,      atoms.net_wm_window_type_dock,
        atoms.net_wm_window_type_toolbar,      atoms.net_wm_window_type_menu,
        atoms.net_wm_window_type_utility,      atoms.net_wm_window_type_dropdown_menu,
        atoms.net_wm_window_type_popup_menu,   atoms.net_wm_window_type_tooltip,
        atoms.net_wm_window_type_notification, atoms.net_wm_window_type_combo,
        atoms.net_wm_window_type_dnd};
    const auto& types = facts.window_types;
    const bool tool_type = std::any_of(types.begin(), types.end(), [&](xcb_atom_t type) {
        return std::find(tool_types.begin(), tool_types.end(), type) != tool_types.end();
    });
    std::int64_t style = 0;
    if (tool_type || has_state(facts, atoms.net_wm_state_skip_taskbar)) style |= kWsExToolWindow;
    // own_styles_ is read and written only under own_styles_mutex_.
    std::lock_guard lock(own_styles_mutex_);
    if (const auto own = own_styles_.find(window); own != own_styles_.end()) style |= own->second;
    return style;
}

std::int64_t X11Windows::get_window_long_ptr(Hwnd hwnd, std::int32_t index) {
    const auto window = window_id(hwnd);
    // Only GWL_EXSTYLE is answered; any other index gives 0.
    if (!window || index != kGwlExStyle) return 0;
    ClientFacts fresh;
    const auto& facts = facts_of(*window, kFactWindowTypes | kFactNetWmState, fresh);
    if (!facts.exists) return 0;
    return derived_ex_style(session_->atoms(), *window, facts);
}

std::int64_t X11Windows::set_window_long_ptr(Hwnd hwnd, std::int32_t index, std::int64_t value) {
    const auto window = window_id(hwnd);
    if (!window || index != kGwlExStyle) return 0;
    // Read afresh, not from a snapshot.
    const auto facts = reader().facts(*window, kFactWindowTypes | kFactNetWmState);
    if (!facts.exists) return 0;
    // As with SetWindowLongPtr, the answer is the style before the change, and 0 when nothing was
    // changed.
    const std::int64_t previous = derived_ex_style(session_->atoms(), *window, facts);
    // Only the program's own windows take styles, and only through the shell that owns them.
    const auto apply = hooks_->apply_own_window_style();
    // Only the no-activate and tool-window bits reach the shell, but the whole value is stored.
    const OwnWindowStyle style{(value & kWsExNoActivate) != 0, (value & kWsExToolWindow) != 0};
    if (!apply || !apply(hwnd, style)) return 0;
    std::lock_guard lock(own_styles_mutex_);
    // Stored only after the shell has accepted the style.
    own_styles_[*window] = value;
    return previous;
}

OsResult<Rect> X11Windows::get_window_rect(Hwnd hwnd) {
    const auto window = window_id(hwnd);
    if (!window) return std::unexpected(invalid_window());
    ClientFacts fresh;
    // The window rectangle needs only list facts, so an enumeration's snapshot can serve it.
    const auto rect = window_rect_of(facts_of(*window, kFactsOfTheWindowRect, fresh));
    if (!rect) return std::unexpected(invalid_window());
    return *rect;
}

OsResult<void> X11Windows::set_window_pos(Hwnd hwnd, Hwnd insert_after, std::int32_t x, std::int32_t y,
                                          std::int32_t cx, std::int32_t cy, std::uint32_t flags) {
    const auto window = window_id(hwnd);
    if (!window) return std::unexpected(invalid_window());
    auto clients = reader();
    auto* connection = clients.connection();
    const auto& atoms = clients.atoms();
    // The three property requests go out before the facts are read and are collected after them,
    // so all four reads share one round trip.
    const auto supported_request = request_property(connection, clients.root(), atoms.net_supported);
    const auto managed_request = request_property(connection, clients.root(), atoms.net_client_list);
    const auto hints_request = request_property(connection, *window, XCB_ATOM_WM_NORMAL_HINTS);
    auto facts = clients.facts(*window, kFactOuterRect | kFactNetWmState);
    const auto supported = items32_of(property_reply(connection, supported_request));
    const bool managed = contains(items32_of(property_reply(connection, managed_request)), *window);
    // A window with no hints property gets an empty list, which allows every size.
    const auto hints = size_hints_of(
        items32_of(property_reply(connection, hints_request)).value_or(std::vector<std::uint32_t>{}));
    if (!outer_rect(facts)) return std::unexpected(invalid_window());

    // SWP_NOMOVE, SWP_NOSIZE and SWP_NOZORDER each turn off their part; SWP_ASYNCWINDOWPOS turns
    // off the wait.
    const bool move = (flags & kSwpNoMove) == 0;
    const bool size = (flags & kSwpNoSize) == 0;
    const bool restack = (flags & kSwpNoZOrder) == 0;
    const bool wait = (flags & kSwpAsyncWindowPos) == 0;
    // A maximised window keeps its place until it leaves that state; Windows places it all the same.
    if ((move || size) && is_partly_maximized(facts, atoms)) {
        // Waits until the window has left the state, then reads the rectangle again, since its
        // frame and size may have changed.
        leave_maximized(clients, *window, facts, true);
        facts = clients.facts(*window, kFactOuterRect);
    }
    const auto frame = facts.frame;
    // X sizes are client sizes; the rectangle asked for is the outer one.
    const std::int32_t client_width = std::max(1, cx - frame.left - frame.right);
    const std::int32_t client_height = std::max(1, cy - frame.top - frame.bottom);

    // A window that has gone counts as arrived, which ends the wait.
    const auto arrived = [&] {
        const auto now = clients.outer_rect(*window);
        if (!now) return true;
        const bool placed = !move || (now->left == x && now->top == y);
        // The window manager rounds a size to the client's steps.
        const bool sized =
            !size ||
            (has_hinted_size(client_width, now->right - now->left - frame.left - frame.right, hints.width) &&
             has_hinted_size(client_height, now->bottom - now->top - frame.top - frame.bottom, hints.height));
        return placed && sized;
    };
    // The watch exists before the request is sent, so the window manager's answer cannot come
    // before the events are selected; there is no watch when the window already stands where it
    // was asked to be.
    std::optional<WindowWatch> watch;
    if (wait && (move || size) && !arrived()) {
        watch.emplace(connection, *window, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
    }

    if (move || size) {
        bool sent = false;
        // The EWMH request is used only for a managed window and a manager that lists it in
        // _NET_SUPPORTED; otherwise, or when sending fails, the window is configured directly.
        if (managed && contains(supported, atoms.net_moveresize_window)) {
            // North-west gravity puts the frame's top-left corner, not the client's, at the position.
            std::uint32_t detail = kNorthWestGravity | (kSourcePager << kMoveResizeSourceShift);
            // Example: a move with a resize sends 0x2F01, made of gravity 1, source 2 at bit 12
            // and all four presence bits.
            if (move) detail |= kMoveResizeX | kMoveResizeY;
            if (size) detail |= kMoveResizeWidth | kMoveResizeHeight;
            // The message carries the client size, but the position of the frame.
            sent = send_root_message(
                connection, clients.root(), *window, atoms.net_moveresize_window,
                {detail, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                 static_cast<std::uint32_t>(client_width), static_cast<std::uint32_t>(client_height)});
        }
        if (!sent) {
            std::uint16_t mask = 0;
            // The values follow the order of their mask bits (x, y, width, height), as the request
            // requires.
            std::array<std::uint32_t, 4> values{};
            std::size_t count = 0;
            if (move) {
                mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
                // A direct configure places the client window itself, so the frame's left and top
                // are added to the outer position asked for.
                values[count++] = static_cast<std::uint32_t>(x + frame.left);
                values[count++] = static_cast<std::uint32_t>(y + frame.top);
            }
            if (size) {
                mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
                values[count++] = static_cast<std::uint32_t>(client_width);
                values[count++] = static_cast<std::uint32_t>(client_height);
            }
            // Checked, so that a window that has gone is reported at once; this costs a round
            // trip.
            XcbReply<xcb_generic_error_t> error{xcb_request_check(
                connection, xcb_configure_window_checked(connection, *window, mask, values.data()))};
            if (error) return std::unexpected(invalid_window());
        }
    }

    if (restack) {
        // HWND_TOP and HWND_BOTTOM name no sibling, and an invalid handle gives none either.
        const auto sibling = insert_after == kHwndTop || insert_after == kHwndBottom
                                 ? std::optional<xcb_window_t>{}
                                 : window_id(insert_after);
        // Only HWND_TOP stacks above; HWND_BOTTOM and a sibling handle stack below, and the EWMH
        // message names the sibling as the reference when there is one.
        const std::uint32_t mode = insert_after == kHwndTop ? kStackAbove : kStackBelow;
        const bool sent = managed && contains(supported, atoms.net_restack_window) &&
                          send_root_message(connection, clients.root(), *window, atoms.net_restack_window,
                                            {kSourcePager, sibling.value_or(XCB_NONE), mode, 0, 0});
        if (!sent) {
            const std::uint32_t values[] = {mode};
            xcb_configure_window(connection, *window, XCB_CONFIG_WINDOW_STACK_MODE, values);
        }
    }
    // Flushed before waiting so that the requests reach the server.
    xcb_flush(connection);
    if (watch) watch->wait_until(arrived, kMoveSettleLimit);
    return {};
}

// Removes both maximised states in one message and, with wait, waits until the window has left
// them and changed size; the answer is false only when the message could not be sent.
bool X11Windows::leave_maximized(const ClientReader& clients, xcb_window_t window, const ClientFacts& before,
                                 bool wait) {
    const auto& atoms = clients.atoms();
    std::optional<WindowWatch> watch;
    // The watch is set up before the message so that the change it causes is seen.
    if (wait)
        watch.emplace(clients.connection(), window,
                      XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    if (!send_root_message(clients.connection(), clients.root(), window, atoms.net_wm_state,
                           {kStateRemove, atoms.net_wm_state_maximized_vert,
                            atoms.net_wm_state_maximized_horz, kSourcePager, 0})) {
        return false;
    }
    if (!watch) return true;
    watch->wait_until([&] { return has_new_size(clients, window, before, false); }, kStateSettleLimit);
    return true;
}

bool X11Windows::change_show_state(Hwnd hwnd, std::int32_t command, bool wait) {
    const auto window = window_id(hwnd);
    if (!window) return false;
    auto clients = reader();
    // A change not waited for takes the window's state from the enumeration under way, if any, and is sent
    // without awaiting the server's word, so that minimising many windows costs no round trip each.
    ClientFacts fresh;
    // A waited change reads afresh; an unwaited one may be served by the snapshot, and is read
    // into fresh when it is not.
    const auto& facts = wait ? (fresh = clients.facts(*window, kFactsOfTheShowState))
                             : facts_of(*window, kFactsOfTheShowState, fresh);
    if (!facts.exists) return false;
    auto* connection = clients.connection();
    const auto& atoms = clients.atoms();
    // Sends one message and, when waiting, watches until done holds for fresh facts or the limit
    // passes; its answer says only whether the message went out.
    const auto request = [&](xcb_atom_t type, const std::array<std::uint32_t, 5>& message,
                             const std::function<bool(const ClientFacts&)>& done) {
        std::optional<WindowWatch> watch;
        if (wait)
            watch.emplace(connection, *window,
                          XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        const bool sent = wait ? send_root_message(connection, clients.root(), *window, type, message)
                               : post_root_message(connection, clients.root(), *window, type, message);
        if (!sent) return false;
        if (watch) {
            watch->wait_until([&] { return done(clients.facts(*window, kFactWmState | kFactNetWmState)); },
                              kStateSettleLimit);
        }
        return true;
    };

    switch (show_change(command)) {
        case ShowChange::minimize:
            // Already minimised: nothing is sent. WM_CHANGE_STATE with the iconic state is the
            // ICCCM request to minimise.
            if (is_iconic(facts)) return true;
            return request(atoms.wm_change_state, {kIconicState, 0, 0, 0, 0},
                           [](const ClientFacts& now) { return is_iconic(now); });
        case ShowChange::restore: {
            if (is_iconic(facts)) {
                // Leaving the iconic state activates the window, as a restore does on Windows.
                const bool shown = request(
                    atoms.net_active_window,
                    {kSourcePager, XCB_CURRENT_TIME, clients.active_window().value_or(XCB_NONE), 0, 0},
                    [](const ClientFacts& now) { return !is_iconic(now); });
                // Once the window is shown again, a waited restore also waits for its frame to
                // return.
                if (!shown) return false;
                if (wait) await_frame_around(clients, *window, kStateSettleLimit);
            }
            // A restored window has its own size: one that was maximised, then minimised, comes back
            // ready to be placed, as Windows places it after a restore.
            if (!is_partly_maximized(facts, atoms)) return true;
            // facts were taken while the window was minimised, so its size is read again as the
            // reference for leaving the maximised state.
            const auto before = is_iconic(facts) ? clients.facts(*window, kFactPosition) : facts;
            return leave_maximized(clients, *window, before, wait);
        }
        case ShowChange::maximize:
            // Both directions already maximised: nothing is sent. done compares against the size
            // from before the request.
            if (is_maximized(facts, atoms)) return true;
            return request(atoms.net_wm_state,
                           {kStateAdd, atoms.net_wm_state_maximized_vert, atoms.net_wm_state_maximized_horz,
                            kSourcePager, 0},
                           [&](const ClientFacts&) { return has_new_size(clients, *window, facts, true); });
        case ShowChange::none:
            // Nothing is sent; the answer is true for every such command except SW_HIDE.
            return command != kSwHide;
    }
    return false;
}

void X11Windows::end_own_maximize(Hwnd hwnd, std::int32_t command) {
    // Only a restore ends a maximise that the program's shell made for its own window.
    if (show_change(command) != ShowChange::restore) return;
    if (const auto own = hooks_->own_window_maximize(); own.end) own.end(hwnd);
}

bool X11Windows::show_window(Hwnd hwnd, std::int32_t command) {
    // ShowWindow answers whether the window was visible before.
    const bool was_visible = is_window_visible(hwnd);
    end_own_maximize(hwnd, command);
    change_show_state(hwnd, command, true);
    return was_visible;
}

bool X11Windows::show_window_async(Hwnd hwnd, std::int32_t command) {
    end_own_maximize(hwnd, command);
    const bool started = change_show_state(hwnd, command, false);
    // Within an enumeration the requests go out together at its end.
    if (enumeration_snapshot() == nullptr) flush();
    return started;
}

void X11Windows::flush() {
    if (auto* connection = session_->connection()) xcb_flush(connection);
}

OsResult<void> X11Windows::post_message(Hwnd hwnd, std::uint32_t message, std::uint64_t wparam,
                                        std::int64_t) {
    const auto window = window_id(hwnd);
    auto clients = reader();
    // Fails for an invalid handle and for a window the server no longer has.
    if (!window || !clients.exists(*window)) return std::unexpected(invalid_window());
    const auto& atoms = clients.atoms();
    if (message == kWmClose) {
        // Only a client that takes part in the close protocol is asked: the window manager's close ends a
        // client that does not, with every other window it has.
        if (!clients.speaks_protocol(*window, atoms.wm_delete_window))
            return std::unexpected(OsError{kErrorNoCloseRequest});
        // Sent to the client itself, not to the root, as a WM_PROTOCOLS message naming
        // WM_DELETE_WINDOW.
        if (!send_window_message(clients.connection(), *window, atoms.wm_protocols,
                                 {atoms.wm_delete_window, XCB_CURRENT_TIME, 0, 0, 0})) {
            return std::unexpected(invalid_window());
        }
        return {};
    }
    // SC_MINIMIZE minimises without waiting, as a posted message does; every other message goes
    // unanswered, and lparam is never read.
    if (message == kWmSysCommand && wparam == kScMinimize) {
        if (show_window_async(hwnd, kSwMinimize)) return {};
        return std::unexpected(invalid_window());
    }
    return std::unexpected(OsError{kErrorNotSupported});
}

bool X11Windows::set_foreground_window(Hwnd hwnd) {
    const auto window = window_id(hwnd);
    auto clients = reader();
    if (!window || !clients.exists(*window)) return false;
    // The answer says that the request was sent, not that the window manager activated the window.
    return send_root_message(
        clients.connection(), clients.root(), *window, clients.atoms().net_active_window,
        {kSourcePager, XCB_CURRENT_TIME, clients.active_window().value_or(XCB_NONE), 0, 0});
}

OsResult<Point> X11Windows::get_cursor_pos() {
    auto clients = reader();
    if (!clients.connected()) return std::unexpected(OsError{kErrorAccessDenied});
    auto* connection = clients.connection();
    XcbReply<xcb_query_pointer_reply_t> pointer{
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, clients.root()), nullptr)};
    if (!pointer) return std::unexpected(OsError{kErrorAccessDenied});
    // The pointer's position relative to the root, which is in screen coordinates.
    return Point{pointer->root_x, pointer->root_y};
}

std::uint32_t X11Windows::get_dpi_for_window(Hwnd hwnd) {
    if (!is_window(hwnd)) return 0;
    const auto hook = hooks_->scale_factor();
    // Example: a scale of 2 gives 192 and 1.25 gives 120; a scale of 0 or less counts as 1.
    const double scale = hook ? hook(hwnd) : environment_scale_factor();
    return static_cast<std::uint32_t>(std::lround(kBaseDpi * (scale > 0 ? scale : 1.0)));
}

OsResult<std::uint32_t> X11Windows::dwm_get_window_attribute_cloaked(Hwnd hwnd) {
    constexpr std::uint32_t kCloakedByShell = 2;
    constexpr std::uint32_t kInvalidHandleResult = 0x80070006;
    const auto window = window_id(hwnd);
    if (!window) return std::unexpected(OsError{kInvalidHandleResult});
    std::optional<std::uint32_t> current;
    ClientFacts fresh;
    const ClientFacts* facts = nullptr;
    // The snapshot serves only when it holds the window, and its current desktop is then used as
    // well.
    if (const auto* snapshot = enumeration_snapshot(); snapshot && snapshot->facts(*window)) {
        facts = snapshot->facts(*window);
        current = snapshot->current_desktop();
    } else {
        auto clients = reader();
        // The current desktop is requested before the window's desktop is read, so both share one
        // round trip.
        const auto current_request =
            request_property(clients.connection(), clients.root(), clients.atoms().net_current_desktop);
        fresh = clients.facts(*window, kFactDesktop);
        facts = &fresh;
        const auto items = items32_of(property_reply(clients.connection(), current_request));
        if (items && !items->empty()) current = items->front();
    }
    if (!facts->exists) return std::unexpected(OsError{kInvalidHandleResult});
    // A window on another desktop is there but not shown, as a cloaked one is.
    if (facts->desktop && current && *facts->desktop != *current) return kCloakedByShell;
    // A window or a desktop without a number counts as shown.
    return 0u;
}

OsResult<Rect> X11Windows::dwm_get_window_attribute_extended_frame_bounds(Hwnd hwnd) {
    constexpr std::uint32_t kInvalidHandleResult = 0x80070006;
    const auto window = window_id(hwnd);
    if (!window) return std::unexpected(OsError{kInvalidHandleResult});
    // Always read afresh, since the shadow is not among the snapshot's facts.
    const auto facts = reader().facts(*window, kFactsOfTheWindowRect | kFactShadow);
    const auto rect = window_rect_of(facts);
    if (!rect) return std::unexpected(OsError{kInvalidHandleResult});
    // A minimised window keeps kMinimizedRect, with no shadow taken off.
    if (is_iconic(facts)) return *rect;
    // What is drawn: the outer rectangle less the shadow a client draws around itself.
    const auto& shadow = facts.shadow;
    // Example: an outer rectangle of 0,0 to 800,600 with a shadow of 10 at the sides, 8 on top and
    // 12 below gives 10,8 to 790,588.
    return Rect{rect->left + shadow.left, rect->top + shadow.top, rect->right - shadow.right,
                rect->bottom - shadow.bottom};
}

}  // namespace nivolet::platform::linux_binding
