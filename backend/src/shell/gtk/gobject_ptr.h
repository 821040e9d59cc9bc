/*
 * Move-only owner of one GObject reference. The constructor adopts a reference the caller already
 * holds without adding one, and reset or destruction drops it with g_object_unref.
 */
#pragma once

#include <glib-object.h>

#include <utility>

namespace nivolet::shell::gtk {

// Owns one reference to a GObject.
template <class T>
class GObjectPtr {
public:
    GObjectPtr() = default;
    explicit GObjectPtr(T* owned) : object_(owned) {}
    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr&& other) noexcept {
        // The self-move check keeps the object from being unreffed while it is also the one being
        // kept.
        if (this != &other) reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    ~GObjectPtr() { reset(); }

    void reset(T* owned = nullptr) {
        if (object_) g_object_unref(object_);
        object_ = owned;
    }
    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

}  // namespace nivolet::shell::gtk
