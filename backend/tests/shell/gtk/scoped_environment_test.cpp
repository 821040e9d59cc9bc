/*
 * These tests check that ScopedEnvironment sets a variable only when it was unset and takes it
 * away again on destruction or reset(). A variable that was already set is left untouched
 * throughout, and a move hands over the duty to unset it.
 */
#include "shell/gtk/scoped_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace nivolet::shell::gtk {
namespace {

constexpr const char* kName = "NIVOLET_SCOPED_ENVIRONMENT_TEST";

// An absent variable reads as "<unset>", so it can be told apart from one set to an empty value.
std::string value() {
    const char* found = std::getenv(kName);
    return found ? found : "<unset>";
}

class ScopedEnvironmentTest : public ::testing::Test {
protected:
    // The variable is cleared on both sides of every test, so one test never starts with another's
    // value.
    void SetUp() override { unsetenv(kName); }
    void TearDown() override { unsetenv(kName); }
};

TEST_F(ScopedEnvironmentTest, SetsAnUnsetVariableForItsLifetime) {
    {
        const ScopedEnvironment scoped(kName, "on");
        EXPECT_EQ(value(), "on");
    }
    EXPECT_EQ(value(), "<unset>");
}

TEST_F(ScopedEnvironmentTest, LeavesAVariableThatWasSetAlreadyAsItWas) {
    setenv(kName, "users", 1);
    {
        ScopedEnvironment scoped(kName, "ours");
        EXPECT_EQ(value(), "users");
        scoped.reset();
        EXPECT_EQ(value(), "users");
    }
    EXPECT_EQ(value(), "users");
}

TEST_F(ScopedEnvironmentTest, ResetTakesItAwayOnceAndAMoveCarriesIt) {
    ScopedEnvironment first(kName, "on");
    ScopedEnvironment second(std::move(first));
    // The moved-from object no longer owns the variable, so its reset leaves "on" in place.
    first.reset();
    EXPECT_EQ(value(), "on");
    second.reset();
    EXPECT_EQ(value(), "<unset>");
    setenv(kName, "later", 1);
    // The second reset does nothing, so a value that was set afterwards survives.
    second.reset();
    EXPECT_EQ(value(), "later");
}

}  // namespace
}  // namespace nivolet::shell::gtk
