#pragma once

#include "engine/input/KeypadDelegate.h"
#include "engine/input/TargetedTouchDelegate.h"
#include "engine/scene/Node.h"
#include "engine/scene/TouchScriptHandlerEntry.h"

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

    // Touches go to a script function (a handler id) as handler(event, x, y), its answer to
    // "began" claiming the touch; with isMultiTouches as handler(event, {x, y, id}). The
    // priority and swallowing apply from the next registration with the dispatcher.
    void registerScriptTouchHandler(int handler, bool isMultiTouches = false, int priority = 0,
                                    bool swallowsTouches = false);
    void unregisterScriptTouchHandler() { scriptTouchEntry_.reset(); }
    TouchScriptHandlerEntry* getScriptTouchHandlerEntry() const { return scriptTouchEntry_.get(); }
    // The keys go to handler("backClicked") and handler("menuClicked").
    void registerScriptKeypadHandler(int handler);
    void unregisterScriptKeypadHandler() { registerScriptKeypadHandler(0); }

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void keyBackClicked() override;
    void keyMenuClicked() override;

protected:
    void unregisterFromTouchDispatcher();

    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
    bool swallowsTouches_ = true;
    int touchPriority_ = 0;

private:
    bool callScriptTouchHandler(const char* event, Touch* touch);

    RefPtr<TouchScriptHandlerEntry> scriptTouchEntry_;
    ScriptFunction scriptKeypadHandler_;
};

}  // namespace engine
