#pragma once

#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

namespace engine {

// Opens one binding module into a state (a tolua++ opener or a luaopen_ function).
using LuaModuleOpener = int (*)(lua_State*);

// One Lua state and the calls the engine and the program make into it. Every call that runs
// script code is a protected call; its errors are logged and never leave the call.
class LuaStack {
public:
    // Opens the standard libraries, then `modules` in order, then lua-cjson as the global `cjson`.
    explicit LuaStack(const std::vector<LuaModuleOpener>& modules);
    ~LuaStack();
    LuaStack(const LuaStack&) = delete;
    LuaStack& operator=(const LuaStack&) = delete;

    lua_State* getLuaState() const { return state_; }
    int getTop() const { return lua_gettop(state_); }

    // Opens one more module into the live state; its results are dropped.
    void openModule(LuaModuleOpener opener);

    void pushInt(int value) { lua_pushinteger(state_, value); }
    void pushNumber(double value) { lua_pushnumber(state_, value); }
    void pushBoolean(bool value) { lua_pushboolean(state_, value ? 1 : 0); }
    void pushString(const std::string& text) { lua_pushlstring(state_, text.data(), text.size()); }
    void pushNil() { lua_pushnil(state_); }
    // Pushes the function kept under `handler` (nil for an unknown id or 0); true when a function.
    bool pushFunctionByHandler(int handler);

    // Calls the function below the top `numArgs` values, with one result left on the stack;
    // on an error, logs "[LUA ERROR] ..." and leaves the error text instead. 0 on success.
    int executeFunction(int numArgs);
    // The arguments are on the stack; calls the function kept under `handler` with them and
    // puts the stack back to its height before the arguments. 0 on success; a handler that
    // names no function is logged and its arguments dropped.
    int executeFunctionByHandler(int handler, int numArgs);
    // Calls the function below the top `numArgs` values and keeps every result it returns; on
    // an error leaves the error text with its traceback instead and logs nothing, for a caller
    // that shows errors itself. 0 on success.
    int callKeepingResults(int numArgs);

    // Compiles and runs one chunk in the global environment; errors are logged. 0 on success.
    int executeString(const char* code);
    int executeString(const std::string& code, const std::string& chunkName = std::string());
    // Reads a file through the engine's file lookup and runs it; 0 on success.
    int executeScriptFile(const std::string& path);

    // Adds a directory where require() looks for "<module>.lua" (dots become slashes), before
    // the engine's file lookup is tried.
    void addSearchPath(const std::string& path);

private:
    void openCjson();
    void installFileLoader();
    static int loadFromEngineFiles(lua_State* state);
    // Leaves the loaded chunk, or a "not found" text, on the stack; false with the compile
    // error there instead.
    static bool loadModuleFile(lua_State* state, const char* moduleName);
    static int traceback(lua_State* state);
    int protectedCall(int numArgs, int numResults);
    int tracedCall(int numArgs, int numResults);

    lua_State* state_;
    // The message handler, made once: pushing a C function allocates a closure each time.
    int tracebackRef_ = 0;
};

}  // namespace engine
