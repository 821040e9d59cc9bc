/*
 * Fills a LoopbackService with fixed scripted routes whose answers depend on the request's query
 * string. query_value pulls one percent-decoded parameter out of the raw query, and most routes
 * turn it into a number with stoi or stoull, so a missing or non-numeric value throws inside the
 * handler. The installer route blocks its own handler until enough requests of its group have been
 * recorded, then streams a seeded generated body in paced pieces.
 */
#include "support/linux/standard_routes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "support/seeded_bytes.h"

namespace nivolet::testing {
namespace {

// Slow enough that downloads at once write their pieces in turn, fast enough for a few MiB.
constexpr std::chrono::milliseconds kInstallerPieceInterval{5};

// Walks the '&'-separated pairs. The loop runs while at <= size, so a trailing empty pair is still
// tried. An absent key returns empty, just like an empty value. Example: query "a=1&b=x%41" with
// key "b" gives "xA".
std::string query_value(const RecordedRequest& request, const std::string& key) {
    const std::string& query = request.query;
    std::size_t at = 0;
    while (at <= query.size()) {
        const auto end = std::min(query.find('&', at), query.size());
        const std::string pair = query.substr(at, end - at);
        if (pair.starts_with(key + "=")) {
            std::string value;
            const std::string raw = pair.substr(key.size() + 1);
            for (std::size_t i = 0; i < raw.size(); ++i) {
                // A '%' followed by fewer than two characters is kept as it is, and '+' is never
                // turned into a space.
                if (raw[i] == '%' && i + 2 < raw.size()) {
                    value.push_back(static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16)));
                    i += 2;
                } else {
                    value.push_back(raw[i]);
                }
            }
            return value;
        }
        at = end + 1;
    }
    return {};
}

// Blocks this handler until `together` requests to /installer carrying the same group have been
// recorded. wait_for_requests throws if they do not arrive within a minute.
ScriptedReply installer(LoopbackService& service, const RecordedRequest& request) {
    const auto together = std::stoull(query_value(request, "together"));
    const std::string group = query_value(request, "group");
    (void)service.wait_for_requests(together, [&group](const RecordedRequest& seen) {
        return seen.path == "/installer" && query_value(seen, "group") == group;
    });
    const auto seed = std::stoull(query_value(request, "seed"));
    auto reply = ScriptedReply::generated(
        std::stoull(query_value(request, "bytes")),
        [seed](std::uint64_t offset, std::span<char> out) { seeded_bytes(seed, offset, out); });
    reply.piece_interval = kInstallerPieceInterval;
    return reply;
}

}  // namespace

void add_standard_routes(LoopbackService& service) {
    service.route("/echo", [](const RecordedRequest& request) {
        nlohmann::json headers = nlohmann::json::object();
        for (const auto& [name, value] : request.headers) headers[name] = value;
        const nlohmann::json echo = {{"method", request.method},
                                     {"path", request.path},
                                     {"query", request.query},
                                     {"headers", headers},
                                     {"body", request.body}};
        return ScriptedReply::answer(200, echo.dump());
    });
    service.route("/status", [](const RecordedRequest& request) {
        return ScriptedReply::answer(std::stoi(query_value(request, "code")), "status body", "text/plain");
    });
    service.route("/drip", ScriptedReply::dripping("{", std::chrono::milliseconds(40)));
    service.route("/hang", ScriptedReply::hanging());
    service.route("/redirect", [](const RecordedRequest& request) {
        return ScriptedReply::redirect(302, query_value(request, "to"));
    });
    service.route("/final", ScriptedReply::answer(200, "arrived"));
    service.route("/sized", [](const RecordedRequest& request) {
        const auto size = std::stoull(query_value(request, "bytes"));
        return ScriptedReply::generated(
            size, [](std::uint64_t, std::span<char> out) { std::fill(out.begin(), out.end(), 'b'); });
    });
    // The service is captured by reference, so these routes must not outlive it. installer calls
    // back into that same service to wait.
    service.route("/installer",
                  [&service](const RecordedRequest& request) { return installer(service, request); });
}

}  // namespace nivolet::testing
