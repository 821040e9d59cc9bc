#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace nivolet::shell {

// State that the back end places in the application and reads back later: one value per type, placed
// once and never replaced.
class ManagedState {
public:
    // False when a value of this type is held already; the held value stays.
    template <class T>
    bool manage(T value) {
        const std::lock_guard lock(mutex_);
        return values_.try_emplace(std::type_index(typeid(T)), std::make_shared<const T>(std::move(value)))
            .second;
    }

    template <class T>
    std::shared_ptr<const T> try_get() const {
        const std::lock_guard lock(mutex_);
        const auto found = values_.find(std::type_index(typeid(T)));
        if (found == values_.end()) return nullptr;
        return std::static_pointer_cast<const T>(found->second);
    }

private:
    mutable std::mutex mutex_;
    std::map<std::type_index, std::shared_ptr<const void>> values_;
};

}  // namespace nivolet::shell
