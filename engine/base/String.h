/*
 * Wraps a std::string so that text can be stored in the engine's retaining containers; the private
 * constructor sends outside callers through create.
 */
#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace engine {

// An immutable text as an engine object.
class String : public Ref {
public:
    static String* create(const std::string& text);  // autoreleased

    // The pointer is valid only while this object lives.
    const char* getCString() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    std::size_t length() const { return text_.size(); }
    int intValue() const;
    double doubleValue() const;
    bool boolValue() const;
    bool isEqual(const Ref* other) const;

private:
    explicit String(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace engine
