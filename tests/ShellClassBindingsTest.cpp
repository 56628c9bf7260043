// The class tables of the layout flag, the GL constant and the display density, as scripts use
// them.
#include <gtest/gtest.h>

#include <string>

#include "LuaBridge.h"
#include "android_platform/LogCapture.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "mflib/MFLayoutManager.h"

namespace {

std::string evaluate(const std::string& expression) {
    lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    engine::LuaStackGuard guard(L);
    const std::string code = "return tostring(" + expression + ")";
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) return std::string("error: ") + lua_tostring(L, -1);
    return lua_tostring(L, -1);
}

TEST(ShellClassBindingsTest, ScriptsReadTheTabletFlagTheGlConstantAndTheDisplayDensity) {
    LuaBridge::initializeLua();
    MFLayoutManager::sharedManager()->setIsIPad(false);
    EXPECT_EQ(evaluate("MFLayoutManager:sharedManager():isIPad()"), "false");
    MFLayoutManager::sharedManager()->setIsIPad(true);
    EXPECT_EQ(evaluate("MFLayoutManager:sharedManager():isIPad()"), "true");
    EXPECT_EQ(evaluate("MFGLConst:glOne()"), "1");
    LogCapture log;  // no Java side here: the density's default
    EXPECT_EQ(evaluate("MFMiscUtils:getDisplayDensity()"), "1");
    EXPECT_EQ(log.countEndingWith(": Method JNIUtils.getDisplayDensity() does not exist in JNI"), 1u);
    EXPECT_NE(evaluate("MFLayoutManager.isIPad(nil)").find("error: "), std::string::npos)
        << "an instance method without its object is a script error";
}

}  // namespace
