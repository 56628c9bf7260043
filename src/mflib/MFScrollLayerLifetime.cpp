#include "mflib/MFScrollLayerLifetime.h"

#include <tolua++.h>

#include "mflib/MFScrollLayer.h"

namespace {

// Registry keys of the layers `new()` holds (light userdata of the layer → its hold) and of
// the metatable of a hold.
constexpr const char* kHeldLayers = "MFScrollLayer.held";
constexpr const char* kHoldType = "MFScrollLayer.hold";

// `message` is the whole error text: the script error longjmps, so nothing here may need a
// destructor.
bool checkClassCall(lua_State* state, const char* message) {
    tolua_Error error;
    if (tolua_isusertable(state, 1, MFScrollLayerLifetime::kTypeName, 0, &error) && tolua_isnoobj(state, 2, &error)) {
        return true;
    }
    tolua_error(state, message, &error);
    return false;
}

// The layer of the hold at `index`, or null when the value there is not a hold.
MFScrollLayer** holdAt(lua_State* state, int index) {
    void* data = lua_touserdata(state, index);
    if (!data || !lua_getmetatable(state, index)) return nullptr;
    luaL_getmetatable(state, kHoldType);
    const bool isHold = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
    return isHold ? static_cast<MFScrollLayer**>(data) : nullptr;
}

}  // namespace

void MFScrollLayerLifetime::pushHeldLayers(lua_State* state) {
    lua_getfield(state, LUA_REGISTRYINDEX, kHeldLayers);
    if (lua_istable(state, -1)) return;
    lua_pop(state, 1);
    lua_newtable(state);
    lua_pushvalue(state, -1);
    lua_setfield(state, LUA_REGISTRYINDEX, kHeldLayers);
}

int MFScrollLayerLifetime::releaseHold(lua_State* state) {
    auto** held = static_cast<MFScrollLayer**>(lua_touserdata(state, 1));
    if (held && *held) {
        (*held)->release();
        *held = nullptr;
    }
    return 0;
}

int MFScrollLayerLifetime::newHeld(lua_State* state) {
    if (!checkClassCall(state, "#ferror in function 'new'.")) return 0;
    // The one reference a new object holds is the script's, kept by a hold in the registry;
    // the hold's collector runs only when the script state closes with the layer not deleted.
    auto* layer = new MFScrollLayer();
    pushHeldLayers(state);
    lua_pushlightuserdata(state, layer);
    auto** hold = static_cast<MFScrollLayer**>(lua_newuserdata(state, sizeof(MFScrollLayer*)));
    *hold = layer;
    if (luaL_newmetatable(state, kHoldType)) {
        lua_pushcfunction(state, &MFScrollLayerLifetime::releaseHold);
        lua_setfield(state, -2, "__gc");
    }
    lua_setmetatable(state, -2);
    lua_rawset(state, -3);
    lua_pop(state, 1);
    tolua_pushusertype(state, layer, kTypeName);
    return 1;
}

int MFScrollLayerLifetime::newLocal(lua_State* state) {
    if (!checkClassCall(state, "#ferror in function 'new_local'.")) return 0;
    // The one reference a new object holds is the script's.
    auto* layer = new MFScrollLayer();
    tolua_pushusertype(state, layer, kTypeName);
    tolua_register_gc(state, lua_gettop(state));
    return 1;
}

bool MFScrollLayerLifetime::takeCollectedReference(lua_State* state, int index) {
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
        lua_pushlightuserdata(state, object);
        lua_pushnil(state);
        lua_rawset(state, -3);
    }
    lua_pop(state, 1);
    return owned;
}

bool MFScrollLayerLifetime::takeHeldReference(lua_State* state, MFScrollLayer* layer) {
    pushHeldLayers(state);
    lua_pushlightuserdata(state, layer);
    lua_rawget(state, -2);
    MFScrollLayer** hold = holdAt(state, -1);
    const bool held = hold && *hold == layer;
    lua_pop(state, 1);
    if (held) {
        // Emptied, so its collector has nothing left to release.
        *hold = nullptr;
        lua_pushlightuserdata(state, layer);
        lua_pushnil(state);
        lua_rawset(state, -3);
    }
    lua_pop(state, 1);
    return held;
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
    const bool owned = takeCollectedReference(state, 1) || takeHeldReference(state, layer);
    // Without a reference of the script's, the parent may hold the last one: the layer is not
    // touched after this.
    layer->removeFromParentAndCleanup(true);
    if (owned) layer->release();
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
