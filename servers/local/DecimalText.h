#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace localserver {

// Plain decimal digits (no sign, no spaces) of a number no larger than max; false otherwise,
// with value untouched.
inline bool parseDecimal(const std::string& text, uint64_t max, uint64_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    errno = 0;
    const unsigned long long parsed = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE || parsed > max) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace localserver
