/*
 * Hands scroll layers to Lua and takes them back. A layer from newLocal is entered in tolua's
 * tolua_gc table, and that entry marks the script as owner of one reference. deleteLayer clears
 * the entry before releasing that reference, while collect releases it when Lua collects the
 * object, so it is dropped by one path or the other.
 */
#include "mflib/MFScrollLayerLifetime.h"

#include <tolua++.h>

#include "mflib/MFScrollLayer.h"

MFScrollLayer* MFScrollLayerLifetime::createAutoreleased() {
    auto* layer = new MFScrollLayer();
    return static_cast<MFScrollLayer*>(layer->autorelease());
}

int MFScrollLayerLifetime::newLocal(lua_State* state) {
    tolua_Error error;
    if (!tolua_isusertable(state, 1, kTypeName, 0, &error) || !tolua_isnoobj(state, 2, &error)) {
        tolua_error(state, "#ferror in function 'new_local'.", &error);
        return 0;
    }
    // The one reference a new object holds is the script's.
    auto* layer = new MFScrollLayer();
    tolua_pushusertype(state, layer, kTypeName);
    // The userdata just pushed is on top of the stack, so lua_gettop gives its index;
    // unregistered, it would never reach the collector.
    tolua_register_gc(state, lua_gettop(state));
    return 1;
}

bool MFScrollLayerLifetime::takeScriptReference(lua_State* state, int index) {
    // The userdata block holds a pointer to the object, and that address is the key in tolua_gc.
    void* object = *static_cast<void**>(lua_touserdata(state, index));
    lua_pushstring(state, "tolua_gc");
    lua_rawget(state, LUA_REGISTRYINDEX);
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        return false;
    }
    lua_pushlightuserdata(state, object);
    lua_rawget(state, -2);
    const bool owned = !lua_isnil(state, -1);
    lua_pop(state, 1);
    if (owned) {
        // With the entry gone, a later collection of the userdata finds no ownership and does not
        // release again.
        lua_pushlightuserdata(state, object);
        lua_pushnil(state);
        lua_rawset(state, -3);
    }
    lua_pop(state, 1);
    return owned;
}

int MFScrollLayerLifetime::deleteLayer(lua_State* state) {
    tolua_Error error;
    if (!tolua_isusertype(state, 1, kTypeName, 0, &error) || !tolua_isnoobj(state, 2, &error)) {
        tolua_error(state, "#ferror in function 'delete'.", &error);
        return 0;
    }
    auto* layer = static_cast<MFScrollLayer*>(tolua_tousertype(state, 1, nullptr));
    if (!layer) {
        tolua_error(state, "invalid 'self' in function 'delete'", nullptr);
        return 0;
    }
    const bool owned = takeScriptReference(state, 1);
    if (owned) {
        // The script's reference is still held here, so losing the parent's cannot free the layer
        // before the release below.
        layer->removeFromParentAndCleanup(true);
        layer->release();
    } else {
        // The parent may hold the last reference; the layer is not touched after this.
        layer->removeFromParentAndCleanup(true);
    }
    return 0;
}

int MFScrollLayerLifetime::collect(lua_State* state) {
    auto* layer = static_cast<MFScrollLayer*>(tolua_tousertype(state, 1, nullptr));
    // A parent keeps a layer still on the screen; only the script's reference goes.
    if (layer) layer->release();
    return 0;
}

// Without a registered metatable for the type this changes nothing, so registration has to come
// first.
void MFScrollLayerLifetime::installCollector(lua_State* state) {
    luaL_getmetatable(state, kTypeName);
    if (lua_istable(state, -1)) {
        lua_pushstring(state, ".collector");
        lua_pushcfunction(state, &MFScrollLayerLifetime::collect);
        lua_rawset(state, -3);
    }
    lua_pop(state, 1);
}
