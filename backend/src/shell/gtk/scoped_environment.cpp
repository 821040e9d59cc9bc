/*
 * Keeps the name of a variable this object set itself and unsets it on reset or destruction; a
 * move hands the name over and leaves the source empty.
 */
#include "shell/gtk/scoped_environment.h"

#include <cstdlib>
#include <utility>

namespace nivolet::shell::gtk {

ScopedEnvironment::ScopedEnvironment(std::string name, const std::string& value) {
    // A variable already set, or a failed setenv, leaves name_ empty, so this object unsets
    // nothing.
    if (std::getenv(name.c_str()) || setenv(name.c_str(), value.c_str(), 0) != 0) return;
    name_ = std::move(name);
}

ScopedEnvironment::ScopedEnvironment(ScopedEnvironment&& other) noexcept
    : name_(std::exchange(other.name_, {})) {}

ScopedEnvironment& ScopedEnvironment::operator=(ScopedEnvironment&& other) noexcept {
    if (this != &other) {
        reset();
        name_ = std::exchange(other.name_, {});
    }
    return *this;
}

ScopedEnvironment::~ScopedEnvironment() { reset(); }

void ScopedEnvironment::reset() {
    if (name_.empty()) return;
    unsetenv(name_.c_str());
    name_.clear();
}

}  // namespace nivolet::shell::gtk
