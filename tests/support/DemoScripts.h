#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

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
// root of a test's own, together with the modules every demo script may load (the log, bit,
// amount and screen-zone helpers and the protocol module generated at build time) and every
// demo module a copied script requires, so a test names only the scripts it is about.
inline void copyDemoAssets(const std::filesystem::path& root, std::initializer_list<const char*> files) {
    const std::filesystem::path assets = std::filesystem::path(TAMARACK_SOURCE_DIR) / "assets";
    const std::regex required(R"re(require\s*\(?\s*["'](lua\.[A-Za-z0-9_.]+)["'])re");
    std::vector<std::string> pending(files.begin(), files.end());
    for (const char* file : {"lua/log.lua", "lua/bits.lua", "lua/stage.lua", "lua/amounts.lua", "lua/table_zones.lua",
                             "generated/protocol.lua"})
        pending.emplace_back(file);
    std::set<std::string> copied;
    while (!pending.empty()) {
        const std::string file = pending.back();
        pending.pop_back();
        if (!copied.insert(file).second) continue;
        std::filesystem::create_directories((root / file).parent_path());
        std::filesystem::copy_file(assets / file, root / file, std::filesystem::copy_options::overwrite_existing);
        if (std::filesystem::path(file).extension() != ".lua") continue;
        std::ifstream in(assets / file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator it(text.begin(), text.end(), required), end; it != end; ++it) {
            std::string module = (*it)[1].str();
            std::replace(module.begin(), module.end(), '.', '/');
            if (std::filesystem::exists(assets / (module + ".lua"))) pending.push_back(module + ".lua");
        }
    }
}
