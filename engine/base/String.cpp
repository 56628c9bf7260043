/*
 * Creates autoreleased text objects and converts their text on request.
 */
#include "engine/base/String.h"

#include <cstdlib>

namespace engine {

String* String::create(const std::string& text) {
    auto* string = new String(text);
    string->autorelease();
    return string;
}

// Text without a leading number gives 0; "12px" gives 12.
int String::intValue() const {
    return std::atoi(text_.c_str());
}

double String::doubleValue() const {
    return std::atof(text_.c_str());
}

// Case matters: "False" and "no" count as true.
bool String::boolValue() const {
    return !text_.empty() && text_ != "0" && text_ != "false";
}

bool String::isEqual(const Ref* other) const {
    const auto* string = dynamic_cast<const String*>(other);
    return string && string->text_ == text_;
}

}  // namespace engine
