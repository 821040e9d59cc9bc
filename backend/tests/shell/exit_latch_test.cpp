/*
 * Tests ExitLatch. claim returns true for the first call only, and code() reports that call's
 * code, with nullopt counting as 0. When eight threads claim at once, exactly one of them gets
 * true.
 */
#include "shell/exit_latch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace nivolet::shell {
namespace {

TEST(ExitLatchTest, TheFirstRequestWinsWithItsCode) {
    struct Case {
        std::vector<std::optional<int>> requests;
        int code;
    };
    for (const auto& [requests, code] :
         {Case{{0}, 0}, Case{{3, 0}, 3}, Case{{std::nullopt, 7}, 0}, Case{{7, std::nullopt, 0}, 7}}) {
        ExitLatch latch;
        EXPECT_FALSE(latch.claimed());
        int acted = 0;
        for (const auto& request : requests) acted += latch.claim(request) ? 1 : 0;
        EXPECT_EQ(acted, 1);
        EXPECT_TRUE(latch.claimed());
        EXPECT_EQ(latch.code(), code);
    }
}

TEST(ExitLatchTest, ExactlyOneOfManyThreadsActs) {
    ExitLatch latch;
    std::atomic<int> acted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            if (latch.claim(i)) ++acted;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(acted.load(), 1);
}

}  // namespace
}  // namespace nivolet::shell
