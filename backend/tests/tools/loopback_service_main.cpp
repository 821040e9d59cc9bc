// The loopback web service as a program of its own, for the Windows tests under Wine, which cannot host
// it themselves. It serves fixed routes over HTTPS and plain HTTP on 127.0.0.1, prints one line
// "http=ORIGIN https=ORIGIN authority=PATH", and runs until its standard input closes.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <string>

#include "support/linux/loopback_service.h"

namespace {

using nivolet::testing::LoopbackService;
using nivolet::testing::RecordedRequest;
using nivolet::testing::ScriptedReply;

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

void add_routes(LoopbackService& service) {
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
}

}  // namespace

int main() {
    try {
        LoopbackService secure;
        LoopbackService plain(LoopbackService::Scheme::http);
        add_routes(secure);
        add_routes(plain);
        std::cout << "http=" << plain.origin() << " https=" << secure.origin()
                  << " authority=" << secure.authority_file().string() << std::endl;
        std::string ignored;
        while (std::getline(std::cin, ignored)) {
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "loopback service: " << e.what() << "\n";
        return 1;
    }
}
