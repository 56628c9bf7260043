/*
 * Turns text and integers into engine strings through engine::String::create; std::to_string
 * supplies plain decimal digits, with a minus sign for negative values.
 */
#include "mflib/MFString.h"

engine::String* MFString::stringWithCString(const std::string& text) {
    return engine::String::create(text);
}

engine::String* MFString::string() {
    return engine::String::create(std::string());
}

engine::String* MFString::stringWithUInt32(std::uint32_t value) {
    return engine::String::create(std::to_string(value));
}

engine::String* MFString::stringWithSInt32(std::int32_t value) {
    return engine::String::create(std::to_string(value));
}
