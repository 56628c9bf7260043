#pragma once

#include <string>

namespace engine {

class LuaStack;

// Loads a changed script file again in the running state. The scripts decide how a module takes
// over from its earlier version: the reloader calls their global `hook(moduleName, path)`, which
// answers true once the new version is in place and raises an error (logged "[LUA ERROR] ...")
// when it kept the old one.
class ScriptReloader {
public:
    enum class Result { Reloaded, Skipped, Failed };

    ScriptReloader(LuaStack* stack, std::string hook);

    // `path` is relative to the resources ("lua/screens/table.lua"). Logs
    // "Reloaded lua/screens/table.lua in N ms" when it took.
    Result reload(const std::string& path);

    // "lua/screens/table.lua" -> "lua.screens.table"; empty for a path that names no module.
    static std::string moduleNameOf(const std::string& path);

private:
    LuaStack* stack_;
    std::string hook_;
};

}  // namespace engine
