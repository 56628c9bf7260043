#pragma once

extern "C" {
#include <lua.h>
}

class MFScrollLayer;

// How the scripts own a scroll layer. `new()` gives a layer that holds one reference for the
// script until `delete()`, whether or not a parent holds another; the script state releases
// whatever is left when it closes. `new_local()` (and calling the class table) gives a layer
// whose script reference the collector drops when the script lets go of it. `delete()` takes
// the layer off its parent first and drops the script's reference, if it holds one, so no
// parent keeps a freed child.
class MFScrollLayerLifetime {
public:
    static constexpr const char* kTypeName = "MFScrollLayer";

    static int newHeld(lua_State* state);
    static int newLocal(lua_State* state);
    static int deleteLayer(lua_State* state);
    static int collect(lua_State* state);
    // Makes `collect` the class's collector; called when the class table is registered.
    static void installCollector(lua_State* state);

private:
    // Whether the collector would drop a reference of the object of the userdata at `index`;
    // its entry is taken away with the answer.
    static bool takeCollectedReference(lua_State* state, int index);
    // Whether `new()` left a reference of `layer` to the script; the hold is given up with the
    // answer, and the caller releases it.
    static bool takeHeldReference(lua_State* state, MFScrollLayer* layer);
    // The registry's table of layers held by `new()`, pushed; made on first use.
    static void pushHeldLayers(lua_State* state);
    // The collector of a hold the script never gave back: releases its layer.
    static int releaseHold(lua_State* state);
};
