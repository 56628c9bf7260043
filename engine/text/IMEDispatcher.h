#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/text/IMEDelegate.h"

namespace engine {

// Routes keyboard input to the attached delegate and keyboard show and hide events to every
// delegate. The platform installs a handler to open or close its keyboard when a delegate
// attaches or the last one detaches, and feeds typed text and key events in.
class IMEDispatcher {
public:
    using KeyboardHandler = std::function<void(bool open)>;

    static IMEDispatcher* getInstance();

    void setKeyboardHandler(KeyboardHandler handler) { keyboardHandler_ = std::move(handler); }

    void addDelegate(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);
    // Asks the delegate (and the one attached before it) first; false when refused.
    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);
    IMEDelegate* getAttachedDelegate() const { return attached_; }

    void dispatchInsertText(const char* text, std::size_t length);
    void dispatchDeleteBackward();
    std::string getContentText() const;
    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

private:
    IMEDispatcher() = default;
    bool isKnown(const IMEDelegate* delegate) const;
    void forEach(const std::function<void(IMEDelegate*)>& call);

    std::vector<IMEDelegate*> delegates_;
    IMEDelegate* attached_ = nullptr;
    KeyboardHandler keyboardHandler_;
};

}  // namespace engine
