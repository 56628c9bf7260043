/*
 * Reads JSON so that a value of the wrong kind comes out as null, zero, false or the caller's
 * fallback. The lookups return references, either into the document passed in or to JsonCpp's
 * shared null, so they can be nested without checks but must not outlive the document.
 */
#include "AvatarJson.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>

#include <json/reader.h>

namespace AvatarJson {

bool parse(const std::string& text, Json::Value& root, std::string& errors) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        if (reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return true;
    } catch (const std::exception& error) {
        // The reader throws rather than answer on documents nested too deeply.
        errors = error.what();
    }
    // A failed read can leave part of the document in root, so the caller gets null instead.
    root = Json::Value();
    return false;
}

const Json::Value& member(const Json::Value& object, const char* name) {
    if (!object.isObject()) return Json::Value::nullSingleton();
    const Json::Value* found = object.find(name, name + std::char_traits<char>::length(name));
    return found ? *found : Json::Value::nullSingleton();
}

const Json::Value& element(const Json::Value& array, unsigned index) {
    if (!array.isArray() || index >= array.size()) return Json::Value::nullSingleton();
    return array[index];
}

unsigned arraySize(const Json::Value& value) {
    return value.isArray() ? value.size() : 0;
}

bool hasMembers(const Json::Value& value) {
    return (value.isObject() || value.isArray()) && !value.empty();
}

std::string stringOr(const Json::Value& value, const std::string& fallback) {
    return value.isString() ? value.asString() : fallback;
}

float floatOr(const Json::Value& value, float fallback) {
    if (!value.isNumeric() || value.isBool()) return fallback;
    const double number = value.asDouble();
    // 1e39 is a finite double but lies beyond FLT_MAX, and converting it to float would be
    // undefined.
    if (!std::isfinite(number) || std::fabs(number) > FLT_MAX) return fallback;
    return static_cast<float>(number);
}

bool idFromName(const std::string& name, int& id) {
    std::size_t at = 0;
    while (at < name.size() && std::isspace(static_cast<unsigned char>(name[at]))) ++at;
    bool negative = false;
    if (at < name.size() && (name[at] == '+' || name[at] == '-')) negative = name[at++] == '-';
    long long value = 0;
    for (; at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])); ++at) {
        value = value * 10 + (name[at] - '0');
        // Tested after each digit, so value cannot overflow however long the name is. 2147483648
        // passes here because with a minus sign it is INT_MIN; without one the range test below
        // refuses it.
        if (value > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return false;
    id = static_cast<int>(value);
    return true;
}

}  // namespace AvatarJson
