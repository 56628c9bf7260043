#pragma once

extern "C" {
#include <lua.h>
}

namespace engine {

// Script functions handed to native code, kept in a table of the Lua registry under integer
// handler ids. Ids count from 1, a new one for every store (also of a function stored before),
// and are never given out again. The native owner of an id releases it when it lets the
// function go (a node that dies or takes another handler), so the function and all it holds can
// be collected; ids that leave the engine (to the Java side) are kept for the life of the state.
class LuaFunctionRegistry {
public:
    // Stores the function at `index`; 0 (and nothing stored) when the value is not a function.
    static int store(lua_State* state, int index);
    // Pushes what is stored under `handler` (nil for 0 or an unknown id); true when a function.
    static bool push(lua_State* state, int handler);
    // Forgets what is stored under `handler`; nothing for 0 or an id never given out.
    static void release(lua_State* state, int handler);

private:
    static void pushTable(lua_State* state);
};

}  // namespace engine
