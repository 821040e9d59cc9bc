// The floor the program's start-up and memory are measured against: the smallest shell of the same engine
// with the program's settings. One shared web context with a persistent data folder, one web process for
// all views (related views), not composited, our scheme serving one small page. The first view's window
// is shown, the others stay hidden, as the program's configured windows do.
//
//   nivolet_reference_shell [--views N] [--automation] [--poll]
//
// --automation lets WebKit's WebDriver drive it, as the program's own switch does, so that both are timed
// by the same page clock. --poll gives every view the program's bridge and has its page ask for a window
// list every 1200 ms, answered with a fixed list of 20 windows: the engine's own cost of an idle bar's poll.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kScheme = "nivolet";
constexpr std::string_view kPage =
    "<!doctype html><html lang=\"ko\"><head><meta charset=\"utf-8\"><title>Reference</title></head>"
    "<body>참조 페이지</body></html>";
constexpr int kMaxViews = 16;

constexpr std::string_view kPollChannel = "reference";
constexpr std::string_view kPollScript = R"js((() => {
  const channel = window.webkit.messageHandlers.reference;
  let id = 0;
  setInterval(async () => {
    id += 1;
    const reply = JSON.parse(await channel.postMessage({ id, cmd: "list_windows", args: {} }));
    if (!Array.isArray(reply.ok)) throw new Error("no list");
  }, 1200);
})();)js";
constexpr int kListedWindows = 20;

struct WindowSize {
    int width;
    int height;
};
// The sizes of the program's configured windows; views beyond them take the last.
constexpr WindowSize kSizes[] = {{900, 36}, {720, 640}, {480, 460}};

struct Options {
    int views = 1;
    bool automation = false;
    bool poll = false;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--automation") {
            options.automation = true;
        } else if (arg == "--poll") {
            options.poll = true;
        } else if (arg == "--views" && i + 1 < argc) {
            options.views = std::atoi(argv[++i]);
        } else {
            return false;
        }
    }
    return options.views >= 1 && options.views <= kMaxViews;
}

std::string folder(const char* variable, const char* fallback_below_home, const char* leaf) {
    const char* base = std::getenv(variable);
    std::string path = base && *base ? base : std::string(g_get_home_dir()) + fallback_below_home;
    return path + "/nivolet-reference/" + leaf;
}

void serve_page(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream = g_memory_input_stream_new_from_data(kPage.data(), kPage.size(), nullptr);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(kPage.size()));
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, "text/html; charset=utf-8");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

struct Shell {
    WebKitWebContext* context = nullptr;
    WebKitSettings* settings = nullptr;
    std::vector<WebKitWebView*> views;
    int loaded = 0;
    std::string list_reply;
};

// The reply envelope of a window list as the program sends it, for windows of a desktop like the
// benchmark's.
std::string window_list_reply() {
    std::string text = "{\"ok\":[";
    for (int i = 0; i < kListedWindows; ++i) {
        if (i > 0) text += ",";
        const int hwnd = 0x1e00001 + i * 0x200000;
        text += "{\"hwnd\":" + std::to_string(hwnd) +
                ",\"path\":\"/usr/bin/xlogo\",\"pid\":" + std::to_string(30000 + i) +
                ",\"process\":\"xlogo\",\"title\":\"xlogo\"}";
    }
    return text + "]}";
}

// Answered in the message's own script context, as the program answers: the engine takes no other.
gboolean answer_poll(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                     gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    JSCValue* value = jsc_value_new_string(jsc_value_get_context(message), shell->list_reply.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    return TRUE;
}

// A content manager of its own per view, as the program gives each of its pages.
WebKitUserContentManager* polling_content(Shell& shell) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* script =
        webkit_user_script_new(std::string(kPollScript).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    const std::string channel(kPollChannel);
    g_signal_connect(content, ("script-message-with-reply-received::" + channel).c_str(),
                     G_CALLBACK(answer_poll), &shell);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, channel.c_str(), nullptr);
    return content;
}

// "loaded N" on the standard output as the N-th view has finished loading its page.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer shell) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    std::printf("loaded %d\n", ++static_cast<Shell*>(shell)->loaded);
    std::fflush(stdout);
}

WebKitWebView* first_view(WebKitAutomationSession*, gpointer shell) {
    return static_cast<Shell*>(shell)->views.front();
}

void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer shell) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Reference");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(first_view), shell);
}

void make_context(Shell& shell, bool automation) {
    const std::string data = folder("XDG_CONFIG_HOME", "/.config", "webview");
    const std::string cache = folder("XDG_CACHE_HOME", "/.cache", "webview-cache");
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    shell.context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    webkit_web_context_set_cache_model(shell.context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    const std::string scheme(kScheme);
    webkit_web_context_register_uri_scheme(shell.context, scheme.c_str(), serve_page, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(shell.context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    if (automation) {
        webkit_web_context_set_automation_allowed(shell.context, TRUE);
        g_signal_connect(shell.context, "automation-started", G_CALLBACK(automation_started), &shell);
    }
    shell.settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(shell.settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_javascript_can_open_windows_automatically(shell.settings, FALSE);
    webkit_settings_set_enable_developer_extras(shell.settings, FALSE);
}

void on_view_close(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

void add_view(Shell& shell, int index, const Options& options) {
    WebKitUserContentManager* content = options.poll ? polling_content(shell) : nullptr;
    WebKitWebView* view =
        shell.views.empty()
            ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.context, "settings",
                                           shell.settings, "is-controlled-by-automation", options.automation,
                                           content ? "user-content-manager" : nullptr, content, nullptr))
            : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", shell.views.front(),
                                           "settings", shell.settings,
                                           content ? "user-content-manager" : nullptr, content, nullptr));
    if (content) g_object_unref(content);
    shell.views.push_back(view);
    const WindowSize size = kSizes[std::min<std::size_t>(index, std::size(kSizes) - 1)];
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), size.width, size.height);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(view, "close", G_CALLBACK(on_view_close), window);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &shell);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show(GTK_WIDGET(view));
    gtk_widget_realize(window);
    if (index == 0) gtk_widget_show(window);
    webkit_web_view_load_uri(view, (std::string(kScheme) + "://localhost/index.html").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--views 1..%d] [--automation] [--poll]\n", argv[0], kMaxViews);
        return 2;
    }
    gdk_set_allowed_backends("x11");
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "cannot open display\n");
        return 1;
    }
    Shell shell;
    make_context(shell, options.automation);
    if (options.poll) shell.list_reply = window_list_reply();
    g_unix_signal_add(
        SIGTERM,
        [](gpointer) -> gboolean {
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        nullptr);
    for (int i = 0; i < options.views; ++i) add_view(shell, i, options);
    gtk_main();
    return 0;
}
