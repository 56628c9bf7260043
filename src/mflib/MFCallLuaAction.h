#pragma once

#include <memory>
#include <string>

#include "engine/actions/ActionInstant.h"
#include "engine/lua/ScriptFunction.h"

// An instant action that calls a script function with one fixed text when its sequence
// reaches it, so a script can act at a point of an animation without a timer of its own.
class MFCallLuaAction : public engine::ActionInstant {
public:
    // handler: a script function's handler id; 0 calls nothing.
    static MFCallLuaAction* actionWithHandler(int handler, const std::string& text);

    MFCallLuaAction* copy() const override;
    void startWithTarget(engine::Node* target) override;

    virtual bool initWithHandler(int handler, const std::string& text);
    // The script function's errors are logged and end here.
    virtual void execute();

    int getHandler() const { return function_ ? function_->handler() : 0; }
    const std::string& getText() const { return text_; }

private:
    // Shared with the action's copies; the function goes with the last of them.
    std::shared_ptr<const engine::ScriptFunction> function_;
    std::string text_;
};
