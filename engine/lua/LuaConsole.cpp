/*
 * Turns typed lines into Lua chunks, runs them and formats what they return. feedLine joins the
 * new line to the text kept in pending_, compiles the whole as an expression or as statements, and
 * either keeps it for the next line or calls it through LuaStack. The guard clears the Lua stack
 * only after the answer's text has been copied out.
 */
#include "engine/lua/LuaConsole.h"

#include "engine/lua/LuaStackGuard.h"

extern "C" {
#include <lauxlib.h>
}

namespace engine {

namespace {

constexpr const char* kChunkName = "=console";
// How Lua 5.1's parser names the end of the text; an error there means the chunk goes on.
constexpr const char* kEndOfText = "'<eof>'";

std::string topText(lua_State* state) {
    size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    return text ? std::string(text, length) : std::string("(an error that is not a text)");
}

bool load(lua_State* state, const std::string& code) {
    return luaL_loadbuffer(state, code.data(), code.size(), kChunkName) == 0;
}

}  // namespace

LuaConsole::Answer LuaConsole::feedLine(LuaStack& stack, const std::string& line) {
    lua_State* state = stack.getLuaState();
    LuaStackGuard guard(state);
    const std::string chunk = pending_.empty() ? line : pending_ + "\n" + line;
    if (!load(state, "return " + chunk)) {
        lua_pop(state, 1);
        // The error of this second try alone decides whether to wait: "for i = 1, 2 do" fails
        // behind "return " as well, but there the parser stops at `for`, not at the end of the
        // text.
        if (!load(state, chunk)) {
            const std::string error = topText(state);
            if (isIncomplete(error)) {
                pending_ = chunk;
                return {std::string(), true};
            }
            pending_.clear();
            return {"error: " + error, false};
        }
    }
    pending_.clear();
    // The compiled function sits at `first`; the call takes it off and puts the results there.
    // With no results the top is first - 1, which resultsText turns into an empty string.
    const int first = lua_gettop(state);
    if (stack.callKeepingResults(0) != 0) return {"error: " + topText(state), false};
    return {resultsText(state, first), false};
}

bool LuaConsole::isIncomplete(const std::string& errorText) {
    const std::string end(kEndOfText);
    return errorText.size() >= end.size() && errorText.compare(errorText.size() - end.size(), end.size(), end) == 0;
}

std::string LuaConsole::resultsText(lua_State* state, int first) {
    const int last = lua_gettop(state);
    if (last < first) return std::string();
    std::string text = "=";
    for (int index = first; index <= last; ++index) {
        text += index == first ? " " : "\t";
        lua_getglobal(state, "tostring");
        lua_pushvalue(state, index);
        // tostring runs a __tostring of the script's own, which may fail.
        if (lua_pcall(state, 1, 1, 0) != 0 || !lua_isstring(state, -1)) {
            text += "(no text)";
        } else {
            text += topText(state);
        }
        lua_pop(state, 1);
    }
    return text;
}

}  // namespace engine
