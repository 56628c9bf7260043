/*
 * Lays text out in two passes: the first walks the characters with a pen and records positions and
 * line widths, the second creates a sprite for each visible glyph, shifted for alignment. A change
 * of text or alignment discards the sprites and runs both passes again, while colour and opacity
 * changes go straight to the existing sprites. Layout reads the stored configuration and texture,
 * so initWithString has to succeed before the text or alignment is changed.
 */
#include "engine/text/LabelBMFont.h"

#include <algorithm>
#include <cstdio>

#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Utf8.h"

namespace engine {

namespace {

// Holds a glyph between the passes, because its alignment shift depends on the widest line, known
// only at the end. The glyph pointer is borrowed from the configuration.
struct PlacedGlyph {
    const BMFontConfiguration::Glyph* glyph;
    float x;  // left edge of the glyph's pen position within its line
    std::size_t line;
};

}  // namespace

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile, TextHAlignment alignment) {
    auto* label = new LabelBMFont();
    if (!label->initWithString(text, fntFile, alignment)) {
        label->release();
        return nullptr;
    }
    return static_cast<LabelBMFont*>(label->autorelease());
}

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile, TextHAlignment alignment) {
    if (!Node::init()) return false;
    BMFontConfiguration* configuration = BMFontConfiguration::configurationForFile(fntFile);
    if (!configuration) return false;
    // Font and texture are both loaded before any label field is set, so a failure leaves the
    // fields as they were.
    Texture2D* texture = TextureCache::getInstance()->addImage(configuration->getPagePath());
    if (!texture) return false;
    configuration_ = configuration;
    texture_ = texture;
    anchorPoint_ = Point(0.5f, 0.5f);
    color_ = Color3B(255, 255, 255);
    alignment_ = alignment;
    string_ = text;
    createGlyphSprites();
    return true;
}

std::string LabelBMFont::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<LabelBMFont | Tag = %d>", tag_);
    return text;
}

void LabelBMFont::setString(const std::string& text) {
    if (text == string_) return;
    string_ = text;
    createGlyphSprites();
}

void LabelBMFont::setAlignment(TextHAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    createGlyphSprites();
}

// One sprite per drawn character, all on the page texture, so the renderer draws the label in
// one batch. Characters the font lacks take no room.
void LabelBMFont::createGlyphSprites() {
    // This removes every child, including any added to the label from outside.
    removeAllChildrenWithCleanup(true);
    const float lineHeight = configuration_->getLineHeight();
    std::vector<PlacedGlyph> placed;
    // Starting with one line means empty text is one line high and max_element below has an
    // element to return.
    std::vector<float> lineWidths(1, 0.0f);
    float pen = 0;
    std::uint32_t previous = 0;
    for (std::uint32_t cp : decodeUtf8(string_)) {
        if (cp == '\n') {
            lineWidths.push_back(0.0f);
            pen = 0;
            // Forgetting the previous character keeps kerning from reaching across a line feed.
            previous = 0;
            continue;
        }
        const BMFontConfiguration::Glyph* glyph = configuration_->glyphFor(cp);
        // previous is left alone here, so the characters on either side of a skipped one are
        // kerned as neighbours.
        if (!glyph) continue;
        pen += configuration_->kerning(previous, cp);
        placed.push_back({glyph, pen, lineWidths.size() - 1});
        pen += glyph->xAdvance;
        lineWidths.back() = std::max(lineWidths.back(), pen);
        previous = cp;
    }
    const float width = *std::max_element(lineWidths.begin(), lineWidths.end());
    const float height = lineHeight * static_cast<float>(lineWidths.size());
    for (const PlacedGlyph& p : placed) {
        const BMFontConfiguration::Glyph& g = *p.glyph;
        if (g.rect.size.width <= 0 || g.rect.size.height <= 0) continue;  // a space
        // With a widest line of 100, a line of 60 shifts by 20 when centred and by 40 when right
        // aligned.
        float shift = 0;
        if (alignment_ == TextHAlignment::Center) shift = (width - lineWidths[p.line]) * 0.5f;
        if (alignment_ == TextHAlignment::Right) shift = width - lineWidths[p.line];
        Sprite* sprite = Sprite::createWithTexture(texture_.get(), g.rect);
        const float lineTop = height - lineHeight * static_cast<float>(p.line);
        // Half the glyph's size is added because the position is meant for the sprite's centre;
        // yOffset counts downwards from the line top, so it is subtracted.
        sprite->setPosition(
            Point(shift + p.x + g.xOffset + g.rect.size.width * 0.5f, lineTop - g.yOffset - g.rect.size.height * 0.5f));
        addChild(sprite);
    }
    setContentSize(Size(width, height));
    // The sprites are new and know nothing of the label's colour and opacity, so these are applied
    // after each rebuild.
    applyColorToGlyphs();
}

void LabelBMFont::applyColorToGlyphs() {
    for (const RefPtr<Node>& child : children()) {
        auto* sprite = dynamic_cast<Sprite*>(child.get());
        if (!sprite) continue;
        sprite->setOpacityModifyRGB(opacityModifyRGB_);
        sprite->setColor(color_);
        sprite->setOpacity(opacity_);
    }
}

void LabelBMFont::setColor(const Color3B& color) {
    color_ = color;
    applyColorToGlyphs();
}

void LabelBMFont::setOpacity(std::uint8_t opacity) {
    opacity_ = opacity;
    applyColorToGlyphs();
}

void LabelBMFont::setOpacityModifyRGB(bool modify) {
    opacityModifyRGB_ = modify;
    applyColorToGlyphs();
}

}  // namespace engine
