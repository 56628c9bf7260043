/*
 * Converts between name/value maps and query strings with percent encoding. toQueryString()
 * encodes names and values separately, so an "&" or "=" inside them cannot be taken for a
 * separator. fromQueryString() splits at the separators first and decodes afterwards, for the same
 * reason.
 */
#pragma once

// Stand-in for the shared text utilities until they are part of the build: the percent
// encoding and query-string forms the web requests need, with the same rules.
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace httpqs {

inline bool keepsUnencoded(unsigned char c) {
    // The range 0x27 to 0x2B is ' ( ) * and +, so a plus sign stays as it is and a space becomes
    // %20.
    return std::isalnum(c) || c == '!' || c == '$' || (c >= 0x27 && c <= 0x2B) || c == '-' || c == '.' || c == '_';
}

inline std::string urlEncode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // Bytes from 0x80 up are escaped whatever the locale says: "é" in UTF-8 becomes %c3%a9.
        if (c < 0x80 && keepsUnencoded(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02x", c);
            out += escaped;
        }
    }
    return out;
}

inline std::string urlDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            // At the end of the text this may be a single digit: "%4" gives the byte 4. A lone "%"
            // at the end is copied as it is.
            const std::string hex = text.substr(i + 1, 2);
            out.push_back(static_cast<char>(std::strtoul(hex.c_str(), nullptr, 16) & 0xFF));
            i += hex.size();
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

inline std::string toQueryString(const std::map<std::string, std::string>& params) {
    std::string out;
    for (const auto& [key, value] : params) {
        if (!out.empty()) out.push_back('&');
        out += urlEncode(key) + "=" + urlEncode(value);
    }
    return out;
}

inline bool fromQueryString(std::map<std::string, std::string>& params, const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // One trailing "&" adds no piece, but "a=1&&b=2" has an empty one and is refused below.
    while (start < text.size()) {
        const std::size_t amp = text.find('&', start);
        if (amp == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, amp - start));
        start = amp + 1;
    }
    std::map<std::string, std::string> parsed;
    for (const std::string& piece : pieces) {
        const std::size_t eq = piece.find('=');
        if (eq == std::string::npos || eq == 0) return false;
        // Splits at the first "=", so "a=b=c" gives "b=c" for a. emplace keeps the first value of
        // a repeated name.
        parsed.emplace(urlDecode(piece.substr(0, eq)), urlDecode(piece.substr(eq + 1)));
    }
    // Replaced only on success; a refused text leaves the caller's map untouched.
    params = std::move(parsed);
    return true;
}

}  // namespace httpqs
