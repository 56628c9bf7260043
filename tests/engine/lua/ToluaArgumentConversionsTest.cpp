// Numbers as the generated bindings hand them to native code: held within the range of the
// parameter's or field's type, never wrapped round it.
#include "engine/lua/ToluaArgumentConversions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "support/LuaProbe.h"

namespace {

using luaprobe::valueOf;

std::string replaced(std::string text, const std::string& number) {
    for (std::size_t at = text.find('N'); at != std::string::npos; at = text.find('N', at + number.size())) {
        text.replace(at, 1, number);
    }
    return text;
}

// Ways a script hands the engine a byte: the opacity of a layer, a sprite and a menu item, and a
// colour's channel, through its constructor or assigned to its field.
TEST(ToluaArgumentConversionsTest, NumbersForAByteAreHeldWithinItsRange) {
    const char* const uses[] = {
        "(function() local l = LayerColor:create(Color4B(0, 0, 0, 128)) l:setOpacity(N) return l:getOpacity() end)()",
        "(function() local s = Sprite:create() s:setOpacity(N) return s:getOpacity() end)()",
        "(function() local m = MenuItemSprite:create(Sprite:create(), Sprite:create()) m:setOpacity(N) "
        "return m:getOpacity() end)()",
        "Color3B(N, 0, 0).r",
        "Color4B(0, 0, 0, N).a",
        "(function() local c = Color4B(0, 0, 0, 128) c.g = N return c.g end)()",
    };
    const struct {
        const char* number;
        const char* expected;
    } cases[] = {
        {"256", "255"}, {"300", "255"},   {"1e300", "255"}, {"-1", "0"}, {"-1e300", "0"},
        {"0/0", "0"},   {"127.9", "127"}, {"255", "255"},   {"0", "0"},
    };
    for (const char* use : uses) {
        for (const auto& c : cases) {
            const std::string expression = replaced(use, c.number);
            EXPECT_EQ(valueOf(expression), c.expected) << expression;
        }
    }
    engine::AutoreleasePool::shared().drain();
}

// Wider unsigned parameters keep the C conversion of -1, the type's highest value, so an index
// of -1 names no element rather than the first one.
TEST(ToluaArgumentConversionsTest, MinusOneIsNoIndexOfAnArray) {
    EXPECT_EQ(valueOf("(function() local a = Array:create() a:addObject(Node:create()) "
                      "return tostring(a:objectAtIndex(-1)) .. ' ' .. tostring(a:objectAtIndex(0) ~= nil) end)()"),
              "nil true");
    engine::AutoreleasePool::shared().drain();
}

// The barrier every generated binding passes: a C++ exception escaping the bound function
// becomes a script error that names the function, and what the function answers otherwise
// goes through unchanged.
int answersTwo(lua_State* L) {
    lua_pushinteger(L, 1);
    lua_pushinteger(L, 2);
    return 2;
}
int throwsStd(lua_State*) {
    throw std::runtime_error("no chips left");
}
int throwsOther(lua_State*) {
    throw 7;
}
int raisesLuaError(lua_State* L) {
    return luaL_error(L, "a script error");
}

template <lua_CFunction function>
int guarded(lua_State* L) {
    return tamarack_tolua_guarded(L, function, "Table:deal");
}

TEST(ToluaArgumentConversionsTest, ACppExceptionBecomesAScriptErrorNamingTheFunction) {
    const struct {
        lua_CFunction function;
        const char* outcome;
    } cases[] = {
        {guarded<answersTwo>, "ok 1 2"},
        {guarded<throwsStd>, "error C++ exception in function 'Table:deal': no chips left"},
        {guarded<throwsOther>, "error C++ exception in function 'Table:deal'"},
        {guarded<raisesLuaError>, "error a script error"},
    };
    lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    const int height = lua_gettop(L);
    for (const auto& c : cases) {
        {
            engine::LuaStackGuard guard(L);
            lua_pushcfunction(L, c.function);
            lua_setglobal(L, "barrierProbe");
        }
        EXPECT_EQ(valueOf("(function() local ok, a, b = pcall(barrierProbe) "
                          "return (ok and 'ok ' or 'error ') .. tostring(a) .. (b and (' ' .. b) or '') end)()"),
                  c.outcome);
        EXPECT_EQ(lua_gettop(L), height);
    }
    valueOf("(function() barrierProbe = nil end)()");
}

}  // namespace
