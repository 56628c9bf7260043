#pragma once

#include "engine/input/KeypadDelegate.h"
#include "engine/input/TargetedTouchDelegate.h"
#include "engine/scene/Node.h"

namespace engine {

// A window-sized node that can take touches (as a targeted delegate, registered while it is
// on stage and touch-enabled) and the keypad.
class Layer : public Node, public TargetedTouchDelegate, public KeypadDelegate {
public:
    static Layer* create();
    ~Layer() override;
    bool init() override;
    std::string description() const override;

    void onEnter() override;
    void onExit() override;

    // Registers with the touch dispatcher at the touch priority, swallowing by default.
    virtual void registerWithTouchDispatcher();
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return swallowsTouches_; }
    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadEnabled_; }

protected:
    void unregisterFromTouchDispatcher();

    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
    bool swallowsTouches_ = true;
    int touchPriority_ = 0;
};

}  // namespace engine
