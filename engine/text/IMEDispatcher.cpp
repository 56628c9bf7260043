/*
 * Keeps the list of live delegates and the one that holds the keyboard, and passes input on to
 * them. Attaching and detaching first ask the delegates concerned, then change attached_, and only
 * then tell the keyboard handler and the delegates, so callbacks see the new state. Typed text
 * goes to attached_ alone, while show and hide events go through forEach.
 */
#include "engine/text/IMEDispatcher.h"

#include <algorithm>

namespace engine {

// The instance is not deleted, so delegates destroyed during program exit can still unregister.
IMEDispatcher* IMEDispatcher::getInstance() {
    static IMEDispatcher* dispatcher = new IMEDispatcher();
    return dispatcher;
}

bool IMEDispatcher::isKnown(const IMEDelegate* delegate) const {
    return std::find(delegates_.begin(), delegates_.end(), delegate) != delegates_.end();
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    if (delegate && !isKnown(delegate)) delegates_.push_back(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), delegate), delegates_.end());
    // This runs from the delegate's destructor, so the delegate is neither asked nor told.
    // Clearing attached_ keeps later input from reaching a dead object.
    if (attached_ == delegate) {
        attached_ = nullptr;
        if (keyboardHandler_) keyboardHandler_(false);
    }
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || !isKnown(delegate)) return false;
    if (attached_ == delegate) return true;
    if (attached_) {
        // The keyboard is already open for the previous delegate, so a switch leaves the handler
        // alone. A refusal from either side keeps the previous one attached.
        if (!attached_->canDetachWithIME() || !delegate->canAttachWithIME()) return false;
        IMEDelegate* previous = attached_;
        attached_ = delegate;
        previous->didDetachWithIME();
        delegate->didAttachWithIME();
        return true;
    }
    if (!delegate->canAttachWithIME()) return false;
    attached_ = delegate;
    if (keyboardHandler_) keyboardHandler_(true);
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || attached_ != delegate || !delegate->canDetachWithIME()) return false;
    attached_ = nullptr;
    if (keyboardHandler_) keyboardHandler_(false);
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, std::size_t length) {
    if (attached_ && text) attached_->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (attached_) attached_->deleteBackward();
}

std::string IMEDispatcher::getContentText() const {
    return attached_ ? attached_->getContentText() : std::string();
}

// Delegates hear the event in the order they registered; one added during the event is not in the
// copy and misses it.
void IMEDispatcher::forEach(const std::function<void(IMEDelegate*)>& call) {
    // A delegate may go away while the others hear the event.
    const std::vector<IMEDelegate*> order = delegates_;
    for (IMEDelegate* delegate : order) {
        if (isKnown(delegate)) call(delegate);
    }
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info) {
    forEach([&](IMEDelegate* d) { d->keyboardWillShow(info); });
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info) {
    forEach([&](IMEDelegate* d) { d->keyboardDidShow(info); });
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info) {
    forEach([&](IMEDelegate* d) { d->keyboardWillHide(info); });
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info) {
    forEach([&](IMEDelegate* d) { d->keyboardDidHide(info); });
}

}  // namespace engine
