/*
 * Runs a script function from an action sequence: starting the action calls execute at once, which
 * passes the stored text through a protected Lua call. Copies carry the same handler id and text.
 */
#include "mflib/MFCallLuaAction.h"

#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "mflib/MFLog.h"

MFCallLuaAction* MFCallLuaAction::actionWithHandler(int handler, const std::string& text) {
    auto* action = new MFCallLuaAction();
    action->initWithHandler(handler, text);
    return static_cast<MFCallLuaAction*>(action->autorelease());
}

MFCallLuaAction* MFCallLuaAction::copy() const {
    auto* action = new MFCallLuaAction();
    action->setDuration(getDuration());
    action->setTag(getTag());
    action->initWithHandler(handler_, text_);
    return static_cast<MFCallLuaAction*>(action->autorelease());
}

bool MFCallLuaAction::initWithHandler(int handler, const std::string& text) {
    handler_ = handler;
    text_ = text;
    return true;
}

void MFCallLuaAction::startWithTarget(engine::Node* target) {
    engine::ActionInstant::startWithTarget(target);
    execute();
}

void MFCallLuaAction::execute() {
    if (handler_ == 0) return;
    engine::LuaStack* stack = engine::LuaEngine::defaultEngine()->getLuaStack();
    lua_State* state = stack->getLuaState();
    engine::LuaStackGuard guard(state);
    // Pushed with its length, so zero bytes inside the text survive.
    lua_pushlstring(state, text_.data(), text_.size());
    if (!stack->pushFunctionByHandler(handler_)) {
        MFLog(3, __FILE__, __LINE__, "[LUA ERROR] function refid '%d' does not reference a Lua function", handler_);
        return;
    }
    // The function was pushed after its argument, but lua_pcall expects it below; this swaps the
    // two.
    lua_insert(state, -2);
    // Protected, so a script error comes back as a status instead of unwinding through the running
    // action. An error object need not be a string, in which case lua_tostring gives null.
    if (lua_pcall(state, 1, 1, 0) != 0) {
        const char* error = lua_tostring(state, -1);
        MFLog(3, __FILE__, __LINE__, "[LUA ERROR] %s", error ? error : "(error object is not a string)");
    }
}
