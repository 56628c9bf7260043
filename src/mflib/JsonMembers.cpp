/*
 * Reads JSON text and takes numbers out of it without throwing on a missing member or an
 * unexpected type. Lookups yield a shared null value when there is nothing to find, and the number
 * readers turn that into the caller's fallback, so calls can be chained without checks between
 * them. Numbers out of range also give the fallback; they are not clamped.
 */
#include "mflib/JsonMembers.h"

#include <cmath>
#include <limits>
#include <memory>

#include <json/reader.h>

namespace JsonMembers {

// On failure value is reset to null, so a partly read tree never reaches the caller. The error
// text is collected but not passed on.
bool parse(const std::string& text, Json::Value& value, bool allowComments) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = allowComments;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        if (reader->parse(text.data(), text.data() + text.size(), &value, &errors)) return true;
    } catch (const std::exception&) {
        // The reader throws past its nesting limit instead of reporting an error.
    }
    value = Json::Value();
    return false;
}

// The reference points into object, so it must not outlive it. Arrays and plain values are turned
// away first, since find expects an object.
const Json::Value& member(const Json::Value& object, const char* name) {
    if (!object.isObject()) return Json::Value::nullSingleton();
    const Json::Value* found = object.find(name, name + std::char_traits<char>::length(name));
    return found ? *found : Json::Value::nullSingleton();
}

// Booleans count as 1 and 0. The fallback is returned as given, even if it lies outside min and
// max.
std::int64_t integerIn(const Json::Value& value, std::int64_t min, std::int64_t max, std::int64_t fallback) {
    switch (value.type()) {
        case Json::booleanValue: {
            const std::int64_t number = value.asBool() ? 1 : 0;
            return number >= min && number <= max ? number : fallback;
        }
        case Json::intValue: {
            const std::int64_t number = value.asInt64();
            return number >= min && number <= max ? number : fallback;
        }
        case Json::uintValue: {
            const std::uint64_t number = value.asUInt64();
            // A negative max is tested first, since cast to unsigned it would become a huge bound
            // and let everything through.
            if (max < 0 || number > static_cast<std::uint64_t>(max)) return fallback;
            const auto signedNumber = static_cast<std::int64_t>(number);
            return signedNumber >= min ? signedNumber : fallback;
        }
        case Json::realValue: {
            // Truncated towards zero before the range test: with a max of 10, 10.7 is accepted as
            // 10. The negated comparison below also sends NaN to the fallback.
            const double number = std::trunc(value.asDouble());
            // Compared as doubles; the bounds an int64 cannot hold exactly are kept out.
            if (!(number >= static_cast<double>(min) && number <= static_cast<double>(max))) return fallback;
            // As a double this constant rounds up to 2^63, which passes the test above when max is
            // the largest int64 but would overflow the cast.
            if (number >= 9223372036854775807.0 || number < -9223372036854775807.0) return fallback;
            return static_cast<std::int64_t>(number);
        }
        // Null, strings, arrays and objects end here; the text "12" is not parsed as a number.
        default: return fallback;
    }
}

// The int limits make the cast lossless: 3000000000 gives the fallback.
int intMember(const Json::Value& object, const char* name, int fallback) {
    return static_cast<int>(
        integerIn(member(object, name), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), fallback));
}

// Does not go through integerIn, whose int64 result cannot hold the upper half of the range.
// Negative numbers, reals such as 5.0 and booleans give the fallback.
std::uint64_t uint64Member(const Json::Value& object, const char* name, std::uint64_t fallback) {
    const Json::Value& value = member(object, name);
    if (value.type() == Json::uintValue) return value.asUInt64();
    if (value.type() == Json::intValue)
        return value.asInt64() >= 0 ? static_cast<std::uint64_t>(value.asInt64()) : fallback;
    return fallback;
}

// Stricter than integerIn: neither true nor 1.0 equals 1 here. Both integer types are tried
// because the same number can be stored as either.
bool isInteger(const Json::Value& value, std::int64_t expected) {
    if (value.type() == Json::intValue) return value.asInt64() == expected;
    if (value.type() == Json::uintValue)
        return expected >= 0 && value.asUInt64() == static_cast<std::uint64_t>(expected);
    return false;
}

}  // namespace JsonMembers
