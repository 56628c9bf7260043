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

// The reverse of hexOf for exactly length bytes: lower-case digits only, as hexOf writes them;
// false on any other text.
inline bool bytesFromHex(const std::string& text, unsigned char* bytes, size_t length) {
    if (text.size() != 2 * length) {
        return false;
    }
    const auto nibble = [](char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    for (size_t i = 0; i < length; ++i) {
        const int high = nibble(text[2 * i]);
        const int low = nibble(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

}  // namespace localserver
