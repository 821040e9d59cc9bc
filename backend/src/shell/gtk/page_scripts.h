#pragma once

#include <string>
#include <string_view>

namespace nivolet::shell::gtk {

// Our pages' scheme and origin.
inline constexpr std::string_view kAssetScheme = "nivolet";
inline constexpr std::string_view kAssetOrigin = "nivolet://localhost/";
// The script-message channel of the bridge.
inline constexpr std::string_view kBridgeChannel = "nivolet";
// The body run in a page to hand it one event: `event` and `payload` (JSON text) arrive as arguments.
inline constexpr std::string_view kDeliverEventBody = "window.__NIVOLET_EVENT__(event, payload);";
// The body run in a page to hand it the reply to one of its calls: `id` (the call's id as JSON text) and
// `reply` (the envelope's JSON text) arrive as arguments.
inline constexpr std::string_view kDeliverReplyBody = "window.__NIVOLET_REPLY__(id, reply);";

// The page API object for the page of the window `label` (a valid window label).
std::string page_api_script(std::string_view label);
// The URL opener's link-click interception.
std::string link_interception_script();

}  // namespace nivolet::shell::gtk
