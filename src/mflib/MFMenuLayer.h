#pragma once

#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Menu.h"
#include "engine/scene/TouchScriptHandlerEntry.h"

// A menu that hands every raw touch to a script function before its own handling; the
// script's true answer to "moved" cancels the item being pressed.
class MFMenuLayer : public engine::Menu {
public:
    enum TouchEventType { kTouchBegan = 0, kTouchMoved = 1, kTouchEnded = 2, kTouchCancelled = 3 };

    static MFMenuLayer* create();
    bool init() override;
    bool initWithItems(const std::vector<engine::MenuItem*>& items) override;

    void onExit() override;
    void registerWithTouchDispatcher() override;
    void registerScriptTouchHandler(int handler, bool isMultiTouches = false, int priority = 0,
                                    bool swallowsTouches = false);
    void unregisterScriptTouchHandler();
    engine::TouchScriptHandlerEntry* getScriptTouchEntry() const { return scriptTouchEntry_.get(); }
    engine::MenuItem* getItemByTag(int tag) const;

    // The script's answer; 0 without a handler or for an unknown event type.
    int excuteScriptTouchHandler(int eventType, engine::Touch* touch);
    int excuteScriptTouchHandler(int eventType, const std::vector<engine::Touch*>& touches);

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

private:
    int forwardToScript(int eventType, engine::Touch* touch);

    engine::RefPtr<engine::TouchScriptHandlerEntry> scriptTouchEntry_;
};
