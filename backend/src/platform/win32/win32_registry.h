#pragma once

#include "platform/system.h"

namespace nivolet::platform::win32 {

// The registry calls themselves; names and sub-keys converted to UTF-16 at the call.
class Win32Registry final : public RegistryApi {
public:
    OsResult<Hkey> reg_open_key_ex(Hkey root, const std::string& sub_key, std::uint32_t access) override;
    OsResult<Hkey> reg_create_key_ex(Hkey root, const std::string& sub_key, std::uint32_t access) override;
    // RegQueryValueExW, the buffer enlarged as often as the system asks for more room.
    OsResult<RegistryValue> reg_query_value_ex(Hkey key, const std::string& value_name) override;
    OsResult<void> reg_set_value_ex(Hkey key, const std::string& value_name,
                                    const RegistryValue& value) override;
    OsResult<void> reg_delete_value(Hkey key, const std::string& value_name) override;
    void reg_close_key(Hkey key) override;
};

}  // namespace nivolet::platform::win32
