/*
 * Runs a callback as an action: update() passes to execute(), which calls either a selector on a
 * retained target or a stored function. Script handlers are wrapped as such a function.
 */
#include "engine/actions/CallFunc.h"

#include <memory>

#include "engine/lua/EngineBindings.h"
#include "engine/lua/ScriptFunction.h"

namespace engine {

CallFunc* CallFunc::create(Ref* target, SEL_CallFunc selector) {
    auto* action = new CallFunc();
    action->selectorTarget_ = target;
    action->selector_ = selector;
    return static_cast<CallFunc*>(action->autorelease());
}

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new CallFunc();
    action->function_ = std::move(function);
    return static_cast<CallFunc*>(action->autorelease());
}

void CallFunc::update(float) {
    execute();
}

void CallFunc::execute() {
    // The selector wins when both are set; with neither, the action does nothing.
    if (selectorTarget_ && selector_) {
        (selectorTarget_.get()->*selector_)();
    } else if (function_) {
        function_();
    }
}

CallFunc* CallFunc::copy() const {
    auto* action = new CallFunc();
    action->selectorTarget_ = selectorTarget_;
    action->selector_ = selector_;
    action->function_ = function_;
    return static_cast<CallFunc*>(action->autorelease());
}

CallFunc* CallFunc::createWithScriptHandler(int handler) {
    // Copies of the action share the function; it goes with the last of them.
    auto function = std::make_shared<ScriptFunction>(handler);
    // The lambda holds the shared pointer by value, so copy(), which copies function_, keeps the
    // handler alive too.
    return create([function] { EngineBindings::callHandler(function->handler()); });
}

}  // namespace engine
