#pragma once

#include <string>

#include "engine/scene/Sprite.h"
#include "engine/text/FontCache.h"
#include "engine/text/TextAtlas.h"
#include "engine/text/TextAlignment.h"

namespace engine {

// A sprite showing text rendered with a TrueType font. The glyphs are white, so the sprite's
// colour is the text's colour. Its size is the text's, or the given dimensions.
class LabelTTF : public Sprite {
public:
    static LabelTTF* create();
    ~LabelTTF() override;
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize);
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment = TextVAlignment::Top);
    bool init() override;
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                        TextHAlignment hAlignment, TextVAlignment vAlignment);
    std::string description() const override;

    virtual void setString(const std::string& text);
    const std::string& getString() const { return string_; }
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return layout_.fontName; }
    void setFontSize(float fontSize);
    float getFontSize() const { return layout_.fontSize; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return layout_.dimensions; }
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return layout_.hAlignment; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return layout_.vAlignment; }
    // The colour the glyphs are rendered in (white by default), under the sprite's own colour.
    void setFontFillColor(const Color3B& color, bool updateImage = true);
    const Color3B& getFontFillColor() const { return fillColor_; }

protected:
    // Renders the shown text into a new texture.
    void updateTexture();
    // What is drawn; a text field shows its placeholder when empty.
    virtual const std::string& displayedString() const { return string_; }

    std::string string_;
    FontCache::TextLayout layout_;
    Color3B fillColor_{255, 255, 255};

private:
    // Where the text sits on a shared atlas page, when it is on one.
    TextAtlas::Slot atlasSlot_;
};

}  // namespace engine
