-- Loaded by tolua++ (-L) before it reads a package: LUA_FUNCTION parameters are generated as a
-- basic type whose check and conversion are tolua_isluafunction and tolua_toluafunction
-- (engine/lua/ToluaFunctionType.h), so a script function reaches native code as a handler id.
_basic["LUA_FUNCTION"] = "luafunction"
_basic_ctype["luafunction"] = "int"

-- The argument conversions of every generated binding live beside this file.
local here = string.match(flags['L'] or '', '^(.*/)') or './'
dofile(here .. 'ToluaArgumentConversions.lua')
