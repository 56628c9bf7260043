#pragma once

#include "engine/input/TargetedTouchDelegate.h"
#include "engine/input/TouchDispatcher.h"

// Below the widget under test for as long as it lives: counts the touches the widget lets
// through.
class LowerTouchHandler : public engine::TargetedTouchDelegate {
public:
    LowerTouchHandler() { engine::TouchDispatcher::getInstance()->addTargetedDelegate(this, 0, true); }
    ~LowerTouchHandler() override { engine::TouchDispatcher::getInstance()->removeDelegate(this); }
    LowerTouchHandler(const LowerTouchHandler&) = delete;
    LowerTouchHandler& operator=(const LowerTouchHandler&) = delete;

    bool onTouchBegan(engine::Touch*) override { return ++began, true; }
    int began = 0;
};
