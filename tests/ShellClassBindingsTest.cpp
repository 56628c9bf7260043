// The class tables of the layout flag, the GL constant and the display density, as scripts use
// them.
#include <gtest/gtest.h>

#include <string>

#include "LuaBridge.h"
#include "android_platform/LogCapture.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "support/LuaProbe.h"
#include "mflib/MFLayoutManager.h"
#include "support/RestoreTabletFlag.h"

namespace {

using luaprobe::valueOf;

TEST(ShellClassBindingsTest, ScriptsReadTheTabletFlagTheGlConstantAndTheDisplayDensity) {
    LuaBridge::initializeLua();
    // Declared before the first setIsIPad, so its lifetime spans both changes to the shared flag.
    const RestoreTabletFlag restoreTabletFlag;
    // The flag is set in C++ and read back through Lua with both values; a binding that returned a
    // constant would fail one of the two checks.
    MFLayoutManager::sharedManager()->setIsIPad(false);
    EXPECT_EQ(valueOf("MFLayoutManager:sharedManager():isIPad()"), "false");
    MFLayoutManager::sharedManager()->setIsIPad(true);
    EXPECT_EQ(valueOf("MFLayoutManager:sharedManager():isIPad()"), "true");
    EXPECT_EQ(valueOf("MFGLConst:glOne()"), "1");
    LogCapture log;  // no Java side here: the density's default
    EXPECT_EQ(valueOf("MFMiscUtils:getDisplayDensity()"), "1");
    EXPECT_EQ(log.countEndingWith(": Method JNIUtils.getDisplayDensity() does not exist in JNI"), 1u);
    // The dot call passes nil as the object explicitly. The failure comes back as text holding
    // "error: ", so it can be checked like any other value.
    EXPECT_NE(valueOf("MFLayoutManager.isIPad(nil)").find("error: "), std::string::npos)
        << "an instance method without its object is a script error";
}

TEST(ShellClassBindingsTest, MethodsAddedToTheEngineTypesTakeTheirArgumentForms) {
    LuaBridge::initializeLua();
    // The path is spliced into a single-quoted Lua string below, so a source directory with a
    // single quote in its name would break that expression.
    const std::string file = std::string(TAMARACK_SOURCE_DIR) + "/assets/androidSplash.png";
    struct Case {
        // Lua source for a single expression, compared with the text form of its value.
        std::string expression;
        std::string expected;
    };
    // Snippets with several statements are wrapped in a function that is called at once, which
    // makes them one expression. The select(2, ...) case drops the first result to show that
    // isFileExist also returns the path. The menu case uses addChild with one, two and three
    // arguments: b gets order 4, c gets order 5 and tag 77, and looking up tag 77 finds c again,
    // hence "3 4 5 5".
    const Case cases[] = {
        {"select(2, FileUtils:getInstance():isFileExist('/no/such/file'))", "/no/such/file"},
        {"FileUtils:getInstance():isFileExist('/no/such/file')", "false"},
        {"FileUtils:getInstance():isFileExist('" + file + "')", "true"},
        {"(function() local n = Node:create() n:setAnchorPoint(Point(0.25, 0.75)) "
         "return n:getAnchorPoint().x .. ',' .. n:getAnchorPoint().y end)()",
         "0.25,0.75"},
        {"(function() local n = Node:create() n:setContentSize(Size(30, 40)) "
         "return n:getContentSize().width .. 'x' .. n:getContentSize().height end)()",
         "30x40"},
        {"(function() local l = LayerColor:create(Color4B(1, 2, 3, 255)) l:setContentSize(Size(5, 6)) "
         "return l:getContentSize().width .. 'x' .. l:getContentSize().height end)()",
         "5x6"},
        {"(function() local s = Sprite:create() s:setAnchorPoint(Point(0, 1)) "
         "return s:getAnchorPoint().x .. ',' .. s:getAnchorPoint().y end)()",
         "0,1"},
        {"(function() local m = Menu:create() local a, b, c = MenuItem:create(), MenuItem:create(), MenuItem:create() "
         "m:addChild(a) m:addChild(b, 4) m:addChild(c, 5, 77) "
         "return m:getChildrenCount() .. ' ' .. b:getZOrder() .. ' ' .. c:getZOrder() .. ' ' .. "
         "m:getChildByTag(77):getZOrder() end)()",
         "3 4 5 5"},
        {"(function() local l = LabelTTF:create('x', 'Arial', 20) l:setFontFillColor(Color3B(10, 20, 30)) "
         "local c = l:getFontFillColor() return c.r .. ',' .. c.g .. ',' .. c.b end)()",
         "10,20,30"},
    };
    // A failed EXPECT does not stop the loop, so the expression is printed to tell which case
    // failed.
    for (const Case& c : cases) EXPECT_EQ(valueOf(c.expression), c.expected) << c.expression;
}

}  // namespace
