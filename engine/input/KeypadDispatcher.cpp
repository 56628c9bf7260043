/*
 * Keeps a list of delegates and passes each back or menu key to them in registration order.
 * Dispatch walks a copy, so callbacks may add or remove delegates freely.
 */
#include "engine/input/KeypadDispatcher.h"

#include <algorithm>

namespace engine {

KeypadDispatcher* KeypadDispatcher::getInstance() {
    // Created on first use and not deleted, so it stays usable during static destruction.
    static KeypadDispatcher* dispatcher = new KeypadDispatcher();
    return dispatcher;
}

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (delegate && !hasDelegate(delegate)) delegates_.push_back(delegate);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), delegate), delegates_.end());
}

bool KeypadDispatcher::hasDelegate(const KeypadDelegate* delegate) const {
    return std::find(delegates_.begin(), delegates_.end(), delegate) != delegates_.end();
}

bool KeypadDispatcher::dispatchKeypadMessage(Key key) {
    if (delegates_.empty()) return false;
    const std::vector<KeypadDelegate*> order = delegates_;
    for (KeypadDelegate* delegate : order) {
        // Checked against the live list just before the call: a delegate removed by an earlier
        // callback may already be destroyed.
        if (!hasDelegate(delegate)) continue;
        if (key == Key::Back) {
            delegate->keyBackClicked();
        } else {
            delegate->keyMenuClicked();
        }
    }
    return true;
}

}  // namespace engine
