#include "common/text/bounded_json.h"

#include <fmt/format.h>

namespace nivolet::text {

template <class Json>
std::expected<Json, std::string> read_bounded_json(std::string_view text) {
    // The parser itself keeps its nesting on the heap; the callback only stops deeper values from being
    // built, so the rest of the text is still read through and its errors still reported.
    bool too_deep = false;
    const typename Json::parser_callback_t refuse_deeper =
        [&too_deep](int depth, nlohmann::json::parse_event_t event, Json&) {
            const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                               event == nlohmann::json::parse_event_t::array_start;
            if (!opens || depth < kMaxJsonDepth) return true;
            too_deep = true;
            return false;
        };
    try {
        Json value = Json::parse(text, refuse_deeper);
        if (too_deep) return std::unexpected(fmt::format("nesting deeper than {} levels", kMaxJsonDepth));
        return value;
    } catch (const nlohmann::json::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

template std::expected<nlohmann::json, std::string> read_bounded_json(std::string_view text);
template std::expected<nlohmann::ordered_json, std::string> read_bounded_json(std::string_view text);

}  // namespace nivolet::text
