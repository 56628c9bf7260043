/*
 * Checks the stack height first, so `def` stands in only for a missing argument, not for nil.
 */
#include "engine/lua/ToluaArgumentConversions.h"

#include <cstdlib>

const char* tamarack_tolua_totext(lua_State* state, int index, const char* def) {
    if (lua_gettop(state) < std::abs(index)) return def ? def : "";
    const char* text = lua_isstring(state, index) ? lua_tostring(state, index) : nullptr;
    return text ? text : "";
}
