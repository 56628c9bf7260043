#pragma once

#include <cstddef>

namespace engine {

class TextFieldTTF;

// Lets an owner watch and veto a text field's editing. Returning true refuses.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool onTextFieldAttachWithIME(TextFieldTTF* sender) { return false; }
    virtual bool onTextFieldDetachWithIME(TextFieldTTF* sender) { return false; }
    // Called with the typed text, and with "\n" alone for the return key.
    virtual bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, std::size_t length) { return false; }
    virtual bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* deleted, std::size_t length) {
        return false;
    }
    // True skips drawing the field this frame.
    virtual bool onDraw(TextFieldTTF* sender) { return false; }
};

}  // namespace engine
