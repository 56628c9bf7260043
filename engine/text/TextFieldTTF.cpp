/*
 * Draws an editable line of text that shows a placeholder while it is empty. Keyboard input
 * arrives through insertText() and deleteBackward(), which ask the delegate first and then change
 * the text through setString(). That ends in refresh(), which rebuilds the texture and picks the
 * colour. Calling setString() directly asks no delegate.
 */
#include "engine/text/TextFieldTTF.h"

#include <cstdio>

namespace engine {

TextFieldTTF* TextFieldTTF::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
    return create(placeholder, Size(), TextHAlignment::Left, fontName, fontSize);
}

TextFieldTTF* TextFieldTTF::create(const std::string& placeholder, const Size& dimensions, TextHAlignment alignment,
                                   const std::string& fontName, float fontSize) {
    auto* field = new TextFieldTTF();
    if (!field->initWithPlaceHolder(placeholder, dimensions, alignment, fontName, fontSize)) {
        // A failed init drops the reference that new gave. On success the pool takes it over, so a
        // caller that keeps the field must retain it.
        field->release();
        return nullptr;
    }
    return static_cast<TextFieldTTF*>(field->autorelease());
}

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const Size& dimensions, TextHAlignment alignment,
                                       const std::string& fontName, float fontSize) {
    placeholder_ = placeholder;
    if (!initWithString("", fontName, fontSize, dimensions, alignment, TextVAlignment::Top)) return false;
    refresh();
    return true;
}

std::string TextFieldTTF::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<TextFieldTTF | Tag = %d>", tag_);
    return text;
}

void TextFieldTTF::refresh() {
    updateTexture();
    // The base setter is named because this class's own setColor() would store the placeholder
    // colour as inputColor_.
    Sprite::setColor(string_.empty() ? placeholderColor_ : inputColor_);
}

void TextFieldTTF::setString(const std::string& text) {
    string_ = text;
    refresh();
}

void TextFieldTTF::setPlaceHolder(const std::string& placeholder) {
    placeholder_ = placeholder;
    if (string_.empty()) refresh();
}

void TextFieldTTF::setColorSpaceHolder(const Color3B& color) {
    placeholderColor_ = color;
    // While there is typed text the colour is only stored; refresh() applies it once the text is
    // empty again.
    if (string_.empty()) Sprite::setColor(color);
}

void TextFieldTTF::setColor(const Color3B& color) {
    inputColor_ = color;
    if (!string_.empty()) Sprite::setColor(color);
}

bool TextFieldTTF::attachWithIME() {
    if (delegate_ && delegate_->onTextFieldAttachWithIME(this)) return false;
    return IMEDelegate::attachWithIME();
}

bool TextFieldTTF::detachWithIME() {
    if (delegate_ && delegate_->onTextFieldDetachWithIME(this)) return false;
    return IMEDelegate::detachWithIME();
}

void TextFieldTTF::insertText(const char* text, std::size_t length) {
    const std::string typed(text, length);
    const std::size_t newline = typed.find('\n');
    const std::string before = typed.substr(0, newline);
    // For "ab\ncd" the delegate sees "ab", then "\n", and "cd" is dropped. A lone "\n" skips this
    // block. A refusal here also ends the call before the return key is reported.
    if (!before.empty() || newline == std::string::npos) {
        if (delegate_ && delegate_->onTextFieldInsertText(this, before.c_str(), before.size())) return;
        if (!before.empty()) setString(string_ + before);
    }
    if (newline == std::string::npos) return;
    if (delegate_ && delegate_->onTextFieldInsertText(this, "\n", 1)) return;
    // The delegate can still keep the keyboard open by refusing the detach.
    detachWithIME();
}

void TextFieldTTF::deleteBackward() {
    if (string_.empty()) return;
    // One character, not one byte: step back over UTF-8 continuation bytes.
    std::size_t cut = string_.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(string_[cut]) & 0xc0) == 0x80) --cut;
    // With "aé" (61 C3 A9) cut moves from 2 to 1, so both bytes of "é" go and "a" stays.
    const std::string deleted = string_.substr(cut);
    if (delegate_ && delegate_->onTextFieldDeleteBackward(this, deleted.c_str(), deleted.size())) return;
    setString(string_.substr(0, cut));
}

void TextFieldTTF::draw() {
    if (delegate_ && delegate_->onDraw(this)) return;
    LabelTTF::draw();
}

}  // namespace engine
