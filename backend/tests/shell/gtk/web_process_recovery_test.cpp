#include "shell/gtk/web_process_recovery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace nivolet::shell::gtk {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A web process that keeps ending soon after its pages loaded again is given pauses that double up to a
// bound; one that ends after a quiet while has its pages loaded again at once.
TEST(ReloadPacingTest, EndsInQuickSuccessionWaitLongerAndLongerUpToABound) {
    struct Step {
        seconds after_last_reload;
        milliseconds pause;
    };
    const std::vector<Step> steps{
        {seconds(0), milliseconds(0)},     {seconds(5), milliseconds(1000)},
        {seconds(5), milliseconds(2000)},  {seconds(29), milliseconds(4000)},
        {seconds(1), milliseconds(8000)},  {seconds(1), milliseconds(16000)},
        {seconds(1), milliseconds(32000)}, {seconds(1), milliseconds(60000)},
        {seconds(1), milliseconds(60000)}, {seconds(30), milliseconds(0)},
        {seconds(10), milliseconds(1000)}, {seconds(3600), milliseconds(0)},
    };
    ReloadPacing pacing;
    auto reloaded = ReloadPacing::Clock::time_point{} + std::chrono::hours(1);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto ended = reloaded + steps[i].after_last_reload;
        const auto pause = pacing.pause_after_end(ended);
        EXPECT_EQ(pause, steps[i].pause) << "end " << i;
        reloaded = ended + pause;
    }
}

}  // namespace
}  // namespace nivolet::shell::gtk
