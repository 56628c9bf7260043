/*
 * Calls script functions by handler id, turning touches, menu items, event names and time steps
 * into Lua values. The public methods go through callHandlerWith, which pushes the function on the
 * active engine's stack, lets the caller's lambda push the arguments, runs the call and reads the
 * answer. Only the two touch calls pass that answer on.
 */
#include "engine/lua/EngineBindings.h"

#include <tolua++.h>

#include "engine/input/Touch.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/scene/MenuItem.h"

namespace engine {

namespace {

// Calls the handler with the arguments pushArgs(state) pushes (numArgs of them). The result
// is the script's answer read as a yes or no; false when nothing could be called or it failed.
template <typename PushArgs>
bool callHandlerWith(int handler, int numArgs, PushArgs pushArgs) {
    if (handler <= 0) return false;
    LuaEngine* engine = ScriptEngineManager::sharedManager()->getScriptEngine();
    if (!engine) return false;
    LuaStack* stack = engine->getLuaStack();
    lua_State* state = stack->getLuaState();
    // Declared before the first push, so the stack is restored on each return below, failures
    // included.
    LuaStackGuard guard(state);
    if (!stack->pushFunctionByHandler(handler)) return false;
    // Lua expects the arguments above the function, so they follow it; numArgs must equal the
    // number of values pushed here.
    pushArgs(state);
    if (stack->executeFunction(numArgs) != 0) return false;
    // Scripts answer true or false, or a number where 0 means no.
    if (lua_isnumber(state, -1)) return lua_tonumber(state, -1) != 0;
    // Numbers have to be tested first, since lua_toboolean reads 0 as true. A nil answer counts as
    // no.
    return lua_toboolean(state, -1) != 0;
}

}  // namespace

bool EngineBindings::callTouchHandler(int handler, const char* event, const Touch* touch) {
    if (!touch) return false;
    const Point location = touch->getLocation();
    return callHandlerWith(handler, 3, [&](lua_State* state) {
        lua_pushstring(state, event);
        lua_pushnumber(state, location.x);
        lua_pushnumber(state, location.y);
    });
}

bool EngineBindings::callTouchesHandler(int handler, const char* event, const std::vector<Touch*>& touches) {
    return callHandlerWith(handler, 2, [&](lua_State* state) {
        lua_pushstring(state, event);
        // Three array slots per touch: two touches fill keys 1 to 6, with the second one's x, y
        // and id at 4, 5 and 6.
        lua_createtable(state, static_cast<int>(touches.size() * 3), 0);
        int index = 1;
        for (const Touch* touch : touches) {
            const Point location = touch->getLocation();
            lua_pushnumber(state, location.x);
            // Index -2 is the table, just under the value that lua_rawseti pops.
            lua_rawseti(state, -2, index++);
            lua_pushnumber(state, location.y);
            lua_rawseti(state, -2, index++);
            lua_pushinteger(state, touch->getID());
            lua_rawseti(state, -2, index++);
        }
    });
}

void EngineBindings::callTapHandler(int handler, MenuItem* item) {
    if (!item) return;
    callHandlerWith(handler, 2, [&](lua_State* state) {
        lua_pushinteger(state, item->getTag());
        // tolua++ picks the object's metatable by this name, so it must match the name the class
        // is registered under.
        tolua_pushusertype(state, item, "MenuItem");
    });
}

void EngineBindings::callEventHandler(int handler, const char* event) {
    callHandlerWith(handler, 1, [&](lua_State* state) { lua_pushstring(state, event); });
}

void EngineBindings::callUpdateHandler(int handler, float dt) {
    callHandlerWith(handler, 1, [&](lua_State* state) { lua_pushnumber(state, dt); });
}

void EngineBindings::callHandler(int handler) {
    callHandlerWith(handler, 0, [](lua_State*) {});
}

}  // namespace engine
