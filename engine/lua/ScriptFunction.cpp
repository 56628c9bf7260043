#include "engine/lua/ScriptFunction.h"

#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaFunctionRegistry.h"
#include "engine/lua/LuaStackGuard.h"

namespace engine {

namespace {

// The state the ids were stored in: the registered script engine, else the process's state if it
// exists (it is never made here: without it there is nothing to call or release).
LuaStack* activeStack() {
    LuaEngine* engine = ScriptEngineManager::sharedManager()->getScriptEngine();
    if (!engine) engine = LuaEngine::existingDefaultEngine();
    return engine ? engine->getLuaStack() : nullptr;
}

// Pushes the arguments with pushArgs(stack) (numArgs of them) and calls the function.
template <typename PushArgs>
bool callWith(int handler, int numArgs, PushArgs pushArgs) {
    if (handler <= 0) return false;
    LuaStack* stack = activeStack();
    if (!stack) return false;
    LuaStackGuard guard(stack->getLuaState());
    pushArgs(*stack);
    return stack->executeFunctionByHandler(handler, numArgs) == 0;
}

}  // namespace

ScriptFunction& ScriptFunction::operator=(ScriptFunction&& other) noexcept {
    if (this != &other) {
        reset();
        handler_ = other.handler_;
        other.handler_ = 0;
    }
    return *this;
}

void ScriptFunction::reset() {
    if (handler_ == 0) return;
    const int handler = handler_;
    handler_ = 0;
    if (LuaStack* stack = activeStack()) LuaFunctionRegistry::release(stack->getLuaState(), handler);
}

bool ScriptFunction::call() const {
    return callWith(handler_, 0, [](LuaStack&) {});
}

bool ScriptFunction::call(const std::string& text) const {
    return callWith(handler_, 1, [&](LuaStack& stack) { stack.pushString(text); });
}

bool ScriptFunction::call(int number) const {
    return callWith(handler_, 1, [&](LuaStack& stack) { stack.pushInt(number); });
}

}  // namespace engine
