/*
 * Checks the order in which the process-wide Lua engine opens registered modules, both when it is
 * created and when they are added afterwards. Each opener appends its name to a shared string and
 * marks whether cjson was there already. The test body runs in a child process, which reports the
 * comparison through its exit code.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/lua/LuaEngine.h"

namespace {

std::string gOrder;

// An unset global reads as nil, so engineA is logged as "engineA " before cjson is opened and as
// "engineA(after cjson) " once it is there.
void appendOpened(lua_State* state, const char* name) {
    lua_getglobal(state, "cjson");
    gOrder += name;
    gOrder += lua_isnil(state, -1) ? " " : "(after cjson) ";
    lua_pop(state, 1);
}

int openEngineA(lua_State* state) {
    appendOpened(state, "engineA");
    return 0;
}

int openEngineB(lua_State* state) {
    appendOpened(state, "engineB");
    return 0;
}

int openProgram(lua_State* state) {
    appendOpened(state, "program");
    return 0;
}

// The engine is made once per process, so each case runs in a fresh one.
class LuaEngineTest : public ::testing::Test {
protected:
    // In this style the child starts the test program anew instead of continuing a fork, so it
    // begins with an empty gOrder and no engine.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(LuaEngineTest, OpensEngineBindingsThenTheProgramModuleThenCjson) {
    EXPECT_EXIT(
        {
            engine::LuaEngine::setProgramModule(openProgram);
            engine::LuaEngine::addEngineBindings(openEngineA);
            engine::LuaEngine::addEngineBindings(openEngineB);
            engine::LuaEngine* luaEngine = engine::LuaEngine::defaultEngine();
            const bool cjsonThere = luaEngine->executeString("assert(type(cjson.decode) == 'function')") == 0;
            std::exit(gOrder == "engineA engineB program " && cjsonThere ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LuaEngineTest, ModulesAddedLaterAreOpenedIntoTheLiveState) {
    EXPECT_EXIT(
        {
            engine::LuaEngine* luaEngine = engine::LuaEngine::defaultEngine();
            const int top = luaEngine->getLuaStack()->getTop();
            engine::LuaEngine::setProgramModule(openProgram);
            engine::LuaEngine::setProgramModule(openProgram);  // the same module is not opened twice
            engine::LuaEngine::addEngineBindings(openEngineA);
            std::exit(gOrder == "program(after cjson) engineA(after cjson) " &&
                              luaEngine->getLuaStack()->getTop() == top
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
