/*
 * Owns a Lua state, sets it up with libraries, modules and a file loader for require(), and runs
 * script code in it. Chunks from strings and files, and functions called by handler id, go through
 * protectedCall, which logs errors; callKeepingResults skips that logging. Both end in tracedCall,
 * which puts the shared traceback handler under the function. The standard libraries must be
 * opened first, because the file loader and cjson steps edit the `package` table.
 */
#include "engine/lua/LuaStack.h"

extern "C" {
#include <lua-cjson.h>
#include <lauxlib.h>
#include <lualib.h>
}

#include "engine/base/Log.h"
#include "engine/lua/LuaFunctionRegistry.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

// The pointer belongs to the Lua value, so it must be used before that value is popped.
const char* errorText(lua_State* state) {
    const char* text = lua_tostring(state, -1);
    return text ? text : "(error object is not a string)";
}

}  // namespace

LuaStack::LuaStack(const std::vector<LuaModuleOpener>& modules) : state_(luaL_newstate()) {
    luaL_openlibs(state_);
    lua_pushcfunction(state_, traceback);
    tracebackRef_ = luaL_ref(state_, LUA_REGISTRYINDEX);
    installFileLoader();
    for (LuaModuleOpener opener : modules) openModule(opener);
    openCjson();
}

LuaStack::~LuaStack() {
    lua_close(state_);
}

void LuaStack::openModule(LuaModuleOpener opener) {
    if (!opener) return;
    LuaStackGuard guard(state_);
    lua_pushcfunction(state_, opener);
    // A failing opener is logged and its error text dropped by the guard; the constructor then
    // goes on with the next module.
    if (lua_pcall(state_, 0, 0, 0) != 0) {
        log(LogSeverity::Error, "[LUA ERROR] opening a module failed: %s", errorText(state_));
    }
}

void LuaStack::openCjson() {
    LuaStackGuard guard(state_);
    lua_pushcfunction(state_, luaopen_cjson);
    if (lua_pcall(state_, 0, 1, 0) != 0 || !lua_istable(state_, -1)) {
        log(LogSeverity::Error, "[LUA ERROR] lua-cjson did not open");
        return;
    }
    // The module leaves its table but no global: make it `cjson`, and known to require().
    lua_pushvalue(state_, -1);
    lua_setglobal(state_, "cjson");
    lua_getglobal(state_, "package");
    lua_getfield(state_, -1, "loaded");
    // `package` and `loaded` now lie above the module's table, which puts it at -3.
    lua_pushvalue(state_, -3);
    lua_setfield(state_, -2, "cjson");
}

void LuaStack::installFileLoader() {
    // require() also finds modules through the engine's file lookup (resource root and search
    // paths), as the standard searchers know nothing of them. It goes right after the preload
    // searcher, so the app's own files win over anything installed on the machine.
    LuaStackGuard guard(state_);
    lua_getglobal(state_, "package");
    lua_getfield(state_, -1, "loaders");
    if (!lua_istable(state_, -1)) return;
    const int count = static_cast<int>(lua_objlen(state_, -1));
    // Moves from the end so that no entry is overwritten before it is copied: with 4 searchers, 4
    // goes to 5, 3 to 4 and 2 to 3, which frees slot 2.
    for (int i = count; i >= 2; --i) {
        lua_rawgeti(state_, -1, i);
        lua_rawseti(state_, -2, i + 1);
    }
    lua_pushcfunction(state_, loadFromEngineFiles);
    lua_rawseti(state_, -2, 2);
}

int LuaStack::loadFromEngineFiles(lua_State* state) {
    const char* moduleName = luaL_checkstring(state, 1);
    if (!loadModuleFile(state, moduleName)) {
        // Raised only here, once no C++ object of the lookup is alive.
        return luaL_error(state, "error loading module '%s': %s", moduleName, lua_tostring(state, -1));
    }
    return 1;
}

// A missing file counts as success: require() takes the text as this searcher's reason and asks
// the next one. A file that was read but does not compile gives false, and the caller's error
// stops the search. "a.b" is looked up as "a/b.lua".
bool LuaStack::loadModuleFile(lua_State* state, const char* moduleName) {
    std::string file = moduleName;
    for (char& c : file) {
        if (c == '.') c = '/';
    }
    file += ".lua";
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(file);
    std::string code;
    if (!files->isFileExist(path) || !files->getFileData(path, code)) {
        lua_pushfstring(state, "\n\tno file '%s' in the engine's search paths", file.c_str());
        return true;
    }
    const std::string chunkName = "@" + path;
    return luaL_loadbuffer(state, code.data(), code.size(), chunkName.c_str()) == 0;
}

int LuaStack::traceback(lua_State* state) {
    lua_getglobal(state, "debug");
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        return 1;
    }
    lua_getfield(state, -1, "traceback");
    if (!lua_isfunction(state, -1)) {
        lua_pop(state, 2);
        return 1;
    }
    lua_pushvalue(state, 1);
    // Level 1 would be this handler itself; level 2 starts the trace at the function that was
    // running when the error was raised.
    lua_pushinteger(state, 2);
    lua_call(state, 2, 1);
    return 1;
}

int LuaStack::tracedCall(int numArgs, int numResults) {
    // The message handler goes below the function so the traceback is taken where it failed.
    const int functionIndex = lua_gettop(state_) - numArgs;
    lua_rawgeti(state_, LUA_REGISTRYINDEX, tracebackRef_);
    lua_insert(state_, functionIndex);
    const int status = lua_pcall(state_, numArgs, numResults, functionIndex);
    lua_remove(state_, functionIndex);
    return status;
}

int LuaStack::protectedCall(int numArgs, int numResults) {
    const int status = tracedCall(numArgs, numResults);
    if (status != 0) log(LogSeverity::Error, "[LUA ERROR] %s", errorText(state_));
    return status;
}

int LuaStack::callKeepingResults(int numArgs) {
    return tracedCall(numArgs, LUA_MULTRET);
}

bool LuaStack::pushFunctionByHandler(int handler) {
    return LuaFunctionRegistry::push(state_, handler);
}

int LuaStack::executeFunction(int numArgs) {
    return protectedCall(numArgs, 1);
}

int LuaStack::executeFunctionByHandler(int handler, int numArgs) {
    // With a top of 4 and 1 argument, base is 3: the function goes in at 4, under its argument at
    // 5. The guard then returns to 3, dropping the result too, so the caller gets just the status.
    const int base = lua_gettop(state_) - numArgs;
    LuaStackGuard guard(state_, base);
    if (!pushFunctionByHandler(handler)) {
        log(LogSeverity::Error, "[LUA ERROR] function refid '%d' does not reference a Lua function", handler);
        return -1;
    }
    lua_insert(state_, base + 1);
    return executeFunction(numArgs);
}

int LuaStack::executeString(const char* code) {
    // Null runs as an empty chunk and gives 0.
    return executeString(code ? std::string(code) : std::string());
}

int LuaStack::executeString(const std::string& code, const std::string& chunkName) {
    LuaStackGuard guard(state_);
    // Without a name the code names itself, as Lua's own loadstring does.
    const std::string& name = chunkName.empty() ? code : chunkName;
    if (luaL_loadbuffer(state_, code.data(), code.size(), name.c_str()) != 0) {
        log(LogSeverity::Error, "[LUA ERROR] %s", errorText(state_));
        return -1;
    }
    return protectedCall(0, 0);
}

int LuaStack::executeScriptFile(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path);
    std::string code;
    if (!files->getFileData(fullPath, code)) {
        log(LogSeverity::Error, "[LUA ERROR] cannot read script file %s", path.c_str());
        return -1;
    }
    return executeString(code, "@" + fullPath);
}

void LuaStack::addSearchPath(const std::string& path) {
    LuaStackGuard guard(state_);
    lua_getglobal(state_, "package");
    lua_getfield(state_, -1, "path");
    const char* current = lua_tostring(state_, -1);
    // Copies `current` while its value is still on the stack. Adding "lua" to "./?.lua" gives
    // "lua/?.lua;./?.lua", so of the directories added here the latest comes first.
    const std::string updated = path + "/?.lua;" + (current ? current : "");
    lua_pushlstring(state_, updated.data(), updated.size());
    lua_setfield(state_, -3, "path");
}

}  // namespace engine
