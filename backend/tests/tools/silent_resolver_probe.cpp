// Runs the exit event and the update check of the program against a service origin that is a host name, in
// namespaces of its own where the only name server is a socket on loopback that never answers, and prints
// how long each took: "exit_ms=N update_ms=N update_error=TEXT"; or "no namespaces: REASON" where they
// cannot be made.
#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <string>

#include "lib/online/online_settings.h"
#include "lib/online/telemetry.h"
#include "lib/online/update_check.h"
#include "platform/http_client.h"
#include "platform/linux/curl_http_transport.h"

namespace {

constexpr int kNoNamespaces = 77;

int no_namespaces(const char* what) {
    std::cout << "no namespaces: " << what << ": " << std::strerror(errno) << std::endl;
    return kNoNamespaces;
}
constexpr int kNameServerPort = 53;
// As long as the resolver's own time-out goes, so that a deadline that waits for it cannot pass unseen.
constexpr std::string_view kResolverConfiguration = "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n";
constexpr std::string_view kNameServiceConfiguration = "hosts: files dns\n";
constexpr std::string_view kHostNameOrigin = "https://services.nivolet.test";

bool write_file(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

// A user namespace first only when the plain ones are refused (a test run without root).
bool enter_namespaces() {
    if (::unshare(CLONE_NEWNS | CLONE_NEWNET) == 0) return true;
    const auto uid = ::getuid();
    const auto gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0) return false;
    return write_file("/proc/self/setgroups", "deny") &&
           write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") &&
           write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n");
}

bool bring_loopback_up() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return up;
}

// Takes the name server's queries and never answers them; open for the life of the probe.
bool open_silent_name_server() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kNameServerPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
}

bool bind_over(const std::filesystem::path& folder, const char* name, std::string_view text,
               const char* target) {
    const auto source = folder / name;
    return write_file(source, text) && ::mount(source.c_str(), target, nullptr, MS_BIND, nullptr) == 0;
}

bool point_resolver_at_loopback() {
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    char pattern[] = "/tmp/nivolet-resolver-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return false;
    const std::filesystem::path folder(pattern);
    const bool bound = bind_over(folder, "resolv.conf", kResolverConfiguration, "/etc/resolv.conf") &&
                       bind_over(folder, "nsswitch.conf", kNameServiceConfiguration, "/etc/nsswitch.conf");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);  // the bound files stay reachable through their mounts
    return bound;
}

long long milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

int main() {
    using namespace nivolet;
    if (!enter_namespaces()) return no_namespaces("unshare");
    if (!bring_loopback_up()) return no_namespaces("loopback");
    if (!open_silent_name_server()) return no_namespaces("name server socket");
    if (!point_resolver_at_loopback()) return no_namespaces("resolver configuration");

    const online::ServiceSettings settings{std::string(kHostNameOrigin),
                                           "nvk_probe000000000000000000000000000000", "app_0123456789abcdef"};
    const online::Deadlines deadlines;
    platform::RedirectingHttpClient http(std::make_shared<platform::linux_binding::CurlHttpTransport>());
    const auto start = std::chrono::steady_clock::now();
    auto update = std::async(std::launch::async, [&] {
        const auto reply =
            online::fetch_update_json(http, online::update_check_url(settings), deadlines.update_check);
        return std::pair{milliseconds_since(start), reply ? std::string("none") : reply.error()};
    });
    online::post_telemetry(http, settings, online::exit_event_batch("probe", 1),
                           deadlines.telemetry_exit_event);
    const long long exit_ms = milliseconds_since(start);
    const auto [update_ms, update_error] = update.get();
    std::cout << "exit_ms=" << exit_ms << " update_ms=" << update_ms << " update_error=" << update_error
              << std::endl;
    return 0;
}
