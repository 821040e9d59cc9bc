#pragma once

#include <cstdint>

#include "platform/system.h"

namespace nivolet::platform::linux_binding {

// What every registry call answers here (the code Windows gives for a registry key that cannot be
// opened); its message says that this system has no such setting.
inline constexpr std::uint32_t kNoRegistry = 1011;

// This system has no registry, so no run-as-administrator setting: every call fails with kNoRegistry.
class LinuxRegistry final : public RegistryApi {
public:
    OsResult<Hkey> reg_open_key_ex(Hkey root, const std::string& sub_key, std::uint32_t access) override;
    OsResult<Hkey> reg_create_key_ex(Hkey root, const std::string& sub_key, std::uint32_t access) override;
    OsResult<RegistryValue> reg_query_value_ex(Hkey key, const std::string& value_name) override;
    OsResult<void> reg_set_value_ex(Hkey key, const std::string& value_name,
                                    const RegistryValue& value) override;
    OsResult<void> reg_delete_value(Hkey key, const std::string& value_name) override;
    void reg_close_key(Hkey key) override;
};

}  // namespace nivolet::platform::linux_binding
