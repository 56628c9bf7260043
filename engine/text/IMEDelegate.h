#pragma once

#include <cstddef>
#include <string>

#include "engine/render/Geometry.h"

namespace engine {

// What the keyboard reports when it shows or hides: its rectangles in design points.
struct IMEKeyboardNotificationInfo {
    Rect begin;
    Rect end;
    float duration = 0.0f;
};

// Something that takes text from the keyboard. It is known to the IME dispatcher for its
// whole life; at most one delegate is attached (receives the typed text) at a time, and every
// delegate hears the keyboard show and hide.
class IMEDelegate {
public:
    IMEDelegate();
    virtual ~IMEDelegate();
    IMEDelegate(const IMEDelegate&) = delete;
    IMEDelegate& operator=(const IMEDelegate&) = delete;

    virtual bool attachWithIME();
    virtual bool detachWithIME();
    bool isAttachedWithIME() const;

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}
    virtual void insertText(const char* text, std::size_t length) {}
    virtual void deleteBackward() {}
    virtual std::string getContentText() { return std::string(); }

    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info) {}
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info) {}
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info) {}
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info) {}
};

}  // namespace engine
