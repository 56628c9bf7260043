#pragma once

#include <cstdint>
#include <string>

#include <json/value.h>

// Reading JSON that comes from outside (web-service answers and the like) without ever
// throwing: the JSON library throws on a conversion out of range, on a name lookup in a value
// that is not an object and on nesting beyond its limit, so every read here checks the kind and
// the range first and answers the caller's fallback otherwise.
namespace JsonMembers {

// Parses `text` (comments allowed when asked); false, with `value` null, for text that is not
// JSON or nests too deep.
bool parse(const std::string& text, Json::Value& value, bool allowComments);

// The member `name` of `object`, or null when `object` is no object or has no such member.
const Json::Value& member(const Json::Value& object, const char* name);

// `value` as an integer in [min, max]: integers as they are, booleans as 1 and 0, reals
// truncated toward zero; `fallback` for anything else or anything out of range.
std::int64_t integerIn(const Json::Value& value, std::int64_t min, std::int64_t max, std::int64_t fallback);

// The member as an int (see integerIn), or `fallback`.
int intMember(const Json::Value& object, const char* name, int fallback);

// The member as an unsigned 64-bit integer (whole numbers only), or `fallback`.
std::uint64_t uint64Member(const Json::Value& object, const char* name, std::uint64_t fallback);

// True when `value` is an integer (not a boolean, not a real) equal to `expected`.
bool isInteger(const Json::Value& value, std::int64_t expected);

}  // namespace JsonMembers
