#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace nivolet::testing {

// The bytes of a body named by its seed that begin at `offset`: a different byte at nearly every place,
// made anew for any offset, so that a service can send a large body it never holds and a test can know
// it whole.
inline void seeded_bytes(std::uint64_t seed, std::uint64_t offset, std::span<char> out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint64_t at = offset + i;
        out[i] = static_cast<char>((at * 131 + (at >> 20) + seed * 7919) % 251);
    }
}

inline std::string seeded_body(std::uint64_t seed, std::uint64_t size) {
    std::string body(size, '\0');
    seeded_bytes(seed, 0, body);
    return body;
}

}  // namespace nivolet::testing
