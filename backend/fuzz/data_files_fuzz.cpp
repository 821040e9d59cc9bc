// The small files of the data folder, whatever they hold: the registered list comes back unchanged when
// it is UTF-8 (empty otherwise) and a save over it keeps it under a name of its own exactly when it is not
// one JSON array in UTF-8 without a byte-order mark, the consent reads as one of its three states by its
// trimmed text, a kept client id is used and a bad one replaced by a new id, and a log file's name that dates
// it names a real day, the one the name written for that day dates again, which decides whether the retention
// deletes it.

#include <fmt/format.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "common/data/small_file.h"
#include "harness/fuzz_check.h"
#include "harness/fuzz_crypto.h"
#include "harness/memory_files.h"
#include "harness/scripted_http.h"
#include "lib/data/registered_file.h"
#include "lib/online/telemetry.h"
#include "lib/text/whitespace.h"
#include "logger/log_line.h"
#include "logger/log_retention.h"
#include "logger/log_writer.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_known_folders.h"
#include "platform/sim/sim_messages.h"
#include "platform/sim/sim_processes.h"
#include "platform/sim/sim_system_info.h"
#include "platform/utf.h"

namespace nivolet::fuzz {
namespace {

// Unicode white space, trimmed through UTF-16 (every white-space character is a single UTF-16 unit).
std::string trimmed_through_utf16(std::string_view valid_text) {
    // A lossy conversion is enough here, because callers pass only valid UTF-8.
    std::u16string units = platform::utf8_to_utf16_lossy(valid_text);
    const auto space = [](char16_t u) { return text::is_unicode_whitespace(u); };
    while (!units.empty() && space(units.back())) units.pop_back();
    std::size_t begin = 0;
    while (begin < units.size() && space(units[begin])) ++begin;
    return platform::utf16_to_utf8_lossy(std::u16string_view(units).substr(begin));
}

// Invalid UTF-8 counts as not white space, so a removed piece that holds bad bytes fails the
// check; an empty piece returns true.
bool all_whitespace(std::string_view bytes) {
    if (!platform::is_valid_utf8(bytes)) return false;
    for (const char16_t unit : platform::utf8_to_utf16_lossy(bytes)) {
        if (!text::is_unicode_whitespace(unit)) return false;
    }
    return true;
}

void check_trimming(std::string_view text) {
    const std::string_view trimmed = text::trim_unicode_whitespace(text);
    // An empty result may not point into the text, so begin is taken as 0; the check below then
    // requires the whole text to be white space.
    const std::size_t begin = trimmed.empty() ? 0 : static_cast<std::size_t>(trimmed.data() - text.data());
    check(begin + trimmed.size() <= text.size(), "trimming keeps a part of the text");
    check(all_whitespace(text.substr(0, begin)) && all_whitespace(text.substr(begin + trimmed.size())),
          "trimming removes only valid white space", text);
    if (platform::is_valid_utf8(text)) {
        // The reference trim goes through a lossy conversion, so it is compared only for valid
        // UTF-8.
        check(trimmed == trimmed_through_utf16(text), "trimming removes all the white space around the text",
              text);
    }
    const std::string_view end_trimmed = text::trim_end_unicode_whitespace(text);
    check(text.starts_with(end_trimmed) && all_whitespace(text.substr(end_trimmed.size())),
          "trimming the end removes only valid white space at the end", text);
}

// Accepts exactly 36 characters: dashes at 8, 13, 18 and 23, lowercase hex everywhere else, '4' at
// index 14, and one of 8, 9, a or b at index 19. Uppercase hex is rejected.
bool is_uuid_v4(std::string_view id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = id[i];
        if (dash != (c == '-')) return false;
        if (!dash && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return id[14] == '4' && std::string_view("89ab").find(id[19]) != std::string_view::npos;
}

void check_log_name(std::string_view name) {
    const auto date = logger::log_file_date(name);
    // Names that carry no date are not checked here.
    if (!date) return;
    const std::chrono::year_month_day day{std::chrono::year{date->year},
                                          std::chrono::month{static_cast<unsigned>(date->month)},
                                          std::chrono::day{static_cast<unsigned>(date->day)}};
    // day.ok() rejects a parsed date such as month 2, day 30.
    check(day.ok(), "a log file's date is a real day", name);
    // Round trip: the date is formatted into a file name, and that name must parse back to the
    // same date.
    const std::string written = logger::log_file_name(
        logger::format_log_date(platform::LocalDateTime{date->year, date->month, date->day}));
    check(logger::log_file_date(written) == date, "the name written for a file's day dates that day", name);
}

// Each check builds a fresh in-memory world, so files written by one check never affect another.
struct DataFolderWorld {
    DataFolderWorld() {
        folders.set_roaming(std::filesystem::path("/roaming"));
        (void)files.create_dir_all("/roaming");
        // The fixed clock is the reference moment for the retention cut-off used in
        // check_retention.
        clock.set_now(std::chrono::sys_days{std::chrono::year{2026} / 12 / 14} + std::chrono::hours{9});
    }

    std::filesystem::path data_file(std::string_view name) {
        return data::app_data_dir(data_folder) / std::string(name);
    }

    MemoryFiles files;
    platform::sim::SimKnownFolders folders;
    platform::sim::SimClock clock;
    // It is declared after folders and files because it is built from them, and members are
    // initialised in declaration order.
    data::DataFolderPlatform data_folder{folders, files};
};

// What the pages can read, decided on the whole value as they parse it.
bool pages_read_a_list(std::string_view content, bool utf8) {
    // Text that is not UTF-8, or that starts with the prefix tested here, is never a list.
    // Otherwise the whole value must parse as an array: "[1] x" is discarded and "{}" is not an
    // array.
    if (!utf8 || content.starts_with("\xEF\xBB\xBF")) return false;
    const auto value = nlohmann::json::parse(content, nullptr, false);
    return !value.is_discarded() && value.is_array();
}

void check_registered_save(DataFolderWorld& world, std::string_view content, bool utf8, bool fits) {
    // The name under which a save keeps an earlier unreadable text.
    const auto kept = world.data_file("registered.unreadable-1.json");
    // This save goes over the content that check_data_files has already written to the registered
    // file.
    check(data::set_registered(world.data_folder, "[]").has_value(), "a save over any text succeeds",
          content);
    check(world.files.contents(world.data_file(data::kRegisteredFileName)) == "[]",
          "the save's text is stored", content);
    // Empty content is never kept, and content beyond the list bound is kept even when it is a
    // valid array. For example, "[1]" within the bound is not kept, while "{}" is.
    const bool keeps = !content.empty() && (!fits || !pages_read_a_list(content, utf8));
    check(data::is_readable_list(content) == pages_read_a_list(content, utf8),
          "a list is readable exactly when the pages read one", content);
    check(world.files.contents(kept) == (keeps ? std::optional<std::string>(content) : std::nullopt),
          "a text the pages cannot read is kept byte for byte, a readable one not", content);
}

void check_data_files(std::string_view content) {
    DataFolderWorld world;
    for (const auto name : {data::kRegisteredFileName, online::kConsentFileName, online::kClientIdFileName})
        check(data::write_small_file(world.files, world.data_file(name), content).has_value(),
              "a small file is written");
    // The small-file bound decides whether a raw read returns anything at all.
    const bool fits = content.size() <= data::kMaxSmallFileBytes;
    check(data::read_small_file(world.files, world.data_file(data::kRegisteredFileName)) ==
              (fits ? std::optional<std::string>(content) : std::nullopt),
          "a small file reads back as written, one beyond the bound not at all", content);

    const bool utf8 = platform::is_valid_utf8(content);
    // What the readers get: a text they take, or nothing.
    const bool taken = utf8 && fits;
    const bool list_fits = content.size() <= data::kMaxRegisteredFileBytes;
    // The registered list uses its own bound, kMaxRegisteredFileBytes, instead of the small-file
    // bound.
    check(data::get_registered(world.data_folder) == (utf8 && list_fits ? content : std::string_view{}),
          "the registered list reads unchanged when it is UTF-8 within the bound, empty otherwise", content);
    check_registered_save(world, content, utf8, list_fits);

    FuzzCrypto crypto;
    platform::sim::SimProcesses processes;
    platform::sim::SimSystemInfo system_info;
    platform::sim::SimMessages messages;
    // The platform shares world's files and folders, so telemetry reads the consent and client-id
    // files written above.
    const online::OnlinePlatform platform{std::make_shared<ScriptedHttp>(),
                                          crypto,
                                          world.files,
                                          world.files,
                                          world.folders,
                                          processes,
                                          system_info,
                                          messages,
                                          {},
                                          {}};
    const online::Telemetry telemetry(platform);
    // Only a text the readers take is trimmed; any other text is treated as empty.
    const std::string trimmed = taken ? trimmed_through_utf16(content) : std::string();
    const std::string consent = telemetry.telemetry_status();
    // Only an exact match with one of the two decided states, after trimming, keeps that state. So
    // white space around a state word still counts, and anything else, including text that is not
    // taken, reads as undecided.
    const std::string expected_consent =
        taken && (trimmed == online::kConsentGranted || trimmed == online::kConsentDenied)
            ? trimmed
            : std::string(online::kConsentUndecided);
    check(consent == expected_consent, "the consent reads by its trimmed text", content);

    const auto id = telemetry.get_or_create_client_id();
    // The client-id file holds the same content. A non-empty trimmed text is used as the id; an
    // empty, all-white-space, invalid or oversized text leads to a newly created id.
    if (taken && !trimmed.empty()) {
        check(!id.created && id.id == trimmed, "a kept client id is used trimmed", content);
    } else {
        check(id.created && is_uuid_v4(id.id), "a missing or bad client id is replaced by a new one",
              content);
        // A second call must return the same id, which shows the new id was stored.
        check(telemetry.get_or_create_client_id().id == id.id, "the new client id is kept", content);
    }
}

void check_retention(std::string_view name) {
    // Only names that form a single path component inside the logs folder are tried.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return;
    DataFolderWorld world;
    const auto logs = logger::logs_dir_in(world.data_folder);
    const auto file = logs / std::string(name);
    (void)world.files.write_file(file, "line\r\n");
    // The purge runs against the fixed clock of the world.
    logger::purge_old_logs_in({world.clock, world.data_folder}, logger::kLogRetentionDays);
    const auto date = logger::log_file_date(name);
    // Age is judged only from the date in the name, so an undated file is never deleted.
    const bool old = date && *date < logger::CalendarDate{2026, 11, 30};
    check(world.files.contents(file).has_value() != old, "the retention deletes exactly the old log files",
          name);
}

}  // namespace
}  // namespace nivolet::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nivolet::fuzz;
    const std::string_view text = input_text(data, size);
    // Every check receives the same raw text, which serves as content, a trim input and a log file
    // name.
    check_trimming(text);
    check_data_files(text);
    check_log_name(text);
    check_retention(text);
    return 0;
}
