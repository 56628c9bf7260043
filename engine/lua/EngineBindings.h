#pragma once

#include <vector>

namespace engine {

// Hands the open functions of the engine's own binding modules to LuaEngine::addEngineBindings.
// Generated at build time from the engine's .pkg files (cmake/Tolua.cmake); the Lua engine calls
// it once, before it makes its state.
void registerEngineBindings();

class MenuItem;
class Touch;

// The calls the engine's objects make into the script functions registered on them (handler
// ids of LuaFunctionRegistry); the classes scripts see are generated from EngineBindings.pkg
// beside this file and opened into every Lua state the engine makes. Handlers run in the
// active script engine (ScriptEngineManager); without one, or for handler 0, nothing is called.
// Every call is a protected call and leaves the Lua stack as it found it.
class EngineBindings {
public:
    // handler(event, x, y) for one touch, where event is "began", "moved", "ended" or
    // "cancelled" and (x, y) the location in scene points. The script's answer: true, or a
    // number other than 0, means yes; anything else, or an error, no.
    static bool callTouchHandler(int handler, const char* event, const Touch* touch);
    // handler(event, {x1, y1, id1, x2, y2, id2, ...}) for several touches at once; the answer
    // read as for one touch.
    static bool callTouchesHandler(int handler, const char* event, const std::vector<Touch*>& touches);
    // handler(tag, item) when a menu item is activated.
    static void callTapHandler(int handler, MenuItem* item);
    // handler(event) for node life events ("enter", "exit", ...) and keys ("backClicked",
    // "menuClicked").
    static void callEventHandler(int handler, const char* event);
    // handler(dt) for per-frame updates and timers.
    static void callUpdateHandler(int handler, float dt);
    // handler() for actions that call a script function.
    static void callHandler(int handler);
};

}  // namespace engine
