#include <gtest/gtest.h>
// After the test framework, whose names the X headers' macros would otherwise take.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/linux/gtk/gtk_desktop_hooks.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/linux/linux_desktop.h"
#include "platform/linux/x11_test_desktop.h"
#include "platform/win32_constants.h"
#include "shell/gtk/toggle_maximize.h"

namespace nivolet::platform::linux_binding::gtk {
namespace {

using testing::ChildProcess;
using testing::X11TestDesktop;

TEST(GtkMnemonicText, WindowsMnemonicsBecomeGtks) {
    struct Case {
        std::string windows;
        std::string gtk;
    };
    const std::vector<Case> cases{
        {"&New window", "_New window"},
        {"Save && quit", "Save & quit"},
        {"snake_case", "snake__case"},
        {"trailing &", "trailing "},
        {"", ""},
        {"관리자 권한으로 실행", "관리자 권한으로 실행"},
    };
    for (const auto& c : cases) EXPECT_EQ(gtk_mnemonic_text(c.windows), c.gtk);
}

// One display and one GTK for the whole suite: GTK can be started once per process.
class GtkDesktopHooksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        desktop = new X11TestDesktop();
        setenv("DISPLAY", desktop->display_name().c_str(), 1);
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    }
    // GDK's own connection is left to the process's end; it reads nothing more from the server.
    static void TearDownTestSuite() { delete desktop; }
    void SetUp() override {
        binding = LinuxDesktop::open(desktop->display_name()).value();
        install_gtk_desktop_hooks(binding->hooks());
    }
    static void run_gtk() {
        while (gtk_events_pending()) gtk_main_iteration();
    }
    // Turns GTK's own loop, whose frame clock sends a window's moves and sizes on their way, until
    // `condition` holds, within a limit.
    static bool gtk_until(const std::function<bool()>& condition) {
        constexpr auto kLimit = std::chrono::seconds(10);
        constexpr guint kWakeEveryMs = 20;
        const auto deadline = std::chrono::steady_clock::now() + kLimit;
        const guint wake = g_timeout_add(
            kWakeEveryMs, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
        bool held = condition();
        while (!held && std::chrono::steady_clock::now() < deadline) {
            g_main_context_iteration(nullptr, TRUE);
            held = condition();
        }
        g_source_remove(wake);
        return held;
    }
    // A shown GTK window, once the window manager manages it.
    static GtkWidget* shown_window(const char* title, bool decorated = true) {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(window), title);
        gtk_window_set_decorated(GTK_WINDOW(window), decorated ? TRUE : FALSE);
        gtk_window_set_default_size(GTK_WINDOW(window), 400, 36);
        gtk_widget_show_all(window);
        gdk_display_flush(gdk_display_get_default());
        const auto xid = xid_of(window);
        desktop->watch(xid);
        EXPECT_TRUE(desktop->wait_until([&] {
            run_gtk();
            const auto list = desktop->client_list();
            return std::find(list.begin(), list.end(), xid) != list.end();
        }));
        return window;
    }
    static xcb_window_t xid_of(GtkWidget* window) {
        return static_cast<xcb_window_t>(gdk_x11_window_get_xid(gtk_widget_get_window(window)));
    }

    static X11TestDesktop* desktop;
    std::unique_ptr<LinuxDesktop> binding;
};

X11TestDesktop* GtkDesktopHooksTest::desktop = nullptr;

TEST_F(GtkDesktopHooksTest, TheBarStylesSetTheFocusAndTaskbarHintsThroughGtk) {
    GtkWidget* bar = shown_window("bar");
    const auto xid = xid_of(bar);
    auto& windows = binding->windows();
    EXPECT_EQ(windows.get_window_long_ptr(xid, kGwlExStyle) & kWsExToolWindow, 0);
    windows.set_window_long_ptr(xid, kGwlExStyle, kWsExNoActivate | kWsExToolWindow);

    // WM_HINTS: flags, then the input field; the input hint is the lowest flag. GDK's change reaches the
    // server on a connection of its own, so the test's reading can come first.
    EXPECT_TRUE(desktop->wait_until([&] {
        run_gtk();
        const auto hints = desktop->items(xid, "WM_HINTS");
        return hints.size() >= 2 && (hints[0] & 1u) != 0 && hints[1] == 0u;
    }));
    EXPECT_FALSE(gtk_window_get_focus_on_map(GTK_WINDOW(bar)));
    const auto skip_taskbar = desktop->atom("_NET_WM_STATE_SKIP_TASKBAR");
    EXPECT_TRUE(desktop->wait_until([&] {
        run_gtk();
        const auto states = desktop->items(xid, "_NET_WM_STATE");
        return std::find(states.begin(), states.end(), skip_taskbar) != states.end();
    }));
    EXPECT_NE(windows.get_window_long_ptr(xid, kGwlExStyle) & kWsExToolWindow, 0);
    gtk_widget_destroy(bar);

    const auto stranger = desktop->start_client({});
    EXPECT_FALSE(apply_own_window_style(stranger, {true, true}));
}

// The bar's maximise button is the shell's own toggle, which X11 shows as no state: the binding takes the
// bar for maximised while it lies where the toggle put it, and a restore there (docking restores a bar before
// it places it) ends that, so that the next press maximises the docked bar again rather than give it back
// the size and place it had before the first.
TEST_F(GtkDesktopHooksTest, ARestoreEndsTheToggleMaximiseAsDockingDoesOnWindows) {
    install_gtk_desktop_hooks(binding->hooks(),
                              {shell::gtk::maximized_by_toggle, shell::gtk::end_toggle_maximize});
    GtkWidget* bar = shown_window("bar", false);
    const auto xid = xid_of(bar);
    auto& windows = binding->windows();
    const auto work =
        binding->monitors()
            .get_monitor_info(binding->monitors().monitor_from_window(xid, kMonitorDefaultToNearest))
            ->work;
    // Where the binding reads the window, and GTK has seen it go.
    const auto placed_at = [&](const Rect& rect) {
        return gtk_until([&] {
            int width = 0;
            int height = 0;
            gtk_window_get_size(GTK_WINDOW(bar), &width, &height);
            return windows.get_window_rect(xid).value_or(Rect{}) == rect && width == rect.right - rect.left &&
                   height == rect.bottom - rect.top;
        });
    };
    EXPECT_FALSE(windows.is_zoomed(xid));

    shell::gtk::toggle_maximized(GTK_WINDOW(bar));
    ASSERT_TRUE(placed_at(work));
    EXPECT_TRUE(windows.is_zoomed(xid));
    windows.show_window(xid, kSwRestore);
    EXPECT_FALSE(windows.is_zoomed(xid));
    // docked across the full width, which the maximise also gave it
    const Rect docked{work.left, work.top, work.right, work.top + 36};
    ASSERT_TRUE(windows.set_window_pos(xid, 0, docked.left, docked.top, docked.right - docked.left,
                                       docked.bottom - docked.top, kSwpNoZOrder | kSwpNoActivate));
    ASSERT_TRUE(placed_at(docked));

    // GTK's own request here would equal its first and go nowhere: the docking moved the bar behind its back.
    shell::gtk::toggle_maximized(GTK_WINDOW(bar));
    EXPECT_TRUE(placed_at(work)) << "the docked bar maximised again";
    gtk_widget_destroy(bar);
}

// Presses keys once the menu shows, as a user would.
gboolean press_keys_when_menu_maps(GSignalInvocationHint*, guint, const GValue* values, gpointer data) {
    auto* instance = g_value_get_object(&values[0]);
    if (GTK_IS_MENU(instance)) {
        auto* keys = static_cast<std::vector<std::string>*>(data);
        std::vector<std::string> argv{"xdotool", "key", "--delay", "0"};
        argv.insert(argv.end(), keys->begin(), keys->end());
        auto presser = ChildProcess::start(argv, {});
        presser.wait_for_exit(std::chrono::seconds(10));
    }
    return TRUE;
}

// GTK's warnings, kept as they pass to GLib's own writer; the writer can be set once per process.
std::mutex gtk_warnings_mutex;
std::vector<std::string> gtk_warnings;

GLogWriterOutput keep_gtk_warnings(GLogLevelFlags level, const GLogField* fields, gsize count,
                                   gpointer data) {
    std::string domain;
    std::string message;
    for (gsize i = 0; i < count; ++i) {
        const auto text = [&] {
            return fields[i].length < 0 ? std::string(static_cast<const char*>(fields[i].value))
                                        : std::string(static_cast<const char*>(fields[i].value),
                                                      static_cast<std::size_t>(fields[i].length));
        };
        if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = text();
        if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = text();
    }
    if (domain == "Gtk" && (level & G_LOG_LEVEL_WARNING) != 0) {
        std::lock_guard lock(gtk_warnings_mutex);
        gtk_warnings.push_back(message);
    }
    return g_log_writer_default(level, fields, count, data);
}

std::vector<std::string> take_gtk_warnings() {
    static std::once_flag installed;
    std::call_once(installed, [] { g_log_set_writer_func(keep_gtk_warnings, nullptr, nullptr); });
    std::lock_guard lock(gtk_warnings_mutex);
    return std::exchange(gtk_warnings, {});
}

TEST_F(GtkDesktopHooksTest, TheMenuPopsUpForAPressGtkNeverSaw) {
    GtkWidget* bar = shown_window("menu owner");
    take_gtk_warnings();
    std::vector<std::string> keys{"Escape"};
    const guint map_signal = g_signal_lookup("map", GTK_TYPE_WIDGET);
    const gulong hook = g_signal_add_emission_hook(map_signal, 0, press_keys_when_menu_maps, &keys, nullptr);
    const auto chosen = track_popup_menu({{false, 1, "New window"}}, Point{100, 100}, xid_of(bar));
    g_signal_remove_emission_hook(map_signal, hook);
    EXPECT_EQ(chosen, 0u);
    EXPECT_EQ(take_gtk_warnings(), std::vector<std::string>{});
    gtk_widget_destroy(bar);
}

TEST_F(GtkDesktopHooksTest, TheMenuRunsUntilItClosesAndAnswersTheChoice) {
    GtkWidget* bar = shown_window("menu owner");
    const std::vector<PopupMenuItem> items{{false, 1, "&New window"},
                                           {false, 2, "Private window"},
                                           {true, 0, ""},
                                           {false, 4, "Run as administrator"}};
    struct Case {
        std::vector<std::string> keys;
        std::uint64_t chosen;
    };
    const std::vector<Case> cases{
        {{"Down", "Return"}, 1},
        {{"Down", "Down", "Return"}, 2},
        {{"Down", "Down", "Down", "Return"}, 4},  // the separator is stepped over
        {{"Escape"}, 0},
        {{"n"}, 1},  // the mnemonic
    };
    const guint map_signal = g_signal_lookup("map", GTK_TYPE_WIDGET);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.front());
        auto keys = c.keys;
        const gulong hook =
            g_signal_add_emission_hook(map_signal, 0, press_keys_when_menu_maps, &keys, nullptr);
        const auto chosen = binding->menus().track_popup_menu(
            [&] {
                const auto menu = binding->menus().create_popup_menu().value();
                for (const auto& item : items) {
                    binding->menus().append_menu(menu, item.separator ? kMfSeparator : kMfString, item.id,
                                                 item.separator ? std::nullopt : std::optional(item.text));
                }
                return menu;
            }(),
            kTpmReturnCmd, 100, 100, xid_of(bar));
        g_signal_remove_emission_hook(map_signal, hook);
        EXPECT_EQ(chosen, c.chosen);
    }
    gtk_widget_destroy(bar);
}

}  // namespace
}  // namespace nivolet::platform::linux_binding::gtk
