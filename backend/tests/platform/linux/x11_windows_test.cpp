/*
 * Exercises the X11 window binding against a private X server with a window manager, started test
 * clients and the standard X tools, and checks each Win32-style call against what the server and
 * window manager really hold. The fixture starts an X11TestDesktop, opens a LinuxDesktop binding
 * on its display, and gives helpers that list windows in enumeration order and read rectangles
 * both through the binding and through xwininfo. Most tests start clients, act through the binding
 * or through the desktop's observer connection, and then poll with wait_until, because the window
 * manager applies many requests in its own time. The cases cover enumeration, process identity,
 * titles, styles, placement, minimise and maximise, closing, DPI and concurrent calls.
 */
#include "platform/linux/x11_windows.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <thread>
#include <utility>

#include "lib/errors/error_text.h"
#include "platform/linux/linux_desktop.h"
#include "platform/linux/linux_messages.h"
#include "platform/linux/x11_size_hints.h"
#include "platform/linux/x11_test_desktop.h"
#include "platform/utf.h"
#include "platform/win32_constants.h"

namespace nivolet::platform::linux_binding {
namespace {

using testing::X11TestDesktop;

class X11WindowsTest : public ::testing::Test {
protected:
    // Collects the handles in the order enum_windows hands them out; the callback returns true so
    // the walk covers every window, and a failed enumeration fails the calling test without
    // stopping it.
    std::vector<Hwnd> listed() {
        std::vector<Hwnd> order;
        EXPECT_TRUE(windows().enum_windows([&](Hwnd hwnd) {
            order.push_back(hwnd);
            return true;
        }));
        return order;
    }
    X11Windows& windows() { return binding->windows(); }
    // A handle the binding rejects yields an all-zero Rect, so a comparison with an expected
    // rectangle fails instead of throwing.
    Rect rect_of(xcb_window_t window) { return windows().get_window_rect(window).value_or(Rect{}); }

    // The window manager's frame (the client's parent, a child of the root) as the X tools report it.
    Rect xwininfo_frame(xcb_window_t window) {
        // The -tree listing is the only place the parent's id is printed; the second call then
        // reads that parent's absolute position and size.
        const auto tree = desktop.run_tool({"xwininfo", "-tree", "-id", std::to_string(window)});
        std::smatch parent;
        if (!std::regex_search(tree, parent, std::regex(R"(Parent window id: (0x[0-9a-f]+))"))) return {};
        const auto text = desktop.run_tool({"xwininfo", "-id", parent[1]});
        const auto number = [&](const char* label) {
            std::smatch match;
            const std::regex pattern(std::string(label) + R"(:\s+(-?\d+))");
            // A label that xwininfo did not print gives -99999, so the resulting rectangle can
            // never equal one the binding reports.
            return std::regex_search(text, match, pattern) ? std::stoi(match[1]) : -99999;
        };
        const int x = number("Absolute upper-left X");
        const int y = number("Absolute upper-left Y");
        // Width and height are added to the origin because Rect holds right and bottom edges, not
        // a size.
        return Rect{x, y, x + number("Width"), y + number("Height")};
    }

    // The outer width of a client `width` wide, the window manager's frame included.
    bool at_own_width(xcb_window_t window, std::int32_t width) {
        // _NET_FRAME_EXTENTS holds left, right, top and bottom; only the first two add to the
        // width. Before the window manager has set the property the check is false, so callers
        // keep waiting.
        const auto frame = desktop.items(window, "_NET_FRAME_EXTENTS");
        const auto rect = rect_of(window);
        return frame.size() == 4 &&
               rect.right - rect.left == width + static_cast<std::int32_t>(frame[0] + frame[1]);
    }

    X11TestDesktop desktop;  // first in, last out: the server outlives the binding's connections
    // Opened in the initializer, after desktop exists; value() throws if the display cannot be
    // opened, which ends the test before any case runs.
    std::unique_ptr<LinuxDesktop> binding = LinuxDesktop::open(desktop.display_name()).value();
};

// The client started later is stacked above the earlier one, so its index must come first.
TEST_F(X11WindowsTest, ListsManagedClientsTopmostFirst) {
    const auto lower = desktop.start_client({"--title", "lower"});
    const auto upper = desktop.start_client({"--title", "upper"});
    const auto order = listed();
    const auto at = [&](xcb_window_t w) {
        // Yields order.size() for a window not listed, which the two ASSERT_LT lines turn into a
        // failure before the ordering is compared.
        return std::find(order.begin(), order.end(), Hwnd{w}) - order.begin();
    };
    ASSERT_LT(at(upper), static_cast<std::ptrdiff_t>(order.size()));
    ASSERT_LT(at(lower), static_cast<std::ptrdiff_t>(order.size()));
    EXPECT_LT(at(upper), at(lower));
    EXPECT_TRUE(windows().is_window_visible(upper));
    EXPECT_TRUE(windows().is_window(lower));
}

// Each client's reported process id must match the one the desktop started, whatever the client
// writes about itself, and that id must open as a process whose image path is the program that was
// run.
TEST_F(X11WindowsTest, ProcessIdAndImagePathOfEveryKindOfClient) {
    struct Case {
        std::vector<std::string> argv;
        std::string image;
    };
    // What a client claims is not taken where the server knows better: a sandboxed program names a process
    // of its own namespace, and any client can name the program's own.
    const auto own_pid = std::to_string(getpid());
    const std::vector<Case> cases{
        {{NIVOLET_TEST_XCLIENT, "--title", "publishes its pid"}, NIVOLET_TEST_XCLIENT},
        {{NIVOLET_TEST_XCLIENT, "--title", "does not", "--no-pid"}, NIVOLET_TEST_XCLIENT},
        {{NIVOLET_TEST_XCLIENT, "--title", "sandboxed", "--claimed-pid", "2"}, NIVOLET_TEST_XCLIENT},
        {{NIVOLET_TEST_XCLIENT, "--title", "impostor", "--claimed-pid", own_pid}, NIVOLET_TEST_XCLIENT},
        {{"xlogo"}, "/usr/bin/xlogo"},
    };
    for (const auto& c : cases) {
        // Client cases trace their title, the third argument; xlogo, which has no title argument,
        // traces its last one.
        SCOPED_TRACE(c.argv.size() > 2 ? c.argv[2] : c.argv.back());
        const auto window =
            c.argv.front() == "xlogo"
                ? desktop.start_program(c.argv)
                : desktop.start_client(std::vector<std::string>(c.argv.begin() + 1, c.argv.end()));
        const auto pid = windows().get_window_thread_process_id(window);
        // In the "sandboxed" and "impostor" cases the client claims 2 or this test's own pid, and
        // the binding must still return the real one.
        EXPECT_EQ(pid, static_cast<std::uint32_t>(desktop.pid_of(window)));
        auto& processes = binding->processes();
        const auto process = processes.open_process(kProcessQueryLimitedInformation, false, pid);
        ASSERT_TRUE(process);
        EXPECT_EQ(processes.query_full_process_image_name(*process, 0, 260),
                  std::filesystem::canonical(c.image).string());
        EXPECT_TRUE(processes.close_handle(*process));
    }
}

// Where the server cannot name a client's process, the one the client claims stands: a client connected
// over TCP, and any client on a server without the X-Resource extension.
TEST(X11WindowsProcessClaimTest, AClientTheServerCannotNameIsKnownByTheProcessItClaims) {
    struct Case {
        std::string name;
        std::vector<std::string> server_options;
        bool over_tcp;
    };
    const std::vector<Case> cases{
        {"over TCP", {"-listen", "tcp"}, true},
        {"without X-Resource", {"-extension", "X-Resource"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        X11TestDesktop desktop({}, c.server_options);
        auto binding = LinuxDesktop::open(desktop.display_name()).value();
        // Prefixing the display name with a host makes the client's X library connect over TCP;
        // the empty string leaves start_client to choose the display itself.
        const auto display = c.over_tcp ? "localhost" + desktop.display_name() : std::string();
        const auto claiming = desktop.start_client({"--title", "claims", "--claimed-pid", "4242"}, display);
        const auto silent = desktop.start_client({"--title", "claims nothing", "--no-pid"}, display);
        EXPECT_EQ(binding->windows().get_window_thread_process_id(claiming), 4242u);
        // A client that claims nothing and cannot be traced by the server gives 0.
        EXPECT_EQ(binding->windows().get_window_thread_process_id(silent), 0u);
        // The same during an enumeration, and the binding's connection lives on.
        std::map<Hwnd, std::uint32_t> listed;
        ASSERT_TRUE(binding->windows().enum_windows([&](Hwnd hwnd) {
            // Looking up the process inside the callback checks that the lookup works while the
            // binding is in the middle of an enumeration.
            listed[hwnd] = binding->windows().get_window_thread_process_id(hwnd);
            return true;
        }));
        EXPECT_EQ(listed[claiming], 4242u);
        EXPECT_EQ(listed[silent], 0u);
        // The binding still answers on the same connection after the lookups above.
        EXPECT_TRUE(binding->windows().is_window(claiming));
    }
}

// Each title must come back with the right length in UTF-16 units and the right UTF-8 text,
// whatever encoding the client published it in, and the class name must cut to its capacity.
TEST_F(X11WindowsTest, TitlesAndClassesReadAsTheirEncodingSays) {
    struct Case {
        std::vector<std::string> arguments;
        std::string title;
        std::int32_t units;
    };
    const std::vector<Case> cases{
        {{"--title", "  blanks kept  "}, "  blanks kept  ", 15},
        {{"--title", "메모장 — 제목"}, "메모장 — 제목", 8},
        {{"--title", "\xF0\x9F\x98\x80 smile"}, "\xF0\x9F\x98\x80 smile", 8},
        {{"--title", "bad \xFF byte"}, "bad \xEF\xBF\xBD byte", 10},
        {{"--latin1-title", "caf\xE9"}, "caf\xC3\xA9", 4},
        // The older name alone, in compound text, as terminals publish it.
        {{"--compound-title", "한글 창 café"}, "한글 창 café", 9},
        // An empty newer name leaves the older one to show, as window managers show it.
        {{"--latin1-title", "older name", "--empty-net-name"}, "older name", 10},
        {{"--title", "before|after", "--nul-at", "6"}, "before", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto arguments = c.arguments;
        arguments.insert(arguments.end(), {"--class", "Notes"});
        const auto window = desktop.start_client(arguments);
        EXPECT_EQ(windows().get_window_text_length(window), c.units);
        // Capacity is units + 1 so the whole title fits with room for a terminator.
        EXPECT_EQ(windows().get_window_text(window, c.units + 1), c.title);
        EXPECT_EQ(windows().get_class_name(window, 128), "Notes");
        // A capacity of 3 leaves room for 2 characters and the terminator.
        EXPECT_EQ(windows().get_class_name(window, 3), "No");
    }
}

// The capacity counts UTF-16 units including a terminator, so 4 leaves 3 units: "a" and the
// surrogate pair, with "z" cut off.
TEST_F(X11WindowsTest, TextCutToTheCapacityInUtf16Units) {
    const auto window = desktop.start_client({"--title", "a\xF0\x9F\x98\x80z"});
    EXPECT_EQ(windows().get_window_text(window, 4), "a\xF0\x9F\x98\x80");
    // Half of a surrogate pair does not survive the cut.
    EXPECT_EQ(windows().get_window_text(window, 3), "a\xEF\xBF\xBD");
    // A capacity of 0 leaves no room even for the terminator and gives empty text.
    EXPECT_EQ(windows().get_window_text(window, 0), "");
}

// The table maps each window type, or the skip-taskbar state, to whether the binding's extended
// style carries the tool-window bit; NORMAL, DIALOG and a client with no type set do not.
TEST_F(X11WindowsTest, ToolWindowsAreWindowTypesOfPanelsAndMenusOrSkipTaskbar) {
    struct Case {
        std::vector<std::string> arguments;
        bool tool;
    };
    const std::vector<Case> cases{
        {{"--type", "NORMAL"}, false}, {{"--type", "DIALOG"}, false},
        {{"--type", "UTILITY"}, true}, {{"--type", "TOOLBAR"}, true},
        {{"--type", "MENU"}, true},    {{"--type", "DOCK"}, true},
        {{"--skip-taskbar"}, true},    {{}, false},
    };
    for (const auto& c : cases) {
        // A plain client has no arguments to trace, so the trace shows "plain".
        SCOPED_TRACE(c.arguments.empty() ? "plain" : c.arguments.back());
        const auto window = desktop.start_client(c.arguments);
        EXPECT_EQ((windows().get_window_long_ptr(window, kGwlExStyle) & kWsExToolWindow) != 0, c.tool);
    }
}

// A window moved off the current desktop is reported as cloaked, and a handle that names no window
// gives no answer at all.
TEST_F(X11WindowsTest, AWindowOnAnotherDesktopCountsAsCloaked) {
    const auto window = desktop.start_client({"--title", "elsewhere"});
    EXPECT_EQ(binding->dwm().dwm_get_window_attribute_cloaked(window), 0u);
    // Sent as a pager would send it.
    xcb_client_message_event_t move{};
    move.response_type = XCB_CLIENT_MESSAGE;
    move.format = 32;
    move.window = window;
    move.type = desktop.atom("_NET_WM_DESKTOP");
    // Desktop numbers start at 0, so 1 is the second desktop; the second word is the source
    // indication the message carries.
    move.data.data32[0] = 1;
    move.data.data32[1] = 2;
    // The window manager only sees the request when it is sent to the root with the substructure
    // masks, since it holds substructure redirect there.
    xcb_send_event(desktop.observer(), 0, desktop.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&move));
    xcb_flush(desktop.observer());
    // Waits for the window manager to record the move before asking the binding, which reads the
    // property it sets.
    ASSERT_TRUE(desktop.wait_until(
        [&] { return desktop.items(window, "_NET_WM_DESKTOP") == std::vector<std::uint32_t>{1}; }));
    EXPECT_NE(binding->dwm().dwm_get_window_attribute_cloaked(window).value_or(0), 0u);
    EXPECT_FALSE(binding->dwm().dwm_get_window_attribute_cloaked(0x7fffff01));
}

// The window rect must match the window manager's frame as xwininfo sees it, being the client size
// plus the frame extents, while the extended frame bounds cut away the shadow the client declares.
TEST_F(X11WindowsTest, WindowRectIsTheFramedOuterRectangleAndTheVisibleFrameDropsTheShadow) {
    const auto plain = desktop.start_client({"--geometry", "400x300+120+80"});
    // The four numbers are taken as left, right, top and bottom shadow widths, as the expected
    // bounds below subtract them.
    const auto shadowed = desktop.start_client({"--geometry", "400x300+600+80", "--gtk-frame", "10,12,5,20"});
    for (const auto window : {plain, shadowed}) {
        const auto frame = desktop.items(window, "_NET_FRAME_EXTENTS");
        ASSERT_EQ(frame.size(), 4u);
        const auto rect = rect_of(window);
        EXPECT_EQ(rect, xwininfo_frame(window));
        EXPECT_EQ(rect.right - rect.left, 400 + static_cast<std::int32_t>(frame[0] + frame[1]));
        EXPECT_EQ(rect.bottom - rect.top, 300 + static_cast<std::int32_t>(frame[2] + frame[3]));
    }
    const auto outer = rect_of(shadowed);
    EXPECT_EQ(binding->dwm().dwm_get_window_attribute_extended_frame_bounds(shadowed),
              (Rect{outer.left + 10, outer.top + 5, outer.right - 12, outer.bottom - 20}));
    // A window that declares no shadow has bounds equal to its rectangle.
    EXPECT_EQ(binding->dwm().dwm_get_window_attribute_extended_frame_bounds(plain), rect_of(plain));
    EXPECT_EQ(windows().get_window_rect(0).error(), OsError{kErrorInvalidWindowHandle});
}

// Each request is given as an outer rectangle, frame included, and must land exactly there with
// synchronous calls; the cases run in order on one window, so each starts from the state the
// previous one left.
TEST_F(X11WindowsTest, MovesAndResizesSetTheOuterRectangle) {
    const auto window = desktop.start_client({"--geometry", "300x200+40+40"});
    struct Case {
        Rect asked;
        std::uint32_t flags;
        Rect expected;
    };
    const std::vector<Case> cases{
        {{200, 150, 700, 550}, kSwpNoActivate, {200, 150, 700, 550}},
        {{93, 34, 93 + 914, 34 + 1013}, kSwpNoActivate | kSwpNoZOrder, {93, 34, 93 + 914, 34 + 1013}},
        {{300, 60, 0, 0}, kSwpNoSize | kSwpNoZOrder | kSwpNoActivate, {300, 60, 300 + 914, 60 + 1013}},
        {{-20, 10, -20 + 640, 10 + 480},
         kSwpNoZOrder | kSwpNoActivate | kSwpNoSendChanging,
         {-20, 10, 620, 490}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(windows().set_window_pos(window, 0, c.asked.left, c.asked.top,
                                             c.asked.right - c.asked.left, c.asked.bottom - c.asked.top,
                                             c.flags));
        // Synchronous moves have landed when the call returns.
        EXPECT_EQ(rect_of(window), c.expected);
        EXPECT_EQ(xwininfo_frame(window), c.expected);
    }
}

// With kSwpAsyncWindowPos the call may return before the move lands, so the position is polled; a
// handle that names no window is refused with the invalid-handle error.
TEST_F(X11WindowsTest, AnAsynchronousMoveLandsLater) {
    const auto window = desktop.start_client({"--geometry", "300x200+40+40"});
    ASSERT_TRUE(windows().set_window_pos(window, 0, 500, 400, 0, 0,
                                         kSwpAsyncWindowPos | kSwpNoZOrder | kSwpNoActivate | kSwpNoSize));
    EXPECT_TRUE(desktop.wait_until([&] {
        const auto rect = rect_of(window);
        return rect.left == 500 && rect.top == 400;
    }));
    EXPECT_EQ(windows().set_window_pos(0x7fffff01, 0, 0, 0, 10, 10, kSwpNoZOrder).error(),
              OsError{kErrorInvalidWindowHandle});
}

// Without kSwpNoZOrder the move also raises the earlier, lower client above the later one, so it
// becomes first in the enumeration.
TEST_F(X11WindowsTest, AMoveWithoutNoZOrderRaisesTheWindow) {
    const auto lower = desktop.start_client({"--title", "lower"});
    desktop.start_client({"--title", "upper"});
    ASSERT_TRUE(windows().set_window_pos(lower, 0, 10, 10, 0, 0, kSwpNoSize | kSwpNoActivate));
    EXPECT_TRUE(desktop.wait_until([&] { return listed().front() == Hwnd{lower}; }));
}

// A minimised window keeps WM_STATE 3 (iconic), stays visible to the binding and stays listed; a
// restore sets WM_STATE back to 1 (normal).
TEST_F(X11WindowsTest, MinimisedWindowsStayListedAndRestore) {
    const auto window = desktop.start_client({"--title", "minimise me"});
    windows().show_window(window, kSwMinimize);
    EXPECT_EQ(desktop.items(window, "WM_STATE").front(), 3u);
    EXPECT_TRUE(windows().is_window_visible(window));
    const auto order = listed();
    EXPECT_NE(std::find(order.begin(), order.end(), Hwnd{window}), order.end());

    EXPECT_TRUE(windows().show_window(window, kSwRestore));
    EXPECT_EQ(desktop.items(window, "WM_STATE").front(), 1u);

    // The asynchronous form returns before the state changes, so the test polls; it returns false
    // for a handle that names no window.
    EXPECT_TRUE(windows().show_window_async(window, kSwMinimize));
    EXPECT_TRUE(desktop.wait_until([&] { return desktop.items(window, "WM_STATE").front() == 3u; }));
    EXPECT_FALSE(windows().show_window_async(0x7fffff01, kSwMinimize));
}

// A maximise must show as zoomed, and a restore must end that and return the window to its
// 300-pixel client width inside its frame.
TEST_F(X11WindowsTest, MaximisedStateIsZoomedAndRestoreEndsIt) {
    const auto window = desktop.start_client({"--geometry", "300x200+40+40"});
    EXPECT_FALSE(windows().is_zoomed(window));
    // The window manager answers in its own time; on a loaded machine later than the binding waits.
    windows().show_window(window, 3 /* SW_MAXIMIZE */);
    EXPECT_TRUE(desktop.wait_until([&] { return windows().is_zoomed(window); }));
    windows().show_window(window, kSwRestore);
    EXPECT_TRUE(desktop.wait_until([&] { return !windows().is_zoomed(window) && at_own_width(window, 300); }))
        << "width " << rect_of(window).right - rect_of(window).left;
}

// The shell maximises its bars itself, which X11 shows as no state; a restore (docking's) ends that as it
// ends a maximise on Windows, and leaves the window for the caller to place.
TEST_F(X11WindowsTest, AWindowTheShellMaximisedIsZoomedUntilARestoreEndsThat) {
    const auto bar = desktop.start_client({"--geometry", "300x200+40+40"});
    const auto other = desktop.start_client({"--geometry", "300x200+400+40"});
    // Only the bar starts maximised by the shell; operator[] gives false for any other window it
    // is asked about.
    std::map<Hwnd, bool> maximized{{Hwnd{bar}, true}};
    binding->hooks().set_own_window_maximize(
        {[&](Hwnd hwnd) { return maximized[hwnd]; },
         [&](Hwnd hwnd) { return std::exchange(maximized[hwnd], false); }});
    const Rect before = rect_of(bar);
    EXPECT_TRUE(windows().is_zoomed(bar));
    EXPECT_FALSE(windows().is_zoomed(other));
    EXPECT_FALSE(windows().is_zoomed(0x7fffff01));

    // A minimised window stays maximised, as on Windows.
    windows().show_window(bar, kSwMinimize);
    EXPECT_TRUE(windows().is_zoomed(bar));
    windows().show_window(bar, kSwRestore);
    EXPECT_FALSE(windows().is_zoomed(bar));
    // The restore ends the shell's maximise without moving or resizing the window.
    EXPECT_EQ(rect_of(bar), before);

    const std::vector<std::pair<const char*, std::function<void()>>> restores{
        {"a restore", [&] { windows().show_window(bar, kSwRestore); }},
        {"a restore not waited for", [&] { windows().show_window_async(bar, kSwRestore); }},
        {"a show in the normal state", [&] { windows().show_window(bar, kSwShowNormal); }},
    };
    for (const auto& [what, restore] : restores) {
        SCOPED_TRACE(what);
        // Each restore form starts from the shell's maximise again, since the previous form ended
        // it.
        maximized[Hwnd{bar}] = true;
        restore();
        EXPECT_FALSE(windows().is_zoomed(bar));
        EXPECT_EQ(rect_of(bar), before) << "a restore leaves the window where it lies";
    }
}

// A minimised window reports the rectangle Windows gives minimised windows, from its rect, its
// frame bounds and inside an enumeration alike, whether it was minimised later or started iconic.
TEST_F(X11WindowsTest, AMinimisedWindowIsWhereWindowsKeepsMinimisedWindows) {
    const Rect minimised{-32000, -32000, -32000 + 160, -32000 + 28};
    const auto window = desktop.start_client({"--geometry", "300x200+40+40"});
    const auto started_minimised = desktop.start_client({"--geometry", "300x200+400+40", "--iconic"});
    windows().show_window(window, kSwMinimize);
    // Waits because the minimise of the first window is applied by the window manager, not by the
    // call.
    ASSERT_TRUE(desktop.wait_until([&] { return rect_of(window) == minimised; }));
    for (const auto w : {window, started_minimised}) {
        EXPECT_EQ(rect_of(w), minimised);
        EXPECT_EQ(binding->dwm().dwm_get_window_attribute_extended_frame_bounds(w), minimised);
    }
    std::optional<Rect> during_enumeration;
    ASSERT_TRUE(windows().enum_windows([&](Hwnd hwnd) {
        // Reading the rectangle inside the callback checks the enumeration's answer, which comes
        // from what it read at its start.
        if (hwnd == Hwnd{window}) during_enumeration = windows().get_window_rect(hwnd).value_or(Rect{});
        return true;
    }));
    EXPECT_EQ(during_enumeration, minimised);

    // Restored, it is where the window manager put it again.
    // The window manager may draw the frame growing back from its title bar for a moment.
    windows().show_window(window, kSwRestore);
    // The frame may stay short for a while, so the test waits until the binding's rectangle and
    // xwininfo's agree instead of comparing once.
    EXPECT_TRUE(desktop.wait_until([&] { return rect_of(window) == xwininfo_frame(window); }))
        << "frame height " << xwininfo_frame(window).bottom - xwininfo_frame(window).top;
    EXPECT_NE(rect_of(window), minimised);
}

// Each case starts a maximised client and places it synchronously, asynchronously or by origin
// alone; the window must reach the asked place and leave both maximised states.
TEST_F(X11WindowsTest, PlacingAMaximisedWindowTakesItOutOfTheMaximisedState) {
    struct Case {
        std::string name;
        std::uint32_t flags;
    };
    const std::vector<Case> cases{
        {"moved and sized", kSwpNoActivate},
        {"moved and sized without waiting", kSwpAsyncWindowPos | kSwpNoZOrder | kSwpNoActivate},
        {"moved only", kSwpNoSize | kSwpNoZOrder | kSwpNoActivate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto window = desktop.start_client({"--geometry", "300x200+40+40", "--maximized"});
        ASSERT_TRUE(desktop.wait_until([&] { return windows().is_zoomed(window); }));
        ASSERT_TRUE(windows().set_window_pos(window, 0, 200, 150, 500, 400, c.flags));
        const auto placed = [&] {
            const auto rect = rect_of(window);
            const auto frame = desktop.items(window, "_NET_FRAME_EXTENTS");
            if (frame.size() != 4) return false;
            const bool sized =
                (c.flags & kSwpNoSize) != 0
                    ? rect.right - rect.left == 300 + static_cast<std::int32_t>(frame[0] + frame[1])
                    : rect.right - rect.left == 500 && rect.bottom - rect.top == 400;
            return rect.left == 200 && rect.top == 150 && sized;
        };
        EXPECT_TRUE(desktop.wait_until(placed)) << "left " << rect_of(window).left;
        EXPECT_FALSE(windows().is_zoomed(window));
        const auto states = desktop.items(window, "_NET_WM_STATE");
        for (const auto* state : {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}) {
            // Neither maximised atom may remain in _NET_WM_STATE once the window is placed.
            EXPECT_EQ(std::find(states.begin(), states.end(), desktop.atom(state)), states.end()) << state;
        }
    }
}

// A window maximised, then minimised to WM_STATE 3, then restored must come back normal, not
// zoomed, and at its own 300-pixel width.
TEST_F(X11WindowsTest, RestoringAWindowThatWasMaximisedThenMinimisedBringsItBackAtItsOwnSize) {
    const auto window = desktop.start_client({"--geometry", "300x200+40+40", "--maximized"});
    ASSERT_TRUE(desktop.wait_until([&] { return windows().is_zoomed(window); }));
    const auto wm_state_is = [&](std::uint32_t state) {
        const auto items = desktop.items(window, "WM_STATE");
        // An empty WM_STATE counts as not yet in the state, so the wait keeps polling instead of
        // reading front() of an empty list.
        return !items.empty() && items.front() == state;
    };
    windows().show_window(window, kSwMinimize);
    ASSERT_TRUE(desktop.wait_until([&] { return wm_state_is(3u); }));
    windows().show_window(window, kSwRestore);
    EXPECT_TRUE(desktop.wait_until([&] {
        return wm_state_is(1u) && !windows().is_zoomed(window) && at_own_width(window, 300);
    })) << "width "
        << rect_of(window).right - rect_of(window).left;
}

// Inside an enumeration the calling thread reads the windows it found from what was read at the
// start; other threads, windows it did not find and later calls read from the server.
TEST_F(X11WindowsTest, AnEnumerationAnswersFromWhatItReadAtItsStartAndTheNextCallReadsAfresh) {
    const auto window = desktop.start_client({"--title", "before"});
    const auto retitle = [&](xcb_window_t w, const std::string& title) {
        auto* observer = desktop.observer();
        // The checked request is waited on, so the new title is on the server before the binding
        // reads it.
        std::free(xcb_request_check(
            observer,
            xcb_change_property_checked(observer, XCB_PROP_MODE_REPLACE, w, desktop.atom("_NET_WM_NAME"),
                                        desktop.atom("UTF8_STRING"), 8,
                                        static_cast<std::uint32_t>(title.size()), title.data())));
    };
    std::string inside;
    std::string other_thread;
    std::string not_covered;
    ASSERT_TRUE(windows().enum_windows([&](Hwnd hwnd) {
        if (hwnd != Hwnd{window}) return true;
        retitle(window, "after");
        inside = windows().get_window_text(hwnd, 64);
        // Another thread, and a window the enumeration did not find, are read from the server.
        std::thread([&] { other_thread = windows().get_window_text(hwnd, 64); }).join();
        const auto late = desktop.start_client({"--title", "late"});
        not_covered = windows().get_window_text(late, 64);
        // Returning false ends the walk early; enum_windows still reports success, as the
        // ASSERT_TRUE requires.
        return false;
    }));
    EXPECT_EQ(inside, "before");
    EXPECT_EQ(other_thread, "after");
    EXPECT_EQ(not_covered, "late");
    // After the enumeration the same call on the same thread sees the server's new title.
    EXPECT_EQ(windows().get_window_text(window, 64), "after");
}

// WM_CLOSE becomes a close request the client answers: one exits and its window is gone, the other
// reports the refusal on its output and its window stays.
TEST_F(X11WindowsTest, CloseRequestsReachTheClient) {
    const auto polite = desktop.start_client({"--title", "closes"});
    const auto stubborn = desktop.start_client({"--title", "refuses", "--ignore-delete"});

    ASSERT_TRUE(windows().post_message(polite, kWmClose, 0, 0));
    EXPECT_TRUE(desktop.process_of(polite).wait_for_exit(std::chrono::seconds(10)));
    EXPECT_FALSE(windows().is_window(polite));

    ASSERT_TRUE(windows().post_message(stubborn, kWmClose, 0, 0));
    EXPECT_EQ(desktop.process_of(stubborn).read_line(std::chrono::seconds(10)), "close refused");
    EXPECT_TRUE(windows().is_window(stubborn));

    LinuxMessages messages;
    const auto missing = windows().post_message(0x7fffff01, kWmClose, 0, 0);
    ASSERT_FALSE(missing);
    // A handle that names no window fails, and its error reads as the invalid-handle message.
    EXPECT_EQ(errors::win32_error_text(messages, missing.error()), "Invalid window handle. (0x80070578)");
}

// A client that advertises no close protocol is not sent one: post_message fails with its own
// error and neither of the client's two windows closes.
TEST_F(X11WindowsTest, AClientThatTakesNoCloseRequestIsNotAskedAndKeepsAllItsWindows) {
    const auto windows_of_client = desktop.start_client_windows({"--title", "unsaved", "--no-protocols"}, 2);
    const auto other = desktop.start_client({"--title", "other"});

    const auto refused = windows().post_message(windows_of_client.front(), kWmClose, 0, 0);
    ASSERT_FALSE(refused);
    LinuxMessages messages;
    EXPECT_EQ(errors::win32_error_text(messages, refused.error()),
              "The window takes no close request. (0x800703EA)");

    // The window manager takes requests in the order they come: once it has acted on a later one, any
    // close request before it was handled too.
    ASSERT_TRUE(windows().set_foreground_window(other));
    ASSERT_TRUE(desktop.wait_until([&] {
        return desktop.items(desktop.root(), "_NET_ACTIVE_WINDOW") == std::vector<std::uint32_t>{other};
    }));
    for (const auto window : windows_of_client) EXPECT_TRUE(windows().is_window(window)) << window;
    const auto list = desktop.client_list();
    // Both windows must still be in the window manager's client list, not just known to the
    // binding.
    for (const auto window : windows_of_client)
        EXPECT_NE(std::find(list.begin(), list.end(), window), list.end()) << window;
}

// A size the window manager rounds down or up to the client's step sizes counts as reached, and
// the call returns once it has.
TEST_F(X11WindowsTest, AFillSizeRoundedToTheClientsSizeStepsCountsAsArrived) {
    // Steps of a character cell, as a terminal asks for.
    const auto window = desktop.start_client({"--geometry", "300x200+40+40", "--size-steps", "7x13+4+4"});
    const auto hints = size_hints_of(desktop.items(window, "WM_NORMAL_HINTS"));
    ASSERT_EQ(hints.width.step, 7);
    ASSERT_EQ(hints.height.step, 13);
    const auto frame = desktop.items(window, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(frame.size(), 4u);
    const std::int32_t frame_width = static_cast<std::int32_t>(frame[0] + frame[1]);
    const std::int32_t frame_height = static_cast<std::int32_t>(frame[2] + frame[3]);
    const Rect asked{93, 34, 93 + 914, 34 + 1013};
    const std::int32_t client_width = 914 - frame_width;
    const std::int32_t client_height = 1013 - frame_height;
    // The frame must make the asked size fall between steps; with no frame, (914 - 4) % 7 is 0 and
    // the test would not show any rounding.
    ASSERT_NE((client_width - 4) % 7, 0) << "the asked size has to lie between two steps";

    ASSERT_TRUE(
        windows().set_window_pos(window, 0, asked.left, asked.top, 914, 1013, kSwpNoZOrder | kSwpNoActivate));
    // What the window manager made of the size is what the binding takes as arrived.
    const auto rounded = [&] {
        const auto now = rect_of(window);
        // has_hinted_size decides whether the size reached is what the asked one rounds to under
        // the hints, for width and height apart.
        return now.left == asked.left && now.top == asked.top &&
               has_hinted_size(client_width, now.right - now.left - frame_width, hints.width) &&
               has_hinted_size(client_height, now.bottom - now.top - frame_height, hints.height);
    };
    EXPECT_TRUE(desktop.wait_until(rounded)) << "width " << rect_of(window).right - rect_of(window).left
                                             << " height " << rect_of(window).bottom - rect_of(window).top;
    // The rectangle must differ from the asked one, which shows the window manager did round it.
    EXPECT_NE(rect_of(window), asked);
}

// A posted system command with kScMinimize iconifies the window, seen as WM_STATE 3.
TEST_F(X11WindowsTest, MinimiseCommandIconifies) {
    const auto window = desktop.start_client({"--title", "sys command"});
    ASSERT_TRUE(windows().post_message(window, kWmSysCommand, kScMinimize, 0));
    EXPECT_TRUE(desktop.wait_until([&] { return desktop.items(window, "WM_STATE").front() == 3u; }));
}

TEST_F(X11WindowsTest, ForegroundIsTheActiveWindow) {
    const auto first = desktop.start_client({"--title", "first"});
    const auto second = desktop.start_client({"--title", "second"});
    // Going back to the first window checks that activation moves away and then returns.
    for (const auto window : {first, second, first}) {
        ASSERT_TRUE(windows().set_foreground_window(window));
        EXPECT_TRUE(desktop.wait_until([&] {
            return desktop.items(desktop.root(), "_NET_ACTIVE_WINDOW") == std::vector<std::uint32_t>{window};
        }));
    }
}

// The cursor position is read from the pointer on the root, here after xdotool moves it to
// 321,234.
TEST_F(X11WindowsTest, CursorPositionIsThePointersOnTheRoot) {
    desktop.run_tool({"xdotool", "mousemove", "321", "234"});
    EXPECT_EQ(windows().get_cursor_pos(), (Point{321, 234}));
}

// Without a scale hook the binding reports 96; a hook returning 2.0 gives 2.0 × 96 = 192, and a
// handle that names no window gives 0.
TEST_F(X11WindowsTest, DpiIsTheShellsScaleFactorTimes96) {
    const auto window = desktop.start_client({});
    EXPECT_EQ(windows().get_dpi_for_window(window), 96u);
    binding->hooks().set_scale_factor([](Hwnd) { return 2.0; });
    EXPECT_EQ(windows().get_dpi_for_window(window), 192u);
    EXPECT_EQ(windows().get_dpi_for_window(0x7fffff01), 0u);
}

// Tool-window and no-activate styles set on a window go through the shell's hook; only windows the
// hook accepts keep the bits.
TEST_F(X11WindowsTest, StylesGoToTheProgramsOwnWindowsThroughTheShell) {
    const auto window = desktop.start_client({});
    std::vector<std::pair<Hwnd, OwnWindowStyle>> asked;
    binding->hooks().set_apply_own_window_style([&](Hwnd hwnd, OwnWindowStyle style) {
        asked.emplace_back(hwnd, style);
        return hwnd == Hwnd{window};
    });
    const std::int64_t bar_style = kWsExNoActivate | kWsExToolWindow;
    // Both calls return 0, accepted by the hook or not.
    EXPECT_EQ(windows().set_window_long_ptr(window, kGwlExStyle, bar_style), 0);
    EXPECT_EQ(windows().get_window_long_ptr(window, kGwlExStyle) & bar_style, bar_style);
    const auto other = desktop.start_client({});
    EXPECT_EQ(windows().set_window_long_ptr(other, kGwlExStyle, bar_style), 0);
    EXPECT_EQ(windows().get_window_long_ptr(other, kGwlExStyle) & bar_style, 0);
    const std::vector<std::pair<Hwnd, OwnWindowStyle>> expected{{Hwnd{window}, {true, true}},
                                                                {Hwnd{other}, {true, true}}};
    // The hook is asked for both windows with the same style, in call order, even though it
    // accepts only the first.
    EXPECT_EQ(asked, expected);
}

// Four threads move the same window 20 times each while the main thread enumerates 20 times; any
// failed call, empty list or rectangle no wider than the client counts as wrong.
TEST_F(X11WindowsTest, CallsFromSeveralThreadsAtOnce) {
    const auto window = desktop.start_client({"--geometry", "300x200+40+40"});
    std::atomic<int> wrong{0};
    std::vector<std::thread> movers;
    for (int t = 0; t < 4; ++t) {
        movers.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                const int x = 100 + t * 10;
                if (!windows().set_window_pos(window, 0, x, 100, 0, 0,
                                              kSwpNoSize | kSwpNoZOrder | kSwpNoActivate)) {
                    ++wrong;
                }
                const auto rect = windows().get_window_rect(window);
                // The outer width includes the frame, so a width of 300 or less means the call
                // returned a wrong rectangle.
                if (!rect || rect->right - rect->left <= 300) ++wrong;
            }
        });
    }
    for (int i = 0; i < 20; ++i) {
        if (listed().empty()) ++wrong;
    }
    for (auto& mover : movers) mover.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
