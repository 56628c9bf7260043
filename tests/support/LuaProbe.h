#pragma once

// The default engine's script state as tests read and drive it.

#include <string>

#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
}

#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"

namespace luaprobe {

inline lua_State* luaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

// Runs `code`, which must not fail.
inline void runLua(const std::string& code) {
    ASSERT_EQ(engine::LuaEngine::defaultEngine()->executeString(code.c_str()), 0) << code;
}

// A global as text, "<nil>" when it is no string or number.
inline std::string global(const char* name) {
    engine::LuaStackGuard guard(luaState());
    lua_getglobal(luaState(), name);
    const char* text = lua_tostring(luaState(), -1);
    return text ? text : "<nil>";
}

// Runs `code` inside pcall and answers "ok" or the script error.
inline std::string outcomeOf(const std::string& code) {
    const std::string wrapped = "local ok, err = pcall(function() " + code +
                                " end) outcome__ = ok and 'ok' or tostring(err)";
    EXPECT_EQ(engine::LuaEngine::defaultEngine()->executeString(wrapped.c_str()), 0) << wrapped;
    return global("outcome__");
}

// An expression's value through tostring, or "error: " and the script error.
inline std::string valueOf(const std::string& expression) {
    lua_State* L = luaState();
    engine::LuaStackGuard guard(L);
    const std::string code = "return tostring(" + expression + ")";
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        return std::string("error: ") + lua_tostring(L, -1);
    }
    return lua_tostring(L, -1);
}

}  // namespace luaprobe
