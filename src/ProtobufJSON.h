#pragma once

#include <string>

#include <json/value.h>

namespace google::protobuf {
class FieldDescriptor;
class Message;
class Reflection;
}  // namespace google::protobuf

// Any protocol message as JSON, by reflection over its schema: members named as the fields,
// in ascending name order; unset singular fields left out, repeated fields always present;
// 64-bit integers written as full decimal numbers and enumerations as their numbers.
class ProtobufJSON {
public:
    // Fills `value` as an object; 0 on success, -1 on failure.
    static int protobufToJSONVal(const google::protobuf::Message& message, Json::Value& value);
    static int parseRepeatedField(Json::Value& value, const google::protobuf::Message& message,
                                  const google::protobuf::Reflection* reflection,
                                  const google::protobuf::FieldDescriptor* field);
    // Compact JSON followed by a line feed; on failure the text is left as it was.
    static int protobufToJSON(const google::protobuf::Message& message, std::string& text);

    // Appends the compact JSON object of the message to `out` (no line feed), byte for byte
    // what the compact writer makes of protobufToJSONVal's value, without building that value.
    // 0 on success; -1 on failure, with `out` back at its old length.
    static int appendCompactJSON(const google::protobuf::Message& message, std::string& out);
    // The compact writer's quoting of a string's bytes, appended to `out`.
    static void appendQuotedString(const std::string& text, std::string& out);
};
