/*
 * Turns protocol messages into JSON by two routes that have to agree. protobufToJSONVal builds a
 * Json::Value tree, with parseRepeatedField for the lists, and protobufToJSON writes that tree as
 * text. appendCompactJSON skips the tree: appendMessage walks a cached, sorted field table and
 * appends straight to the caller's string, recursing through appendSingle and appendElement. A
 * change to how one route treats a kind of field has to be made in the other too. Failure is a -1
 * handed up through the recursion.
 */
#include "ProtobufJSON.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <json/writer.h>

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

namespace {

// Reflection has one getter for each C++ type, and protobuf treats a call with the wrong one as a
// fatal error, so the getter is chosen by cpp_type.
Json::Value singleValue(const Message& message, const Reflection* reflection, const FieldDescriptor* field) {
    switch (field->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32: return Json::Value(reflection->GetInt32(message, field));
        // The explicit Json::Int64 selects the 64-bit constructor; where protobuf's 64-bit type is
        // a different built-in type, the bare value could make the call ambiguous.
        case FieldDescriptor::CPPTYPE_INT64: return Json::Value(Json::Int64(reflection->GetInt64(message, field)));
        case FieldDescriptor::CPPTYPE_UINT32: return Json::Value(reflection->GetUInt32(message, field));
        case FieldDescriptor::CPPTYPE_UINT64: return Json::Value(Json::UInt64(reflection->GetUInt64(message, field)));
        case FieldDescriptor::CPPTYPE_DOUBLE: return Json::Value(reflection->GetDouble(message, field));
        case FieldDescriptor::CPPTYPE_FLOAT:
            return Json::Value(static_cast<double>(reflection->GetFloat(message, field)));
        case FieldDescriptor::CPPTYPE_BOOL: return Json::Value(reflection->GetBool(message, field));
        case FieldDescriptor::CPPTYPE_ENUM: return Json::Value(reflection->GetEnumValue(message, field));
        case FieldDescriptor::CPPTYPE_STRING: return Json::Value(reflection->GetString(message, field));
        // protobufToJSONVal converts nested messages itself before it gets here, so this case just
        // falls through to the null value.
        case FieldDescriptor::CPPTYPE_MESSAGE: break;
    }
    return Json::Value();
}

// List counterpart of singleValue. The index has to lie below the field's size, which the loop in
// parseRepeatedField ensures.
Json::Value repeatedValue(const Message& message, const Reflection* reflection, const FieldDescriptor* field,
                          int index) {
    switch (field->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32: return Json::Value(reflection->GetRepeatedInt32(message, field, index));
        case FieldDescriptor::CPPTYPE_INT64:
            return Json::Value(Json::Int64(reflection->GetRepeatedInt64(message, field, index)));
        case FieldDescriptor::CPPTYPE_UINT32: return Json::Value(reflection->GetRepeatedUInt32(message, field, index));
        case FieldDescriptor::CPPTYPE_UINT64:
            return Json::Value(Json::UInt64(reflection->GetRepeatedUInt64(message, field, index)));
        case FieldDescriptor::CPPTYPE_DOUBLE: return Json::Value(reflection->GetRepeatedDouble(message, field, index));
        case FieldDescriptor::CPPTYPE_FLOAT:
            return Json::Value(static_cast<double>(reflection->GetRepeatedFloat(message, field, index)));
        case FieldDescriptor::CPPTYPE_BOOL: return Json::Value(reflection->GetRepeatedBool(message, field, index));
        case FieldDescriptor::CPPTYPE_ENUM: return Json::Value(reflection->GetRepeatedEnumValue(message, field, index));
        case FieldDescriptor::CPPTYPE_STRING: return Json::Value(reflection->GetRepeatedString(message, field, index));
        case FieldDescriptor::CPPTYPE_MESSAGE: break;
    }
    return Json::Value();
}

// ---- Direct writer -------------------------------------------------------------------------

// A message type's fields in ascending name order, with each member's `"name":` prefix made
// once. Conversions run on the engine thread (and in benchmarks on theirs), so each thread
// keeps its own table and no lock is taken.
struct MemberLayout {
    // Borrowed from the message's schema, not owned by the table.
    const FieldDescriptor* field;
    std::string prefix;  // "name": (with the comma added by the writer)
};

// Builds a type's table on first use and returns the cached one afterwards. The reference stays
// good while appendMessage recurses and adds tables for nested types, because an unordered_map
// does not move its elements when it grows.
const std::vector<MemberLayout>& layoutFor(const Descriptor* descriptor) {
    thread_local std::unordered_map<const Descriptor*, std::vector<MemberLayout>> layouts;
    auto found = layouts.find(descriptor);
    if (found != layouts.end()) return found->second;
    std::vector<MemberLayout> members;
    members.reserve(static_cast<std::size_t>(descriptor->field_count()));
    for (int i = 0; i < descriptor->field_count(); ++i) {
        const FieldDescriptor* field = descriptor->field(i);
        if (!field) continue;  // checked again, and reported, while writing
        std::string prefix;
        // A field named id gets the five characters "id": with the quotes and the colon included.
        ProtobufJSON::appendQuotedString(field->name(), prefix);
        prefix.push_back(':');
        members.push_back(MemberLayout{field, std::move(prefix)});
    }
    // descriptor->field(i) runs in declaration order, while a Json::Value object keeps its members
    // sorted by name. Without this sort the two routes would write the same members in a different
    // order.
    std::sort(members.begin(), members.end(),
              [](const MemberLayout& a, const MemberLayout& b) { return a.field->name() < b.field->name(); });
    return layouts.emplace(descriptor, std::move(members)).first->second;
}

// Writes the digits from the right end of the buffer to the left: -120 puts down 0, 2, 1 and then
// the sign, and the finished part is appended in one piece.
template <typename Integer>
void appendInteger(Integer value, std::string& out) {
    // The longest 64-bit number takes 20 characters with its sign, so 24 are enough.
    char digits[24];
    char* end = digits + sizeof digits;
    char* cursor = end;
    using Unsigned = std::make_unsigned_t<Integer>;
    const bool negative = value < 0;
    // Negated as an unsigned number because the lowest value has no positive counterpart in its
    // own type: -2147483648 gives the magnitude 2147483648 without signed overflow.
    Unsigned magnitude = negative ? Unsigned(0) - static_cast<Unsigned>(value) : static_cast<Unsigned>(value);
    // The test comes after the first digit, so that 0 is written as "0" and not as nothing.
    do {
        *--cursor = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--cursor = '-';
    out.append(cursor, static_cast<std::size_t>(end - cursor));
}

void appendReal(double value, std::string& out) {
    // jsoncpp's own conversion keeps the digits the same as in the text written from the tree.
    out += Json::valueToString(value);
}

// Declared early because appendSingle and appendElement call it for nested messages while it calls
// both of them.
int appendMessage(const Message& message, std::string& out);

// Appends the value of one set, non-repeated field. The result is nonzero only when a nested
// message fails; the scalar cases end at 0.
int appendSingle(const Message& message, const Reflection* reflection, const FieldDescriptor* field, std::string& out) {
    switch (field->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32: appendInteger(reflection->GetInt32(message, field), out); break;
        case FieldDescriptor::CPPTYPE_INT64: appendInteger(reflection->GetInt64(message, field), out); break;
        case FieldDescriptor::CPPTYPE_UINT32: appendInteger(reflection->GetUInt32(message, field), out); break;
        case FieldDescriptor::CPPTYPE_UINT64: appendInteger(reflection->GetUInt64(message, field), out); break;
        case FieldDescriptor::CPPTYPE_DOUBLE: appendReal(reflection->GetDouble(message, field), out); break;
        // The float is widened to double, as singleValue does, so 0.1f goes on as the double
        // nearest to it, about 0.100000001.
        case FieldDescriptor::CPPTYPE_FLOAT: appendReal(reflection->GetFloat(message, field), out); break;
        case FieldDescriptor::CPPTYPE_BOOL: out += reflection->GetBool(message, field) ? "true" : "false"; break;
        case FieldDescriptor::CPPTYPE_ENUM: appendInteger(reflection->GetEnumValue(message, field), out); break;
        case FieldDescriptor::CPPTYPE_STRING: {
            // Used by reflection only if it cannot hand out a reference to the stored string,
            // which avoids a copy in the usual case. It has to live until the text has been
            // appended.
            std::string scratch;
            ProtobufJSON::appendQuotedString(reflection->GetStringReference(message, field, &scratch), out);
            break;
        }
        case FieldDescriptor::CPPTYPE_MESSAGE: return appendMessage(reflection->GetMessage(message, field), out);
    }
    return 0;
}

// Same mapping as appendSingle for one element of a list. Brackets and commas are left to
// appendMessage, which also keeps the index in range.
int appendElement(const Message& message, const Reflection* reflection, const FieldDescriptor* field, int index,
                  std::string& out) {
    switch (field->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32:
            appendInteger(reflection->GetRepeatedInt32(message, field, index), out);
            break;
        case FieldDescriptor::CPPTYPE_INT64:
            appendInteger(reflection->GetRepeatedInt64(message, field, index), out);
            break;
        case FieldDescriptor::CPPTYPE_UINT32:
            appendInteger(reflection->GetRepeatedUInt32(message, field, index), out);
            break;
        case FieldDescriptor::CPPTYPE_UINT64:
            appendInteger(reflection->GetRepeatedUInt64(message, field, index), out);
            break;
        case FieldDescriptor::CPPTYPE_DOUBLE:
            appendReal(reflection->GetRepeatedDouble(message, field, index), out);
            break;
        case FieldDescriptor::CPPTYPE_FLOAT:
            appendReal(reflection->GetRepeatedFloat(message, field, index), out);
            break;
        case FieldDescriptor::CPPTYPE_BOOL:
            out += reflection->GetRepeatedBool(message, field, index) ? "true" : "false";
            break;
        case FieldDescriptor::CPPTYPE_ENUM:
            appendInteger(reflection->GetRepeatedEnumValue(message, field, index), out);
            break;
        case FieldDescriptor::CPPTYPE_STRING: {
            std::string scratch;
            ProtobufJSON::appendQuotedString(reflection->GetRepeatedStringReference(message, field, index, &scratch),
                                             out);
            break;
        }
        case FieldDescriptor::CPPTYPE_MESSAGE:
            return appendMessage(reflection->GetRepeatedMessage(message, field, index), out);
    }
    return 0;
}

// Writes the members in table order and returns -1 at the first failure, leaving the text written
// so far in `out`. Cutting it off again is the job of appendCompactJSON, which alone knows the
// length before the outermost message.
int appendMessage(const Message& message, std::string& out) {
    const Descriptor* descriptor = message.GetDescriptor();
    const Reflection* reflection = message.GetReflection();
    if (!descriptor || !reflection) return -1;
    const std::vector<MemberLayout>& members = layoutFor(descriptor);
    // layoutFor leaves out null field descriptors, so a table shorter than the schema means a
    // field is missing, which protobufToJSONVal reports as a failure too.
    if (static_cast<int>(members.size()) != descriptor->field_count()) return -1;
    out.push_back('{');
    // The comma depends on what has been written and not on the position in the table, since unset
    // fields are skipped. With a unset, b = 2 and an empty list c, the result is {"b":2,"c":[]}.
    bool first = true;
    for (const MemberLayout& member : members) {
        const FieldDescriptor* field = member.field;
        if (field->is_repeated()) {
            if (!first) out.push_back(',');
            first = false;
            out += member.prefix;
            out.push_back('[');
            const int size = reflection->FieldSize(message, field);
            for (int i = 0; i < size; ++i) {
                if (i) out.push_back(',');
                if (appendElement(message, reflection, field, i, out) != 0) return -1;
            }
            out.push_back(']');
        } else if (reflection->HasField(message, field)) {
            if (!first) out.push_back(',');
            first = false;
            out += member.prefix;
            if (appendSingle(message, reflection, field, out) != 0) return -1;
        }
    }
    out.push_back('}');
    return 0;
}

// The compact writer's reading of UTF-8: no check of continuation bytes, malformed or
// overlong forms and surrogates as U+FFFD.
unsigned decodeCodepoint(const unsigned char*& cursor, const unsigned char* end) {
    // On return the cursor stands on the last byte used, because appendQuotedString steps one
    // further after each character.
    constexpr unsigned kReplacement = 0xFFFD;
    const unsigned first = *cursor;
    if (first < 0x80) return first;
    // 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9. A lone continuation byte, 0x80 to 0xBF, also lands
    // here and is read as if it began a pair.
    if (first < 0xE0) {
        // With too few bytes left the cursor does not move, so one byte becomes U+FFFD and those
        // after it are decoded on their own.
        if (end - cursor < 2) return kReplacement;
        const unsigned value = ((first & 0x1F) << 6) | (cursor[1] & 0x3Fu);
        cursor += 1;
        return value < 0x80 ? kReplacement : value;
    }
    if (first < 0xF0) {
        if (end - cursor < 3) return kReplacement;
        // 0xE2 0x82 0xAC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
        const unsigned value = ((first & 0x0F) << 12) | ((cursor[1] & 0x3Fu) << 6) | (cursor[2] & 0x3Fu);
        cursor += 2;
        if (value >= 0xD800 && value <= 0xDFFF) return kReplacement;
        return value < 0x800 ? kReplacement : value;
    }
    if (first < 0xF8) {
        if (end - cursor < 4) return kReplacement;
        // 0xF0 0x9F 0x98 0x80 gives 0x1F000 | 0x600 = 0x1F600.
        const unsigned value = ((first & 0x07) << 18) | ((cursor[1] & 0x3Fu) << 12) | ((cursor[2] & 0x3Fu) << 6) |
                               (cursor[3] & 0x3Fu);
        cursor += 3;
        return value < 0x10000 ? kReplacement : value;
    }
    // Bytes from 0xF8 up begin no sequence, so each is replaced alone.
    return kReplacement;
}

void appendUnicodeEscape(unsigned unit, std::string& out) {
    static const char kHex[] = "0123456789abcdef";
    const char escape[6] = {
        '\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF], kHex[unit & 0xF]};
    out.append(escape, sizeof escape);
}

}  // namespace

int ProtobufJSON::protobufToJSONVal(const Message& message, Json::Value& value) {
    const Descriptor* descriptor = message.GetDescriptor();
    if (!descriptor) return -1;
    const Reflection* reflection = message.GetReflection();
    // Whatever the caller had in `value` is replaced. If a later field fails, the members filled
    // so far stay in it.
    value = Json::Value(Json::objectValue);
    for (int i = 0; i < descriptor->field_count(); ++i) {
        const FieldDescriptor* field = descriptor->field(i);
        // Checked inside the loop, so a type without fields gives an empty object even without
        // reflection.
        if (!field || !reflection) return -1;
        if (field->is_repeated()) {
            // Naming the member creates it, which is why an empty list still appears as [].
            // parseRepeatedField then fills it in place through the reference.
            Json::Value& array = value[field->name()];
            array = Json::Value(Json::arrayValue);
            if (parseRepeatedField(array, message, reflection, field) != 0) return -1;
        } else if (reflection->HasField(message, field)) {
            if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
                Json::Value nested;
                const int err = protobufToJSONVal(reflection->GetMessage(message, field), nested);
                if (err != 0) return err;
                // The swap hands the nested tree to the new member without copying it.
                value[field->name()].swap(nested);
            } else {
                value[field->name()] = singleValue(message, reflection, field);
            }
        }
    }
    return 0;
}

// Appends the elements to an array the caller has already set up, recursing into protobufToJSONVal
// for messages. A failing element ends the loop, with the earlier ones still in the array.
int ProtobufJSON::parseRepeatedField(Json::Value& value, const Message& message, const Reflection* reflection,
                                     const FieldDescriptor* field) {
    const int size = reflection->FieldSize(message, field);
    for (int i = 0; i < size; ++i) {
        if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
            Json::Value nested;
            const int err = protobufToJSONVal(reflection->GetRepeatedMessage(message, field, i), nested);
            if (err != 0) return err;
            value.append(std::move(nested));
        } else {
            value.append(repeatedValue(message, reflection, field, i));
        }
    }
    return 0;
}

int ProtobufJSON::protobufToJSON(const Message& message, std::string& text) {
    Json::Value value;
    const int err = protobufToJSONVal(message, value);
    if (err != 0) return err;
    // This writer ends its text with a line feed, which appendCompactJSON does not add.
    Json::FastWriter writer;
    text = writer.write(value);
    return 0;
}

int ProtobufJSON::appendCompactJSON(const Message& message, std::string& out) {
    // `out` may already hold the caller's text. If it had 10 characters, a failure cuts it back to
    // those 10.
    const std::size_t start = out.size();
    if (appendMessage(message, out) != 0) {
        out.resize(start);
        return -1;
    }
    return 0;
}

void ProtobufJSON::appendQuotedString(const std::string& text, std::string& out) {
    out.push_back('"');
    const auto* cursor = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = cursor + text.size();
    while (cursor < end) {
        // Runs of plain characters are copied in one piece.
        const unsigned char* run = cursor;
        while (cursor < end && *cursor >= 0x20 && *cursor < 0x80 && *cursor != '"' && *cursor != '\\') ++cursor;
        if (cursor != run) out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(cursor - run));
        if (cursor == end) break;
        switch (*cursor) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                const unsigned codepoint = decodeCodepoint(cursor, end);
                if (codepoint < 0x10000) {
                    appendUnicodeEscape(codepoint, out);
                } else {
                    const unsigned offset = codepoint - 0x10000;
                    appendUnicodeEscape(0xD800 + ((offset >> 10) & 0x3FF), out);
                    appendUnicodeEscape(0xDC00 + (offset & 0x3FF), out);
                }
            }
        }
        // Steps past the escaped character or the last byte of a decoded sequence.
        ++cursor;
    }
    out.push_back('"');
}
