#include "engine/lua/LuaFunctionRegistry.h"

namespace engine {

namespace {
// The registry key is the address of this object, so no script can reach or clash with it.
const char kRegistryKey = 0;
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
    // Ids are never released, so the table is a sequence 1..n and its length is the last id.
    const int handler = static_cast<int>(lua_objlen(state, -1)) + 1;
    lua_pushvalue(state, absolute);
    lua_rawseti(state, -2, handler);
    lua_pop(state, 1);
    return handler;
}

bool LuaFunctionRegistry::push(lua_State* state, int handler) {
    pushTable(state);
    lua_rawgeti(state, -1, handler);
    lua_remove(state, -2);
    return lua_isfunction(state, -1);
}

}  // namespace engine
