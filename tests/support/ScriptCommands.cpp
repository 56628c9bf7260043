/*
 * Lua functions append each text to global tables, which the C++ side reads back as string
 * vectors. Commands share __commands, while callbacks have a list per name in __callbacks.
 */
#include "support/ScriptCommands.h"

#include "LuaBridge.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaFunctionRegistry.h"

namespace {

lua_State* state() {
    LuaBridge::sharedManager();  // makes sure the program's module is opened into the state
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

// Leaves the table as it is; take() empties it afterwards. A global that is no table gives an
// empty list, as for a callback name never made.
std::vector<std::string> drainList(const char* global) {
    lua_State* L = state();
    std::vector<std::string> texts;
    lua_getglobal(L, global);
    if (lua_istable(L, -1)) {
        const int count = static_cast<int>(lua_objlen(L, -1));
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(L, -1, i);
            std::size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            // The explicit length keeps embedded zero bytes, and a value that is no string or
            // number still holds its place as "".
            texts.emplace_back(text ? std::string(text, length) : std::string());
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return texts;
}

}  // namespace

ScriptCommands::ScriptCommands() : previousHandler_(LuaBridge::sharedManager()->getCommandHandler()) {
    run("__commands = {}\n"
        "LuaBridge:registerBridgeMessageHandler(function(text) table.insert(__commands, text) end)");
}

ScriptCommands::~ScriptCommands() {
    LuaBridge::registerBridgeMessageHandler(previousHandler_);
}

std::vector<std::string> ScriptCommands::take() {
    std::vector<std::string> texts = drainList("__commands");
    // The handler looks __commands up on every call, so it writes to the new table.
    run("__commands = {}");
    return texts;
}

int ScriptCommands::makeCallback(const std::string& name) {
    // The name is pasted between single quotes, so it must not contain one. Reusing a name empties
    // its list, and the older callback then writes to the new list too.
    run("__callbacks = __callbacks or {}\n__callbacks['" + name +
        "'] = {}\n"
        "__lastCallback = function(text) table.insert(__callbacks['" +
        name + "'], text) end");
    lua_State* L = state();
    lua_getglobal(L, "__lastCallback");
    const int handler = engine::LuaFunctionRegistry::store(L, -1);
    lua_pop(L, 1);
    return handler;
}

std::vector<std::string> ScriptCommands::callbackArguments(const std::string& name) {
    run("__callbackList = (__callbacks or {})['" + name + "']");
    return drainList("__callbackList");
}

bool ScriptCommands::run(const std::string& code) {
    state();
    return engine::LuaEngine::defaultEngine()->executeString(code.c_str()) == 0;
}

int ScriptCommands::stackTop() {
    return lua_gettop(state());
}
