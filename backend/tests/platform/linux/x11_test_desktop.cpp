/*
 * Starts and tears down a private X desktop for tests: an Xvfb server, optional XRandR monitors
 * and an openbox window manager, all run with their own HOME and XDG folders under a temporary
 * directory. ChildProcess spawns a program, optionally with a pipe from its stdout or from a
 * chosen descriptor, and reads lines from that pipe against deadlines; it ends the process when
 * destroyed unless it was already reaped. X11TestDesktop keeps one observer connection that
 * listens for property and structure events, and wait_until uses those events only to wake up and
 * check a condition again. Clients are started, waited on until openbox lists and frames them, and
 * kept alive until the desktop is destroyed.
 */
#include "platform/linux/x11_test_desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace nivolet::platform::linux_binding::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 20s;
constexpr auto kWaitLimit = 10s;
constexpr auto kProbeLimit = 2s;

// The name is kept with its '=', so an override DISPLAY=... replaces DISPLAY but not DISPLAYS. The
// overrides are appended after the entries that were kept.
std::vector<std::string> merged_environment(const std::vector<std::string>& overrides) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const auto name = text.substr(0, text.find('=') + 1);
        const bool replaced = std::any_of(overrides.begin(), overrides.end(),
                                          [&](const std::string& o) { return o.rfind(name, 0) == 0; });
        if (!replaced) merged.push_back(text);
    }
    merged.insert(merged.end(), overrides.begin(), overrides.end());
    return merged;
}

// The pointers point into texts, which must stay alive and unchanged until the spawn; the list
// ends with the null entry exec expects.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (auto& text : texts) list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

// Clamps at 0, so a deadline already past makes poll return at once instead of getting a negative
// timeout, which would block without limit.
int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

}  // namespace

ChildProcess ChildProcess::start(const std::vector<std::string>& argv, const Options& options) {
    int pipe_ends[2] = {-1, -1};
    // Captured stdout and a handed-over descriptor share one pipe.
    const bool with_pipe = options.capture_output || options.hand_over_pipe_as >= 0;
    // O_CLOEXEC keeps the pipe ends out of the child except where dup2 copies the write end, since
    // the copy stays open across exec.
    if (with_pipe && pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.capture_output) posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    if (options.hand_over_pipe_as >= 0)
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], options.hand_over_pipe_as);

    // These copies keep the strings alive for the pointer lists until posix_spawnp has run.
    auto arguments = argv;
    auto environment = merged_environment(options.environment);
    auto argument_pointers = pointers(arguments);
    auto environment_pointers = pointers(environment);
    ChildProcess child;
    // posix_spawnp searches PATH for a bare name such as Xvfb and returns an error code instead of
    // setting errno.
    const int error = posix_spawnp(&child.pid_, arguments.front().c_str(), &actions, nullptr,
                                   argument_pointers.data(), environment_pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end, so a read sees end of file once the child closes its copy.
    if (with_pipe) close(pipe_ends[1]);
    if (error != 0) {
        if (with_pipe) close(pipe_ends[0]);
        throw std::runtime_error("cannot start " + argv.front() + ": " + std::strerror(error));
    }
    child.output_ = with_pipe ? pipe_ends[0] : -1;
    return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_),
      output_(other.output_),
      reaped_(other.reaped_),
      buffered_(std::move(other.buffered_)) {
    // Setting the source to -1 keeps its destructor from signalling or closing what this object
    // now owns.
    other.pid_ = -1;
    other.output_ = -1;
}

ChildProcess::~ChildProcess() {
    // An unreaped child gets SIGTERM and is waited for, so no zombie or stray process outlives the
    // object.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (output_ >= 0) close(output_);
}

// Returns the next newline-ended line without its newline, and text after it stays buffered for
// the next call. The limit covers the whole call. nullopt comes on timeout, end of file, a read
// error, or when there is no pipe, and a last line without a newline is never returned.
std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        if (const auto end = buffered_.find('\n'); end != std::string::npos) {
            auto line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        if (output_ < 0) return std::nullopt;
        pollfd readable{output_, POLLIN, 0};
        if (poll(&readable, 1, milliseconds_until(deadline)) <= 0) return std::nullopt;
        char chunk[4096];
        const auto count = read(output_, chunk, sizeof chunk);
        if (count <= 0) return std::nullopt;
        buffered_.append(chunk, static_cast<std::size_t>(count));
    }
}

// Collects output until end of file or the deadline, then returns everything buffered, including
// text read_line left over, and empties the buffer.
std::string ChildProcess::read_all(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (output_ >= 0) {
        pollfd readable{output_, POLLIN, 0};
        if (poll(&readable, 1, milliseconds_until(deadline)) <= 0) break;
        char chunk[4096];
        const auto count = read(output_, chunk, sizeof chunk);
        if (count <= 0) break;
        buffered_.append(chunk, static_cast<std::size_t>(count));
    }
    return std::exchange(buffered_, {});
}

bool ChildProcess::wait_for_exit(std::chrono::milliseconds limit) {
    if (reaped_) return true;
    // A pidfd becomes readable when the process exits, which gives a timed wait; waitpid then
    // reaps the process at once.
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (handle < 0) return false;
    pollfd ended{handle, POLLIN, 0};
    const bool done = poll(&ended, 1, static_cast<int>(limit.count())) > 0;
    close(handle);
    if (done) {
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
    }
    return done;
}

X11TestDesktop::X11TestDesktop(const std::vector<TestMonitor>& monitors,
                               const std::vector<std::string>& server_options) {
    // Every child gets this folder as HOME and runtime folder, so nothing touches the user's own
    // files.
    char home_template[] = "/tmp/nivolet-x11-XXXXXX";
    if (mkdtemp(home_template) == nullptr) throw std::runtime_error("no temporary folder");
    home_ = home_template;

    // Xvfb picks a free display number and writes it once it accepts connections.
    constexpr int kDisplayNumberDescriptor = 3;
    // -noreset keeps the server and its monitors when the last client disconnects, and -nolisten
    // tcp keeps it local.
    std::vector<std::string> server{"Xvfb",      "-displayfd", std::to_string(kDisplayNumberDescriptor),
                                    "-screen",   "0",          "1280x1024x24",
                                    "-nolisten", "tcp",        "-noreset"};
    server.insert(server.end(), server_options.begin(), server_options.end());
    // Descriptor 3 in Xvfb is the pipe's write end, so the display number arrives through
    // read_line.
    server_.emplace(ChildProcess::start(
        server, {.environment = {}, .capture_output = false, .hand_over_pipe_as = kDisplayNumberDescriptor}));
    const auto number = server_->read_line(kStartLimit);
    if (!number || number->empty()) throw std::runtime_error("Xvfb did not start");
    // A number 7 becomes the display name :7.
    display_name_ = ":" + *number;

    observer_ = xcb_connect(display_name_.c_str(), nullptr);
    if (xcb_connection_has_error(observer_) != 0)
        throw std::runtime_error("cannot connect to " + display_name_);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(observer_)).data->root;
    // Property and substructure events on the root wake wait_until when openbox changes
    // _NET_WORKAREA or the client list, or maps a window.
    const std::uint32_t root_events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_change_window_attributes(observer_, root_, XCB_CW_EVENT_MASK, root_events);
    xcb_flush(observer_);

    // The first monitor takes the screen's output, which ends the monitor XRandR made for it; the others
    // have none. The window manager, started after, finds them as its heads.
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const auto& m = monitors[i];
        constexpr int kMillimetresPerPixelTimes100 = 26;  // about 96 DPI
        // A monitor of 1280 x 1024 at 0,0 gives 1280/332x1024/266+0+0: each size in pixels, then
        // in millimetres.
        const auto geometry = std::to_string(m.width) + "/" +
                              std::to_string(m.width * kMillimetresPerPixelTimes100 / 100) + "x" +
                              std::to_string(m.height) + "/" +
                              std::to_string(m.height * kMillimetresPerPixelTimes100 / 100) + "+" +
                              std::to_string(m.x) + "+" + std::to_string(m.y);
        run_tool({"xrandr", "--setmonitor", m.name, geometry, i == 0 ? "screen" : "none"});
    }
    if (!monitors.empty()) {
        const auto listed = run_tool({"xrandr", "--listmonitors"});
        // The listing starts with a count line, which is checked against the layout's monitor
        // count.
        if (listed.find("Monitors: " + std::to_string(monitors.size())) == std::string::npos)
            throw std::runtime_error("XRandR did not take the monitors: " + listed);
    }

    // --sm-disable keeps openbox from looking for a session manager.
    window_manager_.emplace(ChildProcess::start({"openbox", "--sm-disable"}, {.environment = environment()}));
    // Openbox is taken as running once it has set its check window and a work area on the root.
    const bool ready = wait_until([&] {
        return !items(root_, "_NET_SUPPORTING_WM_CHECK").empty() && !items(root_, "_NET_WORKAREA").empty();
    });
    if (!ready) throw std::runtime_error("openbox did not take over the display");
    // Openbox names itself before it manages new windows, and a window mapped in between can be left
    // waiting; probe windows show when it frames them.
    constexpr int kProbes = 10;
    bool managing = false;
    // Each probe waits up to 2 seconds for the client's line, and at most ten probes are tried.
    for (int attempt = 0; attempt < kProbes && !managing; ++attempt) {
        auto probe = ChildProcess::start({NIVOLET_TEST_XCLIENT, "--title", "probe"},
                                         {.environment = environment(), .capture_output = true});
        // The probe ends with this iteration, when its destructor sends SIGTERM.
        managing = probe.read_line(kProbeLimit).has_value();
    }
    if (!managing) throw std::runtime_error("openbox does not manage windows");
    // The probes' windows must leave the client list so each test starts with none; the result is
    // not checked.
    wait_until([&] { return client_list().empty(); });
}

X11TestDesktop::~X11TestDesktop() {
    // Clients and openbox end while the server still runs, the observer disconnects before the
    // server goes, and the folder that was their HOME goes last.
    clients_.clear();
    many_window_clients_.clear();
    window_manager_.reset();
    if (observer_ != nullptr) xcb_disconnect(observer_);
    server_.reset();
    // Errors from removing the folder are ignored, so the destructor cannot throw.
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

std::vector<std::string> X11TestDesktop::environment() const {
    // DISPLAY must stay first, because start_client replaces the front entry to point a client at
    // another display.
    return {"DISPLAY=" + display_name_,
            "HOME=" + home_.string(),
            "XDG_CONFIG_HOME=" + (home_ / "config").string(),
            "XDG_CACHE_HOME=" + (home_ / "cache").string(),
            "XDG_DATA_HOME=" + (home_ / "data").string(),
            "XDG_RUNTIME_DIR=" + home_.string()};
}

xcb_atom_t X11TestDesktop::atom(const std::string& name) {
    // only_if_exists is 0, so an unknown name is created; XCB_NONE comes only when no reply
    // arrives.
    auto* reply = xcb_intern_atom_reply(
        observer_, xcb_intern_atom(observer_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return value;
}

std::vector<std::uint32_t> X11TestDesktop::items(xcb_window_t window, const std::string& property) {
    // Reads up to 1 << 20 32-bit units of any type. A missing property, or one not in 32-bit
    // format, gives an empty list.
    auto* reply = xcb_get_property_reply(
        observer_,
        xcb_get_property(observer_, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 20),
        nullptr);
    std::vector<std::uint32_t> values;
    if (reply != nullptr && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The value length is in bytes, four per item.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

std::vector<xcb_window_t> X11TestDesktop::client_list() { return items(root_, "_NET_CLIENT_LIST"); }

// Checks the condition after each batch of events and otherwise sleeps on the connection until the
// deadline, 10 seconds from the call. The events are thrown away and only wake the loop. A change
// that raises no event is seen only at the next event or at the deadline, when the condition is
// checked once more.
bool X11TestDesktop::wait_until(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (true) {
        if (condition()) return true;
        bool any = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(observer_)) {
            std::free(event);
            any = true;
        }
        // New events may mean a change, so the condition is checked again before the clock.
        if (any) continue;
        if (std::chrono::steady_clock::now() >= deadline || xcb_connection_has_error(observer_) != 0)
            return false;
        pollfd readable{xcb_get_file_descriptor(observer_), POLLIN, 0};
        poll(&readable, 1, milliseconds_until(deadline));
    }
}

namespace {

// Selects property and structure events on a client window, so changes to its properties or frame
// wake wait_until.
void watch_window(xcb_connection_t* observer, xcb_window_t window) {
    const std::uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_change_window_attributes(observer, window, XCB_CW_EVENT_MASK, events);
    xcb_flush(observer);
}

}  // namespace

void X11TestDesktop::watch(xcb_window_t window) { watch_window(observer_, window); }

xcb_window_t X11TestDesktop::start_client(const std::vector<std::string>& arguments,
                                          const std::string& display) {
    std::vector<std::string> argv{NIVOLET_TEST_XCLIENT};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto environment_of_client = environment();
    // display replaces the DISPLAY entry, which environment() puts first.
    if (!display.empty()) environment_of_client.front() = "DISPLAY=" + display;
    auto child = ChildProcess::start(argv, {.environment = environment_of_client, .capture_output = true});
    // The client writes its window id in decimal on one line once its window is up.
    const auto line = child.read_line(kStartLimit);
    if (!line) throw std::runtime_error("the test client did not show its window");
    const auto window = static_cast<xcb_window_t>(std::stoul(*line));
    // The window is watched before the wait, so the frame extents and WM_STATE that openbox sets
    // on it raise events.
    watch_window(observer_, window);
    // Openbox has taken the window once it is in _NET_CLIENT_LIST and carries _NET_FRAME_EXTENTS
    // and WM_STATE.
    const bool framed = wait_until([&] {
        const auto list = client_list();
        return std::find(list.begin(), list.end(), window) != list.end() &&
               !items(window, "_NET_FRAME_EXTENTS").empty() && !items(window, "WM_STATE").empty();
    });
    if (!framed) throw std::runtime_error("the window manager did not take the test window");
    // The process lives in clients_ until the desktop ends, and emplace keeps the first entry if a
    // window id repeats.
    clients_.emplace(window, std::move(child));
    return window;
}

std::vector<xcb_window_t> X11TestDesktop::start_client_windows(const std::vector<std::string>& arguments,
                                                               int count) {
    // --windows makes one client open count windows, each reported on its own line.
    std::vector<std::string> argv{NIVOLET_TEST_XCLIENT, "--windows", std::to_string(count)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto child = ChildProcess::start(argv, {.environment = environment(), .capture_output = true});
    std::vector<xcb_window_t> windows;
    for (int i = 0; i < count; ++i) {
        const auto line = child.read_line(kStartLimit);
        if (!line) throw std::runtime_error("the test client did not show all its windows");
        windows.push_back(static_cast<xcb_window_t>(std::stoul(*line)));
    }
    const bool managed = wait_until([&] {
        auto list = client_list();
        // The list is sorted on each check so binary_search can be used.
        std::sort(list.begin(), list.end());
        return std::all_of(windows.begin(), windows.end(),
                           [&](xcb_window_t w) { return std::binary_search(list.begin(), list.end(), w); });
    });
    // Each window then gets its own wait for its frame and WM_STATE, each with the full limit.
    const bool framed =
        managed && std::all_of(windows.begin(), windows.end(), [&](xcb_window_t w) {
            return wait_until(
                [&] { return !items(w, "_NET_FRAME_EXTENTS").empty() && !items(w, "WM_STATE").empty(); });
        });
    if (!framed) throw std::runtime_error("the window manager did not take the test windows");
    many_window_clients_.push_back(std::move(child));
    return windows;
}

xcb_window_t X11TestDesktop::start_program(const std::vector<std::string>& argv) {
    // Windows listed before the start are skipped, and the first new one with frame extents is
    // taken as the program's.
    const auto before = client_list();
    auto child = ChildProcess::start(argv, {.environment = environment()});
    xcb_window_t found = XCB_NONE;
    const bool framed = wait_until([&] {
        for (const auto window : client_list()) {
            if (std::find(before.begin(), before.end(), window) == before.end() &&
                !items(window, "_NET_FRAME_EXTENTS").empty()) {
                found = window;
                return true;
            }
        }
        return false;
    });
    if (!framed) throw std::runtime_error("no window of " + argv.front() + " was managed");
    watch_window(observer_, found);
    clients_.emplace(found, std::move(child));
    return found;
}

// at throws std::out_of_range for a window not started through start_client or start_program.
pid_t X11TestDesktop::pid_of(xcb_window_t window) const { return clients_.at(window).pid(); }

ChildProcess& X11TestDesktop::process_of(xcb_window_t window) { return clients_.at(window); }

// Output is read until the tool closes it or 10 seconds pass, and the result of the exit wait is
// not checked.
std::string X11TestDesktop::run_tool(const std::vector<std::string>& argv) {
    auto tool = ChildProcess::start(argv, {.environment = environment(), .capture_output = true});
    auto output = tool.read_all(kWaitLimit);
    tool.wait_for_exit(kWaitLimit);
    return output;
}

}  // namespace nivolet::platform::linux_binding::testing
