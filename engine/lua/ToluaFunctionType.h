#pragma once

#include <tolua++.h>

// The script-function argument type of our generated bindings. A parameter declared
// LUA_FUNCTION in a .pkg file reaches native code as a handler id (engine::LuaFunctionRegistry):
// a function is stored and its new id passed; nil or a missing argument passes 0, "no function".
// Any other kind of value is a wrong argument, reported to the script as an error.
// ToluaFunctionType.lua tells tolua++ to generate calls of the two functions below.
using LUA_FUNCTION = int;

int tolua_isluafunction(lua_State* state, int index, int def, tolua_Error* error);
int tolua_toluafunction(lua_State* state, int index, int def);
