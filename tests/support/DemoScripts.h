#pragma once

#include <gtest/gtest.h>

#include "LuaBridge.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"

// A test that ran lua/init.lua leaves the process's one Lua state as a first start finds it:
// no command handler, none of the demo scripts' globals, and their modules not loaded, so that
// the next start loads them again. Their listeners would otherwise outlive the scene they drew
// into.
inline void unloadDemoScripts() {
    lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    engine::LuaStackGuard guard(L);
    LuaBridge::registerBridgeMessageHandler(0);
    ASSERT_EQ(luaL_dostring(L, "App, FirstScreen, SessionFlow, getConstantValue = nil, nil, nil, nil "
                               "LandingScreen, ActionBar, TableScreen = nil, nil, nil"),
              0);
    // Every module of the demo, whichever init.lua loaded: one left loaded would not run again,
    // and its listeners would be missing from the next start.
    ASSERT_EQ(luaL_dostring(L, "local names = {} "
                               "for name in pairs(package.loaded) do "
                               "  if type(name) == 'string' and name:sub(1, 4) == 'lua.' then names[#names + 1] = name end "
                               "end "
                               "for _, name in ipairs(names) do package.loaded[name] = nil end"),
              0);
}
