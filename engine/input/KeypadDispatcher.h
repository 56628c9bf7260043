#pragma once

#include <vector>

#include "engine/input/KeypadDelegate.h"

namespace engine {

// Hands the back and menu keys to every registered delegate, in registration order.
// Delegates are not retained; those removed during a dispatch are not called after.
class KeypadDispatcher {
public:
    enum class Key { Back, Menu };

    static KeypadDispatcher* getInstance();

    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    bool hasDelegate(const KeypadDelegate* delegate) const;
    // False when nobody was registered.
    bool dispatchKeypadMessage(Key key);

private:
    KeypadDispatcher() = default;
    std::vector<KeypadDelegate*> delegates_;
};

}  // namespace engine
