/*
 * Keeps one X server's connections, one for each calling thread, with the atoms and root window
 * read once when the session opens. open() makes the first connection, interns every atom of
 * kAtomNames and finds the root of the display's screen; connection() then gives each thread its
 * own connection, opening a new one on first use or after an error. Each connection is listed
 * twice: in the session's open_ under its mutex, which the destructor closes, and in the thread's
 * this_thread_connections, whose destructor at thread exit gives it back through release(). A
 * connection is closed once, whichever of the two ends comes first.
 */
#include "platform/linux/x11_session.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace nivolet::platform::linux_binding {

// A thread's connections, each with the session that owns it; the owner is held weakly so that a
// thread outliving its session does not keep it alive.
struct ThreadConnections {
    struct Entry {
        std::weak_ptr<X11Session> owner;
        xcb_connection_t* connection;
    };
    std::vector<Entry> entries;

    // Runs when the thread exits. A session that still lives closes the connection; one that has
    // ended already closed all of its own, so its entries are skipped.
    ~ThreadConnections() {
        for (const auto& entry : entries) {
            if (auto owner = entry.owner.lock()) owner->release(entry.connection);
        }
    }
};

namespace {

// One list per thread, built on its first use and destroyed with the thread.
thread_local ThreadConnections this_thread_connections;

// Ties a member of Atoms to the name it is interned under.
struct AtomName {
    xcb_atom_t Atoms::*member;
    const char* name;
};

// The size must equal the number of entries: with fewer, the trailing entries would hold a null
// member pointer and name, and intern_atoms would use them.
constexpr std::array<AtomName, 38> kAtomNames{{
    {&Atoms::utf8_string, "UTF8_STRING"},
    {&Atoms::compound_text, "COMPOUND_TEXT"},
    {&Atoms::wm_state, "WM_STATE"},
    {&Atoms::wm_change_state, "WM_CHANGE_STATE"},
    {&Atoms::wm_protocols, "WM_PROTOCOLS"},
    {&Atoms::wm_delete_window, "WM_DELETE_WINDOW"},
    {&Atoms::net_supported, "_NET_SUPPORTED"},
    {&Atoms::net_client_list, "_NET_CLIENT_LIST"},
    {&Atoms::net_client_list_stacking, "_NET_CLIENT_LIST_STACKING"},
    {&Atoms::net_active_window, "_NET_ACTIVE_WINDOW"},
    {&Atoms::net_moveresize_window, "_NET_MOVERESIZE_WINDOW"},
    {&Atoms::net_restack_window, "_NET_RESTACK_WINDOW"},
    {&Atoms::net_current_desktop, "_NET_CURRENT_DESKTOP"},
    {&Atoms::net_wm_desktop, "_NET_WM_DESKTOP"},
    {&Atoms::net_wm_name, "_NET_WM_NAME"},
    {&Atoms::net_wm_pid, "_NET_WM_PID"},
    {&Atoms::net_wm_icon, "_NET_WM_ICON"},
    {&Atoms::net_wm_state, "_NET_WM_STATE"},
    {&Atoms::net_wm_state_hidden, "_NET_WM_STATE_HIDDEN"},
    {&Atoms::net_wm_state_maximized_vert, "_NET_WM_STATE_MAXIMIZED_VERT"},
    {&Atoms::net_wm_state_maximized_horz, "_NET_WM_STATE_MAXIMIZED_HORZ"},
    {&Atoms::net_wm_state_skip_taskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
    {&Atoms::net_wm_window_type, "_NET_WM_WINDOW_TYPE"},
    {&Atoms::net_wm_window_type_desktop, "_NET_WM_WINDOW_TYPE_DESKTOP"},
    {&Atoms::net_wm_window_type_dock, "_NET_WM_WINDOW_TYPE_DOCK"},
    {&Atoms::net_wm_window_type_toolbar, "_NET_WM_WINDOW_TYPE_TOOLBAR"},
    {&Atoms::net_wm_window_type_menu, "_NET_WM_WINDOW_TYPE_MENU"},
    {&Atoms::net_wm_window_type_utility, "_NET_WM_WINDOW_TYPE_UTILITY"},
    {&Atoms::net_wm_window_type_dropdown_menu, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"},
    {&Atoms::net_wm_window_type_popup_menu, "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
    {&Atoms::net_wm_window_type_tooltip, "_NET_WM_WINDOW_TYPE_TOOLTIP"},
    {&Atoms::net_wm_window_type_notification, "_NET_WM_WINDOW_TYPE_NOTIFICATION"},
    {&Atoms::net_wm_window_type_combo, "_NET_WM_WINDOW_TYPE_COMBO"},
    {&Atoms::net_wm_window_type_dnd, "_NET_WM_WINDOW_TYPE_DND"},
    {&Atoms::net_wm_strut, "_NET_WM_STRUT"},
    {&Atoms::net_wm_strut_partial, "_NET_WM_STRUT_PARTIAL"},
    {&Atoms::net_frame_extents, "_NET_FRAME_EXTENTS"},
    {&Atoms::gtk_frame_extents, "_GTK_FRAME_EXTENTS"},
}};

// Sends every intern request before collecting any reply, so the server answers them all in one
// round trip rather than one per atom; with only_if_exists 0 the server creates an atom it lacks.
// Returns false when any reply is missing; the atoms that did come are stored all the same.
bool intern_atoms(xcb_connection_t* connection, Atoms& atoms) {
    std::array<xcb_intern_atom_cookie_t, kAtomNames.size()> cookies{};
    for (std::size_t i = 0; i < kAtomNames.size(); ++i) {
        cookies[i] = xcb_intern_atom(
            connection, 0, static_cast<std::uint16_t>(std::strlen(kAtomNames[i].name)), kAtomNames[i].name);
    }
    bool all = true;
    for (std::size_t i = 0; i < kAtomNames.size(); ++i) {
        // XcbReply frees each reply when it goes out of scope, on both paths.
        XcbReply<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(connection, cookies[i], nullptr)};
        if (!reply) {
            all = false;
            continue;
        }
        atoms.*(kAtomNames[i].member) = reply->atom;
    }
    return all;
}

}  // namespace

// display_name_ is declared before legacy_text_, so it copies the name before legacy_text_ takes
// it by move.
X11Session::X11Session(std::string display_name)
    : display_name_(display_name), legacy_text_(std::move(display_name)) {}

// Every weak reference to the session has expired by now, so no thread's exit can release these
// connections a second time.
X11Session::~X11Session() {
    std::lock_guard lock(mutex_);
    for (auto* connection : open_) xcb_disconnect(connection);
    open_.clear();
}

std::expected<std::shared_ptr<X11Session>, std::string> X11Session::open(const std::string& display_name) {
    // Built with new because the constructor is private; held by shared_ptr so that
    // connect_for_this_thread can take weak_from_this.
    std::shared_ptr<X11Session> session(new X11Session(display_name));
    int screen_number = 0;
    // An empty name passes null, and XCB falls back to DISPLAY; screen_number receives the screen
    // the name selects.
    xcb_connection_t* first =
        xcb_connect(display_name.empty() ? nullptr : display_name.c_str(), &screen_number);
    // xcb_connect hands back a connection object even when it fails, and that object still has to
    // be disconnected.
    if (xcb_connection_has_error(first) != 0) {
        xcb_disconnect(first);
        return std::unexpected("cannot open the X display " +
                               (display_name.empty() ? std::string("named by DISPLAY") : display_name));
    }
    const xcb_setup_t* setup = xcb_get_setup(first);
    auto screens = xcb_setup_roots_iterator(setup);
    // Steps to the selected screen; a number past the last screen leaves rem at 0, e.g. screen 2
    // on a server with two screens.
    for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0 || !intern_atoms(first, session->atoms_)) {
        xcb_disconnect(first);
        return std::unexpected(std::string("the X display answered no usable screen"));
    }
    session->root_ = screens.data->root;
    // No lock is needed yet: the session is not shared with any other thread.
    session->open_.push_back(first);
    // Registered for the opening thread, so that thread's first connection() reuses it rather than
    // opening another.
    this_thread_connections.entries.push_back({session, first});
    return session;
}

xcb_connection_t* X11Session::connection() {
    auto& entries = this_thread_connections.entries;
    // A session that has ended closed its connections itself.
    std::erase_if(entries, [](const auto& entry) { return entry.owner.expired(); });
    // Finds this session's entry by comparing addresses.
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [this](const auto& entry) { return entry.owner.lock().get() == this; });
    if (found != entries.end()) {
        // A connection in error stays in error; it is closed and dropped, and a new one is tried,
        // which gives null when the server cannot be reached.
        if (xcb_connection_has_error(found->connection) == 0) return found->connection;
        release(found->connection);
        entries.erase(found);
    }
    return connect_for_this_thread();
}

// Opens a further connection to the same display; its screen number goes unused, since the root
// and the atoms come from open().
xcb_connection_t* X11Session::connect_for_this_thread() {
    int screen_number = 0;
    xcb_connection_t* connection =
        xcb_connect(display_name_.empty() ? nullptr : display_name_.c_str(), &screen_number);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    {
        // open_ is shared with every thread of this session and with the destructor.
        std::lock_guard lock(mutex_);
        open_.push_back(connection);
    }
    this_thread_connections.entries.push_back({weak_from_this(), connection});
    return connection;
}

// Disconnects only a connection that open_ still holds, so releasing the same connection twice
// does nothing the second time.
void X11Session::release(xcb_connection_t* connection) {
    std::lock_guard lock(mutex_);
    const auto found = std::find(open_.begin(), open_.end(), connection);
    if (found == open_.end()) return;
    open_.erase(found);
    xcb_disconnect(connection);
}

}  // namespace nivolet::platform::linux_binding
