#include "mflib/MFCallLuaAction.h"

MFCallLuaAction* MFCallLuaAction::actionWithHandler(int handler, const std::string& text) {
    auto* action = new MFCallLuaAction();
    action->initWithHandler(handler, text);
    return static_cast<MFCallLuaAction*>(action->autorelease());
}

MFCallLuaAction* MFCallLuaAction::copy() const {
    auto* action = new MFCallLuaAction();
    action->setDuration(getDuration());
    action->setTag(getTag());
    action->initWithHandler(0, text_);
    action->function_ = function_;
    return static_cast<MFCallLuaAction*>(action->autorelease());
}

bool MFCallLuaAction::initWithHandler(int handler, const std::string& text) {
    function_ = std::make_shared<const engine::ScriptFunction>(handler);
    text_ = text;
    return true;
}

void MFCallLuaAction::startWithTarget(engine::Node* target) {
    engine::ActionInstant::startWithTarget(target);
    execute();
}

void MFCallLuaAction::execute() {
    if (function_) function_->call(text_);
}
