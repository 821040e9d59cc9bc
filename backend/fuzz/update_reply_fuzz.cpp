// The update service's reply body, as check_update reads it: JSON of any kind comes back to the page
// unchanged (and survives the envelope), anything else is the read failure's text. Only a value nested
// far deeper than any offer may be refused although it is JSON.

#include <algorithm>

#include "harness/fuzz_check.h"
#include "harness/reply_checks.h"
#include "harness/scripted_http.h"
#include "lib/online/update_check.h"
#include "platform/url.h"

namespace {

constexpr std::size_t kOfferDepth = 32;

std::size_t depth_of(const nlohmann::ordered_json& value) {
    std::size_t deepest = 0;
    if (value.is_structured()) {
        for (const auto& member : value) deepest = std::max(deepest, depth_of(member));
        return deepest + 1;
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nivolet;
    const std::string_view body = fuzz::input_text(data, size);
    fuzz::ScriptedHttp http;
    http.answer(platform::HttpResponse{200, std::string(body)});
    const online::ServiceSettings settings{"https://services.nivolet.invalid",
                                           "nvk_fuzz0000000000000000000000000000000", "app_0123456789abcdef"};

    const shell::Reply reply = online::check_update(http, settings, std::chrono::seconds(8));

    const auto sent = http.sent();
    fuzz::check(sent.size() == 1 && platform::parse_web_address(sent[0].url).has_value(),
                "one request to a web address", body);
    const auto expected = nlohmann::ordered_json::parse(body, nullptr, false);
    if (expected.is_discarded()) {
        fuzz::check(!reply && reply.error().starts_with("Failed to read JSON: "),
                    "a body that is not JSON fails with the read failure's text", body);
    } else {
        const bool refused_as_too_deep =
            !reply && reply.error().starts_with("Failed to read JSON") && depth_of(expected) > kOfferDepth;
        fuzz::check((reply && *reply == expected) || refused_as_too_deep,
                    "a JSON body is the reply unchanged", body);
    }
    fuzz::check_reply_envelope(reply);
    return 0;
}
