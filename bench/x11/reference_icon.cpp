/*
 * Finds the window of a running program, given the program's file path, and turns the best image
 * of that window's _NET_WM_ICON into a PNG data URL. data_url first reads the root's client list.
 * It then sends, for every client, a process query and a zero-length icon read before awaiting any
 * answer, and keeps only the windows whose icon holds 32-bit data. It checks each process's
 * executable path against the asked path once. The first matching window whose icon gives an image
 * wins, and large_image_url picks and converts that image.
 */
#include "x11/reference_icon.h"

#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>
#include <vector>

#include "lib/windows/png_data_url.h"
#include "lib/windows/png_encoder.h"

namespace nivolet::bench {
namespace {

constexpr std::uint32_t kLargeSide = 32;

// Reads the link /proc/<pid>/exe and answers its target, or an empty string when readlink fails.
// One byte of the buffer is held back from readlink.
std::string image_path(std::uint32_t pid) {
    std::array<char, 4096> target{};
    const auto link = "/proc/" + std::to_string(pid) + "/exe";
    const auto length = readlink(link.c_str(), target.data(), target.size() - 1);
    return length > 0 ? std::string(target.data(), static_cast<std::size_t>(length)) : "";
}

// The image of the large size, else the smallest larger, else the largest, as RGBA.
std::optional<std::string> large_image_url(const std::vector<std::uint32_t>& icon) {
    // The icon is a run of images, each laid out as width, height, then width*height ARGB words.
    // Only the width decides. With widths 16, 32 and 48 the pick goes 16, then 32, and stays at
    // 32. With 16, 48 and 32 it goes 16, then 48, then 32. With 16 and 24 it ends at 24.
    std::size_t best = 0;
    std::uint32_t best_side = 0;
    for (std::size_t at = 0; at + 2 <= icon.size();) {
        const auto side = icon[at];
        const std::size_t count = std::size_t{icon[at]} * icon[at + 1];
        // A zero width, or pixels that would run past the end, stops the walk; images already
        // passed still count.
        if (side == 0 || icon.size() - (at + 2) < count) break;
        const bool better =
            best_side == 0 ||
            (best_side < kLargeSide ? side > best_side : side >= kLargeSide && side < best_side);
        if (better) {
            best = at;
            best_side = side;
        }
        at += 2 + count;
    }
    // Nothing usable when the icon is empty or its first image is malformed.
    if (best_side == 0) return std::nullopt;
    const auto width = icon[best];
    const auto height = icon[best + 1];
    std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
        // Each word holds alpha in its top byte, then red, green and blue; they are laid out again
        // as R, G, B, A bytes.
        const auto argb = icon[best + 2 + i];
        rgba[i * 4 + 0] = static_cast<std::uint8_t>(argb >> 16);
        rgba[i * 4 + 1] = static_cast<std::uint8_t>(argb >> 8);
        rgba[i * 4 + 2] = static_cast<std::uint8_t>(argb);
        rgba[i * 4 + 3] = static_cast<std::uint8_t>(argb >> 24);
    }
    auto png =
        windows::encode_png_rgba(rgba, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    // A failed encoding gives no URL, and data_url then tries the next matching window.
    if (!png) return std::nullopt;
    return windows::png_data_url(std::move(*png));
}

}  // namespace

// The atoms are interned here, one round trip each, so data_url sends none of its own. The root is
// that of the setup's first screen.
ReferenceIcon::ReferenceIcon(xcb_connection_t* connection)
    : connection_(connection),
      root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root),
      net_client_list_(intern(connection, "_NET_CLIENT_LIST")),
      net_wm_icon_(intern(connection, "_NET_WM_ICON")) {}

std::optional<std::string> ReferenceIcon::data_url(const std::string& path) {
    auto* c = connection_;
    std::error_code error;
    // A path that does not exist returns before any request is sent.
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    const auto clients = items(answer(c, ask(c, root_, net_client_list_)));
    struct Asked {
        xcb_res_query_client_ids_cookie_t process;
        xcb_get_property_cookie_t icon_size;
    };
    std::vector<Asked> asked;
    asked.reserve(clients.size());
    for (const auto window : clients) {
        asked.push_back({ask_process(c, window),
                         xcb_get_property(c, 0, window, net_wm_icon_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0)});
    }
    std::vector<std::uint32_t> pids;
    std::vector<bool> with_icon;
    // The answers are awaited in the order they were asked, and only once every request is out.
    for (const auto& a : asked) {
        pids.push_back(process_answer(c, a.process));
        const auto size = answer(c, a.icon_size);
        with_icon.push_back(size && size->format == 32 && size->bytes_after > 0);
    }
    std::map<std::uint32_t, bool> of_program;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        if (!with_icon[i]) continue;
        // Each pid's readlink runs once; later windows of the same process reuse the remembered
        // result.
        const auto [known, added] = of_program.try_emplace(pids[i], false);
        if (added) known->second = image_path(pids[i]) == path;
        if (!known->second) continue;
        // The icon is read whole only for a matching window. If it gives no image, the search
        // moves on to the next window.
        if (auto url = large_image_url(items(answer(c, ask(c, clients[i], net_wm_icon_))))) return url;
    }
    return std::nullopt;
}

}  // namespace nivolet::bench
