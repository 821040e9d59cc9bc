/*
 * Known SHA-256 input and digest pairs plus a hex formatter, so a test can hash each input and
 * compare hex_of(result) with the digest.
 */
#pragma once

#include <string>
#include <vector>

namespace nivolet::testing {

struct Sha256Vector {
    std::string input;
    std::string digest;  // lower-case hexadecimal
};

// Published SHA-256 test vectors, the one-million-"a" message included.
inline std::vector<Sha256Vector> sha256_vectors() {
    return {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
}

// Takes any range of byte-like values and turns each into two lower-case digits, high nibble
// first: {0x0a, 0xff} gives "0aff". The masks keep a sign-extended char within 0..15.
inline std::string hex_of(const auto& bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const auto byte : bytes) {
        text.push_back(kDigits[(byte >> 4) & 0xF]);
        text.push_back(kDigits[byte & 0xF]);
    }
    return text;
}

}  // namespace nivolet::testing
