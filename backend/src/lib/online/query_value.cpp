/*
 * Percent-encodes a query value byte by byte, using upper-case hexadecimal digits for every
 * escaped byte.
 */
#include "lib/online/query_value.h"

namespace nivolet::online {

std::string percent_encode_query_value(std::string_view value) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        // Taken as unsigned so that a byte above 0x7F indexes kHex from 8 to F instead of going
        // negative: byte 0xC3 becomes %C3, and a space becomes %20.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        }
    }
    return out;
}

}  // namespace nivolet::online
