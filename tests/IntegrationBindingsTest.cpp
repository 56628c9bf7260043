// The scripts' tables of the store and the social networks pass their arguments through to the
// Java side (here one without a JVM: each call leaves its missing-method line) and give texts
// taken by reference back.
#include <gtest/gtest.h>

#include <string>

#include "LuaBridge.h"
#include "android_platform/LogCapture.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"

namespace {

lua_State* luaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

// Wraps the expression in a table constructor so that several results of one call are kept, turns
// them into texts and joins them with spaces. A call without results gives an empty text, and code
// that does not run gives "<error>", which matches no expected result below.
std::string run(const std::string& expression) {
    engine::LuaStackGuard guard(luaState());
    const std::string code = "local r = {" + expression +
                             "} for i = 1, #r do r[i] = tostring(r[i]) end "
                             "__result = table.concat(r, ' ')";
    if (engine::LuaEngine::defaultEngine()->executeString(code.c_str()) != 0) return "<error>";
    lua_getglobal(luaState(), "__result");
    const char* text = lua_tostring(luaState(), -1);
    return text ? text : "<nil>";
}

TEST(IntegrationBindingsTest, EachEntryReachesItsJavaCallAndEchoesItsTexts) {
    LuaBridge::initializeLua();
    // The delayed purchase at the end depends on the main loop running its timers, so a pause left
    // behind by an earlier test is lifted first.
    engine::Director::getInstance()->resume();
    struct Case {
        const char* call;
        const char* result;
        // Null for calls that answer without leaving a missing-method line.
        const char* failureText;
    };
    const Case cases[] = {
        {"YahooGames:connect('hint', true, function() end)", "hint", "method YahooGames.connect does not exist"},
        {"YahooGames:trackPurchase('chips_1000', 99)", "chips_1000", "method YahooGames.trackPurchase does not exist"},
        {"YahooGames:isPlayLinkInstall()", "false", nullptr},
        {"GooglePlus:showLeaderboards()", "", "Method showGoogleGamesLeaderboards() does not exist in JNI"},
        {"GooglePlus:showAchievements()", "", "Method showGoogleGamesAchievements() does not exist in JNI"},
        {"InAppPurchaseHelper:getStoreInventory('chips_1000', '', true, function() end)", "",
         "Method androidGetStoreInventory() does not exist in JNI"},
        {"LuaBridge:partnerManagerAvailable()", "true", nullptr},
        {"LuaBridge:partnerManagerInit('{}')", "{}", "Method androidInitPartnerManager() does not exist in JNI"},
        {"LuaBridge:getDebugKey('no-such-key')", "", nullptr},
    };
    for (const Case& c : cases) {
        // A new capture per case keeps the count to the lines of this one call.
        LogCapture log;
        EXPECT_EQ(run(c.call), c.result) << c.call;
        EXPECT_EQ(log.countEndingWith(std::string(": ") + (c.failureText ? c.failureText : "")),
                  c.failureText ? 1u : 0u)
            << c.call;
    }
    // The purchase reaches the store a tenth of a second later.
    LogCapture log;
    run("InAppPurchaseHelper:purchaseItem('chips_1000', 'b', 'c', 'd', nil)");
    // No line right after the call shows that the purchase is delayed. The loop is then moved on
    // by 0.11 seconds, just past the tenth, and the same capture must hold exactly one line.
    EXPECT_EQ(log.countEndingWith(": Method androidPurchaseItem() does not exist in JNI"), 0u);
    engine::Director::getInstance()->mainLoop(0.11f);
    EXPECT_EQ(log.countEndingWith(": Method androidPurchaseItem() does not exist in JNI"), 1u);
    // Releases what the calls left in the pool, so that it does not stay for a later test.
    engine::AutoreleasePool::shared().drain();
}

}  // namespace
