#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/linux/x11_session.h"
#include "platform/types.h"

// What the binding reads about client windows, many windows at once: every request goes out before the
// first answer is awaited, so a read costs one round trip to the server however many windows it covers
// (two when the server cannot name the process of some window's client).
namespace nivolet::platform::linux_binding {

inline constexpr std::uint32_t kWithdrawnState = 0;
inline constexpr std::uint32_t kNormalState = 1;
inline constexpr std::uint32_t kIconicState = 3;

// Widths of a border on each side, in the order the frame-extent properties give them.
struct Insets {
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const Insets&, const Insets&) = default;
};

// What a read asks for besides the window's geometry, which every read takes (it tells whether the window
// exists).
using FactMask = std::uint32_t;
inline constexpr FactMask kFactPosition = 1u << 0;  // where the client area lies on the root
inline constexpr FactMask kFactWmState = 1u << 1;
inline constexpr FactMask kFactTitle = 1u << 2;
inline constexpr FactMask kFactWindowTypes = 1u << 3;
inline constexpr FactMask kFactNetWmState = 1u << 4;
inline constexpr FactMask kFactDesktop = 1u << 5;
inline constexpr FactMask kFactFrame = 1u << 6;
inline constexpr FactMask kFactShadow = 1u << 7;
inline constexpr FactMask kFactProcessId = 1u << 8;
inline constexpr FactMask kFactHasIcon = 1u << 9;  // only whether there is an icon, not the icon

inline constexpr FactMask kFactOuterRect = kFactPosition | kFactFrame;

// One client as read at one moment; what was not asked for is left empty.
struct ClientFacts {
    bool exists = false;
    std::optional<Rect> client_rect;  // the client area in root coordinates
    std::optional<std::uint32_t> wm_state;
    std::optional<std::string> title;  // _NET_WM_NAME, else (absent or empty) WM_NAME
    std::int32_t title_units = 0;      // the title's length in UTF-16 units, counted once
    std::vector<xcb_atom_t> window_types;
    std::vector<xcb_atom_t> net_wm_state;
    std::optional<std::uint32_t> desktop;  // none for every desktop, or when unknown
    Insets frame;
    Insets shadow;                 // drawn by the client around itself (_GTK_FRAME_EXTENTS)
    std::uint32_t process_id = 0;  // the server's record of the client, else _NET_WM_PID; 0 when neither
    bool has_icon = false;         // publishes _NET_WM_ICON
};

// The facts of every window, in the order given, read through `connection`, a connection to the session's
// server.
std::vector<ClientFacts> read_client_facts(xcb_connection_t* connection, X11Session& session,
                                           std::span<const xcb_window_t> windows, FactMask wanted);
ClientFacts read_client_facts(xcb_connection_t* connection, X11Session& session, xcb_window_t window,
                              FactMask wanted);

bool has_state(const ClientFacts& facts, xcb_atom_t state);
bool is_iconic(const ClientFacts& facts);
// Maximised both ways, as a zoomed window is.
bool is_maximized(const ClientFacts& facts, const Atoms& atoms);
// Maximised either way: what has to be left before the window can be placed.
bool is_partly_maximized(const ClientFacts& facts, const Atoms& atoms);
// The client area grown by the window manager's frame: what the window covers on screen.
std::optional<Rect> outer_rect(const ClientFacts& facts);

}  // namespace nivolet::platform::linux_binding
