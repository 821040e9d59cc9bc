/*
 * A clock for tests whose wall and monotonic readings stand still until advance is called.
 * sleep_for does not block: it moves both readings forward at once. to_local gives a default
 * LocalDateTime whatever the instant.
 */
#pragma once

#include <chrono>

#include "platform/clock.h"

namespace nivolet::testing {

// A clock that moves only when the test moves it.
class FakeClock final : public platform::ClockApi {
public:
    std::chrono::system_clock::time_point now() override { return wall_; }
    platform::LocalDateTime to_local(std::chrono::system_clock::time_point) override { return {}; }
    std::chrono::steady_clock::time_point monotonic_now() override { return monotonic_; }
    // Returns at once, so code that sleeps sees the time pass without the test waiting.
    void sleep_for(std::chrono::nanoseconds duration) override { advance(duration); }

    void advance(std::chrono::nanoseconds duration) {
        monotonic_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration);
        wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(duration);
    }

private:
    // Begins one hour past the monotonic epoch and about fifty years past the system clock's
    // epoch, so neither reading is zero.
    std::chrono::steady_clock::time_point monotonic_{std::chrono::hours(1)};
    std::chrono::system_clock::time_point wall_{std::chrono::hours(24 * 365 * 50)};
};

}  // namespace nivolet::testing
