#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/render/Geometry.h"

namespace engine {

// A bitmap font description in the text ".fnt" format: line height, the page image and,
// per character, its rectangle in the page, its offsets and its advance.
class BMFontConfiguration : public Ref {
public:
    struct Glyph {
        Rect rect;  // in page pixels, y down
        float xOffset = 0;
        float yOffset = 0;
        float xAdvance = 0;
    };

    // Cached by file; null (and logged) when the file cannot be read or has no page.
    static BMFontConfiguration* configurationForFile(const std::string& fntFile);
    bool initWithText(const std::string& text, const std::string& directory);

    float getLineHeight() const { return lineHeight_; }
    const std::string& getPagePath() const { return pagePath_; }
    const Glyph* glyphFor(std::uint32_t codepoint) const;
    float kerning(std::uint32_t first, std::uint32_t second) const;

private:
    float lineHeight_ = 0;
    std::string pagePath_;
    std::map<std::uint32_t, Glyph> glyphs_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, float> kernings_;
};

}  // namespace engine
