// The GTK shell itself on a real display (this executable runs under Xvfb): windows, our scheme, the
// bridge, windows without bridge, close requests, exit requests and the window state saved at exit.
#include "shell/gtk/gtk_shell.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "config/capability.h"
#include "config/windows.h"
#include "lib/app/window_state_settings.h"
#include "shell/window_state.h"
#include "support/file_bytes.h"
#include "support/linux/loopback_service.h"
#include "support/native_files.h"
#include "support/temp_folder.h"

namespace nivolet::config {
std::span<const Asset> fixture_assets();
}  // namespace nivolet::config

namespace nivolet::shell::gtk {
namespace {

using nlohmann::json;

// Ends a run that would otherwise never end, so a broken case fails instead of hanging.
constexpr guint kGuardSeconds = 30;
// For a run that keeps the pages busy for many seconds on a quiet machine.
constexpr guint kLongGuardSeconds = 180;
constexpr int kGuardCode = 99;
constexpr guint kPollMilliseconds = 50;

struct Call {
    std::string command;
    std::string label;
    json args;
};

struct Logged {
    std::string level;
    std::string message;
};

WindowOptions page_window(std::string label, std::string url, bool visible = true) {
    WindowOptions options;
    options.label = std::move(label);
    options.url = std::move(url);
    options.title = "fixture " + options.label;
    options.width = 320;
    options.height = 200;
    options.visible = visible;
    return options;
}

class GtkShellTest : public ::testing::Test {
public:
    // Builds the shell on the fixture pages; `on_call` sees every command call that is not a service.
    void build(std::vector<WindowOptions> windows, SetupStep setup) {
        config::AppContext context;
        context.windows = std::move(windows);
        context.capability = config::default_capability();
        context.assets = config::AssetProvider(config::fixture_assets());
        ShellSetup shell_setup;
        shell_setup.data_dir = data_dir();
        shell_setup.window_state = app::startup_window_state_settings();
        shell_setup.setup = std::move(setup);
        shell_setup.log = [this](std::string_view level, std::string_view message) {
            logged.push_back({std::string(level), std::string(message)});
            if (on_log) on_log(logged.back());
        };
        shell_setup.invoke_handler = [this](InvokeRequest request) {
            if (!request.command.starts_with("fixture_")) return false;
            const auto* args = std::get_if<json>(&request.payload);
            if (request.command == "fixture_echo_after" && args) {
                // Answered from another thread once the time asked for has passed, as a download is.
                const auto after = std::chrono::milliseconds(args->value("after_ms", 0));
                later.push_back(std::async(std::launch::async, [responder = request.responder, after,
                                                                text = args->value("text", "")] {
                    std::this_thread::sleep_for(after);
                    responder->respond(nlohmann::ordered_json{{"text", text}});
                }));
                return true;
            }
            const auto answer = request.command.starts_with("fixture_echo") && args
                                    ? nlohmann::ordered_json::parse(args->dump())
                                    : nlohmann::ordered_json(nullptr);
            if (request.command == "fixture_echo_later") {
                // Answered from another thread, as the program's slow commands are.
                later.push_back(std::async(std::launch::async, [responder = request.responder, answer] {
                    responder->respond(answer);
                }));
                return true;
            }
            request.responder->respond(answer);
            if (request.command.starts_with("fixture_echo")) return true;
            calls.push_back({request.command, request.window_label, args ? *args : json()});
            if (on_call) on_call(calls.back());
            return true;
        };
        auto built = GtkShell::build(std::move(context), std::move(shell_setup), testing::native_files());
        ASSERT_TRUE(built.has_value()) << built.error();
        shell = std::move(*built);
    }

    // The program's own windows with the state file holding `saved`, each on a fixture page that reports
    // when it has loaded.
    void build_configured(const WindowStates& saved) {
        std::filesystem::create_directories(data_dir());
        ASSERT_TRUE(testing::native_files().write_file(data_dir() / ".window-state.json",
                                                       write_window_states(saved)));
        auto windows = config::configured_windows();
        for (auto& window : windows) window.url = "index.html";
        build(windows, {});
    }

    // Ends the run with `code` once `reached` holds, looked at every little while on the main loop.
    void exit_once(std::function<bool()> reached, int code) {
        exit_condition = std::move(reached);
        exit_code = code;
        poll = g_timeout_add(
            kPollMilliseconds,
            [](gpointer self) -> gboolean {
                auto* test = static_cast<GtkShellTest*>(self);
                if (!test->exit_condition()) return G_SOURCE_CONTINUE;
                test->poll = 0;
                test->shell->request_exit(test->exit_code);
                return G_SOURCE_REMOVE;
            },
            this);
    }

    int run() {
        const guint guard = g_timeout_add_seconds(
            guard_seconds,
            [](gpointer self) -> gboolean {
                auto* test = static_cast<GtkShellTest*>(self);
                test->guarded = true;
                test->shell->request_exit(kGuardCode);
                return G_SOURCE_REMOVE;
            },
            this);
        const int code = shell->run([this](Shell& app, const RunEvent& event) {
            events.push_back(event);
            if (event.kind == RunEvent::Kind::exit_requested) labels_at_exit_request = app.window_labels();
        });
        if (!guarded) g_source_remove(guard);
        if (poll) g_source_remove(poll);
        poll = 0;
        EXPECT_FALSE(guarded) << "the run did not end by itself";
        return code;
    }

    std::vector<const Call*> calls_of(const std::string& command) const {
        std::vector<const Call*> found;
        for (const auto& call : calls) {
            if (call.command == command) found.push_back(&call);
        }
        return found;
    }

    std::filesystem::path data_dir() const { return temp.path() / "data"; }

    testing::TempFolder temp;
    std::unique_ptr<GtkShell> shell;
    std::vector<Call> calls;
    std::vector<std::future<void>> later;
    std::function<void(const Call&)> on_call;
    std::vector<Logged> logged;
    std::function<void(const Logged&)> on_log;
    std::function<bool()> exit_condition;
    int exit_code = 0;
    guint poll = 0;
    std::vector<RunEvent> events;
    std::vector<std::string> labels_at_end;
    std::vector<std::string> labels_at_exit_request;
    bool guarded = false;
    guint guard_seconds = kGuardSeconds;
};

TEST_F(GtkShellTest, OurPagesLoadTheirModulesThroughTheSchemeAndCarryTheBridge) {
    build({page_window("main", "index.html"), page_window("hidden", "/index.html", false)}, {});
    on_call = [this](const Call&) {
        if (calls_of("fixture_report").size() == 2) shell->request_exit(0);
    };
    EXPECT_EQ(run(), 0);
    const auto reports = calls_of("fixture_report");
    ASSERT_EQ(reports.size(), 2u);
    std::set<std::string> labels;
    for (const auto* report : reports) {
        labels.insert(report->label);
        EXPECT_EQ(report->args["label"], report->label);
        EXPECT_EQ(report->args["answer"], "\xea\xb0\x80 42");
        EXPECT_EQ(report->args["bridge"], "object");
        EXPECT_EQ(report->args["href"], "nivolet://localhost/index.html");
    }
    EXPECT_EQ(labels, (std::set<std::string>{"hidden", "main"}));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, RunEvent::Kind::exit_requested);
    EXPECT_EQ(events[0].code, 0);
    EXPECT_EQ(events[1].kind, RunEvent::Kind::exit);
}

// The clock the pages report on counts whole milliseconds at best.
constexpr double kPageClockResolutionMs = 1.0;

// Our pages share one web process: the pages of windows created hidden begin loading only once the page
// shown first has loaded, so that pages nobody sees yet do not keep it back.
TEST_F(GtkShellTest, PagesOfHiddenWindowsBeginLoadingOnceTheShownPageHasLoaded) {
    build({page_window("main", "timed.html"), page_window("settings", "timed.html", false),
           page_window("update", "timed.html", false)},
          {});
    on_call = [this](const Call&) {
        if (calls_of("fixture_timing").size() == 3) shell->request_exit(0);
    };
    EXPECT_EQ(run(), 0);
    std::map<std::string, json> timing;
    for (const auto* call : calls_of("fixture_timing")) timing[call->label] = call->args;
    ASSERT_EQ(timing.size(), 3u);
    const double shown_loaded = timing["main"]["loaded"].get<double>();
    for (const char* hidden : {"settings", "update"}) {
        EXPECT_GE(timing[hidden]["started"].get<double>() + kPageClockResolutionMs, shown_loaded) << hidden;
    }
}

// A shown window that goes before its page has loaded keeps no hidden window's page back.
TEST_F(GtkShellTest, HiddenPagesStillLoadWhenTheShownWindowGoesFirst) {
    build({page_window("main", "timed.html"), page_window("settings", "timed.html", false)},
          [](Shell& app) { return app.destroy("main"); });
    on_call = [this](const Call& call) {
        if (call.command == "fixture_timing" && call.label == "settings") shell->request_exit(0);
    };
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(calls_of("fixture_timing").size(), 1u);
    EXPECT_EQ(calls_of("fixture_timing").front()->label, "settings");
}

struct WebProcess {
    pid_t pid = 0;
    unsigned long long started = 0;  // in clock ticks after the system's start
};

// The web processes this process started, the first started first.
std::vector<WebProcess> web_processes() {
    std::vector<WebProcess> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto stat = testing::file_bytes(entry.path() / "stat");
        if (!stat) continue;
        const auto name_end = stat->rfind(')');
        if (name_end == std::string::npos || stat->find("(WebKitWebProces)") == std::string::npos) continue;
        // After the name: state, parent, then 18 more fields up to the start time.
        std::istringstream fields(stat->substr(name_end + 2));
        std::string state;
        long parent = 0;
        fields >> state >> parent;
        std::string skipped;
        for (int field = 0; field < 17; ++field) fields >> skipped;
        unsigned long long started = 0;
        fields >> started;
        if (parent == static_cast<long>(getpid()))
            found.push_back({static_cast<pid_t>(std::stol(name)), started});
    }
    std::sort(found.begin(), found.end(),
              [](const WebProcess& a, const WebProcess& b) { return a.started < b.started; });
    return found;
}

// The environment of the web process this process started, read while it runs.
std::optional<std::string> web_process_environment() {
    const auto processes = web_processes();
    if (processes.empty()) return std::nullopt;
    return testing::file_bytes(std::filesystem::path("/proc") / std::to_string(processes.front().pid) /
                               "environ");
}

// Nothing is composited, so the program's own process loads no GL driver; the pages' scripts are never
// compiled, only interpreted by the engine, and the web process allocates with the system's allocator;
// what the shell set for that in the environment reaches the web process and is gone again from its own
// before it starts anything.
TEST_F(GtkShellTest, TheProgramsOwnProcessOpensNoGlDisplayAndLeavesTheEnvironmentAsItWas) {
    build({page_window("main", "index.html"), page_window("hidden", "/index.html", false)}, {});
    std::optional<std::string> web_environment;
    on_call = [this, &web_environment](const Call&) {
        if (calls_of("fixture_report").size() < 2) return;
        web_environment = web_process_environment();
        shell->request_exit(0);
    };
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(calls_of("fixture_report").size(), 2u);
    ASSERT_TRUE(web_environment.has_value());
    for (const char* setting : {"JSC_useJIT=false", "Malloc=1"})
        EXPECT_NE(web_environment->find(std::string(setting) + '\0'), std::string::npos) << setting;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        for (const char* driver : {"libLLVM", "_dri.so", "libgallium", "libEGL_mesa", "libGLX_mesa"})
            EXPECT_EQ(line.find(driver), std::string::npos) << line;
    }
    EXPECT_EQ(std::getenv("GDK_GL"), nullptr);
    EXPECT_EQ(std::getenv("WEBKIT_WEB_RENDER_DEVICE_FILE"), nullptr);
    EXPECT_EQ(std::getenv("JSC_useJIT"), nullptr);
    EXPECT_EQ(std::getenv("Malloc"), nullptr);
}

// Three pages in one web process keep calling the back end, answered at once and from other threads alike.
// Answers made in a script context other than the one the engine made the message in corrupted the
// program's heap within seconds of such traffic (and within minutes of three idle bars).
TEST_F(GtkShellTest, ThreePagesKeepCallingAndGetEveryAnswerAsSentWhileTheProgramLives) {
    build({page_window("main", "calls.html"), page_window("settings", "calls.html", false),
           page_window("update", "calls.html", false)},
          {});
    guard_seconds = kLongGuardSeconds;
    on_call = [this](const Call&) {
        if (calls_of("fixture_calls_done").size() == 3) shell->request_exit(0);
    };
    EXPECT_EQ(run(), 0);
    const auto done = calls_of("fixture_calls_done");
    ASSERT_EQ(done.size(), 3u);
    for (const auto* report : done) {
        EXPECT_GT(report->args["rounds"], 0) << report->label;
        EXPECT_EQ(report->args["answered"], report->args["rounds"]) << report->label;
        EXPECT_EQ(report->args["wrong"], 0) << report->label;
    }
}

// A reply made long after its call, once the engine has let its script context for messages go unused,
// reaches the page through a call the engine makes into the page: the message itself is never answered,
// so nothing of the context it came in is kept for the reply.
TEST_F(GtkShellTest, ALateReplyReachesThePageThroughACallIntoItNotThroughTheMessage) {
    build({page_window("main", "late.html")}, {});
    guard_seconds = kLongGuardSeconds;
    on_call = [this](const Call& call) {
        if (call.command == "fixture_late_done") shell->request_exit(0);
    };
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(calls_of("fixture_late_done").size(), 1u);
    EXPECT_EQ(calls_of("fixture_late_done")[0]->args,
              json({{"posted", "no reply"}, {"between", "between"}, {"late", "late"}, {"after", "after"}}));
    // A message the page API did not make is read all the same.
    EXPECT_EQ(calls_of("fixture_probe").size(), 1u);
}

// All our pages share one web process. When it ends, each window's end is logged, the pages load again
// as at a start (the hidden one stays hidden), and a close request that comes while the settings-like
// page is gone hides its window, as the page would; once the page is back it takes the request itself.
TEST_F(GtkShellTest, ThePagesLoadAgainWhenTheirWebProcessEndsAndTheLogSaysSo) {
    build({page_window("main", "index.html"), page_window("settings", "closing.html"),
           page_window("update", "index.html", false)},
          {});
    bool killed = false;
    bool closed_while_gone = false;
    std::optional<bool> visible_while_gone;
    bool closed_once_back = false;
    std::optional<bool> update_visible;
    on_log = [&](const Logged& line) {
        if (closed_while_gone || line.message.find("window=settings") == std::string::npos) return;
        closed_while_gone = true;
        EXPECT_TRUE(shell->close("settings").has_value());
        visible_while_gone = shell->is_visible("settings").value_or(true);
    };
    on_call = [&](const Call& call) {
        const auto reports = calls_of("fixture_report").size();
        const auto listening = calls_of("fixture_listening").size();
        if (!killed && reports == 2 && listening == 1) {
            killed = true;
            const auto processes = web_processes();
            ASSERT_EQ(processes.size(), 1u);
            ASSERT_EQ(::kill(processes.front().pid, SIGKILL), 0);
        }
        if (killed && reports == 4 && listening == 2 && !closed_once_back) {
            closed_once_back = true;
            update_visible = shell->is_visible("update").value_or(true);
            EXPECT_TRUE(shell->close("settings").has_value());
        }
        if (call.command == "fixture_close_requested") shell->request_exit(0);
    };
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(closed_while_gone);
    EXPECT_EQ(visible_while_gone, false);
    EXPECT_EQ(update_visible, false);
    EXPECT_EQ(calls_of("fixture_close_requested").size(), 1u);
    EXPECT_EQ(labels_at_exit_request, (std::vector<std::string>{"main", "settings", "update"}));
    std::multiset<std::string> reported;
    for (const auto* report : calls_of("fixture_report")) reported.insert(report->label);
    EXPECT_EQ(reported, (std::multiset<std::string>{"main", "main", "update", "update"}));
    std::set<std::string> lines;
    for (const auto& line : logged) {
        EXPECT_EQ(line.level, "ERROR") << line.message;
        lines.insert(line.message);
    }
    EXPECT_EQ(lines, (std::set<std::string>{
                         "web process ended window=main reason=crashed: its page loads again",
                         "web process ended window=settings reason=crashed: its page loads again",
                         "web process ended window=update reason=crashed: its page loads again"}));
}

// The banner has a web process of its own; when it ends, the banner closes and our pages go on.
TEST_F(GtkShellTest, TheBannersWebProcessEndingClosesTheBanner) {
    testing::LoopbackService site(testing::LoopbackService::Scheme::http);
    site.route("/banner", testing::ScriptedReply::answer(200, "<!doctype html><p>banner</p>", "text/html"));
    build({page_window("main", "index.html")}, [&](Shell& app) -> ShellResult<void> {
        WindowOptions banner;
        banner.label = "ad_banner";
        banner.url = site.origin() + "/banner";
        return app.create_external_window(banner, [](const std::string&) { return true; });
    });
    bool killed = false;
    exit_once(
        [&] {
            if (!killed) {
                const auto processes = web_processes();
                if (calls_of("fixture_report").empty() || site.requests().empty() || processes.size() < 2)
                    return false;
                killed = ::kill(processes.back().pid, SIGKILL) == 0;
                return false;
            }
            return !shell->has_window("ad_banner");
        },
        0);
    EXPECT_EQ(run(), 0);
    ASSERT_TRUE(killed);
    EXPECT_EQ(labels_at_exit_request, std::vector<std::string>{"main"});
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].level, "ERROR");
    EXPECT_EQ(logged[0].message, "web process ended window=ad_banner reason=crashed: the window closes");
}

TEST_F(GtkShellTest, AWindowWithoutBridgeSeesNoPageApiAndItsNavigationsGoThroughItsHook) {
    testing::LoopbackService site(testing::LoopbackService::Scheme::http);
    site.route("/banner", testing::ScriptedReply::answer(200, R"(<!doctype html><script>
        localStorage.setItem("banner", "kept?");
        const seen = { api: typeof window.__NIVOLET__, bridge: typeof (window.webkit && window.webkit.messageHandlers
                       && window.webkit.messageHandlers.nivolet) };
        location.href = "probe://report?" + encodeURIComponent(JSON.stringify(seen));
        </script>)",
                                                         "text/html"));
    std::vector<std::string> navigations;
    build({page_window("main", "index.html")}, [&](Shell& app) -> ShellResult<void> {
        WindowOptions banner;
        banner.label = "ad_banner";
        banner.url = site.origin() + "/banner";
        banner.width = 300;
        banner.height = 250;
        banner.decorations = false;
        banner.resizable = false;
        banner.skip_taskbar = true;
        return app.create_external_window(banner, [&](const std::string& url) {
            navigations.push_back(url);
            if (!url.starts_with("probe:")) return true;
            shell->request_exit(3);
            return false;
        });
    });
    EXPECT_EQ(run(), 3);
    ASSERT_EQ(navigations.size(), 2u);
    EXPECT_EQ(navigations[0], site.origin() + "/banner");
    ASSERT_TRUE(navigations[1].starts_with("probe://report?"));
    char* decoded =
        g_uri_unescape_string(navigations[1].substr(std::string("probe://report?").size()).c_str(), nullptr);
    const auto seen = json::parse(decoded);
    g_free(decoded);
    EXPECT_EQ(seen, json({{"api", "undefined"}, {"bridge", "undefined"}}));
    // Its storage lives only in memory: nothing of the banner's origin reaches the data folder.
    shell.reset();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data_dir())) {
        EXPECT_EQ(entry.path().string().find("127.0.0.1"), std::string::npos) << entry.path();
    }
}

TEST_F(GtkShellTest, ANavigationHookMayDestroyItsOwnWindow) {
    testing::LoopbackService site(testing::LoopbackService::Scheme::http);
    site.route("/closing",
               testing::ScriptedReply::answer(
                   200, R"(<!doctype html><script>location.href = "probe://close";</script>)", "text/html"));
    build({page_window("main", "index.html")}, [&](Shell& app) -> ShellResult<void> {
        WindowOptions banner;
        banner.label = "ad_banner";
        banner.url = site.origin() + "/closing";
        return app.create_external_window(banner, [&app](const std::string& url) {
            if (!url.starts_with("probe:")) return true;
            EXPECT_TRUE(app.destroy("ad_banner").has_value());
            app.request_exit(6);
            return false;
        });
    });
    EXPECT_EQ(run(), 6);
    EXPECT_EQ(labels_at_exit_request, std::vector<std::string>{"main"});
}

constexpr int kBannerWidth = 300;
constexpr int kBannerHeight = 250;

// A hook that acts as the banner's does: a click-through is handed on and its window closed. Whether the
// page goes there by script, by a same-window link clicked with the pointer or by a redirect, the hook
// decides before the engine requests it, so the service never sees the click-through from the banner.
TEST_F(GtkShellTest, TheHookDecidesEveryNavigationBeforeItsRequestLeaves) {
    testing::LoopbackService site(testing::LoopbackService::Scheme::http);
    const auto page = [](const std::string& html) {
        return testing::ScriptedReply::answer(200, html, "text/html");
    };
    site.route("/scripted", page(R"(<!doctype html><iframe src="/frame"></iframe>
        <script>addEventListener("load", () => { location.href = "/ads/click/scripted"; });</script>)"));
    site.route("/frame", page("<!doctype html><p>a frame of the page</p>"));
    site.route("/hop", testing::ScriptedReply::redirect(302, "/ads/click/redirected"));
    site.route("/pointer", page(R"(<!doctype html><style>a { position: fixed; inset: 0; }</style>
        <a href="/ads/click/pointer">the offer</a>
        <script>addEventListener("load", () => { location.href = "probe://ready"; });</script>)"));
    for (const std::string path : {"/ads/click/scripted", "/ads/click/redirected", "/ads/click/pointer"})
        site.route(path, page("<!doctype html><p>counted</p>"));

    struct Banner {
        std::string label;
        std::string path;
        int x;
        int y;
    };
    const std::vector<Banner> banners{
        {"scripted", "/scripted", 0, 0}, {"redirected", "/hop", 400, 0}, {"pointer", "/pointer", 0, 400}};
    std::map<std::string, std::vector<std::string>> asked;
    std::vector<std::string> opened;
    build({page_window("main", "index.html")}, [&](Shell& app) -> ShellResult<void> {
        for (const auto& banner : banners) {
            WindowOptions options;
            options.label = banner.label;
            options.url = site.origin() + banner.path;
            options.width = kBannerWidth;
            options.height = kBannerHeight;
            options.x = banner.x;
            options.y = banner.y;
            options.decorations = false;
            options.resizable = false;
            auto made =
                app.create_external_window(options, [&app, &asked, &opened, banner](const std::string& url) {
                    asked[banner.label].push_back(url);
                    if (url.find("/ads/click/") != std::string::npos) {
                        opened.push_back(url);
                        (void)app.close(banner.label);
                        return false;
                    }
                    if (url == "probe://ready") {
                        const std::string x = std::to_string(banner.x + kBannerWidth / 2);
                        const std::string y = std::to_string(banner.y + kBannerHeight / 2);
                        gchar* argv[] = {const_cast<gchar*>("xdotool"),
                                         const_cast<gchar*>("mousemove"),
                                         const_cast<gchar*>(x.c_str()),
                                         const_cast<gchar*>(y.c_str()),
                                         const_cast<gchar*>("click"),
                                         const_cast<gchar*>("1"),
                                         nullptr};
                        EXPECT_TRUE(g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                                  nullptr, nullptr, nullptr));
                        return false;
                    }
                    return true;
                });
            if (!made) return made;
        }
        return {};
    });
    // Each banner has an engine of its own to start; the run ends once every banner has closed.
    guard_seconds = kLongGuardSeconds;
    exit_once([&] { return opened.size() == banners.size() && shell->window_labels().size() == 1; }, 4);
    EXPECT_EQ(run(), 4);

    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, (std::vector<std::string>{site.origin() + "/ads/click/pointer",
                                                site.origin() + "/ads/click/redirected",
                                                site.origin() + "/ads/click/scripted"}));
    EXPECT_EQ(asked["scripted"],
              (std::vector<std::string>{site.origin() + "/scripted", site.origin() + "/frame",
                                        site.origin() + "/ads/click/scripted"}));
    EXPECT_EQ(asked["redirected"],
              (std::vector<std::string>{site.origin() + "/hop", site.origin() + "/ads/click/redirected"}));
    EXPECT_EQ(asked["pointer"], (std::vector<std::string>{site.origin() + "/pointer", "probe://ready",
                                                          site.origin() + "/ads/click/pointer"}));
    EXPECT_EQ(labels_at_exit_request, std::vector<std::string>{"main"});
    std::vector<std::string> paths;
    for (const auto& request : site.requests()) paths.push_back(request.path);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"/frame", "/hop", "/pointer", "/scripted"}));
}

TEST_F(GtkShellTest, NoWindowDownloadsWhatAPageSendsIt) {
    testing::LoopbackService site(testing::LoopbackService::Scheme::http);
    // Bodies that never end by themselves: each goes only once its client has given it up. Their types are
    // ones the service sends uncompressed, so that every byte reaches the client as it is sent; the image
    // is one the view could show but for its marking, and its first bytes are enough to tell its type.
    auto attached = testing::ScriptedReply::dripping(std::string(1024, 'a'), std::chrono::milliseconds(50));
    attached.content_type = "image/png";
    attached.headers.emplace_back("Content-Disposition", "attachment; filename=\"payload.png\"");
    site.route("/attached", attached);
    auto saved = testing::ScriptedReply::dripping("saved", std::chrono::milliseconds(50));
    saved.content_type = "application/octet-stream";
    site.route("/saved", saved);
    site.route("/saving", testing::ScriptedReply::answer(200, R"(<!doctype html>
        <a id="save" href="/saved" download="saved.bin">save</a>
        <script>document.getElementById("save").click();</script>)",
                                                         "text/html"));
    build({page_window("main", "index.html")}, [&](Shell& app) -> ShellResult<void> {
        for (const auto& [label, path] :
             {std::pair{"ad_banner", "/attached"}, std::pair{"saving", "/saving"}}) {
            WindowOptions options;
            options.label = label;
            options.url = site.origin() + path;
            if (auto made = app.create_external_window(options, [](const std::string&) { return true; });
                !made)
                return made;
        }
        return {};
    });
    exit_once([&] { return site.abandoned_drips().size() == 2; }, 5);
    EXPECT_EQ(run(), 5);
    auto abandoned = site.abandoned_drips();
    std::sort(abandoned.begin(), abandoned.end());
    EXPECT_EQ(abandoned, (std::vector<std::string>{"/attached", "/saved"}));
}

TEST_F(GtkShellTest, AListeningPageGetsTheCloseRequestAndOtherWindowsClose) {
    build({page_window("main", "index.html"), page_window("settings", "closing.html")}, {});
    on_call = [this](const Call& call) {
        if (call.command == "fixture_listening") {
            EXPECT_TRUE(shell->close("settings").has_value());
            EXPECT_TRUE(shell->close("main").has_value());
        }
        if (call.command == "fixture_close_requested") {
            // Looked at once everything already queued has run, the destruction of "main" included.
            g_idle_add_full(
                G_PRIORITY_LOW,
                [](gpointer self) -> gboolean {
                    auto* test = static_cast<GtkShellTest*>(self);
                    test->labels_at_end = test->shell->window_labels();
                    test->shell->request_exit(0);
                    return G_SOURCE_REMOVE;
                },
                this, nullptr);
        }
    };
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(calls_of("fixture_close_requested").size(), 1u);
    EXPECT_EQ(calls_of("fixture_close_requested")[0]->label, "settings");
    EXPECT_EQ(labels_at_end, std::vector<std::string>{"settings"});
}

TEST_F(GtkShellTest, TheLastWindowGoingIsOneExitRequestAndTheStateIsSavedAtTheEnd) {
    build({page_window("main", "index.html"), page_window("settings", "index.html", false)}, {});
    on_call = [this](const Call&) {
        if (calls_of("fixture_report").size() < 2) return;
        // As a relaunch does: every window destroyed, then an exit with a code of its own.
        EXPECT_TRUE(shell->destroy("main").has_value());
        EXPECT_TRUE(shell->destroy("settings").has_value());
        shell->request_exit(5);
    };
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, RunEvent::Kind::exit_requested);
    EXPECT_EQ(events[0].code, std::nullopt);
    const auto saved = testing::file_bytes(data_dir() / ".window-state.json");
    ASSERT_TRUE(saved.has_value());
    const auto states = read_window_states(*saved);
    ASSERT_TRUE(states.contains("main") && states.contains("settings")) << *saved;
    EXPECT_EQ(states.at("main").width, 320u);
    EXPECT_EQ(states.at("main").height, 200u);
}

TEST_F(GtkShellTest, AnExitRequestedFromAnotherThreadEndsTheRunWithTheFirstCode) {
    std::thread asker;
    build({page_window("main", "index.html")}, [&](Shell& app) -> ShellResult<void> {
        asker = std::thread([&app] {
            app.request_exit(9);
            app.request_exit(4);
        });
        return {};
    });
    EXPECT_EQ(run(), 9);
    asker.join();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, 9);
}

TEST_F(GtkShellTest, OnlyMainTakesItsSavedPlaceTheOthersTheirConfiguredSizeCentred) {
    build_configured({{"main", {500, 120, 40, 60, 40, 60, false, true, false, false}},
                      {"settings", {600, 300, 70, 80, 70, 80, false, true, true, false}},
                      {"update", {200, 100, 5, 6, 5, 6, false, true, true, false}}});
    std::optional<MonitorGeometry> screen;
    on_call = [&](const Call&) {
        if (calls_of("fixture_report").size() < 3) return;
        screen = shell->primary_monitor();
        EXPECT_EQ(shell->outer_size("main"), (PhysicalSize{500, 120}));
        EXPECT_EQ(shell->outer_position("main"), (PhysicalPosition{40, 60}));
        for (const auto& [label, width, height] : {std::tuple{"settings", 720, 640}, {"update", 480, 460}}) {
            EXPECT_EQ(shell->outer_size(label),
                      (PhysicalSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)}))
                << label;
            if (screen) {
                EXPECT_EQ(
                    shell->outer_position(label),
                    (PhysicalPosition{screen->x + (static_cast<std::int32_t>(screen->width) - width) / 2,
                                      screen->y + (static_cast<std::int32_t>(screen->height) - height) / 2}))
                    << label;
            }
        }
        shell->request_exit(0);
    };
    EXPECT_EQ(run(), 0);
    ASSERT_TRUE(screen.has_value());
    const auto states = read_window_states(*testing::file_bytes(data_dir() / ".window-state.json"));
    ASSERT_TRUE(states.contains("main") && states.contains("settings") && states.contains("update"));
    EXPECT_EQ(states.at("main").width, 500u);
    EXPECT_EQ(states.at("main").x, 40);
    EXPECT_EQ(states.at("settings").width, 720u);
    EXPECT_EQ(states.at("update").width, 480u);
}

// "update" goes without ever being shown when no update is offered; the state file still gets the size and
// place it had, as every configured window's, not the record the file held before.
TEST_F(GtkShellTest, AWindowThatGoesWithoutBeingShownIsWrittenAsItWas) {
    build_configured({{"update", {300, 300, 5, 5, 5, 5, false, true, true, false}}});
    std::optional<MonitorGeometry> screen;
    on_call = [&](const Call&) {
        if (calls_of("fixture_report").size() < 3) return;
        screen = shell->primary_monitor();
        EXPECT_TRUE(shell->destroy("update").has_value());
        shell->request_exit(0);
    };
    EXPECT_EQ(run(), 0);
    ASSERT_TRUE(screen.has_value());
    const auto states = read_window_states(*testing::file_bytes(data_dir() / ".window-state.json"));
    ASSERT_TRUE(states.contains("update"));
    const auto& update = states.at("update");
    EXPECT_EQ(update.width, 480u);
    EXPECT_EQ(update.height, 460u);
    EXPECT_EQ(update.x, screen->x + (static_cast<std::int32_t>(screen->width) - 480) / 2);
    EXPECT_EQ(update.y, screen->y + (static_cast<std::int32_t>(screen->height) - 460) / 2);
    EXPECT_FALSE(update.visible);
}

}  // namespace
}  // namespace nivolet::shell::gtk
