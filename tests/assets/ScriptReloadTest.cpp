// Reloading a changed module in the running scripts, through the demo's lua/init.lua: the
// listeners of the old version go, the state a module hands over stays, and a file that does
// not load leaves the running version as it was.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "LuaBridge.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/lua/ScriptReloader.h"
#include "engine/platform/FileUtils.h"
#include "support/DemoScripts.h"
#include "support/LuaProbe.h"

namespace {

using Result = engine::ScriptReloader::Result;

lua_State* luaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// lua/session_flow.lua stands for any module: init.lua loads it at start, and each case writes
// its versions. lua/first_screen.lua holds the first version's table, as a requiring module would.
class ScriptReloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/scriptreloadXXXXXX";
        root = mkdtemp(pattern);
        copyDemoAssets(root, {"lua/init.lua"});
        engine::FileUtils::getInstance()->setResourceRoot(root);
        writeScript("first_screen.lua", "held = require('lua.session_flow')");
    }

    void TearDown() override {
        unloadDemoScripts();
        engine::LuaEngine::defaultEngine()->executeString("heard, held = nil, nil");
        engine::FileUtils::getInstance()->setResourceRoot("");
        std::filesystem::remove_all(root);
        engine::AutoreleasePool::shared().drain();
    }

    void writeScript(const std::string& name, const std::string& code) { std::ofstream(root + "/lua/" + name) << code; }

    void start() {
        LuaBridge::initializeLua();
        height = lua_gettop(luaState());
        testing::internal::CaptureStderr();
        LuaBridge::sharedManager()->startLua();
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(contains(log, "[LUA ERROR]")) << log;
    }

    Result reload(const std::string& path = "lua/session_flow.lua") {
        engine::ScriptReloader reloader(engine::LuaEngine::defaultEngine()->getLuaStack(), "reloadScriptModule");
        testing::internal::CaptureStderr();
        const Result result = reloader.reload(path);
        log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lua_gettop(luaState()), height);
        return result;
    }

    void command(const std::string& name) {
        testing::internal::CaptureStderr();
        LuaBridge::sharedManager()->callLuaHandleCommand(name, "");
        testing::internal::GetCapturedStderr();
    }

    static std::string evaluate(const std::string& expression) { return luaprobe::valueOf(expression); }

    // A version of the module: its listener notes `name` and the count it keeps.
    static std::string version(const std::string& name, bool handsStateOver) {
        return "heard = heard or {} "
               "local M = { count = 0 } "
               "App.addListener(function(command) "
               "  if command ~= 'TICK' then return end "
               "  M.count = M.count + 1 "
               "  heard[#heard + 1] = '" +
               name + ":' .. M.count end) " +
               (handsStateOver ? "function M.reload(old) M.count = old.count end " : "") + "return M";
    }

    std::string root;
    std::string log;
    int height = 0;
};

TEST_F(ScriptReloadTest, TheNewVersionsListenerTakesOverWithTheHandedOverState) {
    writeScript("session_flow.lua", version("v1", false));
    start();
    command("TICK");
    command("TICK");
    writeScript("session_flow.lua", version("v2", true));
    EXPECT_EQ(reload(), Result::Reloaded);
    EXPECT_TRUE(contains(log, "Reloaded lua/session_flow.lua in ")) << log;
    command("TICK");
    // One listener heard it, the new one, counting on from the old version's count.
    EXPECT_EQ(evaluate("table.concat(heard, ' ')"), "v1:1 v1:2 v2:3");
    // A module that required the old version sees the new one.
    EXPECT_EQ(evaluate("held.count"), "3");
    EXPECT_EQ(evaluate("held.reload ~= nil"), "true");

    // Again: the listeners never pile up, whatever the number of reloads.
    EXPECT_EQ(reload(), Result::Reloaded);
    command("TICK");
    EXPECT_EQ(evaluate("table.concat(heard, ' ')"), "v1:1 v1:2 v2:3 v2:4");
    EXPECT_EQ(evaluate("held.count"), "4");
}

TEST_F(ScriptReloadTest, AVersionThatFailsLeavesTheRunningOneAsItWas) {
    const struct {
        const char* what;
        std::string code;
        const char* logged;
    } cases[] = {
        {"does not compile", "local M = {}\nM.x = = 1\nreturn M", "session_flow.lua:2:"},
        {"fails while it runs, after adding a listener",
         "App.addListener(function() heard[#heard + 1] = 'broken' end)\nerror('half done')",
         "session_flow.lua:2: half done"},
        {"fails to take the state over",
         "local M = {}\nApp.addListener(function() heard[#heard + 1] = 'broken' end)\n"
         "function M.reload(old) error('cannot take ' .. old.count) end\nreturn M",
         "session_flow.lua:3: cannot take 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeScript("session_flow.lua", version("v1", false));
        start();
        command("TICK");
        writeScript("session_flow.lua", c.code);
        EXPECT_EQ(reload(), Result::Failed);
        EXPECT_TRUE(contains(log, "[LUA ERROR] ")) << log;
        EXPECT_TRUE(contains(log, c.logged)) << log;
        EXPECT_TRUE(contains(log, "(lua/session_flow.lua not reloaded: the running version stays)")) << log;
        EXPECT_FALSE(contains(log, "Reloaded lua/")) << log;
        command("TICK");
        EXPECT_EQ(evaluate("table.concat(heard, ' ')"), "v1:1 v1:2");
        EXPECT_EQ(evaluate("held.count"), "2");
        unloadDemoScripts();
        engine::LuaEngine::defaultEngine()->executeString("heard, held = nil, nil");
    }
}

TEST_F(ScriptReloadTest, TheFirstScriptAndModulesNobodyLoadedAreNotReloaded) {
    writeScript("session_flow.lua", version("v1", false));
    start();
    writeScript("nobody.lua", "error('never run')");
    EXPECT_EQ(reload("lua/nobody.lua"), Result::Skipped);
    EXPECT_TRUE(contains(log, "lua/nobody.lua changed; no module loaded it")) << log;
    EXPECT_EQ(reload("lua/init.lua"), Result::Skipped);
    EXPECT_TRUE(contains(log, "restart the app to load it")) << log;
    EXPECT_FALSE(contains(log, "[LUA ERROR]")) << log;
}

}  // namespace
