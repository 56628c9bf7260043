#pragma once

#include <map>
#include <string>

#include "engine/render/Geometry.h"
#include "engine/render/Image.h"
#include "engine/text/TextAlignment.h"

namespace engine {

// Fonts through FreeType. A font name is a font file (a resource, with or without ".ttf")
// or a system font name; system names map to installed files ("Arial" is served by a metric
// compatible sans serif), and anything unknown falls back to the default sans serif.
class FontCache {
public:
    struct TextLayout {
        std::string fontName;
        float fontSize = 12.0f;
        Size dimensions;  // 0 width: no wrapping; 0 height: as high as the lines need
        TextHAlignment hAlignment = TextHAlignment::Left;
        TextVAlignment vAlignment = TextVAlignment::Top;
    };

    static FontCache* getInstance();

    void addSystemFont(const std::string& name, const std::string& path);
    // The file that serves a font name; empty when not even the fallback exists.
    std::string fontPathFor(const std::string& fontName) const;
    // White text on transparent, premultiplied; an invalid image for empty text or no font.
    Image renderText(const std::string& utf8, const TextLayout& layout);
    // Line height in pixels at the size, or 0 without a font.
    float lineHeight(const std::string& fontName, float fontSize);

private:
    FontCache();
    void* faceFor(const std::string& path);

    void* library_ = nullptr;             // FT_Library
    std::map<std::string, void*> faces_;  // path -> FT_Face
    std::map<std::string, std::string> systemFonts_;
    std::string fallback_;
};

}  // namespace engine
