// The banner service's reply body, as the one-time banner request reads it: a window shows exactly when the
// reply is an object offering a banner (`show` literally true) at a web address, with the offer's size,
// flags and place, its size kept on the monitor; the marker is written first, and a second start asks
// nothing.

#include <algorithm>

#include "harness/fuzz_check.h"
#include "harness/fuzz_crypto.h"
#include "harness/memory_files.h"
#include "harness/scripted_http.h"
#include "lib/online/ad_banner.h"
#include "platform/sim/sim_known_folders.h"
#include "platform/sim/sim_messages.h"
#include "platform/sim/sim_processes.h"
#include "platform/sim/sim_system_info.h"
#include "platform/url.h"
#include "shell/fake/fake_shell.h"

namespace nivolet::fuzz {
namespace {

using nlohmann::json;

// These bounds are the logical size of the monitor geometry given to banner_position below and to
// the fake shell's primary monitor: 1920 / 1.5 = 1280 and 1080 / 1.5 = 720. If they differ from
// that geometry, the expected window no longer matches the shown one.
constexpr double kMonitorWidth = 1280;
constexpr double kMonitorHeight = 720;

// Returns the member converted to T only when the key exists and the member predicate `is` holds
// for its value; otherwise returns the fallback. For example, "width": "300" is a string, so
// is_number fails and the default banner width is used.
template <class T>
T member_or(const json& reply, const char* key, bool (json::*is)() const noexcept, T fallback) {
    const auto found = reply.find(key);
    return found != reply.end() && ((*found).*is)() ? found->get<T>() : fallback;
}

// The window the reply asks for, or none.
std::optional<shell::WindowOptions> offered_window(std::string_view body) {
    // Parsing without exceptions turns a malformed body into a discarded value instead of a throw,
    // so any input reaches the checks.
    const auto reply = json::parse(body, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) return std::nullopt;
    // The contains tests come before each const operator[], because that operator is only well
    // defined for a key that is present.
    if (!reply.contains("show") || reply["show"] != true) return std::nullopt;
    if (!reply.contains("url") || !reply["url"].is_string()) return std::nullopt;
    shell::WindowOptions options;
    options.url = reply["url"].get<std::string>();
    // A string that does not parse as a web address offers no window, even though every other
    // member is fine.
    if (!platform::parse_web_address(options.url)) return std::nullopt;
    // The offer's size, kept on the 1280 x 720 logical pixels of the monitor and to at least one pixel.
    const double width = member_or<double>(reply, "width", &json::is_number, online::kDefaultBannerWidth);
    const double height = member_or<double>(reply, "height", &json::is_number, online::kDefaultBannerHeight);
    // Worked clamp: a width of 5000 becomes 1280, and a width of -20 or 0 becomes 1.0.
    options.width = std::max(std::min(width, kMonitorWidth), 1.0);
    options.height = std::max(std::min(height, kMonitorHeight), 1.0);
    // The flag defaults to on when the member is missing or is not a boolean.
    options.always_on_top = member_or<bool>(reply, "always_on_top", &json::is_boolean, true);
    const auto position = member_or<std::string>(reply, "position", &json::is_string, "center");
    // The place comes from the same banner_position call, on the same geometry and the clamped
    // size, so the x and y values can be compared exactly.
    std::tie(options.x, options.y) = online::banner_position(shell::MonitorGeometry{0, 0, 1920, 1080, 1.5},
                                                             position, *options.width, *options.height);
    return options;
}

}  // namespace
}  // namespace nivolet::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nivolet;
    const std::string_view body = fuzz::input_text(data, size);

    fuzz::MemoryFiles files;
    platform::sim::SimKnownFolders folders;
    // The roaming folder must exist in the in-memory files before the marker can be written under
    // it.
    folders.set_roaming(std::filesystem::path("/roaming"));
    (void)files.create_dir_all("/roaming");
    fuzz::FuzzCrypto crypto;
    platform::sim::SimProcesses processes;
    platform::sim::SimSystemInfo system_info;
    platform::sim::SimMessages messages;
    auto http = std::make_shared<fuzz::ScriptedHttp>();
    // Every request is answered with status 200 and the fuzz input as its body.
    http->answer(platform::HttpResponse{200, std::string(body)});
    online::OnlinePlatform platform{
        http,
        crypto,
        files,
        files,
        folders,
        processes,
        system_info,
        messages,
        online::ServiceSettings{"https://services.nivolet.invalid", "nvk_fuzz0000000000000000000000000000000",
                                "app_0123456789abcdef"},
        online::Deadlines{}};
    // Background work runs inline, so the request has finished when request_ad_once returns.
    platform.start_thread = [](std::function<void()> work) { work(); };
    shell::fake::FakeShell shell;
    shell.set_primary_monitor(shell::MonitorGeometry{0, 0, 1920, 1080, 1.5});

    online::request_ad_once(platform, shell, "client");
    // Any work posted to the main thread runs here, before the window is looked up.
    shell.drain_main_thread();

    const auto marker =
        data::app_data_dir(platform.data_folder()) / std::string(online::kAdRequestedFileName);
    // The marker is checked for every input, including bodies that offer nothing or fail to parse.
    fuzz::check(files.contents(marker) == "1", "the marker holds 1", body);
    fuzz::check(http->sent().size() == 1, "the offer is asked for once", body);
    const auto offered = fuzz::offered_window(body);
    const auto shown = shell.window(std::string(online::kAdBannerLabel));
    // The expected window is derived independently by offered_window, and the shown window must
    // exist exactly when it does.
    fuzz::check(offered.has_value() == shown.has_value(), "a banner shows exactly for an offer", body);
    if (shown) {
        const auto& options = shown->options;
        fuzz::check(options.url == offered->url && options.width == offered->width &&
                        options.height == offered->height && options.x == offered->x &&
                        options.y == offered->y && options.always_on_top == offered->always_on_top,
                    "the banner has the offer's address, size, place and flag", body);
        fuzz::check(!options.decorations && !options.resizable && options.skip_taskbar && !shown->bridge &&
                        shown->navigation,
                    "the banner is a bare window without bridge, its navigations watched", body);
    }

    // The same files still hold the marker, so this call must send no request and the sent count
    // stays 1.
    online::request_ad_once(platform, shell, "client");
    fuzz::check(http->sent().size() == 1, "a second start asks nothing", body);
    return 0;
}
