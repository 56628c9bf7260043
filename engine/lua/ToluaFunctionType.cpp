/*
 * Lets generated bindings take script functions as handler ids; nil or a missing argument passes
 * the check and becomes handler 0.
 */
#include "engine/lua/ToluaFunctionType.h"

#include "engine/lua/LuaFunctionRegistry.h"

int tolua_isluafunction(lua_State* state, int index, int /*def*/, tolua_Error* error) {
    if (lua_isfunction(state, index) || lua_isnoneornil(state, index)) return 1;
    error->index = index;
    error->array = 0;
    error->type = "function";
    return 0;
}

int tolua_toluafunction(lua_State* state, int index, int /*def*/) {
    return engine::LuaFunctionRegistry::store(state, index);
}
