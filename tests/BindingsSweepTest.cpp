#include <gtest/gtest.h>

#include <string>

#include "LuaBridge.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"

namespace {

lua_State* luaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

std::string global(const char* name) {
    engine::LuaStackGuard guard(luaState());
    lua_getglobal(luaState(), name);
    const char* text = lua_tostring(luaState(), -1);
    return text ? text : "<nil>";
}

// Every function of every bound class table, called the wrong way: without its object or
// class, with nil, with a table, with a number and a string, and with its class but tables
// for every argument. Each call must end in a script
// error or a sound answer, never in a crash, and leave the state usable.
const char* const kSweep = R"(
-- The libraries' own tables (the standard ones, cjson, tolua's helpers) are not ours.
local standard = { _G = true, string = true, table = true, math = true, io = true, os = true,
                   coroutine = true, debug = true, package = true, cjson = true,
                   tolua = true }
local argumentSets = { {}, {nil}, {{}}, {42, 'x'}, {{}, {}, {}, {}, {}, {}} }
swept, answered = 0, 0
for className, class in pairs(_G) do
  if type(class) == 'table' and not standard[className] then
    for name, fn in pairs(class) do
      -- Names with "__" or "." in front are the binding library's own metamethods, not ours.
      local internal = type(name) ~= 'string' or name:sub(1, 2) == '__' or name:sub(1, 1) == '.'
      if type(fn) == 'function' and not internal then
        for _, args in ipairs(argumentSets) do
          local ok = pcall(fn, unpack(args, 1, 6))
          swept = swept + 1
          if ok then answered = answered + 1 end
        end
        -- With the class itself first, as `Class:name(...)` calls it, and tables for the rest.
        local ok = pcall(fn, class, {}, {}, {}, {}, {}, {}, {}, {})
        swept = swept + 1
        if ok then answered = answered + 1 end
      end
    end
  end
end
)";

TEST(BindingsSweepTest, EveryBoundFunctionSurvivesWrongArguments) {
    LuaBridge::initializeLua();
    const int height = lua_gettop(luaState());
    testing::internal::CaptureStderr();  // functions that reach a missing Java side log it
    EXPECT_EQ(engine::LuaEngine::defaultEngine()->executeString(kSweep), 0);
    testing::internal::GetCapturedStderr();
    engine::AutoreleasePool::shared().drain();
    EXPECT_EQ(lua_gettop(luaState()), height);
    EXPECT_GT(std::stoi(global("swept")), 1000) << "the sweep reached the class tables";
    // Still a working state.
    EXPECT_EQ(engine::LuaEngine::defaultEngine()->executeString("probe = LB_LOCALSTR('plain')"), 0);
    EXPECT_EQ(global("probe"), "plain");
}

// The widget tables are plain globals, so the sweep above reaches every script-visible name of
// theirs; this makes sure each one is there to be swept.
TEST(BindingsSweepTest, TheWidgetTablesOfferEveryScriptVisibleName) {
    LuaBridge::initializeLua();
    const char* const check = R"(
local expected = {
  MFScrollLayer = { 'new', 'new_local', 'delete', 'nodeWithLayers', 'setIsHorizontal', 'updatePages',
    'moveToPage', 'numPages', 'selectPage', 'addPage', 'removePage', 'removePageWithNumber',
    'removeAllPages', 'getPagesIndicatorPosition', 'setPagesIndicatorPosition', 'setShowPagesIndicator',
    'setMarginOffset', 'setMinimumTouchLengthToSlide', 'setMinimumTouchLengthToChangePage' },
  MFScale9Sprite = { 'createWithFile', 'setContentSize', 'getCenterContentSize', 'sizeToFitCenter',
    'addChildToCenter', 'getCenterPos', 'addChildToCenterOrigin', 'setTouchEnabled', 'touchEnabled',
    'registerScriptHandler', 'setUserData', 'getUserData', 'setColor', 'getColor', 'setOpacity',
    'getOpacity', 'getBlendFunc', 'setBlendFunc' },
  MFMenuAdvanced = { 'create', 'alignItemsHorizontallyWithPadding', 'alignItemsVerticallyWithPadding',
    'setBoundaryRect', 'fixPosition', 'selectNextMenuItem', 'selectPrevMenuItem', 'activateSelectedItem',
    'cancelSelectedItem', 'getItemByTag', 'setPriority', 'setUseMomentum' },
  MFMenuLayer = { 'create', 'setTouchPriority', 'getTouchPriority', 'registerScriptTouchHandler',
    'unregisterScriptTouchHandler' },
}
missing = ''
for class, names in pairs(expected) do
  for _, name in ipairs(names) do
    if type(rawget(_G[class] or {}, name)) ~= 'function' then missing = missing .. ' ' .. class .. '.' .. name end
  end
end
)";
    EXPECT_EQ(engine::LuaEngine::defaultEngine()->executeString(check), 0);
    EXPECT_EQ(global("missing"), "");
}

}  // namespace
