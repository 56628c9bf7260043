#pragma once

#include <cstddef>
#include <string>

namespace localserver {

// Bytes as lower-case hexadecimal, two digits a byte.
inline std::string hexOf(const unsigned char* bytes, size_t length) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    for (size_t i = 0; i < length; ++i) {
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 0xf]);
    }
    return text;
}

}  // namespace localserver
