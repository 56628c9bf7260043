// The shipped demo as a whole keeps to its modules: after start-up, the only globals it has
// added to the script state are the ones the native side asks for.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "LuaBridge.h"
#include "PokerSettings.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefaults.h"
#include "engine/scene/Scene.h"
#include "support/DemoScripts.h"
#include "support/LuaProbe.h"
#include "support/ScopedScreenSize.h"

namespace {

using luaprobe::luaState;

// Walks the globals table with lua_next, which takes a key and pushes the next key and its value.
// The nil pushed first starts the walk, and at the end lua_next leaves nothing behind.
std::set<std::string> globalNames() {
    lua_State* L = luaState();
    engine::LuaStackGuard guard(L);
    std::set<std::string> names;
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        // Drops the value and leaves the key on top, where the type check reads it and the next
        // lua_next needs it.
        lua_pop(L, 1);
        // lua_tostring would turn a number key into a string in place and upset lua_next.
        if (lua_type(L, -1) == LUA_TSTRING) names.insert(lua_tostring(L, -1));
    }
    return names;
}

class DemoGlobalsTest : public ::testing::Test {
protected:
    // Each setting is saved before it is replaced. The autoplay key is read and set after the
    // settings store has moved to the temporary file, and TearDown puts it back before the store
    // returns to its own file.
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("demoglobals" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_);
        savedRoot_ = engine::FileUtils::getInstance()->getResourceRoot();
        engine::FileUtils::getInstance()->setResourceRoot(std::string(TAMARACK_SOURCE_DIR) + "/assets");
        savedSettings_ = store()->getFilePath();
        store()->setFilePath((root_ / "settings.xml").string());
        store()->reload();
        // Nothing signs in by itself: the start-up stays on this machine.
        savedAutoplay_ = PokerSettings::sharedManager()->getDebugKey("autoplay");
        PokerSettings::sharedManager()->setDebugKey("autoplay", "off");
    }

    // The scripts go first, then an empty scene takes over and one frame runs, all while the
    // temporary settings are still in place. The directory is removed once the store no longer
    // points into it.
    void TearDown() override {
        unloadDemoScripts();
        PokerSettings::sharedManager()->setDebugKey("autoplay", savedAutoplay_);
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        engine::Director::getInstance()->mainLoop(0.016f);
        store()->setFilePath(savedSettings_);
        store()->reload();
        engine::FileUtils::getInstance()->setResourceRoot(savedRoot_);
        std::filesystem::remove_all(root_);
        engine::AutoreleasePool::shared().drain();
    }

    static engine::UserDefaults* store() { return engine::UserDefaults::getInstance(); }

    // As a member it is built before SetUp and destroyed after TearDown, so the screen size holds
    // for the whole start-up and clean-up.
    ScopedScreenSize screen_{1136, 640};
    std::filesystem::path root_;
    std::string savedRoot_;
    std::string savedSettings_;
    std::string savedAutoplay_;
};

TEST_F(DemoGlobalsTest, StartUpAddsOnlyAppAndTheConstantLookup) {
    LuaBridge::initializeLua();
    // Taken after initializeLua, so globals which that call sets up are not counted against the
    // demo.
    const std::set<std::string> before = globalNames();
    testing::internal::CaptureStderr();
    LuaBridge::sharedManager()->startLua();
    const std::string log = testing::internal::GetCapturedStderr();
    // A start-up that broke off early would add few globals and pass for the wrong reason, so the
    // log must show the table screen loaded and no errors before names are compared.
    ASSERT_NE(log.find("init.lua: loaded lua.screens.table"), std::string::npos) << log;
    ASSERT_EQ(log.find("E/tamarack: init.lua"), std::string::npos) << log;
    ASSERT_EQ(log.find("[LUA ERROR]"), std::string::npos) << log;

    // Compares names alone: a global that existed before and was given a new value does not show
    // up here.
    std::set<std::string> added;
    for (const std::string& name : globalNames()) {
        if (before.count(name) == 0) added.insert(name);
    }
    // Erasing a name that is absent does nothing, so the last check of the test makes sure that
    // App and getConstantValue really exist.
    added.erase("App");
    added.erase("getConstantValue");
    // The native core calls it when a watched file changes.
    added.erase("reloadScriptModule");
    std::string names;
    for (const std::string& name : added) names += name + " ";
    EXPECT_TRUE(added.empty()) << "globals the demo set: " << names;
    EXPECT_EQ(luaprobe::outcomeOf("assert(type(App) == 'table' and type(getConstantValue) == 'function')"), "ok");
}

}  // namespace
