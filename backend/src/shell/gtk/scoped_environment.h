#pragma once

#include <string>

namespace nivolet::shell::gtk {

// Sets an environment variable that is not set yet, and takes it away again when it ends, so that what it
// tells the libraries of this process does not reach the programs the user starts from it. One that is set
// already is left as it is.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(std::string name, const std::string& value);
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ScopedEnvironment(ScopedEnvironment&& other) noexcept;
    ScopedEnvironment& operator=(ScopedEnvironment&& other) noexcept;
    ~ScopedEnvironment();

    void reset();

private:
    std::string name_;  // empty: nothing of ours to take away
};

}  // namespace nivolet::shell::gtk
