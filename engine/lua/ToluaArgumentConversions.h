#pragma once

#include <tolua++.h>

// The text conversion of the generated bindings (see ToluaArgumentConversions.lua): the
// argument's text, a number's text form, `def` when the argument is missing, and the empty
// text for anything else, so no binding hands native code a null text.
const char* tamarack_tolua_totext(lua_State* state, int index, const char* def);
