#pragma once

#include <memory>
#include <string>

namespace engine {

// A script function held by native code: the owner of one handler id of LuaFunctionRegistry.
// The id is released when the value is replaced, reset or destroyed, so the function and all it
// holds can be collected. Empty (id 0) stands for "no function". Move-only: one owner per id.
// Only the bindings and the script bridge store a Lua value and hand the id to one of these;
// the rest of native code holds and calls it without seeing Lua.
class ScriptFunction {
public:
    ScriptFunction() = default;
    // Takes over `handler`, an id a binding has just stored; 0 or less is empty.
    explicit ScriptFunction(int handler) : handler_(handler > 0 ? handler : 0) {}
    ~ScriptFunction() { reset(); }
    ScriptFunction(ScriptFunction&& other) noexcept : handler_(other.handler_) { other.handler_ = 0; }
    ScriptFunction& operator=(ScriptFunction&& other) noexcept;
    ScriptFunction(const ScriptFunction&) = delete;
    ScriptFunction& operator=(const ScriptFunction&) = delete;

    explicit operator bool() const { return handler_ != 0; }
    // The id, for calls that push the function themselves (the bindings).
    int handler() const { return handler_; }

    // Lets the function go; the value is empty afterwards.
    void reset();

    // Calls the function through the script stack's protected call (errors logged as
    // "[LUA ERROR] ..."); false when empty, without a script engine, or when the call failed.
    bool call() const;
    bool call(const std::string& text) const;
    bool call(int number) const;

private:
    int handler_ = 0;
};

// One function held by several native owners at once (an action and its copies, the sprites
// and the download of one avatar request): it goes with the last of them.
using SharedScriptFunction = std::shared_ptr<const ScriptFunction>;

inline SharedScriptFunction shareScriptFunction(int handler) {
    return std::make_shared<const ScriptFunction>(handler);
}

}  // namespace engine
