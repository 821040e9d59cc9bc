#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/linux/x11_test_desktop.h"

// The service origin is a host name. While the name server never answers, every exchange still ends at its
// deadline, the time spent looking the name up included: the exit event within its 3 s, so that the
// program ends at once after it.
namespace nivolet::online {
namespace {

using platform::linux_binding::testing::ChildProcess;

constexpr std::chrono::seconds kProbeLimit{90};
constexpr long long kExitDeadlineMs = 3000;
constexpr long long kUpdateDeadlineMs = 8000;
// What a loaded machine may add after a deadline; far below the 30 s the name server is waited for.
constexpr long long kMarginMs = 2000;

TEST(SilentResolver, EveryExchangeEndsAtItsDeadlineWhileTheNameDoesNotResolve) {
    ChildProcess::Options options;
    options.capture_output = true;
    auto probe = ChildProcess::start({NIVOLET_SILENT_RESOLVER_PROBE}, options);
    const std::string output = probe.read_all(kProbeLimit);
    ASSERT_TRUE(probe.wait_for_exit(kProbeLimit));
    std::smatch found;
    const std::regex form("exit_ms=([0-9]+) update_ms=([0-9]+) update_error=(.*)\n");
    if (output.starts_with("no namespaces: ")) GTEST_SKIP() << output;
    ASSERT_TRUE(std::regex_match(output, found, form)) << output;
    const long long exit_ms = std::stoll(found[1]);
    const long long update_ms = std::stoll(found[2]);
    // Each waited for its whole deadline: the name did not resolve.
    EXPECT_GE(exit_ms, kExitDeadlineMs - 50);
    EXPECT_LT(exit_ms, kExitDeadlineMs + kMarginMs);
    EXPECT_GE(update_ms, kUpdateDeadlineMs - 50);
    EXPECT_LT(update_ms, kUpdateDeadlineMs + kMarginMs);
    EXPECT_TRUE(found[3].str().ends_with(": operation timed out")) << found[3];
}

}  // namespace
}  // namespace nivolet::online
