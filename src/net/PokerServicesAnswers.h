#pragma once

#include <string>

#include <json/value.h>
#include <json/writer.h>

#include "mflib/JsonMembers.h"

// Reading and writing the web service's JSON answers, shared by the controller's flows.
namespace PokerServicesAnswers {

// Comments are allowed, as the service has always been read.
inline bool parse(const std::string& text, Json::Value& value) {
    return JsonMembers::parse(text, value, true);
}

// A member as text: strings as they stand, numbers and booleans in their JSON form, anything
// else (or nothing) the fallback.
inline std::string text(const Json::Value& object, const char* name, const std::string& fallback) {
    if (!object.isObject() || !object.isMember(name)) return fallback;
    const Json::Value& member = object[name];
    if (member.isString()) return member.asString();
    if (member.isNumeric() || member.isBool()) return member.asString();
    return fallback;
}

// The compact writer's text, with its line feed.
inline std::string compact(const Json::Value& value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::FastWriter writer;
    return writer.write(value);
#pragma GCC diagnostic pop
}

}  // namespace PokerServicesAnswers
