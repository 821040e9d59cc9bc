/*
 * Every registry call fails at once with kNoRegistry without reading its arguments, so each lookup
 * a caller makes fails the same way.
 */
#include "platform/linux/linux_registry.h"

namespace nivolet::platform::linux_binding {

OsResult<Hkey> LinuxRegistry::reg_open_key_ex(Hkey, const std::string&, std::uint32_t) {
    return std::unexpected(OsError{kNoRegistry});
}

OsResult<Hkey> LinuxRegistry::reg_create_key_ex(Hkey, const std::string&, std::uint32_t) {
    return std::unexpected(OsError{kNoRegistry});
}

OsResult<RegistryValue> LinuxRegistry::reg_query_value_ex(Hkey, const std::string&) {
    return std::unexpected(OsError{kNoRegistry});
}

OsResult<void> LinuxRegistry::reg_set_value_ex(Hkey, const std::string&, const RegistryValue&) {
    return std::unexpected(OsError{kNoRegistry});
}

OsResult<void> LinuxRegistry::reg_delete_value(Hkey, const std::string&) {
    return std::unexpected(OsError{kNoRegistry});
}

// No key is ever opened, so there is nothing to release.
void LinuxRegistry::reg_close_key(Hkey) {}

}  // namespace nivolet::platform::linux_binding
