/*
 * Sends lifecycle telemetry events and keeps their state as small files in the app data folder:
 * the consent choice, a random client id, an install marker and the last version seen. Start
 * events are built on the calling thread and posted on threads from platform.start_thread. The
 * exit event is posted on the calling thread. Each send checks consent and needs a client id.
 * Failed writes of the state files are ignored, so a failed write only means the same step runs
 * again on a later start.
 */
#include "lib/online/telemetry.h"

#include "common/data/small_file.h"
#include "config/identity.h"
#include "lib/online/data_entries.h"
#include "lib/text/whitespace.h"
#include "platform/utf.h"

namespace nivolet::online {
namespace {

// Or'd into byte 6 after its high nibble is cleared, which makes the version digit 4.
constexpr std::uint8_t kVersionNibble = 0x40;
// Byte 8 keeps its low six bits and gains this top bit, so its first hexadecimal digit is 8, 9, a
// or b.
constexpr std::uint8_t kVariantBits = 0x80;

// The trimmed text of a data-folder file; absent when it is missing, unreadable or not UTF-8.
std::optional<std::string> read_trimmed(platform::FileApi& files, const std::filesystem::path& path) {
    const auto bytes = data::read_small_file(files, path);
    if (!bytes || !platform::is_valid_utf8(*bytes)) return std::nullopt;
    // Trimming means surrounding white space, such as a final newline, never changes the value
    // read.
    return std::string(text::trim_unicode_whitespace(*bytes));
}

std::string first_preferred_language(platform::SystemInfoApi& system_info) {
    const auto languages = system_info.get_user_preferred_ui_languages();
    // A failed query or an empty list gives an empty locale; the event is still sent.
    if (!languages || languages->empty()) return {};
    return languages->front();
}

}  // namespace

std::string format_uuid_v4(std::array<std::uint8_t, 16> random) {
    random[6] = static_cast<std::uint8_t>((random[6] & 0x0F) | kVersionNibble);
    random[8] = static_cast<std::uint8_t>((random[8] & 0x3F) | kVariantBits);
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < random.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits: 32 digits and 4
        // dashes, 36 characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(kDigits[random[i] >> 4]);
        text.push_back(kDigits[random[i] & 0xF]);
    }
    return text;
}

nlohmann::json start_event_batch(std::string_view client_id, std::string_view type, std::string_view locale) {
    nlohmann::json event = {{"type", type},
                            {"app_version", config::kVersion},
                            {"os", kTelemetryOs},
                            {"arch", kTelemetryArch},
                            {"locale", locale}};
    return nlohmann::json{{"client_id", client_id}, {"events", nlohmann::json::array({std::move(event)})}};
}

nlohmann::json exit_event_batch(std::string_view client_id, std::uint64_t session_seconds) {
    nlohmann::json event = {{"type", "exit"},
                            {"app_version", config::kVersion},
                            {"os", kTelemetryOs},
                            {"meta", {{"session_seconds", session_seconds}}}};
    return nlohmann::json{{"client_id", client_id}, {"events", nlohmann::json::array({std::move(event)})}};
}

std::string wire_form(const nlohmann::json& body) {
    // An indent of -1 gives the compact form; the replace handler substitutes invalid UTF-8
    // instead of throwing, so an odd locale or id cannot stop the dump.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void post_telemetry(platform::HttpClient& http, const ServiceSettings& settings, const nlohmann::json& body,
                    std::chrono::milliseconds timeout) {
    platform::HttpRequest request;
    request.method = platform::HttpMethod::post;
    request.url = settings.origin + std::string(kTelemetryPath);
    request.headers = {{"X-Product-Key", settings.product_key}, {"Content-Type", "application/json"}};
    request.body = wire_form(body);
    request.timeout = timeout;
    request.reply_body = platform::DropBody{};
    (void)http.send(request);
}

Telemetry::Telemetry(const OnlinePlatform& platform) : platform_(platform) {}

std::filesystem::path Telemetry::data_file(std::string_view name) const {
    return data::app_data_dir(platform_.data_folder()) / std::string(name);
}

std::string Telemetry::read_telemetry_consent() const {
    const auto consent = read_trimmed(platform_.files, data_file(kConsentFileName));
    // Anything other than the two exact words reads as undecided, including a missing, unreadable
    // or non-UTF-8 file.
    if (consent == kConsentGranted) return std::string(kConsentGranted);
    if (consent == kConsentDenied) return std::string(kConsentDenied);
    return std::string(kConsentUndecided);
}

void Telemetry::write_telemetry_consent(bool enabled) const {
    (void)data::write_small_file(platform_.files, data_file(kConsentFileName),
                                 enabled ? kConsentGranted : kConsentDenied);
}

ClientId Telemetry::get_or_create_client_id() const {
    const auto path = data_file(kClientIdFileName);
    // An empty or white-space-only file counts as no id, so a new one is made and written over it.
    if (auto kept = read_trimmed(platform_.files, path); kept && !kept->empty())
        return {std::move(*kept), false};
    std::array<std::uint8_t, 16> random{};
    // Without the system's random source there is no id worth keeping; the events then go without one.
    if (!platform_.crypto.random_bytes(random)) return {{}, false};
    std::string id = format_uuid_v4(random);
    (void)data::write_small_file(platform_.files, path, id);
    // created is true only for an id made here; if the write failed, the next call finds no file
    // and makes another id.
    return {std::move(id), true};
}

void Telemetry::send_telemetry_event(std::string_view type) const {
    // Only an explicit denial stops events; undecided still sends.
    if (read_telemetry_consent() == kConsentDenied) return;
    const ClientId client = get_or_create_client_id();
    if (client.id.empty()) return;
    const std::string locale = first_preferred_language(platform_.system_info);
    // The thread's inputs are captured by value: a shared_ptr to the client, a copy of the
    // settings and a body built here. The thread therefore needs nothing from this object once it
    // starts.
    platform_.start_thread([http = platform_.http, settings = *platform_.settings,
                            timeout = platform_.deadlines.telemetry_start_event,
                            body = start_event_batch(client.id, type, locale)] {
        try {
            post_telemetry(*http, settings, body, timeout);
        } catch (...) {
            // A report that cannot be made is lost, as one that cannot be delivered.
        }
    });
}

void Telemetry::send_startup_events() const {
    if (!platform_.settings || read_telemetry_consent() == kConsentDenied) return;
    (void)get_or_create_client_id();
    // The marker is written right after the install event is handed to its thread, not after
    // delivery, so an install event that is never delivered is not sent again.
    if (!data_folder_has_entry(platform_, kInstallSentFileName)) {
        send_telemetry_event("install");
        (void)data::write_small_file(platform_.files, data_file(kInstallSentFileName), "1");
    }
    send_telemetry_event("launch");
    if (read_telemetry_consent() == kConsentDenied) return;
    const std::string last = read_trimmed(platform_.files, data_file(kLastVersionFileName)).value_or("");
    // A missing last_version, as on a first start, gives empty text and no update event; a stored
    // version unlike config::kVersion sends one, and the rewrite below reports each change once.
    if (!last.empty() && last != config::kVersion) send_telemetry_event("update");
    (void)data::write_small_file(platform_.files, data_file(kLastVersionFileName), config::kVersion);
}

void Telemetry::send_exit_event(std::uint64_t session_seconds) const {
    if (!platform_.settings || read_telemetry_consent() == kConsentDenied) return;
    // Asks for the id as every send does, so an exit with no stored id creates and stores one.
    const ClientId client = get_or_create_client_id();
    if (client.id.empty()) return;
    post_telemetry(*platform_.http, *platform_.settings, exit_event_batch(client.id, session_seconds),
                   platform_.deadlines.telemetry_exit_event);
}

void Telemetry::set_telemetry(bool enabled) const {
    // Consent is read before it is written, so a change to granted can be told apart from granting
    // again.
    const std::string previous = read_telemetry_consent();
    write_telemetry_consent(enabled);
    // A change to granted runs the start events as a start would, so a first grant sends install
    // and launch, while a repeated grant sends nothing.
    if (enabled && previous != kConsentGranted) send_startup_events();
}

}  // namespace nivolet::online
