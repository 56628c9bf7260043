#pragma once

#include <string>

#include "engine/lua/LuaStack.h"

namespace engine {

// Runs lines typed by a person as Lua, as Lua's own interpreter takes them: a line is tried as
// an expression first ("return " in front), then as statements; a chunk that ends too early
// waits for the next lines. Engine thread only.
class LuaConsole {
public:
    // What one line gave: the text to show (empty when there is nothing to show) and whether
    // the console now waits for the rest of a chunk.
    struct Answer {
        std::string text;
        bool waitingForMore = false;
    };

    // Runs the chunk the line completes in `stack`, which is left at the height it had.
    // Results read "= a\tb" (each value as tostring gives it); errors "error: ...".
    Answer feedLine(LuaStack& stack, const std::string& line);

    bool isWaitingForMore() const { return !pending_.empty(); }

private:
    static bool isIncomplete(const std::string& errorText);
    static std::string resultsText(lua_State* state, int first);

    std::string pending_;
};

}  // namespace engine
