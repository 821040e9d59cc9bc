/*
 * ManagedState keeps at most one value per type. The first manage() of a type stores its value and
 * returns true, a later one returns false and leaves the first, and try_get gives nullptr for a
 * type never managed.
 */
#include "shell/managed_state.h"

#include <gtest/gtest.h>

#include <string>

namespace nivolet::shell {
namespace {

struct Start {
    int at;
};

TEST(ManagedStateTest, HoldsOneValuePerTypeThatIsNeverReplaced) {
    ManagedState state;
    EXPECT_EQ(state.try_get<Start>(), nullptr);
    EXPECT_TRUE(state.manage(Start{1}));
    EXPECT_FALSE(state.manage(Start{2}));
    EXPECT_TRUE(state.manage(std::string("other type")));
    ASSERT_NE(state.try_get<Start>(), nullptr);
    EXPECT_EQ(state.try_get<Start>()->at, 1);
    EXPECT_EQ(*state.try_get<std::string>(), "other type");
    // The lookup goes by exact type, so Start's int member does not make int present.
    EXPECT_EQ(state.try_get<int>(), nullptr);
}

}  // namespace
}  // namespace nivolet::shell
