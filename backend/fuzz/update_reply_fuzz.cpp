// The update service's reply body, as check_update reads it: JSON of any kind comes back to the page
// unchanged (and survives the envelope), anything else is the read failure's text. A value nested deeper
// than the program holds is refused with the read failure's text although it is JSON; its depth is
// counted as the text is read, since any walk of such a value that recurses would overflow the stack.

#include "common/text/bounded_json.h"
#include "harness/fuzz_check.h"
#include "harness/json_depth.h"
#include "harness/reply_checks.h"
#include "harness/scripted_http.h"
#include "lib/online/update_check.h"
#include "platform/url.h"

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
    const auto depth = fuzz::json_depth(body);
    if (!depth) {
        fuzz::check(!reply && reply.error().starts_with("Failed to read JSON: "),
                    "a body that is not JSON fails with the read failure's text", body);
    } else if (*depth > static_cast<std::size_t>(text::kMaxJsonDepth)) {
        fuzz::check(!reply && reply.error().starts_with("Failed to read JSON: "),
                    "a body nested deeper than the program holds fails with the read failure's text", body);
    } else {
        fuzz::check(reply && *reply == nlohmann::ordered_json::parse(body),
                    "a JSON body is the reply unchanged", body);
    }
    fuzz::check_reply_envelope(reply);
    return 0;
}
