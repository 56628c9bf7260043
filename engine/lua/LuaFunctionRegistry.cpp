#include "engine/lua/LuaFunctionRegistry.h"

namespace engine {

namespace {
// The registry key is the address of this object, so no script can reach or clash with it.
const char kRegistryKey = 0;
// Released ids leave holes, so the last id given out is kept in the table, under 0.
constexpr int kLastIdSlot = 0;
}  // namespace

void LuaFunctionRegistry::pushTable(lua_State* state) {
    lua_pushlightuserdata(state, const_cast<char*>(&kRegistryKey));
    lua_rawget(state, LUA_REGISTRYINDEX);
    if (lua_istable(state, -1)) return;
    lua_pop(state, 1);
    lua_newtable(state);
    lua_pushlightuserdata(state, const_cast<char*>(&kRegistryKey));
    lua_pushvalue(state, -2);
    lua_rawset(state, LUA_REGISTRYINDEX);
}

int LuaFunctionRegistry::store(lua_State* state, int index) {
    if (!lua_isfunction(state, index)) return 0;
    const int absolute = index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(state) + index + 1;
    pushTable(state);
    lua_rawgeti(state, -1, kLastIdSlot);
    const int handler = static_cast<int>(lua_tointeger(state, -1)) + 1;
    lua_pop(state, 1);
    lua_pushinteger(state, handler);
    lua_rawseti(state, -2, kLastIdSlot);
    lua_pushvalue(state, absolute);
    lua_rawseti(state, -2, handler);
    lua_pop(state, 1);
    return handler;
}

void LuaFunctionRegistry::release(lua_State* state, int handler) {
    if (handler <= 0) return;
    pushTable(state);
    lua_pushnil(state);
    lua_rawseti(state, -2, handler);
    lua_pop(state, 1);
}

bool LuaFunctionRegistry::push(lua_State* state, int handler) {
    if (handler <= 0) {
        lua_pushnil(state);
        return false;
    }
    pushTable(state);
    lua_rawgeti(state, -1, handler);
    lua_remove(state, -2);
    return lua_isfunction(state, -1);
}

}  // namespace engine
