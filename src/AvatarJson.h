#pragma once

#include <string>

#include <json/value.h>

// Reading the avatar documents (the store document, Flump libraries) that arrive from the
// scripts and the asset server. They are outside input: every member is checked for its kind
// before it is converted, and nothing here throws.
namespace AvatarJson {

// False, with the reader's formatted messages in `errors`, when the text is not JSON (or nests
// too deeply to be read).
bool parse(const std::string& text, Json::Value& root, std::string& errors);

// The member of an object, or null when `object` is not an object or lacks it.
const Json::Value& member(const Json::Value& object, const char* name);
// The element of an array, or null when `array` is not an array or is too short.
const Json::Value& element(const Json::Value& array, unsigned index);
// An array's size; 0 for anything that is not an array.
unsigned arraySize(const Json::Value& value);
// True for an object or array with members.
bool hasMembers(const Json::Value& value);

std::string stringOr(const Json::Value& value, const std::string& fallback);
// Any JSON number as a float; anything else (or a number beyond a float's range) the fallback.
float floatOr(const Json::Value& value, float fallback);

// A member name read as an id: leading blanks, an optional sign and the leading digits; a name
// without leading digits is 0. False for a number beyond the range of int.
bool idFromName(const std::string& name, int& id);

}  // namespace AvatarJson
