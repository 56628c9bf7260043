#pragma once

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/RGBAProtocol.h"
#include "engine/text/BMFontConfiguration.h"
#include "engine/text/TextAlignment.h"

namespace engine {

class Texture2D;

// Text drawn from a bitmap font: one sprite per character, all of the font's page texture,
// lines split at line feeds and aligned within the widest line.
class LabelBMFont : public Node, public RGBAProtocol {
public:
    // Null when the font cannot be loaded.
    static LabelBMFont* create(const std::string& text, const std::string& fntFile,
                               TextHAlignment alignment = TextHAlignment::Left);
    bool initWithString(const std::string& text, const std::string& fntFile, TextHAlignment alignment);
    std::string description() const override;

    void setString(const std::string& text);
    const std::string& getString() const { return string_; }
    void setAlignment(TextHAlignment alignment);

    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override { return color_; }
    void setOpacity(std::uint8_t opacity) override;
    std::uint8_t getOpacity() const override { return opacity_; }
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }

private:
    void createGlyphSprites();
    void applyColorToGlyphs();

    RefPtr<BMFontConfiguration> configuration_;
    RefPtr<Texture2D> texture_;
    std::string string_;
    TextHAlignment alignment_ = TextHAlignment::Left;
    Color3B color_;
    std::uint8_t opacity_ = 255;
    bool opacityModifyRGB_ = true;
};

}  // namespace engine
