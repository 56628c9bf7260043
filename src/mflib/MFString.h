#pragma once

#include <cstdint>
#include <string>

#include "engine/base/String.h"

// Text wrapped as engine string objects, for dictionaries, arrays and notification payloads.
// Every result is autoreleased.
class MFString {
public:
    static engine::String* stringWithCString(const std::string& text);
    static engine::String* string();
    static engine::String* stringWithUInt32(std::uint32_t value);
    static engine::String* stringWithSInt32(std::int32_t value);
};
