#pragma once

extern "C" {
#include <lua.h>
}

namespace engine {

// Puts the Lua stack back to the height it had when the guard was made, whatever a call into
// the scripts left on it (results, error texts) and on every way out of the caller.
class LuaStackGuard {
public:
    explicit LuaStackGuard(lua_State* state) : state_(state), height_(lua_gettop(state)) {}
    // For calls that consume values already pushed: the height to return to is below them.
    LuaStackGuard(lua_State* state, int height) : state_(state), height_(height) {}
    ~LuaStackGuard() { lua_settop(state_, height_); }
    LuaStackGuard(const LuaStackGuard&) = delete;
    LuaStackGuard& operator=(const LuaStackGuard&) = delete;

    int height() const { return height_; }

private:
    lua_State* state_;
    int height_;
};

}  // namespace engine
