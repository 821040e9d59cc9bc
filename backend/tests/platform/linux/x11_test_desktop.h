#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nivolet::platform::linux_binding::testing {

// A child process of the test, ended (SIGTERM, then reaped) when the object goes.
class ChildProcess {
public:
    struct Options {
        std::vector<std::string> environment;  // NAME=value entries added to or replacing the test's own
        bool capture_output = false;
        int hand_over_pipe_as = -1;  // a pipe whose write end the child gets as this descriptor
    };
    static ChildProcess start(const std::vector<std::string>& argv, const Options& options);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    // The next line the child writes to its output or to the handed-over pipe; none when it ends first.
    std::optional<std::string> read_line(std::chrono::milliseconds limit);
    // Everything it writes until it ends.
    std::string read_all(std::chrono::milliseconds limit);
    // Waits until the process has ended; false when it still runs after `limit`.
    bool wait_for_exit(std::chrono::milliseconds limit);

private:
    ChildProcess() = default;
    pid_t pid_ = -1;
    int output_ = -1;
    bool reaped_ = false;
    std::string buffered_;
};

// A monitor of the test's screen, as XRandR is told to make it.
struct TestMonitor {
    std::string name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// A private X server (Xvfb, on a display number it picks itself, its screen 1280 x 1024) with a real EWMH
// window manager (openbox) on it, and an observer connection of the test's own for awaiting what the window
// manager does. Without monitors the screen is one monitor; with them the screen is split into those.
// `server_options` are added to the server's own (say, to leave an extension out or to take connections
// over TCP on the loopback).
class X11TestDesktop {
public:
    explicit X11TestDesktop(const std::vector<TestMonitor>& monitors = {},
                            const std::vector<std::string>& server_options = {});
    ~X11TestDesktop();
    X11TestDesktop(const X11TestDesktop&) = delete;
    X11TestDesktop& operator=(const X11TestDesktop&) = delete;

    const std::string& display_name() const { return display_name_; }
    std::vector<std::string> environment() const;
    xcb_connection_t* observer() { return observer_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(const std::string& name);

    // Starts the test client with these arguments and answers its window once the window manager has
    // framed it; `display` names the server otherwise than the desktop does (over TCP, say).
    xcb_window_t start_client(const std::vector<std::string>& arguments, const std::string& display = {});
    // Starts one test client with `count` windows and answers them once the window manager manages all.
    std::vector<xcb_window_t> start_client_windows(const std::vector<std::string>& arguments, int count);
    // Starts any X program and answers its first managed window.
    xcb_window_t start_program(const std::vector<std::string>& argv);
    pid_t pid_of(xcb_window_t window) const;
    ChildProcess& process_of(xcb_window_t window);

    // Lets `wait_until` wake on changes of a window the test did not start through this desktop.
    void watch(xcb_window_t window);
    // Checks `condition` now and after every event the observer sees, until it holds or 10 s have passed.
    bool wait_until(const std::function<bool()>& condition);
    std::vector<std::uint32_t> items(xcb_window_t window, const std::string& property);
    std::vector<xcb_window_t> client_list();
    // Runs a program of the X11 tools to its end and answers its output.
    std::string run_tool(const std::vector<std::string>& argv);

private:
    std::filesystem::path home_;
    std::string display_name_;
    std::optional<ChildProcess> server_;
    std::optional<ChildProcess> window_manager_;
    xcb_connection_t* observer_ = nullptr;
    xcb_window_t root_ = 0;
    std::map<xcb_window_t, ChildProcess> clients_;
    std::vector<ChildProcess> many_window_clients_;
};

}  // namespace nivolet::platform::linux_binding::testing
