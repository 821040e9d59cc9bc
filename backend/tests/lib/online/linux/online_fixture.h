/*
 * A fixture that runs the online services against real parts: a curl transport to a loopback HTTPS
 * service, OpenSSL crypto and Linux messages, with simulated system info and recorded processes.
 * RecordingHttpClient notes each request before passing it on. ThreadTracker runs the threads the
 * services ask for, so a test can join them before it checks results. OnlineFixture builds
 * OnlineServices on the first online() call and registers its commands with the dispatcher.
 * Members are destroyed in reverse order, so the tracker's threads are joined before the objects
 * they use.
 */
#pragma once

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lib/app/command_fixture.h"
#include "lib/online/online_commands.h"
#include "platform/http_client.h"
#include "platform/linux/curl_http_transport.h"
#include "platform/linux/linux_messages.h"
#include "platform/linux/openssl_crypto.h"
#include "platform/sim/sim_system_info.h"
#include "support/instants.h"
#include "support/linux/loopback_service.h"
#include "support/log_fixture.h"
#include "support/native_online.h"
#include "support/recording_processes.h"

namespace nivolet::testing {

// The real client to the loopback service, keeping every request it was given (timeouts included).
class RecordingHttpClient final : public platform::HttpClient {
public:
    // The transport gets the service's authority file so curl can reach the loopback HTTPS
    // service; redirects go through the RedirectingHttpClient built around it.
    explicit RecordingHttpClient(const LoopbackService& service)
        : inner_(std::make_shared<platform::linux_binding::CurlHttpTransport>(service.authority_file())) {}

    platform::HttpResult send(const platform::HttpRequest& request) override {
        {
            const std::lock_guard lock(mutex_);
            sent_.push_back(request);
        }
        return inner_.send(request);
    }

    // Answers a copy taken under the lock, so it can be read while other threads still send.
    std::vector<platform::HttpRequest> sent() {
        const std::lock_guard lock(mutex_);
        return sent_;
    }

private:
    platform::RedirectingHttpClient inner_;
    std::mutex mutex_;
    std::vector<platform::HttpRequest> sent_;
};

// Starts the online threads as real threads and lets the test wait for all of them.
class ThreadTracker {
public:
    // Joins whatever is still running, so no thread outlives the fixture.
    ~ThreadTracker() { join_all(); }

    void start(std::function<void()> body) {
        const std::lock_guard lock(mutex_);
        threads_.emplace_back(std::move(body));
    }

    // The list is swapped out under the lock and joined outside it, so a running body may call
    // start() without deadlock. Threads started during the join wait for the next call. The result
    // is the running total of joined threads.
    std::size_t join_all() {
        std::vector<std::thread> threads;
        {
            const std::lock_guard lock(mutex_);
            threads.swap(threads_);
        }
        for (auto& thread : threads) thread.join();
        joined_ += threads.size();
        return joined_;
    }

private:
    std::mutex mutex_;
    std::vector<std::thread> threads_;
    std::size_t joined_ = 0;
};

inline constexpr std::string_view kTestProductKey = "nvk_test0123456789ABCDEFabcdef0123456789";
inline constexpr std::string_view kTestAppId = "app_0123456789abcdef";
inline constexpr std::string_view kLogDate = "2026-12-14";

// The online services on a temporary data folder, against a real loopback HTTPS service, with the
// dispatcher of the in-process shell.
struct OnlineFixture : LogFixture, CommandFixture {
    // The fixed clock gives log lines a known time ("09:30:00.000"). The first UI language, ko-KR,
    // is the locale the telemetry tests expect.
    OnlineFixture() {
        clock.set_now(utc_instant(2026, 12, 14, 9, 30, 0));
        std::filesystem::create_directories(temp_dir());
        std::filesystem::create_directories(system_dir());
        folders.set_temp(temp_dir());
        folders.set_system(system_dir());
        system_info.set_ui_languages(std::vector<std::string>{"ko-KR", "en-US"});
    }

    std::filesystem::path temp_dir() const { return temp.path() / "user-temp"; }
    std::filesystem::path system_dir() const { return temp.path() / "system32"; }
    std::filesystem::path data_file(std::string_view name) const { return data_dir() / std::string(name); }

    // Built on the first call only, so tests change routes, deadlines or files beforehand. Each
    // thread the services start goes to the tracker, which tests join before checking.
    online::OnlineServices& online() {
        if (!online_) {
            online::OnlinePlatform platform{http,      crypto,      files,    writable_files(), folders,
                                            processes, system_info, messages, settings,         deadlines};
            platform.start_thread = [this](std::function<void()> body) { threads.start(std::move(body)); };
            online_ = std::make_unique<online::OnlineServices>(std::move(platform));
            online::provide_online_commands(dispatcher, *online_);
        }
        return *online_;
    }

    // The native writable file API, the same one the Linux tests pass to their own platform sets.
    static platform::WritableFileApi& writable_files() { return testing::native_writable_files(); }

    // Flushes first so that every line logged so far is in the file; answers "" when no log file
    // exists.
    std::string log_text() {
        logger::flush_log_for_tests();
        return log_file(kLogDate).value_or("");
    }

    LoopbackService service;
    std::shared_ptr<RecordingHttpClient> http = std::make_shared<RecordingHttpClient>(service);
    platform::linux_binding::OpensslCrypto crypto;
    platform::sim::SimSystemInfo system_info;
    RecordingProcesses processes;
    platform::linux_binding::LinuxMessages messages;
    online::ServiceSettings settings{service.origin(), std::string(kTestProductKey), std::string(kTestAppId)};
    online::Deadlines deadlines;
    // Empty until online() builds it.
    std::unique_ptr<online::OnlineServices> online_;
    ThreadTracker threads;  // last, so that its threads end before anything they use
};

}  // namespace nivolet::testing
