#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "LuaBridge.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "mflib/MFAnnouncementManager.h"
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
sweptFunctions = {}
-- What a `new` makes belongs to the script, which deletes it, as a script that follows the rules
-- would; the sweep does the same rather than leave it behind.
local function deleteWhatNewMade(name, ok, made)
  if name == 'new' and ok and type(made) == 'userdata' and type(made.delete) == 'function' then
    pcall(made.delete, made)
  end
end
for className, class in pairs(_G) do
  if type(class) == 'table' and not standard[className] then
    for name, fn in pairs(class) do
      -- Names with "__" or "." in front are the binding library's own metamethods, not ours.
      local internal = type(name) ~= 'string' or name:sub(1, 2) == '__' or name:sub(1, 1) == '.'
      if type(fn) == 'function' and not internal then
        sweptFunctions[className] = (sweptFunctions[className] or 0) + 1
        for _, args in ipairs(argumentSets) do
          local ok, made = pcall(fn, unpack(args, 1, 6))
          deleteWhatNewMade(name, ok, made)
          swept = swept + 1
          if ok then answered = answered + 1 end
        end
        -- With the class itself first, as `Class:name(...)` calls it, and tables for the rest.
        local ok, made = pcall(fn, class, {}, {}, {}, {}, {}, {}, {}, {})
        deleteWhatNewMade(name, ok, made)
        swept = swept + 1
        if ok then answered = answered + 1 end
      end
    end
  end
end
)";

// Calls made for later (a purchase reaches the store a tenth of a second after it is asked
// for) run here, not in whichever test steps the clock next; banners the calls put up are taken
// down, so none is left on top of every touch of the tests that follow.
void runWhatTheSweepScheduled() {
    MFAnnouncementManager* banners = MFAnnouncementManager::sharedManager();
    if (engine::Array* queued = banners->getAnnouncements()) queued->removeAllObjects();
    banners->hideNotificationScheduler(0);
    engine::Director* director = engine::Director::getInstance();
    const bool paused = director->isPaused();
    director->resume();
    for (int frame = 0; frame < 4; ++frame) director->mainLoop(0.5f);
    if (paused) director->pause();
}

TEST(BindingsSweepTest, EveryBoundFunctionSurvivesWrongArguments) {
    LuaBridge::initializeLua();
    const int height = lua_gettop(luaState());
    testing::internal::CaptureStderr();  // functions that reach a missing Java side log it
    EXPECT_EQ(engine::LuaEngine::defaultEngine()->executeString(kSweep), 0);
    runWhatTheSweepScheduled();
    testing::internal::GetCapturedStderr();
    engine::AutoreleasePool::shared().drain();
    EXPECT_EQ(lua_gettop(luaState()), height);
    EXPECT_GT(std::stoi(global("swept")), 1000) << "the sweep reached the class tables";
    // The tables of the store and the social networks, with every function they publish.
    EXPECT_EQ(engine::LuaEngine::defaultEngine()->executeString(
                  "storeAndSocial = tostring(sweptFunctions.InAppPurchaseHelper) .. ' ' .. "
                  "tostring(sweptFunctions.GooglePlus) .. ' ' .. tostring(sweptFunctions.YahooGames)"),
              0);
    EXPECT_EQ(global("storeAndSocial"), "2 2 3");
    // Still a working state.
    EXPECT_EQ(engine::LuaEngine::defaultEngine()->executeString("probe = LB_LOCALSTR('plain')"), 0);
    EXPECT_EQ(global("probe"), "plain");
}

// The widget tables' own checks: a call on the wrong object, or with the wrong object as an
// argument, is a script error that names the function; texts and handlers of the wrong kind
// are converted (no handler, empty text); never a crash.
TEST(BindingsSweepTest, WidgetBindingsNameTheFunctionOfAWrongCall) {
    LuaBridge::initializeLua();
    const std::pair<const char*, const char*> cases[] = {
        {"MFEditField.setIsActive({}, true)", "setIsActive"},
        {"MFEditField.setMaxLength(MFEditField, 3)", "setMaxLength"},
        {"MFEditField:createWithBackground(1, 2)", "createWithBackground"},
        {"MFEditField.setFontColor(nil, 1, 2, 3)", "setFontColor"},
        {"MFAnnouncementManager.hideNotificationScheduler({})", "hideNotificationScheduler"},
        {"MFAnnouncementManager.setLuaDelegate(MFAnnouncementManager:sharedManager(), 'text')", nullptr},
        {"MFAnnouncementManager:sharedManager():addWithTitleAndImage({}, 'm')", nullptr},
        {"MFAnnouncementData.getTitle(42)", "getTitle"},
    };
    testing::internal::CaptureStderr();
    for (const auto& [code, name] : cases) {
        const std::string probe = std::string("local ok, err = pcall(function() ") + code +
                                  " end) outcome = ok and 'ok' or tostring(err)";
        ASSERT_EQ(engine::LuaEngine::defaultEngine()->executeString(probe.c_str()), 0) << code;
        if (name) {
            EXPECT_NE(global("outcome").find(name), std::string::npos) << code << " -> " << global("outcome");
        } else {
            EXPECT_EQ(global("outcome"), "ok") << code;
        }
    }
    runWhatTheSweepScheduled();
    testing::internal::GetCapturedStderr();
    engine::AutoreleasePool::shared().drain();
}

}  // namespace

namespace {

// The avatar classes' tables are among those swept, each with every function they publish.
TEST(BindingsSweepTest, AvatarTablesAreSwept) {
    LuaBridge::initializeLua();
    const int height = lua_gettop(luaState());
    const char* check = R"(
      local expected = {
        AvatarManager = { 'sharedManager', 'loadAvatar', 'updateStoreData', 'clearQueue', 'themeIdForAvatar',
                          'avatarReady' },
        MFAsyncLoadSprite = { 'initAsyncWithFile', 'initAsyncWithFileAndRect' },
      }
      missing = ''
      for className, names in pairs(expected) do
        for _, name in ipairs(names) do
          if type(_G[className]) ~= 'table' or type(_G[className][name]) ~= 'function' then
            missing = missing .. className .. '.' .. name .. ' '
          end
        end
      end
      -- Numbers and strings where objects and textures belong.
      for _, args in ipairs({ {1, 2, 3}, {'a', 'b', 'c', 'd', 'e'}, {true, Rect(0, 0, 1, 1), 'x'} }) do
        pcall(MFAsyncLoadSprite.initAsyncWithFileAndRect, MFAsyncLoadSprite, unpack(args))
        pcall(MFAsyncLoadSprite.initAsyncWithFile, MFAsyncLoadSprite, unpack(args))
        pcall(AvatarManager.loadAvatar, AvatarManager, unpack(args))
      end
    )";
    EXPECT_EQ(engine::LuaEngine::defaultEngine()->executeString(check), 0);
    engine::AutoreleasePool::shared().drain();
    EXPECT_EQ(global("missing"), "");
    EXPECT_EQ(lua_gettop(luaState()), height);
}

// The sprite-effect tables, with the wrong arguments each of their functions can meet: a wrong
// object is a script error naming the function; a nil node is passed over by the shader helpers;
// numbers, texts and handlers of the wrong kind are converted.
TEST(BindingsSweepTest, SpriteEffectBindingsNameTheFunctionTheyRefuse) {
    LuaBridge::initializeLua();
    const int height = lua_gettop(luaState());
    const struct {
        const char* call;
        const char* error;  // part of the error text, or null when the call is accepted
    } cases[] = {
        {"MFSprite.setSecondPass(nil, true)", "invalid 'self' in function 'setSecondPass'"},
        {"MFSprite.getSecondPassColor({})", "error in function 'getSecondPassColor'"},
        {"MFSprite.setSecondPassBlendSrc(Node:create(), 1)", "error in function 'setSecondPassBlendSrc'"},
        {"MFSprite.setUserInfoString(nil, 'x')", "invalid 'self' in function 'setUserInfoString'"},
        {"MFSprite:spriteWithFile({})", nullptr},
        {"MFSprite:spriteWithSpriteFrameName(1, 2)", nullptr},
        {"MFRotatedNode.setZRotation(nil, 10)", "invalid 'self' in function 'setZRotation'"},
        {"MFRotatedNode:create():setZRotation('steep')", nullptr},
        {"MFRotatedNode.getZRotation(Node:create())", "error in function 'getZRotation'"},
        {"MFBlurScene.create()", "error in function 'create'"},
        {"MFShaderUtils:applyShader({}, 'MFShaderDimmed')", "error in function 'applyShader'"},
        {"MFShaderUtils:applyShaderVertex(Node:create(), {}, 'a.fsh')", nullptr},
        {"MFShaderUtils:resetShaders(42)", "error in function 'resetShaders'"},
        {"MFCallLuaAction:actionWithHandler('f', 'text')", nullptr},
        {"MFCallLuaAction:actionWithHandler(function() end, {})", nullptr},
        {"MFShaderUtils:applyShader(nil, 'MFShaderDimmed')", nullptr},
        {"MFShaderUtils:applyShaderVertex(nil, nil, nil)", nullptr},
        {"MFShaderUtils:resetShaders(nil)", nullptr},
        {"MFCallLuaAction:actionWithHandler(nil, nil)", nullptr},
        {"MFRotatedNode:create():setZRotation('15')", nullptr},
    };
    testing::internal::CaptureStderr();
    for (const auto& c : cases) {
        const std::string code = std::string("local ok, err = pcall(function() ") + c.call +
                                 " end) outcome__ = ok and 'ok' or tostring(err)";
        ASSERT_EQ(engine::LuaEngine::defaultEngine()->executeString(code.c_str()), 0) << c.call;
        const std::string outcome = global("outcome__");
        if (c.error) {
            EXPECT_NE(outcome.find(c.error), std::string::npos) << c.call << ": " << outcome;
        } else {
            EXPECT_EQ(outcome, "ok") << c.call;
        }
    }
    testing::internal::GetCapturedStderr();
    engine::AutoreleasePool::shared().drain();
    EXPECT_EQ(lua_gettop(luaState()), height);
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
