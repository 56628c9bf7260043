/*
 * Hands a changed script file to the scripts' own reload hook and turns the outcome into a Result.
 * reload() derives the module name from the path, calls the global hook with both through LuaStack
 * and reads its answer: a true value means Reloaded, false or nil means Skipped, and an error
 * means Failed.
 */
#include "engine/lua/ScriptReloader.h"

#include <chrono>
#include <utility>

#include "engine/base/Log.h"
#include "engine/lua/LuaStack.h"
#include "engine/lua/LuaStackGuard.h"

namespace engine {

namespace {

const char kExtension[] = ".lua";

bool isModuleNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '/';
}

}  // namespace

ScriptReloader::ScriptReloader(LuaStack* stack, std::string hook) : stack_(stack), hook_(std::move(hook)) {}

std::string ScriptReloader::moduleNameOf(const std::string& path) {
    const std::size_t extension = sizeof kExtension - 1;
    // A path no longer than the extension is refused too, so `name` has at least one character for
    // front() and back().
    if (path.size() <= extension || path.compare(path.size() - extension, extension, kExtension) != 0) return {};
    std::string name = path.substr(0, path.size() - extension);
    if (name.front() == '/' || name.back() == '/' || name.find("//") != std::string::npos) return {};
    for (char& c : name) {
        // A dot is refused as well: "lua/a.b.lua" would become "lua.a.b", which LuaStack's file
        // loader looks up as "lua/a/b.lua".
        if (!isModuleNameCharacter(c)) return {};
        if (c == '/') c = '.';
    }
    return name;
}

ScriptReloader::Result ScriptReloader::reload(const std::string& path) {
    const std::string moduleName = moduleNameOf(path);
    if (moduleName.empty()) {
        log(LogSeverity::Warning, "Not reloaded: %s names no script module", path.c_str());
        return Result::Skipped;
    }
    lua_State* state = stack_->getLuaState();
    LuaStackGuard guard(state);
    const auto started = std::chrono::steady_clock::now();
    lua_getglobal(state, hook_.c_str());
    if (!lua_isfunction(state, -1)) {
        log(LogSeverity::Error, "[LUA ERROR] %s changed, but the scripts define no %s to reload it", path.c_str(),
            hook_.c_str());
        return Result::Failed;
    }
    stack_->pushString(moduleName);
    stack_->pushString(path);
    // executeFunction logs the error itself, so nothing is added here. On success it leaves one
    // value, the hook's answer; a hook that returns nothing leaves nil.
    if (stack_->executeFunction(2) != 0) return Result::Failed;
    if (!lua_toboolean(state, -1)) return Result::Skipped;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                               started);
    log(LogSeverity::Info, "Reloaded %s in %lld ms", path.c_str(), static_cast<long long>(elapsed.count()));
    return Result::Reloaded;
}

}  // namespace engine
