#include "logger/log_writer.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>

#include "logger/log_line.h"
#include "logger/log_retention.h"
#include "platform/utf.h"

namespace nivolet::logger {
namespace {

constexpr std::string_view kLogsFolderName = "logs";
constexpr std::chrono::seconds kFlushLimit{30};

struct LogRecord {
    std::string date;
    std::string line;
};

// Answered by the writer thread once everything queued before it has been handled.
struct Barrier {
    std::shared_ptr<std::promise<void>> reached;
};

using LogMessage = std::variant<LogRecord, Barrier>;

// Unbounded, many senders, one receiver; never closed.
class LogChannel {
public:
    void send(LogMessage message) {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(message));
        }
        arrived_.notify_one();
    }

    LogMessage receive() {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return !queue_.empty(); });
        LogMessage message = std::move(queue_.front());
        queue_.pop_front();
        return message;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<LogMessage> queue_;
};

// The installed platform. Senders and the writer share the lock, so a caller never waits for the
// writer's disk work; installing takes it alone.
struct Installed {
    std::shared_mutex mutex;
    std::optional<LogPlatform> platform;
};

// Kept for the whole life of the process, also while static objects are destroyed at exit: the detached
// writer may still be using it.
Installed& installed() {
    static auto* const state = new Installed;
    return *state;
}

void append_record(const LogRecord& record) {
    const std::shared_lock lock(installed().mutex);
    if (!installed().platform) return;
    const LogPlatform& platform = *installed().platform;
    const auto folder = logs_dir_in({platform.folders, platform.files});
    const auto file = folder / platform::path_from_utf8(log_file_name(record.date));
    // A line that cannot be written is lost; the next one is tried afresh.
    (void)platform.files.append_file(file, record.line + "\n");
}

void log_writer_thread(std::shared_ptr<LogChannel> channel) {
    for (;;) {
        try {
            auto message = channel->receive();
            if (auto* record = std::get_if<LogRecord>(&message)) {
                append_record(*record);
            } else {
                std::get<Barrier>(message).reached->set_value();
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "log writer: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "log writer: unknown failure\n");
        }
    }
}

// Null when the writer thread could not be started: every line is then dropped.
std::shared_ptr<LogChannel> init_log_channel() {
    auto channel = std::make_shared<LogChannel>();
    try {
        std::thread(log_writer_thread, channel).detach();
    } catch (...) {
        return nullptr;
    }
    return channel;
}

LogChannel* log_channel() {
    // Initialised exactly once; concurrent first callers wait for it. Never destroyed.
    static auto* const sender = new std::shared_ptr<LogChannel>(init_log_channel());
    return sender->get();
}

}  // namespace

void install_log_platform(const LogPlatform& platform) {
    const std::unique_lock lock(installed().mutex);
    installed().platform.emplace(platform);
}

void remove_log_platform() {
    const std::unique_lock lock(installed().mutex);
    installed().platform.reset();
}

void write_log(std::string_view level, std::string_view message) {
    try {
        LogRecord record;
        {
            const std::shared_lock lock(installed().mutex);
            if (!installed().platform) return;
            auto& clock = installed().platform->clock;
            const auto reading = clock.to_local(clock.now());
            record = LogRecord{format_log_date(reading), format_log_line(reading, level, message)};
        }
        if (auto* channel = log_channel()) channel->send(std::move(record));
    } catch (...) {
        // Logging never fails its caller.
    }
}

std::filesystem::path logs_dir_in(const data::DataFolderPlatform& platform) {
    std::filesystem::path folder = data::app_data_dir(platform) / platform::path_from_utf8(kLogsFolderName);
    (void)platform.files.create_dir_all(folder);
    return folder;
}

std::filesystem::path logs_dir() {
    const std::shared_lock lock(installed().mutex);
    if (!installed().platform) return {};
    return logs_dir_in({installed().platform->folders, installed().platform->files});
}

void purge_old_logs(int days) {
    const std::shared_lock lock(installed().mutex);
    if (!installed().platform) return;
    const LogPlatform& platform = *installed().platform;
    purge_old_logs_in({platform.clock, {platform.folders, platform.files}}, days);
}

void open_logs(const data::DataFolderPlatform& data_folder, platform::FileManagerApi& file_manager) {
    (void)file_manager.show_folder(logs_dir_in(data_folder));
}

void flush_log_for_tests() {
    auto* channel = log_channel();
    if (channel == nullptr) return;
    auto reached = std::make_shared<std::promise<void>>();
    auto done = reached->get_future();
    channel->send(Barrier{std::move(reached)});
    if (done.wait_for(kFlushLimit) != std::future_status::ready) {
        throw std::runtime_error("the log writer did not reach the flush barrier");
    }
}

}  // namespace nivolet::logger
