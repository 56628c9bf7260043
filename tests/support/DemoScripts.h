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
                               "package.loaded['lua.session_flow'], package.loaded['lua.first_screen'] = nil, nil "
                               "LandingScreen = nil "
                               "for _, name in ipairs({'lua.screens.landing', 'lua.banners', 'lua.table_events', "
                               "  'lua.connection_banner', 'lua.back_key', 'lua.pause_resume', 'lua.table_reconnect', "
                               "  'lua.turn_actions', 'lua.retry_schedule', 'lua.screens.connection_notice'}) do "
                               "  package.loaded[name] = nil end"),
              0);
    ASSERT_EQ(luaL_dostring(L, "ActionBar = nil package.loaded['lua.screens.action_bar'] = nil "
                               "package.loaded['lua.widgets.bet_slider'] = nil "
                               "package.loaded['lua.widgets.nine_slice_button'] = nil "
                               "package.loaded['lua.lobby_tables'], package.loaded['lua.screen_cover'] = nil, nil "
                               "TableScreen, package.loaded['lua.screens.table'], package.loaded['lua.table_model'] = nil, nil, nil"),
              0);
}
