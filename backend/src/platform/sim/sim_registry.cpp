/*
 * Keeps an in-memory registry behind one mutex: a map from folded key path to that key's values, a
 * map from open handle to folded path, and a table of injected failure codes. The setup calls
 * (put, put_key, fail) and the inspection calls (has_key, value, value_count, open_keys) let a
 * test shape and check the state, while the reg_* calls act on it through handles. A handle comes
 * only from reg_open_key_ex or reg_create_key_ex and lasts until reg_close_key. Each reg_* call
 * checks its injected failure before anything else.
 */
#include "platform/sim/sim_registry.h"

#include "platform/win32_constants.h"

namespace nivolet::platform::sim {
namespace {

// Lower-cases only ASCII A to Z, so bytes of any other character stay as written and compare
// exactly.
std::string folded(std::string name) {
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

}  // namespace

SimRegistry& SimRegistry::put(const std::string& key, const std::string& value_name, RegistryValue value) {
    const std::lock_guard lock(mutex_);
    create_locked(folded(key));
    // Key and value name are both folded, so a later query for "size" under "software\app" finds
    // what put("Software\App", "Size", v) stored; a second put with the same names replaces the
    // value.
    keys_[folded(key)][folded(value_name)] = std::move(value);
    return *this;
}

SimRegistry& SimRegistry::put_key(const std::string& key) {
    const std::lock_guard lock(mutex_);
    create_locked(folded(key));
    return *this;
}

SimRegistry& SimRegistry::fail(RegistryOp operation, std::uint32_t code) {
    const std::lock_guard lock(mutex_);
    failures_[operation] = code;
    return *this;
}

bool SimRegistry::has_key(const std::string& key) {
    const std::lock_guard lock(mutex_);
    return keys_.contains(folded(key));
}

std::optional<RegistryValue> SimRegistry::value(const std::string& key, const std::string& value_name) {
    const std::lock_guard lock(mutex_);
    const auto found_key = keys_.find(folded(key));
    if (found_key == keys_.end()) return std::nullopt;
    const auto found = found_key->second.find(folded(value_name));
    if (found == found_key->second.end()) return std::nullopt;
    return found->second;
}

std::size_t SimRegistry::value_count(const std::string& key) {
    const std::lock_guard lock(mutex_);
    const auto found = keys_.find(folded(key));
    return found == keys_.end() ? 0 : found->second.size();
}

std::size_t SimRegistry::open_keys() {
    const std::lock_guard lock(mutex_);
    return open_.size();
}

// Reads failures_ without taking the mutex; each caller already holds it.
std::optional<std::uint32_t> SimRegistry::failure_of(RegistryOp operation) {
    const auto found = failures_.find(operation);
    if (found == failures_.end()) return std::nullopt;
    return found->second;
}

// Adds the path and every prefix that ends before a backslash, so "a\b\c" yields "a", "a\b" and
// "a\b\c"; try_emplace leaves keys that already exist with their values.
void SimRegistry::create_locked(const std::string& folded_key) {
    for (std::size_t end = folded_key.find('\\'); end != std::string::npos;
         end = folded_key.find('\\', end + 1)) {
        keys_.try_emplace(folded_key.substr(0, end));
    }
    keys_.try_emplace(folded_key);
}

OsResult<SimRegistry::Values*> SimRegistry::values_of_locked(Hkey key) {
    const auto handle = open_.find(key);
    if (handle == open_.end()) return std::unexpected(OsError{kErrorInvalidHandle});
    // An open handle's path is always in keys_, because both openers hand out only paths that
    // exist or were just created, and no key is ever removed.
    return &keys_[handle->second];
}

OsResult<Hkey> SimRegistry::reg_open_key_ex(Hkey root, const std::string& sub_key, std::uint32_t) {
    const std::lock_guard lock(mutex_);
    // An injected failure is answered before the root check, so it wins even for a wrong root.
    if (auto code = failure_of(RegistryOp::open_key)) return std::unexpected(OsError{*code});
    if (root != kHkeyCurrentUser) return std::unexpected(OsError{kErrorInvalidHandle});
    if (!keys_.contains(folded(sub_key))) return std::unexpected(OsError{kErrorFileNotFound});
    // Handles count up from 0x1000 and are never reused; each open gets a new one even for the
    // same path, and open_keys counts it until it is closed.
    const Hkey handle = next_handle_++;
    open_[handle] = folded(sub_key);
    return handle;
}

OsResult<Hkey> SimRegistry::reg_create_key_ex(Hkey root, const std::string& sub_key, std::uint32_t) {
    const std::lock_guard lock(mutex_);
    if (auto code = failure_of(RegistryOp::create_key)) return std::unexpected(OsError{*code});
    if (root != kHkeyCurrentUser) return std::unexpected(OsError{kErrorInvalidHandle});
    create_locked(folded(sub_key));
    const Hkey handle = next_handle_++;
    open_[handle] = folded(sub_key);
    return handle;
}

OsResult<RegistryValue> SimRegistry::reg_query_value_ex(Hkey key, const std::string& value_name) {
    const std::lock_guard lock(mutex_);
    if (auto code = failure_of(RegistryOp::query_value)) return std::unexpected(OsError{*code});
    const auto values = values_of_locked(key);
    if (!values) return std::unexpected(values.error());
    const auto found = (*values)->find(folded(value_name));
    if (found == (*values)->end()) return std::unexpected(OsError{kErrorFileNotFound});
    return found->second;
}

OsResult<void> SimRegistry::reg_set_value_ex(Hkey key, const std::string& value_name,
                                             const RegistryValue& value) {
    const std::lock_guard lock(mutex_);
    if (auto code = failure_of(RegistryOp::set_value)) return std::unexpected(OsError{*code});
    const auto values = values_of_locked(key);
    if (!values) return std::unexpected(values.error());
    (**values)[folded(value_name)] = value;
    return {};
}

OsResult<void> SimRegistry::reg_delete_value(Hkey key, const std::string& value_name) {
    const std::lock_guard lock(mutex_);
    if (auto code = failure_of(RegistryOp::delete_value)) return std::unexpected(OsError{*code});
    const auto values = values_of_locked(key);
    if (!values) return std::unexpected(values.error());
    // erase returns how many entries went, so zero means the value was not there.
    if ((*values)->erase(folded(value_name)) == 0) return std::unexpected(OsError{kErrorFileNotFound});
    return {};
}

void SimRegistry::reg_close_key(Hkey key) {
    const std::lock_guard lock(mutex_);
    // Closing an unknown or already closed handle changes nothing.
    open_.erase(key);
}

}  // namespace nivolet::platform::sim
