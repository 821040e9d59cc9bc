/*
 * Runs the program's windows with GTK 3 and WebKitGTK views on X11. build forces the X11 backend
 * and opens the display. The constructor then sets up window-state storage, the URL opener,
 * autostart, the command router and the shared page context, all before any event loop runs. run
 * queues start, which creates the configured windows and runs the set-up step, then runs gtk_main;
 * afterwards it reports the exit, saves window state and destroys the windows that remain.
 * Page-API windows share one web context and the asset scheme, while external windows get an
 * ephemeral context of their own. Labels and native handles sit under handles_mutex_ for other
 * threads, and other work reaches the main thread through run_on_main_thread.
 */
#include "shell/gtk/gtk_shell.h"

#include <fmt/format.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "config/identity.h"
#include "shell/bridge_message.h"
#include "shell/gtk/asset_scheme.h"
#include "shell/gtk/bridge_responder.h"
#include "shell/gtk/page_scripts.h"
#include "shell/gtk/scoped_environment.h"
#include "shell/gtk/status_tray_icon.h"
#include "shell/gtk/toggle_maximize.h"
#include "shell/gtk/web_process_recovery.h"
#include "shell/gtk/web_window.h"
#include "shell/linux/xdg_autostart.h"
#include "shell/window_label.h"

namespace nivolet::shell::gtk {

namespace {

// Exit status fatal_stop passes to std::exit.
constexpr int kFatalStopCode = 1;
constexpr double kDefaultWidth = 800;
constexpr double kDefaultHeight = 600;
// The default icon is RGBA with 8 bits per channel and 4 bytes per pixel, so a 32-pixel-wide icon
// has rows of 128 bytes.
constexpr int kBitsPerSample = 8;
constexpr int kBytesPerPixel = 4;
// Event names handle_geometry and handle_focus deliver to pages that listen for them.
constexpr std::string_view kMoved = "window:moved";
constexpr std::string_view kResized = "window:resized";
constexpr std::string_view kFocusChanged = "window:focus-changed";
struct EnvironmentSetting {
    std::string_view name;
    std::string_view value;
};
// What the web and network processes are told through the environment, which they read as they start.
constexpr EnvironmentSetting kWebProcessSettings[] = {
    // With the DMA-BUF renderer off, the engine only hands the render device on to web processes that
    // composite nothing; named here, it is not looked up through a GL display of this process.
    {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/renderD128"},
    // The pages run a few milliseconds of script now and then, which the engine's interpreter does as
    // well; its compilers would only cost the web process their code and memory.
    {"JSC_useJIT", "false"},
    // The engine's own allocator keeps a thread that hands freed memory back to the system several times
    // a second, which the next poll then takes again: a third of an idle web process's processor time. It
    // also hardens the memory of scripts from elsewhere, which this process never runs: the banner gets a
    // web process of its own, started long after these settings are gone.
    {"Malloc", "1"},
};

// An asset path ("index.html", "/settings.html?x") or an address of our own scheme.
ShellResult<std::string> own_page_address(const std::string& url) {
    // An address already of our scheme passes through unchanged.
    if (is_own_scheme(url)) return url;
    const auto colon = url.find(':');
    const auto slash = url.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash))
        return std::unexpected("a window with the page API shows only the program's own pages");
    // An empty URL means the index. Leading slashes are stripped, so "/settings.html?x" becomes
    // the asset origin followed by "settings.html?x".
    std::string path = url.empty() ? "index.html" : url;
    while (!path.empty() && path.front() == '/') path.erase(path.begin());
    return std::string(kAssetOrigin) + path;
}

std::string io_text(const platform::IoError& error) {
    // With an OS code the text is the strerror message with the number, for example "No such file
    // or directory (os error 2)".
    if (error.os_code)
        return fmt::format("{} (os error {})", std::strerror(static_cast<int>(*error.os_code)),
                           *error.os_code);
    return error.description;
}

// GTK titles and GVariant strings need valid UTF-8. Invalid input is rebuilt by g_utf8_make_valid,
// which puts replacement characters where the bad bytes were.
std::string valid_utf8(const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    gchar* made = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(made);
    g_free(made);
    return result;
}

void report(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

// Registered for the asset scheme with the shell as user data, so every request is answered from
// the shell's asset provider.
void on_asset_request(WebKitURISchemeRequest* request, gpointer shell) {
    serve_asset_request(static_cast<GtkShell*>(shell)->context().assets, request);
}

// A WebDriver session asks for a view and is given automation_view's choice, which can be null
// when no page-API window exists.
WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer shell) {
    return WEBKIT_WEB_VIEW(static_cast<GtkShell*>(shell)->automation_view());
}

// Names the automation session after the product and its version, then answers the session's
// create-web-view requests.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer shell) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(config::kProductName).c_str());
    webkit_application_info_set_version(info, config::kVersionMajor, config::kVersionMinor,
                                        config::kVersionPatch);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), shell);
}

// The task carries the shared anchor rather than the shell, so run_task can learn that the shell
// has gone without touching freed memory.
struct QueuedTask {
    std::shared_ptr<ShellAnchor> anchor;
    std::function<void()> body;
};

gboolean run_task(gpointer data) {
    auto* task = static_cast<QueuedTask*>(data);
    // Checked on the main thread, where the shell also goes: a task queued for a shell that has gone is
    // dropped.
    if (!task->anchor->shell) return G_SOURCE_REMOVE;
    // No exception may unwind into GLib's C dispatch code, so any failure is reported and the task
    // is simply finished.
    try {
        task->body();
    } catch (const std::exception& e) {
        report(fmt::format("a task on the main thread failed: {}", e.what()));
    } catch (...) {
        report("a task on the main thread failed");
    }
    return G_SOURCE_REMOVE;
}

// Destroy notify for the queued task, which frees it whether it ran or was discarded.
void drop_task(gpointer data) { delete static_cast<QueuedTask*>(data); }

void add_script(WebKitUserContentManager* content, const std::string& source) {
    // Injected into the top frame only, before any of the page's own scripts run.
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    // The content manager holds its own reference to the script, so the local one is dropped.
    webkit_user_script_unref(script);
}

std::filesystem::path own_executable() {
    std::error_code error;
    // Resolves this binary's path for the autostart entry; if the link cannot be read, the bare
    // executable name is used.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path(config::kMainExecutableName) : path;
}

int monitor_scale() {
    GdkDisplay* display = gdk_display_get_default();
    // Takes the primary monitor, else the first one, and falls back to scale 1 when there is no
    // display or monitor.
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    return monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
}

// Rounds half away from zero, so 799.5 becomes 800 and 400.4 becomes 400.
int logical(double value) { return static_cast<int>(std::lround(value)); }

// The window's outer rectangle in logical pixels: with the window manager's frame once it is mapped,
// otherwise where and how large GTK will place it.
GdkRectangle outer_frame(GtkWidget* widget) {
    GdkRectangle frame{};
    if (GdkWindow* native = gtk_widget_get_window(widget); native && gtk_widget_get_mapped(widget)) {
        gdk_window_get_frame_extents(native, &frame);
    } else {
        gtk_window_get_position(GTK_WINDOW(widget), &frame.x, &frame.y);
        gtk_window_get_size(GTK_WINDOW(widget), &frame.width, &frame.height);
    }
    return frame;
}

}  // namespace

ShellResult<std::unique_ptr<GtkShell>> GtkShell::build(config::AppContext context, ShellSetup setup,
                                                       platform::FileApi& files) {
    // GDK keeps a copy of the list it is given and drops the one before without freeing it.
    static std::once_flag x11_only;
    std::call_once(x11_only, [] { gdk_set_allowed_backends("x11"); });
    // Our views are never composited, so the engine's DMA-BUF renderer only costs the program memory.
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    // Nothing of ours draws with GL, yet GDK would look for GL visuals as the display opens and so load
    // the GL driver into this process.
    const ScopedEnvironment no_gl_visuals("GDK_GL", "disable");
    // gtk_init_check fails when no display can be opened. The GDK_GL setting is held only until
    // build returns, which covers the opening of the display.
    if (!gtk_init_check(nullptr, nullptr))
        return std::unexpected("running the application failed: cannot open display");
    return std::unique_ptr<GtkShell>(new GtkShell(std::move(context), std::move(setup), files));
}

GtkShell::GtkShell(config::AppContext context, ShellSetup setup, platform::FileApi& files)
    : context_(std::move(context)),
      setup_(std::move(setup)),
      files_(files),
      window_state_(files, setup_.data_dir, setup_.window_state),
      opener_(context_.capability.opener_scope,
              [](const std::string& url) -> ShellResult<void> {
                  // Launches the desktop's default handler for the address. GLib's error message
                  // becomes the failure text, with a fixed text when no error is given.
                  GError* error = nullptr;
                  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return {};
                  std::string text = error ? error->message : "no handler opens this address";
                  if (error) g_error_free(error);
                  return std::unexpected(text);
              }),
      autostart_(std::make_unique<linux_desktop::XdgAutostart>(files, linux_desktop::xdg_autostart_folder(),
                                                               std::string(config::kProductName),
                                                               own_executable(), setup_.autostart.arguments)),
      router_(context_.capability, *this, *autostart_, *this),
      main_thread_(std::this_thread::get_id()) {
    // Copies the settings for the web processes. They are held only until the first page load
    // starts a web process and load clears them.
    for (const auto& [name, value] : kWebProcessSettings)
        web_process_settings_.emplace_back(std::string(name), std::string(value));
    // Responders and queued tasks reach the shell through this pointer until the destructor clears
    // it.
    anchor_->shell = this;
    recovery_ = std::make_unique<WebProcessRecovery>(*this);
    // The saved state is loaded before any window exists, so add_window can restore sizes and
    // positions.
    window_state_.load();
    // Made before the event loop runs: WebDriver's connection is served only by a context that existed then.
    page_context();
    // Only built when an icon with pixel data is given; without one, windows keep GTK's default
    // icon.
    if (context_.default_icon && !context_.default_icon->rgba.empty()) {
        const auto& icon = *context_.default_icon;
        // g_bytes_new copies the pixels and the pixbuf keeps its own reference to the bytes, so
        // the local reference can go at once.
        GBytes* pixels = g_bytes_new(icon.rgba.data(), icon.rgba.size());
        default_icon_ = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, kBitsPerSample,
                                                  static_cast<int>(icon.width), static_cast<int>(icon.height),
                                                  static_cast<int>(icon.width) * kBytesPerPixel);
        g_bytes_unref(pixels);
    }
}

GtkShell::~GtkShell() {
    {
        // Cleared first and under the mutex, so a responder on another thread finds no shell and
        // drops its reply. Tasks already queued also see null in run_task and are skipped.
        const std::lock_guard lock(anchor_->mutex);
        anchor_->shell = nullptr;
    }
    tray_.reset();
    recovery_.reset();
    while (!windows_.empty()) gtk_widget_destroy(windows_.begin()->second->window);
    if (page_settings_) g_object_unref(page_settings_);
    if (page_context_) g_object_unref(page_context_);
    if (default_icon_) g_object_unref(default_icon_);
}

WebKitWebContext* GtkShell::page_context() {
    // Built once and cached; later calls return the same context.
    if (page_context_) return page_context_;
    // Website data and cache live in "webview" and "webview-cache" under the program's data
    // directory.
    const auto data = (setup_.data_dir / "webview").string();
    const auto cache = (setup_.data_dir / "webview-cache").string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    page_context_ = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    // The smallest of WebKit's cache models, suited to local pages that are read once.
    webkit_web_context_set_cache_model(page_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    refuse_downloads(page_context_);
    const std::string scheme(kAssetScheme);
    // Every request of our scheme in this context is answered by on_asset_request with this shell.
    webkit_web_context_register_uri_scheme(page_context_, scheme.c_str(), on_asset_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(page_context_);
    // Marking the scheme secure and CORS-enabled lets its pages count as secure contexts and lets
    // them fetch from the scheme itself.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    // WebDriver automation is allowed only when the set-up asks for it.
    if (setup_.automation) {
        webkit_web_context_set_automation_allowed(page_context_, TRUE);
        g_signal_connect(page_context_, "automation-started", G_CALLBACK(on_automation_started), this);
    }
    // One settings object is shared by every page-API view.
    page_settings_ = webkit_settings_new();
    // Not composited: saves a good part of each web process's memory and changes nothing visible here.
    webkit_settings_set_hardware_acceleration_policy(page_settings_,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_javascript_can_open_windows_automatically(page_settings_, FALSE);
    webkit_settings_set_enable_developer_extras(page_settings_, FALSE);
    return page_context_;
}

int GtkShell::run(RunEventHandler handler) {
    run_event_ = std::move(handler);
    // Queued at high priority, so start runs as one of the first things gtk_main does.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer self) -> gboolean {
            static_cast<GtkShell*>(self)->start();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    // Ending the session or being told to stop is the shell's own exit request, so the state is saved.
    std::vector<guint> signal_sources;
    // The handlers return CONTINUE so repeated signals keep arriving, but the exit latch lets only
    // the first claim act.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        signal_sources.push_back(g_unix_signal_add(
            signal,
            [](gpointer self) -> gboolean {
                static_cast<GtkShell*>(self)->request_own_exit();
                return G_SOURCE_CONTINUE;
            },
            this));
    }
    // act_on_exit_request quits only while this is set, and handle_destroyed's own exit request
    // also depends on it.
    loop_running_ = true;
    gtk_main();
    loop_running_ = false;
    // From here on, run_on_main_thread refuses work from other threads.
    loop_ended_ = true;
    // Removing the signal sources keeps any later signal from calling into the shell.
    for (const auto source : signal_sources) g_source_remove(source);

    // The handler learns of the exit with the latched code before state is saved and windows go.
    if (run_event_) run_event_(*this, RunEvent{RunEvent::Kind::exit, exit_latch_.code()});
    // Placement is captured while the windows still exist.
    for (auto& [label, window] : windows_) track_state(*window);
    if (auto saved = window_state_.save(); !saved)
        report("saving the window state failed: " + io_text(saved.error()));
    tray_.reset();
    // Closing the views lets the web processes finish writing the pages' storage.
    while (!windows_.empty()) gtk_widget_destroy(windows_.begin()->second->window);
    return exit_latch_.code();
}

void GtkShell::start() {
    // Windows are created in the configured order. Any failure ends the process through
    // fatal_stop, so later windows and the set-up step never run.
    for (const auto& options : context_.windows) {
        if (auto made = create_window(options); !made) fatal_stop("Failed to setup app: " + made.error());
    }
    if (setup_.setup) {
        if (auto done = setup_.setup(*this); !done) fatal_stop("Failed to setup app: " + done.error());
    }
}

void GtkShell::fatal_stop(const std::string& message) {
    report(message);
    std::exit(kFatalStopCode);
}

// Main-thread lookup; a missing label answers "window not found: <label>".
ShellResult<WebWindow*> GtkShell::find(const std::string& label) {
    const auto found = windows_.find(label);
    if (found == windows_.end()) return std::unexpected(fmt::format("window not found: {}", label));
    return found->second.get();
}

ShellResult<void> GtkShell::add_window(const WindowOptions& options, bool bridge, NavigationHook navigation) {
    // The label is made valid UTF-8 only for the error text. A duplicate label is refused with the
    // second check.
    if (!valid_window_label(options.label))
        return std::unexpected(fmt::format("window label \"{}\" is not valid", valid_utf8(options.label)));
    if (windows_.contains(options.label))
        return std::unexpected(fmt::format("a window labelled \"{}\" already exists", options.label));
    std::string address = options.url;
    // Page-API windows may load only the program's own pages; external windows load the URL
    // exactly as given.
    if (bridge) {
        auto own = own_page_address(options.url);
        if (!own) return std::unexpected(own.error());
        address = *own;
    }

    auto record = std::make_unique<WebWindow>();
    auto* w = record.get();
    w->shell = this;
    w->label = options.label;
    w->bridge = bridge;
    w->navigation = std::move(navigation);
    w->address = address;

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    w->window = window;
    auto* gtk_window = GTK_WINDOW(window);
    gtk_window_set_title(gtk_window, valid_utf8(options.title).c_str());
    gtk_window_set_decorated(gtk_window, options.decorations);
    gtk_window_set_keep_above(gtk_window, options.always_on_top);
    gtk_window_set_resizable(gtk_window, options.resizable);
    gtk_window_set_skip_taskbar_hint(gtk_window, options.skip_taskbar);
    gtk_window_set_focus_on_map(gtk_window, options.focus);
    if (default_icon_) gtk_window_set_icon(gtk_window, default_icon_);

    // Saved sizes are physical pixels, so they are divided by the monitor scale: 1600x1200 saved
    // at scale 2 becomes an 800x600 default size. A saved size wins over the options, and a
    // missing option width or height falls back to 800 or 600.
    const double scale = monitor_scale();
    const auto restored = window_state_.placement_for(options.label);
    const double width = restored.size ? restored.size->width / scale : options.width.value_or(kDefaultWidth);
    const double height =
        restored.size ? restored.size->height / scale : options.height.value_or(kDefaultHeight);
    gtk_window_set_default_size(gtk_window, logical(width), logical(height));
    // Minimum-size hints are set only when at least one minimum is given, and the missing one
    // becomes 0.
    if (options.min_width || options.min_height) {
        GdkGeometry hints{};
        hints.min_width = logical(options.min_width.value_or(0));
        hints.min_height = logical(options.min_height.value_or(0));
        gtk_window_set_geometry_hints(gtk_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    // A saved position comes first, then an explicit position (only when both x and y are set),
    // then centring.
    if (restored.position) {
        gtk_window_move(gtk_window, logical(restored.position->x / scale),
                        logical(restored.position->y / scale));
    } else if (options.x && options.y) {
        gtk_window_move(gtk_window, logical(*options.x), logical(*options.y));
    } else if (options.center) {
        gtk_window_set_position(gtk_window, GTK_WIN_POS_CENTER);
    }

    if (bridge) {
        w->content = webkit_user_content_manager_new();
        add_script(w->content, page_api_script(options.label));
        if (setup_.opener.intercept_link_clicks) add_script(w->content, link_interception_script());
        // The first existing page-API window in label order provides the related view.
        WebKitWebView* related = nullptr;
        for (const auto& [label, other] : windows_) {
            if (other->bridge) {
                related = other->view;
                break;
            }
        }
        // Related views share one web process; the first takes the shared context itself.
        WebKitWebContext* context = page_context();
        // A related view also takes the automation setting of the view it is related to.
        w->view =
            related
                ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings",
                                               page_settings_, "user-content-manager", w->content, nullptr))
                : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings",
                                               page_settings_, "user-content-manager", w->content,
                                               "is-controlled-by-automation", setup_.automation, nullptr));
        // The view now holds the content manager, so the record's reference is dropped. w->content
        // is still used below to register the message channel.
        g_object_unref(w->content);
    } else {
        // Its own context, not persistent and never related to the views that carry the bridge.
        w->own_context = webkit_web_context_new_ephemeral();
        refuse_downloads(w->own_context);
        WebKitSettings* settings = webkit_settings_new();
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
        w->view = WEBKIT_WEB_VIEW(
            g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", w->own_context, "settings", settings, nullptr));
        g_object_unref(settings);
    }
    // A fixed-size window gets a size request on the view, so it cannot be made smaller than its
    // default size.
    if (!options.resizable) gtk_widget_set_size_request(GTK_WIDGET(w->view), logical(width), logical(height));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(w->view));

    connect_signals(*w);
    // Only page-API windows have a content manager, so only they get the message channel.
    if (w->content) {
        webkit_user_content_manager_register_script_message_handler(w->content,
                                                                    std::string(kBridgeChannel).c_str());
    }

    gtk_widget_show(GTK_WIDGET(w->view));
    // Realizing creates the X window before it is shown, so hidden windows also get a native
    // handle in handles_.
    gtk_widget_realize(window);
    {
        const std::lock_guard lock(handles_mutex_);
        handles_[options.label] = static_cast<platform::Hwnd>(GDK_WINDOW_XID(gtk_widget_get_window(window)));
    }
    // Moving the unique_ptr into the map leaves the record at the same address, so w stays valid.
    windows_.emplace(options.label, std::move(record));
    if (options.visible) gtk_widget_show(window);
    // Take "main" visible and then "settings" hidden. main loads and becomes the leading page,
    // while settings only keeps its address. It loads once main finishes loading, loses its web
    // process or is destroyed. Hidden windows made before any visible one, or after the lead is
    // released, load at once.
    if (bridge && !options.visible && leading_page_) {
        w->waiting_address = address;
    } else {
        // leading_page_chosen_ keeps a later visible window from becoming the lead after the first
        // lead has been released.
        if (bridge && options.visible && !leading_page_chosen_) {
            leading_page_chosen_ = true;
            leading_page_ = options.label;
        }
        load(*w, address);
    }
    return {};
}

void GtkShell::load(WebWindow& window, const std::string& address) {
    webkit_web_view_load_uri(window.view, address.c_str());
    // The first load has started the web process, which has taken what these told it.
    web_process_settings_.clear();
}

void GtkShell::release_waiting_pages(const WebWindow& window) {
    // Only events of the leading page release the others.
    if (leading_page_ != window.label) return;
    leading_page_.reset();
    for (auto& [label, other] : windows_) {
        // exchange empties each waiting address, so every waiting page loads only once.
        if (!other->waiting_address.empty()) load(*other, std::exchange(other->waiting_address, {}));
    }
}

std::vector<std::string> GtkShell::window_labels() {
    // Reads handles_ under its mutex, so any thread may call it.
    const std::lock_guard lock(handles_mutex_);
    std::vector<std::string> labels;
    for (const auto& [label, handle] : handles_) labels.push_back(label);
    return labels;
}

bool GtkShell::has_window(const std::string& label) {
    const std::lock_guard lock(handles_mutex_);
    return handles_.contains(label);
}

ShellResult<platform::Hwnd> GtkShell::native_handle(const std::string& label) {
    const std::lock_guard lock(handles_mutex_);
    const auto found = handles_.find(label);
    if (found == handles_.end()) return std::unexpected(fmt::format("window not found: {}", label));
    return found->second;
}

ShellResult<void> GtkShell::show(const std::string& label) {
    auto w = find(label);
    if (!w) return std::unexpected(w.error());
    gtk_widget_show((*w)->window);
    return {};
}

ShellResult<void> GtkShell::hide(const std::string& label) {
    auto w = find(label);
    if (!w) return std::unexpected(w.error());
    gtk_widget_hide((*w)->window);
    return {};
}

ShellResult<void> GtkShell::unminimize(const std::string& label) {
    auto w = find(label);
    if (!w) return std::unexpected(w.error());
    gtk_window_deiconify(GTK_WINDOW((*w)->window));
    return {};
}

ShellResult<void> GtkShell::set_focus(const std::string& label) {
    auto w = find(label);
    if (!w) return std::unexpected(w.error());
    // Only a visible window is presented, so giving focus never shows a hidden window.
    if (gtk_widget_get_visible((*w)->window)) gtk_window_present(GTK_WINDOW((*w)->window));
    return {};
}

ShellResult<void> GtkShell::close(const std::string& label) {
    auto w = find(label);
    if (!w) return std::unexpected(w.error());
    // Takes the same path as a close from the window manager: page listeners, hiding, or a
    // deferred destroy.
    handle_close_request(**w);
    return {};
}

ShellResult<void> GtkShell::destroy(const std::string& label) {
    auto w = find(label);
    if (!w) return std::unexpected(w.error());
    // Destroys at once, with no close-request handling.
    gtk_widget_destroy((*w)->window);
    return {};
}

ShellResult<void> GtkShell::create_window(const WindowOptions& options) {
    return add_window(options, true, {});
}

ShellResult<void> GtkShell::create_external_window(const WindowOptions& options, NavigationHook navigation) {
    return add_window(options, false, std::move(navigation));
}

ShellResult<void> GtkShell::minimize(const std::string& label) {
    auto w = find(label);
    if (!w) return std::unexpected(w.error());
    gtk_window_iconify(GTK_WINDOW((*w)->window));
    return {};
}

ShellResult<void> GtkShell::toggle_maximize(const std::string& label) {
    auto w = find(label);
    if (!w) return std::unexpected(w.error());
    toggle_maximized(GTK_WINDOW((*w)->window));
    return {};
}

ShellResult<void> GtkShell::center(const std::string& label) {
    auto w = find(label);
    if (!w) return std::unexpected(w.error());
    GtkWidget* widget = (*w)->window;
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkWindow* native = gtk_widget_get_window(widget);
    // The window's own monitor comes first, then the primary monitor, then the first one.
    GdkMonitor* monitor = native ? gdk_display_get_monitor_at_window(display, native) : nullptr;
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return std::unexpected("no monitor to centre the window on");
    GdkRectangle work{};
    gdk_monitor_get_workarea(monitor, &work);
    int width = 0;
    int height = 0;
    // Once the window is mapped, the frame size includes the window manager's decorations; before
    // that, it is GTK's window size.
    if (native && gtk_widget_get_mapped(widget)) {
        GdkRectangle frame{};
        gdk_window_get_frame_extents(native, &frame);
        width = frame.width;
        height = frame.height;
    } else {
        gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
    }
    // A work area at x=0 and 1920 wide with an 800-wide window puts the window at x=560.
    gtk_window_move(GTK_WINDOW(widget), work.x + (work.width - width) / 2,
                    work.y + (work.height - height) / 2);
    return {};
}

ShellResult<void> GtkShell::set_always_on_top(const std::string& label, bool on_top) {
    auto w = find(label);
    if (!w) return std::unexpected(w.error());
    gtk_window_set_keep_above(GTK_WINDOW((*w)->window), on_top);
    return {};
}

ShellResult<bool> GtkShell::is_visible(const std::string& label) {
    auto w = find(label);
    if (!w) return std::unexpected(w.error());
    return static_cast<bool>(gtk_widget_get_visible((*w)->window));
}

ShellResult<PhysicalPosition> GtkShell::outer_position(const std::string& label) {
    auto w = find(label);
    if (!w) return std::unexpected(w.error());
    const int scale = gtk_widget_get_scale_factor((*w)->window);
    const GdkRectangle frame = outer_frame((*w)->window);
    // The logical frame is scaled to physical pixels: x=100 at scale 2 is reported as 200.
    return PhysicalPosition{frame.x * scale, frame.y * scale};
}

ShellResult<PhysicalSize> GtkShell::outer_size(const std::string& label) {
    auto w = find(label);
    if (!w) return std::unexpected(w.error());
    const int scale = gtk_widget_get_scale_factor((*w)->window);
    const GdkRectangle frame = outer_frame((*w)->window);
    return PhysicalSize{static_cast<std::uint32_t>(frame.width * scale),
                        static_cast<std::uint32_t>(frame.height * scale)};
}

ShellResult<double> GtkShell::scale_factor(const std::string& label) {
    auto w = find(label);
    if (!w) return std::unexpected(w.error());
    return static_cast<double>(gtk_widget_get_scale_factor((*w)->window));
}

std::optional<MonitorGeometry> GtkShell::primary_monitor() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return std::nullopt;
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return std::nullopt;
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    // Geometry is reported in physical pixels, with the monitor's integer scale given as a double.
    return MonitorGeometry{area.x * scale, area.y * scale, static_cast<std::uint32_t>(area.width * scale),
                           static_cast<std::uint32_t>(area.height * scale), static_cast<double>(scale)};
}

ShellResult<void> GtkShell::emit(const std::string& event, const nlohmann::json& payload) {
    // Called from another thread, emit posts itself to the main thread and answers only whether
    // the post succeeded.
    if (!on_main_thread()) return run_on_main_thread([this, event, payload] { (void)emit(event, payload); });
    std::vector<WebWindow*> targets;
    for (auto& [label, window] : windows_) targets.push_back(window.get());
    // Every window is offered the event; deliver skips windows without the page API and events
    // with no listener.
    for (auto* window : targets) deliver(*window, event, payload);
    return {};
}

ShellResult<void> GtkShell::run_on_main_thread(std::function<void()> task) {
    if (on_main_thread()) {
        // On the main thread the task runs at once, before this returns.
        task();
        return {};
    }
    if (loop_ended_) return std::unexpected("the event loop has ended");
    // With a null context, GLib queues the task on the default main context at default priority.
    // drop_task frees it afterwards.
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_task,
                               new QueuedTask{anchor_, std::move(task)}, drop_task);
    return {};
}

void GtkShell::request_exit(int code) {
    // The latch lets only the first exit request, whether from the program or the shell, go on;
    // later calls have no effect.
    if (!exit_latch_.claim(code)) return;
    (void)run_on_main_thread([this, code] { act_on_exit_request(code); });
}

void GtkShell::act_on_exit_request(std::optional<int> code) {
    if (run_event_) run_event_(*this, RunEvent{RunEvent::Kind::exit_requested, code});
    // The handler always hears of the request, but gtk_main is told to quit only while it runs.
    if (loop_running_) gtk_main_quit();
}

ShellResult<void> GtkShell::save_window_state() {
    for (auto& [label, window] : windows_) track_state(*window);
    if (auto saved = window_state_.save(); !saved) return std::unexpected(io_text(saved.error()));
    return {};
}

ShellResult<void> GtkShell::open_url(const std::string& url) { return opener_.open(url); }

ShellResult<void> GtkShell::create_tray_icon(TrayIconOptions options) {
    // Only one tray icon may exist.
    if (tray_) return std::unexpected("a tray icon exists already");
    tray_ = std::make_unique<StatusTrayIcon>(*this, std::move(options));
    return {};
}

void GtkShell::listen(const std::string& label, const std::string& event, std::int64_t id) {
    auto w = find(label);
    if (!w) return;
    (*w)->listeners[event].insert(id);
    // Once a page listens for close requests, a later close with no listeners destroys the window
    // instead of hiding it.
    if (event == kCloseRequested) (*w)->hides_for_page = false;
}

void GtkShell::unlisten(const std::string& label, const std::string& event, std::int64_t id) {
    auto w = find(label);
    if (!w) return;
    auto found = (*w)->listeners.find(event);
    if (found == (*w)->listeners.end()) return;
    found->second.erase(id);
    // An emptied set is removed, so deliver and handle_close_request find no entry for the event.
    if (found->second.empty()) (*w)->listeners.erase(found);
}

GtkWidget* GtkShell::automation_view() {
    // Automation gets "main" if it exists, else the first page-API window in label order, else
    // nothing.
    if (auto main = find("main")) return GTK_WIDGET((*main)->view);
    for (auto& [label, window] : windows_) {
        if (window->bridge) return GTK_WIDGET(window->view);
    }
    return nullptr;
}

void GtkShell::handle_message(WebWindow& window, const std::string& message_json) {
    auto call = read_bridge_message(message_json);
    // The id is taken even from a message that could not be read, so the error reply still reaches
    // the waiting call.
    const nlohmann::json id = call ? call->id : bridge_message_id(message_json);
    auto responder = std::make_shared<BridgeResponder>(anchor_, window.label, id.dump());
    const char* uri = webkit_web_view_get_uri(window.view);
    // The view's current address must be of our scheme, so a page-API window that has navigated
    // elsewhere cannot call.
    if (!window.bridge || !uri || !is_own_scheme(uri)) {
        responder->respond(std::unexpected("calls are accepted only from the program's own pages"));
        return;
    }
    if (!call) {
        responder->respond(std::unexpected(call.error()));
        return;
    }
    const std::string label = window.label;
    // Service commands are answered here by the router; a payload that is not JSON reaches the
    // router as null.
    if (is_service_command(call->command)) {
        const auto* args = std::get_if<nlohmann::json>(&call->payload);
        responder->respond(
            router_.handle(call->command, args ? *args : nlohmann::json(nullptr), label, call->unreadable));
        return;
    }
    const std::string command = call->command;
    InvokeRequest request{std::move(call->command), std::move(call->payload), label, responder,
                          std::move(call->unreadable)};
    // Otherwise the app's invoke handler gets the request with the shared responder. If there is
    // no handler or it declines, the reply is "command not found", and a responder it keeps
    // replies later or errors when dropped.
    const bool handled = setup_.invoke_handler && setup_.invoke_handler(std::move(request));
    if (!handled) responder->respond(std::unexpected(command_not_found_text(command)));
}

void GtkShell::deliver_reply(const std::string& label, const std::string& call_id,
                             const std::string& envelope) {
    auto w = find(label);
    // A reply is dropped when the window is gone, has no page API, or its page has gone.
    if (!w || !(*w)->bridge || (*w)->page_gone) return;
    const char* uri = webkit_web_view_get_uri((*w)->view);
    // The reply is also dropped when the view has navigated off the program's own pages.
    if (!uri || !is_own_scheme(uri)) return;
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
    // id and reply reach the page function as named string arguments, so no script text is built
    // from them.
    g_variant_builder_add(&arguments, "{sv}", "id", g_variant_new_string(valid_utf8(call_id).c_str()));
    g_variant_builder_add(&arguments, "{sv}", "reply", g_variant_new_string(envelope.c_str()));
    webkit_web_view_call_async_javascript_function(
        (*w)->view, kDeliverReplyBody.data(), static_cast<gssize>(kDeliverReplyBody.size()),
        g_variant_builder_end(&arguments), nullptr, nullptr, nullptr, nullptr, nullptr);
}

void GtkShell::handle_close_request(WebWindow& window) {
    const auto found = window.listeners.find(std::string(kCloseRequested));
    // A page listening for close requests decides for itself, and the window stays.
    if (found != window.listeners.end() && !found->second.empty()) {
        deliver(window, std::string(kCloseRequested), nullptr);
        return;
    }
    if (window.hides_for_page) {
        gtk_widget_hide(window.window);
        return;
    }
    // Destroyed once the current callback (perhaps the page's own call) has finished.
    struct Pending {
        GtkShell* shell;
        std::string label;
        WebWindow* window;
    };
    // The destroy runs as an idle task. It acts only if the label still maps to the same record,
    // so a window remade under the label in the meantime is left alone.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* pending = static_cast<Pending*>(data);
            auto w = pending->shell->find(pending->label);
            if (w && *w == pending->window) gtk_widget_destroy((*w)->window);
            return G_SOURCE_REMOVE;
        },
        new Pending{this, window.label, &window}, [](gpointer data) { delete static_cast<Pending*>(data); });
}

void GtkShell::handle_destroyed(WebWindow& window) {
    // A window taken off the screen again no longer knows where it was, and its last record stands; one
    // never shown still has the size and place it was made with.
    if (gtk_widget_get_mapped(window.window) || !window.shown_once || !window_state_.record_of(window.label))
        track_state(window);
    disconnect_signals(window);
    {
        const std::lock_guard lock(handles_mutex_);
        handles_.erase(window.label);
    }
    release_waiting_pages(window);
    // Kept before erase, because erasing frees the record that holds it.
    WebKitWebContext* own_context = window.own_context;
    windows_.erase(window.label);
    if (own_context) g_object_unref(own_context);
    // When the last window goes while the loop runs, the shell asks to exit on its own account.
    if (windows_.empty() && loop_running_) request_own_exit();
}

void GtkShell::request_own_exit() {
    // The empty code marks the request as the shell's own; the latch still lets only the first
    // request act.
    if (!exit_latch_.claim(std::nullopt)) return;
    (void)run_on_main_thread([this] { act_on_exit_request(std::nullopt); });
}

void GtkShell::track_state(WebWindow& window) {
    auto* gtk_window = GTK_WINDOW(window.window);
    const int scale = gtk_widget_get_scale_factor(window.window);
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    gtk_window_get_size(gtk_window, &width, &height);
    gtk_window_get_position(gtk_window, &x, &y);
    WindowStateRecord record;
    // Stored in physical pixels, with negative sizes clamped to 0: a 400x300 window at (10,20)
    // with scale 2 is saved as 800x600 at (20,40).
    record.width = static_cast<std::uint32_t>(std::max(width, 0) * scale);
    record.height = static_cast<std::uint32_t>(std::max(height, 0) * scale);
    record.x = x * scale;
    record.y = y * scale;
    record.maximized = gtk_window_is_maximized(gtk_window);
    // A maximized window saves the last unmaximized position kept by handle_geometry, so it can be
    // restored there later.
    record.prev_x = record.maximized ? window.unmaximized_position.x : record.x;
    record.prev_y = record.maximized ? window.unmaximized_position.y : record.y;
    record.visible = gtk_widget_get_visible(window.window);
    record.decorated = gtk_window_get_decorated(gtk_window);
    GdkWindow* native = gtk_widget_get_window(window.window);
    record.fullscreen = native && (gdk_window_get_state(native) & GDK_WINDOW_STATE_FULLSCREEN);
    window_state_.track(window.label, record);
}

void GtkShell::handle_geometry(WebWindow& window) {
    const auto position = outer_position(window.label);
    const auto size = outer_size(window.label);
    if (!position || !size) return;
    // Updated only while the window is not maximized, so the position from before maximizing is
    // kept.
    if (!gtk_window_is_maximized(GTK_WINDOW(window.window))) window.unmaximized_position = *position;
    const bool moved = window.last_position != *position;
    const bool resized = window.last_size != *size;
    window.last_position = *position;
    window.last_size = *size;
    track_state(window);
    // Events go out only for a real change, since the last position and size are compared first.
    if (moved) deliver(window, std::string(kMoved), {{"x", position->x}, {"y", position->y}});
    if (resized) deliver(window, std::string(kResized), {{"width", size->width}, {"height", size->height}});
}

void GtkShell::handle_focus(WebWindow& window, bool focused) {
    deliver(window, std::string(kFocusChanged), focused);
}

void GtkShell::handle_page_load_started(WebWindow& window) {
    // The new page registers its own listeners, so those of the page before are dropped.
    window.listeners.clear();
    window.page_gone = false;
}

void GtkShell::handle_page_loaded(WebWindow& window) { release_waiting_pages(window); }

void GtkShell::handle_web_process_ended(WebWindow& window, WebProcessEnd end) {
    // Hidden pages waiting on this page are released, so they do not wait for a page whose process
    // has ended.
    release_waiting_pages(window);
    recovery_->ended(window, end);
}

void GtkShell::load_gone_pages() {
    std::vector<WebWindow*> shown;
    std::vector<WebWindow*> hidden;
    for (auto& [label, window] : windows_) {
        // Only page-API windows whose page has gone are reloaded, and those already waiting are
        // skipped.
        if (!window->bridge || !window->page_gone || !window->waiting_address.empty()) continue;
        (gtk_widget_get_visible(window->window) ? shown : hidden).push_back(window.get());
    }
    // As at a start, the hidden pages wait for the first shown one.
    if (!shown.empty() && !leading_page_) leading_page_ = shown.front()->label;
    for (auto* window : shown) load(*window, window->address);
    for (auto* window : hidden) {
        // Hidden pages wait while there is a leading page and load at once when there is none.
        if (leading_page_) {
            window->waiting_address = window->address;
        } else {
            load(*window, window->address);
        }
    }
}

void GtkShell::log(std::string_view level, std::string_view message) {
    // Uses the set-up's logger when one is given, otherwise standard error.
    if (setup_.log) {
        setup_.log(level, message);
    } else {
        report(fmt::format("[{}] {}", level, message));
    }
}

void GtkShell::deliver(WebWindow& window, const std::string& event, const nlohmann::json& payload) {
    // Only page-API windows with a listener for the event receive it.
    if (!window.bridge) return;
    const auto found = window.listeners.find(event);
    if (found == window.listeners.end() || found->second.empty()) return;
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&arguments, "{sv}", "event", g_variant_new_string(valid_utf8(event).c_str()));
    // The replace handler turns invalid UTF-8 in strings into replacement characters instead of
    // throwing.
    const auto text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    g_variant_builder_add(&arguments, "{sv}", "payload", g_variant_new_string(text.c_str()));
    webkit_web_view_call_async_javascript_function(
        window.view, kDeliverEventBody.data(), static_cast<gssize>(kDeliverEventBody.size()),
        g_variant_builder_end(&arguments), nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace nivolet::shell::gtk
