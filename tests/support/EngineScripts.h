#pragma once

// The scripts' state and the engine's frames as the end-to-end tests probe and drive them.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "LuaBridge.h"
#include "engine/core/Director.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefaults.h"
#include "net/PokerServices.h"
#include "support/LuaProbe.h"

namespace scripttest {

using luaprobe::luaState;
using luaprobe::runLua;

// The value of a Lua expression as text ("" for nil).
inline std::string luaValue(const std::string& expression) {
    runLua("__probe = tostring(" + expression + ")");
    engine::LuaStackGuard guard(luaState());
    lua_getglobal(luaState(), "__probe");
    const char* text = lua_tostring(luaState(), -1);
    return text && std::string(text) != "nil" ? text : "";
}

inline int luaNumber(const std::string& expression) {
    return std::atoi(luaValue(expression).c_str());
}

// Pushes the table that a demo module's require answers ("lua.screens.table"); nil when the
// module was not loaded.
inline void pushDemoModule(lua_State* L, const char* name) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    lua_getfield(L, -1, name);
    lua_replace(L, -3);
    lua_pop(L, 1);
}

// Runs engine frames (about 60 a second) until `done` or the time is up.
inline bool runFramesUntil(const std::function<bool()>& done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        engine::Director::getInstance()->mainLoop(0.016f);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return false;
}

// The stored settings and writable files in `dir`, the resources from the demo assets.
inline void useDataDir(const std::string& dir) {
    engine::UserDefaults* store = engine::UserDefaults::getInstance();
    store->setFilePath(dir + "/settings.xml");
    store->reload();
    engine::FileUtils::getInstance()->setResourceRoot(TAMARACK_SOURCE_DIR "/assets/");
    engine::FileUtils::getInstance()->setWritablePath(dir + "/");
}

// The start-up's script part up to "lua/init.lua": the services, the bridge and the scripts.
inline void runInitScript() {
    PokerServices::sharedManager();
    LuaBridge* bridge = LuaBridge::sharedManager();
    bridge->initLuaBridge();
    LuaBridge::initializeLua();
    bridge->runScript("lua/init.lua");
}

}  // namespace scripttest
