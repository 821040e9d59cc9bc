#pragma once

#include <windows.h>

namespace nivolet::platform::win32 {

// Owns a buffer the system allocated with LocalAlloc (FORMAT_MESSAGE_ALLOCATE_BUFFER and the like).
class LocalMemory {
public:
    explicit LocalMemory(void* memory) : memory_(memory) {}
    ~LocalMemory() {
        if (memory_ != nullptr) LocalFree(memory_);
    }
    LocalMemory(const LocalMemory&) = delete;
    LocalMemory& operator=(const LocalMemory&) = delete;

private:
    void* memory_;
};

}  // namespace nivolet::platform::win32
