#pragma once

#include <string>

#include "engine/base/Dictionary.h"

namespace engine {

// Reads XML property lists into engine containers: dictionaries, arrays, and strings for
// every scalar (numbers keep their text; true and false become "true" and "false").
class PropertyList {
public:
    // Null when the text is not a property list whose root is a dictionary.
    static Dictionary* dictionaryFromText(const std::string& text);
    static Dictionary* dictionaryFromFile(const std::string& path);
    // "{{x,y},{w,h}}", "{x,y}" and "{w,h}" as sprite sheets write them.
    static bool parseRect(const std::string& text, float out[4]);
    static bool parsePair(const std::string& text, float out[2]);
};

}  // namespace engine
