#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/system.h"

namespace nivolet::platform::sim {

enum class RegistryOp { open_key, create_key, query_value, set_value, delete_value };

// The current user's hive in memory. Key and value names compare without regard to ASCII case, as the
// registry's do; failures carry the codes the registry answers (2 for a missing key or value).
class SimRegistry final : public RegistryApi {
public:
    // Puts a value in place, creating its key and the key's parents.
    SimRegistry& put(const std::string& key, const std::string& value_name, RegistryValue value);
    SimRegistry& put_key(const std::string& key);
    // Every later call of the operation fails with this code.
    SimRegistry& fail(RegistryOp operation, std::uint32_t code);

    bool has_key(const std::string& key);
    std::optional<RegistryValue> value(const std::string& key, const std::string& value_name);
    std::size_t value_count(const std::string& key);
    std::size_t open_keys();

    OsResult<Hkey> reg_open_key_ex(Hkey root, const std::string& sub_key, std::uint32_t access) override;
    OsResult<Hkey> reg_create_key_ex(Hkey root, const std::string& sub_key, std::uint32_t access) override;
    OsResult<RegistryValue> reg_query_value_ex(Hkey key, const std::string& value_name) override;
    OsResult<void> reg_set_value_ex(Hkey key, const std::string& value_name,
                                    const RegistryValue& value) override;
    OsResult<void> reg_delete_value(Hkey key, const std::string& value_name) override;
    void reg_close_key(Hkey key) override;

private:
    using Values = std::map<std::string, RegistryValue>;  // by folded value name

    std::optional<std::uint32_t> failure_of(RegistryOp operation);
    void create_locked(const std::string& folded_key);
    OsResult<Values*> values_of_locked(Hkey key);

    std::mutex mutex_;
    std::map<std::string, Values> keys_;  // by folded path
    std::map<Hkey, std::string> open_;    // handle → folded path
    std::map<RegistryOp, std::uint32_t> failures_;
    Hkey next_handle_ = 0x1000;
};

}  // namespace nivolet::platform::sim
