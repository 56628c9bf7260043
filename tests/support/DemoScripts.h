#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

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
    ASSERT_EQ(
        luaL_dostring(L,
                      "App, getConstantValue, reloadScriptModule = nil, nil, nil "
                      "if package.plainRequire then require, package.plainRequire = package.plainRequire, nil end"),
        0);
    // Every module of the demo, whichever init.lua loaded: one left loaded would not run again,
    // and its listeners would be missing from the next start.
    ASSERT_EQ(luaL_dostring(L,
                            "local names = {} "
                            "for name in pairs(package.loaded) do "
                            "  if type(name) == 'string' and (name:sub(1, 4) == 'lua.' or name:sub(1, 10) == "
                            "'generated.') then names[#names + 1] = name end "
                            "end "
                            "for _, name in ipairs(names) do package.loaded[name] = nil end"),
              0);
}

// Copies these files of the demo's assets (paths under assets/, "lua/init.lua") into a resource
// root of a test's own, together with the modules every demo script may load: the log, bit,
// amount and screen-zone helpers and the protocol module generated at build time.
inline void copyDemoAssets(const std::filesystem::path& root, std::initializer_list<const char*> files) {
    const std::filesystem::path assets = std::filesystem::path(TAMARACK_SOURCE_DIR) / "assets";
    const auto copy = [&](const char* file) {
        std::filesystem::create_directories((root / file).parent_path());
        std::filesystem::copy_file(assets / file, root / file, std::filesystem::copy_options::overwrite_existing);
    };
    for (const char* file : {"lua/log.lua", "lua/bits.lua", "lua/stage.lua", "lua/amounts.lua", "lua/table_zones.lua",
                             "generated/protocol.lua"})
        copy(file);
    for (const char* file : files) copy(file);
}
