/*
 * Converts text to and from percent-encoded, XML-escaped and query-string form, and trims, changes
 * case, splits and replaces. Query strings are built and parsed on top of the percent coding and
 * the splitter. The case and trim functions change their argument and return it, so calls can be
 * nested; the encoders, decoders and replaceAll return new strings. No state is kept between
 * calls.
 */
#include "mflib/MFStringUtils.h"

#include <sys/time.h>

#include <cstdio>

namespace {

bool isAsciiLetterOrDigit(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isUnreservedByte(unsigned char c) {
    if (isAsciiLetterOrDigit(c)) return true;
    switch (c) {
        case '!':
        case '$':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case '-':
        case '.':
        case '_': return true;
        default: return false;
    }
}

bool isWhitespaceByte(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Returns 0 to 15, or -1 for a byte that is no hex digit.
int hexDigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The number a one- or two-byte hex run stands for; bytes that are no hex digit end the run.
unsigned hexValue(const std::string& text, std::size_t start, std::size_t count) {
    unsigned value = 0;
    for (std::size_t i = start; i < start + count; ++i) {
        const int digit = hexDigitValue(static_cast<unsigned char>(text[i]));
        if (digit < 0) break;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

std::string joinQuery(const MFParameterMap& params, bool encode) {
    std::string out;
    for (const auto& [key, value] : params) {
        // Each finished pair leaves at least its "=" in the output, so only the first pair goes
        // without a separator.
        if (!out.empty()) out += '&';
        out += encode ? urlEncode(key) : key;
        out += '=';
        out += encode ? urlEncode(value) : value;
    }
    return out;
}

}  // namespace

std::string urlEncode(const std::string& text) {
    // Text that needs no escaping is returned as it is; otherwise the clean prefix is copied in
    // one piece and the loop starts at the first byte to escape.
    std::size_t first = 0;
    while (first < text.size() && isUnreservedByte(static_cast<unsigned char>(text[first]))) ++first;
    if (first == text.size()) return text;
    static const char kHex[] = "0123456789abcdef";
    std::string out(text, 0, first);
    // Worst case: every byte from the first escaped one on grows from one to three.
    out.reserve(text.size() + (text.size() - first) * 2);
    for (std::size_t i = first; i < text.size(); ++i) {
        // Unsigned, since a negative char from a UTF-8 sequence would give a negative index into
        // the hex digits.
        const auto c = static_cast<unsigned char>(text[i]);
        if (isUnreservedByte(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string urlDecode(const std::string& text) {
    if (text.find('%') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%' || i + 1 == text.size()) {
            out += text[i++];
            continue;
        }
        // Two digits are read when the text has them, otherwise the single one left: in "%41" 2 <
        // 3 gives two digits and "A", while a final "%4" gives the byte 4.
        const std::size_t digits = i + 2 < text.size() ? 2 : 1;
        out += static_cast<char>(hexValue(text, i + 1, digits) & 0xFF);
        i += 1 + digits;
    }
    return out;
}

// Quotes pass through unescaped.
std::string xmlEncode(const std::string& text) {
    if (text.find_first_of("<>&") == std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            default: out += c;
        }
    }
    return out;
}

// Undoes xmlEncode; other entities, such as "&quot;", stay as they are.
std::string xmlDecode(const std::string& text) {
    // The ampersand goes last, so "&amp;lt;" becomes "&lt;" and not "<".
    return replaceAll(replaceAll(replaceAll(text, "&lt;", "<"), "&gt;", ">"), "&amp;", "&");
}

std::string toQueryString(const MFParameterMap& params) {
    return joinQuery(params, true);
}

// Keys and values go in raw, so one containing "&" or "=" may not parse back to the same pairs.
std::string toNonEncodedQueryString(const MFParameterMap& params) {
    return joinQuery(params, false);
}

// Splitting comes before decoding, so an escaped "&" or "=" stays part of its key or value. Empty
// text succeeds with an empty map, and "a=1&" is accepted, but the empty piece in "a=1&&b=2" makes
// the call fail.
bool fromQueryString(MFParameterMap& params, const std::string& text) {
    MFParameterMap parsed;
    for (const std::string& piece : split(text, '&')) {
        // The first "=" divides the piece, so "a=b=c" gives the value "b=c".
        const std::size_t equals = piece.find('=');
        if (equals == std::string::npos || equals == 0) return false;
        // emplace keeps the first occurrence of a repeated key.
        parsed.emplace(urlDecode(piece.substr(0, equals)), urlDecode(piece.substr(equals + 1)));
    }
    params.swap(parsed);
    return true;
}

// Only ASCII letters change, so the bytes of multi-byte UTF-8 characters and the length stay the
// same.
std::string& uppercase(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string& lowercase(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string& ltrim(std::string& text) {
    std::size_t start = 0;
    while (start < text.size() && isWhitespaceByte(static_cast<unsigned char>(text[start]))) ++start;
    text.erase(0, start);
    return text;
}

std::string& rtrim(std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && isWhitespaceByte(static_cast<unsigned char>(text[end - 1]))) --end;
    text.erase(end);
    return text;
}

std::string& trim(std::string& text) {
    return rtrim(ltrim(text));
}

bool stringStartsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The size check comes first because the unsigned subtraction would wrap for a suffix longer than
// the text.
bool stringEndsWithString(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string replaceAll(const std::string& text, const std::string& from, const std::string& to) {
    // An empty search string matches at every position, so the loop would never end.
    if (from.empty()) return text;
    std::string out = text;
    std::size_t position = 0;
    while ((position = out.find(from, position)) != std::string::npos) {
        out.replace(position, from.size(), to);
        // Skipping the inserted text lets "a" be replaced by "aa" without matching its own output
        // forever.
        position += to.size();
    }
    return out;
}

MFStringList split(const std::string& text, char separator) {
    MFStringList pieces;
    return split(text, separator, pieces);
}

// Appends to the list without clearing it. "a,,b," adds "a", "" and "b"; empty text adds nothing.
MFStringList& split(const std::string& text, char separator, MFStringList& pieces) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

MFStringList splitAndTrim(const std::string& text, char separator) {
    MFStringList pieces;
    return splitAndTrim(text, separator, pieces);
}

MFStringList& splitAndTrim(const std::string& text, char separator, MFStringList& pieces) {
    // Pieces already in the list are left untrimmed; new ones that were only whitespace stay as
    // empty strings.
    const std::size_t first = pieces.size();
    split(text, separator, pieces);
    for (std::size_t i = first; i < pieces.size(); ++i) trim(pieces[i]);
    return pieces;
}

std::string fromInt(std::uint64_t value) {
    // The largest value has 20 digits, which fits with the terminator.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
    return digits;
}

std::int64_t getUTCMSSinceEpoch() {
    timeval now{};
    gettimeofday(&now, nullptr);
    // Widened before multiplying, so a 32-bit time_t cannot overflow. Microseconds are cut, not
    // rounded: 5 s and 678900 µs give 5678. This is wall-clock time and can jump when the clock is
    // set.
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + static_cast<std::int64_t>(now.tv_usec) / 1000;
}
