/*
 * Both functions work on the Lua state they are given and keep nothing between calls.
 */
#include "engine/lua/ToluaArgumentConversions.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

const char* tamarack_tolua_totext(lua_State* state, int index, const char* def) {
    if (lua_gettop(state) < std::abs(index)) return def ? def : "";
    const char* text = lua_isstring(state, index) ? lua_tostring(state, index) : nullptr;
    return text ? text : "";
}

int tamarack_tolua_guarded(lua_State* state, lua_CFunction function, const char* name) {
    // A plain array, since lua_error may leave by longjmp and run no destructors; lua_pushstring
    // copies the text before that.
    char message[512];
    try {
        return function(state);
    } catch (const std::exception& error) {
        std::snprintf(message, sizeof message, "C++ exception in function '%s': %s", name, error.what());
    } catch (...) {
        std::snprintf(message, sizeof message, "C++ exception in function '%s'", name);
    }
    lua_pushstring(state, message);
    return lua_error(state);
}
