#pragma once

extern "C" {
#include <lua.h>
}

class MFScrollLayer;

// How the scripts own a scroll layer. `new()` gives an autoreleased layer, kept only by whoever
// retains it (its parent), so a forgotten one is not leaked. `new_local()` (and calling the
// class table) gives a layer that holds one reference for the script, dropped by the
// collector when the script lets go of it. `delete()` takes the layer off its parent first and
// drops the script's reference, if it holds one, so no parent keeps a freed child.
class MFScrollLayerLifetime {
public:
    static constexpr const char* kTypeName = "MFScrollLayer";

    static MFScrollLayer* createAutoreleased();
    static int newLocal(lua_State* state);
    static int deleteLayer(lua_State* state);
    static int collect(lua_State* state);
    // Makes `collect` the class's collector; called when the class table is registered.
    static void installCollector(lua_State* state);

private:
    // Whether the script holds a reference to the object of the userdata at `index`; the
    // entry of the collector is dropped with it.
    static bool takeScriptReference(lua_State* state, int index);
};
