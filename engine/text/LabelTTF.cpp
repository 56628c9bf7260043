/*
 * Renders the displayed text to an image, tints it if needed, and shows it through the sprite's
 * texture: on a shared atlas page if it gets a place there, otherwise on a texture of its own.
 * Setters return early on an unchanged value; otherwise they store it and render again, except
 * that the fill colour may wait. The label holds one atlas slot at most between updates, and gives
 * it back when the text moves, disappears or the label is destroyed.
 */
#include "engine/text/LabelTTF.h"

#include <cstdio>

namespace engine {

namespace {
// The rendered text is premultiplied white: each channel becomes alpha times the colour.
void tint(Image& image, const Color3B& color) {
    // Only alpha is read, as white premultiplied text has the same value in all channels. With
    // alpha 128 and red 200, the red byte becomes 128 * 200 / 255 = 100.
    std::vector<std::uint8_t>& pixels = image.data();
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned alpha = pixels[i + 3];
        pixels[i] = static_cast<std::uint8_t>(alpha * color.r / 255);
        pixels[i + 1] = static_cast<std::uint8_t>(alpha * color.g / 255);
        pixels[i + 2] = static_cast<std::uint8_t>(alpha * color.b / 255);
    }
}
}  // namespace

LabelTTF* LabelTTF::create() {
    auto* label = new LabelTTF();
    label->init();
    return static_cast<LabelTTF*>(label->autorelease());
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), TextHAlignment::Left, TextVAlignment::Top);
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                           TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new LabelTTF();
    if (!label->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment)) {
        label->release();
        return nullptr;
    }
    return static_cast<LabelTTF*>(label->autorelease());
}

bool LabelTTF::init() {
    // Empty text renders no image, so the label starts without a texture until a text is set.
    return initWithString("", "Arial", 12, Size(), TextHAlignment::Left, TextVAlignment::Top);
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!Sprite::init()) return false;
    // The fields are set directly instead of through the setters, so the text is rendered once,
    // not once per field.
    layout_.fontName = fontName;
    layout_.fontSize = fontSize;
    layout_.dimensions = dimensions;
    layout_.hAlignment = hAlignment;
    layout_.vAlignment = vAlignment;
    string_ = text;
    updateTexture();
    return true;
}

LabelTTF::~LabelTTF() {
    // The slot may be empty here, when the text has its own texture or none, so release has to
    // accept an empty slot.
    TextAtlas::getInstance()->release(atlasSlot_);
}

std::string LabelTTF::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<LabelTTF | Tag = %d>", tag_);
    return text;
}

void LabelTTF::updateTexture() {
    // displayedString is virtual, so a subclass can show something other than string_ without
    // changing it.
    Image image = FontCache::getInstance()->renderText(displayedString(), layout_);
    if (!image.isValid()) {
        TextAtlas::getInstance()->release(atlasSlot_);
        setTexture(nullptr);
        setTextureRect(Rect(0, 0, 0, 0));
        // An empty label still takes the room of its dimensions.
        if (layout_.dimensions.width > 0 && layout_.dimensions.height > 0) setContentSize(layout_.dimensions);
        return;
    }
    // White needs no tint: multiplying by 255 and dividing by 255 would leave every channel as it
    // is.
    if (fillColor_ != Color3B(255, 255, 255)) tint(image, fillColor_);
    // Small texts share atlas pages, so a screen of labels draws in a call or two.
    TextAtlas::Slot slot = TextAtlas::getInstance()->place(image);
    if (slot.isValid()) {
        setTexture(slot.page.get());
        setTextureRect(slot.rect);
        // The old place is given back only after the new one is taken and shown, so the new text
        // cannot land on texels still in use by this label. For a moment the label occupies both.
        TextAtlas::getInstance()->release(atlasSlot_);
        atlasSlot_ = slot;
        return;
    }
    // The member is not reset here and is released again later, so release itself has to leave the
    // slot empty.
    TextAtlas::getInstance()->release(atlasSlot_);
    auto texture = RefPtr<Texture2D>::adopt(new Texture2D());
    // The image is moved from and must not be used after this; place took it by const reference,
    // so it is still whole here.
    texture->initWithImage(std::move(image), true);
    setTexture(texture.get());
    setTextureRect(Rect(Point(), texture->getContentSize()));
}

void LabelTTF::setString(const std::string& text) {
    if (text == string_) return;
    string_ = text;
    updateTexture();
}

void LabelTTF::setFontFillColor(const Color3B& color, bool updateImage) {
    if (color == fillColor_) return;
    fillColor_ = color;
    // With updateImage false the new colour shows at the next render. Another change has to
    // trigger that, since passing the same colour again returns early above.
    if (updateImage) updateTexture();
}

void LabelTTF::setFontName(const std::string& fontName) {
    if (fontName == layout_.fontName) return;
    layout_.fontName = fontName;
    updateTexture();
}

void LabelTTF::setFontSize(float fontSize) {
    if (fontSize == layout_.fontSize) return;
    layout_.fontSize = fontSize;
    updateTexture();
}

void LabelTTF::setDimensions(const Size& dimensions) {
    // Comparing first matters because each accepted change renders the whole text again.
    if (dimensions == layout_.dimensions) return;
    layout_.dimensions = dimensions;
    updateTexture();
}

void LabelTTF::setHorizontalAlignment(TextHAlignment alignment) {
    if (alignment == layout_.hAlignment) return;
    layout_.hAlignment = alignment;
    updateTexture();
}

void LabelTTF::setVerticalAlignment(TextVAlignment alignment) {
    if (alignment == layout_.vAlignment) return;
    layout_.vAlignment = alignment;
    updateTexture();
}

}  // namespace engine
