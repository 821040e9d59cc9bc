// The XEmbed tray icon in a real tray host (trayer) on this executable's display: it docks under the tray
// id's class and GDK says nothing while it does.
#include "shell/gtk/status_tray_icon.h"

// Before the X headers, whose macros take names it uses.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/fake/fake_shell.h"

namespace nivolet::shell::gtk {
namespace {

using namespace std::chrono_literals;

// Every wait in the test goes through iterate_until with this bound, so a tray host that never
// takes the tray, or an icon that never docks, fails after ten seconds rather than hanging the
// run.
constexpr auto kWaitLimit = 10s;
// The icon is made and destroyed this many times against one tray host, and each round must dock
// and then leave again before the next round starts.
constexpr int kStarts = 5;
// The same string serves as the icon's id and as the class instance name that windows_of_class
// searches for.
constexpr const char* kTrayId = "nivolet-tray";
// A frame after the one that showed the icon in the tray: by then GDK has finished with its first frames.
constexpr int kFramesDrawn = 2;

// Runs the main loop until `done` holds or the wait limit has passed.
bool iterate_until(const std::function<bool()>& done) {
    // The condition is checked before the deadline on each pass, so a condition that already holds
    // returns true even when the limit has passed.
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // The iteration does not block, so the loop comes back to check `done` and the deadline
        // after each dispatched source.
        g_main_context_iteration(nullptr, FALSE);
        // Sleeping a millisecond when nothing is pending keeps the poll from spinning a core while
        // X replies or the tray host are still on their way.
        if (!g_main_context_pending(nullptr)) g_usleep(1000);
    }
    return true;
}

// This is the Xlib connection under GDK's default display, so the raw X queries below see the same
// windows that GDK made.
Display* x_display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// The windows below `parent` whose class instance is `name`; windows going meanwhile are passed over.
void find_by_class_below(Window parent, const std::string& name, std::vector<Window>& found) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // XQueryTree returns zero when the window has gone since its parent was listed, and then there
    // is no child list to free.
    if (XQueryTree(x_display(), parent, &root, &up, &children, &count) == 0) return;
    for (unsigned int i = 0; i < count; ++i) {
        XClassHint hint{};
        // A nonzero return means both hint strings were filled, and both are freed whether or not
        // the name matched.
        if (XGetClassHint(x_display(), children[i], &hint) != 0) {
            if (hint.res_name != nullptr && name == hint.res_name) found.push_back(children[i]);
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        // The walk goes depth-first into every child, matched or not, so the icon window is found
        // after the tray host has reparented it below its own windows.
        find_by_class_below(children[i], name, found);
    }
    if (children != nullptr) XFree(children);
}

// The walk is wrapped in a GDK error trap whose errors are discarded, so X errors from windows
// that vanish mid-walk do not reach GDK's error handling.
std::vector<Window> windows_of_class(const std::string& name) {
    auto* display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(display);
    std::vector<Window> found;
    find_by_class_below(DefaultRootWindow(x_display()), name, found);
    gdk_x11_display_error_trap_pop_ignored(display);
    return found;
}

class StatusTrayIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        gtk_init(nullptr, nullptr);
        // Only Gdk-domain warnings and criticals are collected in `messages`, and the test finally
        // requires that list to be empty.
        log_handler = g_log_set_handler("Gdk", kCounted, &StatusTrayIconTest::count_message, this);
        gchar* argv[] = {const_cast<gchar*>("trayer"), const_cast<gchar*>("--SetDockType"),
                         const_cast<gchar*>("false"), nullptr};
        GError* error = nullptr;
        // With G_SPAWN_DO_NOT_REAP_CHILD the child is left for TearDown's waitpid to collect, and
        // its pid lands in tray_host.
        ASSERT_TRUE(g_spawn_async(nullptr, argv, nullptr,
                                  static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                  nullptr, nullptr, &tray_host, &error))
            << (error != nullptr ? error->message : "");
        // Under the freedesktop system tray protocol, the host that owns the screen-0 tray
        // selection is where icons dock, so ownership marks the host as ready.
        const Atom selection = XInternAtom(x_display(), "_NET_SYSTEM_TRAY_S0", False);
        ASSERT_TRUE(iterate_until([&] { return XGetSelectionOwner(x_display(), selection) != None; }))
            << "the tray host took no tray";
    }

    // The log handler is removed before the host is killed. tray_host stays 0 if the spawn failed,
    // and then no signal is sent.
    void TearDown() override {
        g_log_remove_handler("Gdk", log_handler);
        if (tray_host > 0) {
            kill(tray_host, SIGTERM);
            waitpid(tray_host, nullptr, 0);
        }
    }

    // `self` is the fixture that SetUp passed as user data, so each message goes into that test's
    // own list.
    static void count_message(const gchar*, GLogLevelFlags, const gchar* message, gpointer self) {
        static_cast<StatusTrayIconTest*>(self)->messages.emplace_back(message);
    }

    static constexpr auto kCounted = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING);
    guint log_handler = 0;
    GPid tray_host = 0;
    std::vector<std::string> messages;
    // The fake shell is the app that each StatusTrayIcon is built on.
    fake::FakeShell app;
};

// `frames` points at the test's local counter, which is only read while this handler is connected.
void count_frame(GdkFrameClock*, gpointer frames) { ++*static_cast<int*>(frames); }

TEST_F(StatusTrayIconTest, DocksUnderTheTrayIdsClassWithoutAWordFromGdk) {
    for (int start = 0; start < kStarts; ++start) {
        SCOPED_TRACE(start);
        // Holding the icon in an optional lets it be destroyed by reset() partway through a round
        // and then built fresh in the next one.
        std::optional<StatusTrayIcon> icon;
        TrayIconOptions options;
        options.id = kTrayId;
        options.tooltip = "Nivolet";
        icon.emplace(app, options);
        std::vector<Window> named;
        // Exactly one window must carry the id's class. A second one would keep the count from
        // reaching one, and the wait would fail.
        ASSERT_TRUE(iterate_until([&] {
            named = windows_of_class(kTrayId);
            return named.size() == 1;
        })) << named.size()
            << " windows of the tray id's class";
        // Docked: the tray host is its parent's owner, not the root.
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        ASSERT_TRUE(iterate_until([&] {
            // The child list is freed on each poll because only the parent is needed.
            XQueryTree(x_display(), named.front(), &root, &parent, &children, &count);
            if (children != nullptr) XFree(children);
            children = nullptr;
            return parent != root;
        }));
        // The X window has to map back to a GdkWindow of this process, and that GdkWindow's frame
        // clock is what gets watched.
        auto* window = gdk_x11_window_lookup_for_display(gdk_display_get_default(), named.front());
        ASSERT_NE(window, nullptr);
        int frames = 0;
        auto* clock = gdk_window_get_frame_clock(window);
        // after-paint fires once per frame the clock paints, so `frames` counts frames that were
        // actually drawn.
        const auto handler = g_signal_connect(clock, "after-paint", G_CALLBACK(count_frame), &frames);
        gdk_window_invalidate_rect(window, nullptr, TRUE);
        EXPECT_TRUE(iterate_until([&] {
            // A frame clock only paints when something asks for a frame, so the window is
            // invalidated again until two frames have gone by.
            if (frames < kFramesDrawn) gdk_window_invalidate_rect(window, nullptr, TRUE);
            return frames >= kFramesDrawn;
        }));
        g_signal_handler_disconnect(clock, handler);
        // Destroying the icon has to take its window off the display, and the wait below confirms
        // this so the next round starts with none.
        icon.reset();
        ASSERT_TRUE(iterate_until([&] { return windows_of_class(kTrayId).empty(); }));
    }
    // Checked after all rounds, so a single Gdk warning or critical from any dock, draw or
    // teardown fails the test.
    EXPECT_EQ(messages, std::vector<std::string>{});
}

}  // namespace
}  // namespace nivolet::shell::gtk
