/*
 * Joins a drawable label with an IME receiver, so that keyboard input edits the label's own
 * string. The placeholder is kept apart from that string and takes its place only in
 * displayedString, so it never mixes with typed text. A delegate, when set, is consulted before
 * attaching, detaching, editing and drawing.
 */
#pragma once

#include <string>

#include "engine/text/IMEDelegate.h"
#include "engine/text/LabelTTF.h"
#include "engine/text/TextFieldDelegate.h"

namespace engine {

// A text label that takes keyboard input while attached to the IME. It shows its
// placeholder (in the placeholder colour) while the text is empty. The return key detaches it
// unless the delegate refuses the "\n".
class TextFieldTTF : public LabelTTF, public IMEDelegate {
public:
    static TextFieldTTF* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    static TextFieldTTF* create(const std::string& placeholder, const Size& dimensions, TextHAlignment alignment,
                                const std::string& fontName, float fontSize);
    bool initWithPlaceHolder(const std::string& placeholder, const Size& dimensions, TextHAlignment alignment,
                             const std::string& fontName, float fontSize);
    std::string description() const override;

    // Held as a plain pointer without taking ownership, so the delegate must outlive the field or
    // be cleared with nullptr.
    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }
    TextFieldDelegate* getDelegate() const { return delegate_; }
    void setString(const std::string& text) override;
    void setPlaceHolder(const std::string& placeholder);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setColorSpaceHolder(const Color3B& color);
    const Color3B& getColorSpaceHolder() const { return placeholderColor_; }
    void setColor(const Color3B& color) override;
    // Gives the colour for typed text, even while the placeholder colour is the one on screen.
    const Color3B& getColor() const override { return inputColor_; }

    bool attachWithIME() override;
    bool detachWithIME() override;
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void insertText(const char* text, std::size_t length) override;
    void deleteBackward() override;
    // Empty while the placeholder shows, since it reads string_ and not displayedString.
    std::string getContentText() override { return string_; }

    void draw() override;

protected:
    const std::string& displayedString() const override { return string_.empty() ? placeholder_ : string_; }

private:
    // Must follow a change of string_, because both the texture and the choice of colour depend on
    // it.
    void refresh();

    TextFieldDelegate* delegate_ = nullptr;
    std::string placeholder_;
    Color3B inputColor_{255, 255, 255};
    Color3B placeholderColor_{127, 127, 127};
};

}  // namespace engine
