#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace nivolet::platform {

// A failed system call: the thread's last-error code, a result code (HRESULT) of its own, or an errno.
// The error texts are formed from it by one rule, never by the binding.
struct OsError {
    std::uint32_t code = 0;
    friend bool operator==(const OsError&, const OsError&) = default;
};

// A failed file, folder, registry or child-process operation: an operating-system code, or a fixed
// description where the failure carries no code (such as a program that cannot be found).
struct IoError {
    std::optional<std::uint32_t> os_code;
    std::string description;

    static IoError os(std::uint32_t code) { return IoError{code, {}}; }
    static IoError described(std::string text) { return IoError{std::nullopt, std::move(text)}; }
    friend bool operator==(const IoError&, const IoError&) = default;
};

template <class T>
using OsResult = std::expected<T, OsError>;

template <class T>
using IoResult = std::expected<T, IoError>;

}  // namespace nivolet::platform
