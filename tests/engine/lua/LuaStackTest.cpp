/*
 * Runs scripts, stored functions, modules and script files through the engine's Lua stack and
 * checks status, logged error and stack height. The fixture gives each test a fresh stack and a
 * log sink that collects the error lines. Functions go from Lua into the registry, which answers
 * with an integer id, and come back by that id to be pushed or called. Most of the checks end by
 * comparing the height, because a value left behind would shift the indices of whoever uses the
 * stack next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/lua/LuaFunctionRegistry.h"
#include "engine/lua/LuaStack.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/platform/FileUtils.h"

namespace {

// Module openers are plain C functions and cannot capture anything, so they note their order in
// this global. It outlives a test, hence the clear() before use.
std::vector<std::string> gOpened;

int openFirst(lua_State* state) {
    gOpened.push_back("first");
    lua_pushboolean(state, 1);
    lua_setglobal(state, "FIRST_OPENED");
    return 0;
}

int openSecond(lua_State* state) {
    // The global is still nil when this opener runs, because cjson is opened after the modules
    // handed to the constructor.
    lua_getglobal(state, "cjson");
    gOpened.push_back(lua_isnil(state, -1) ? "second before cjson" : "second after cjson");
    lua_pop(state, 1);
    return 0;
}

class LuaStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogSink([this](engine::LogSeverity, const std::string& line) { errors.push_back(line); });
    }
    void TearDown() override { engine::setLogSink(nullptr); }

    // Reads a global as text. Numbers convert, while nil, booleans and tables make lua_tostring
    // return null and give the placeholder. The pointer belongs to Lua, and the returned string is
    // built from it before the guard leaves scope.
    std::string globalString(const char* name) {
        engine::LuaStackGuard guard(stack.getLuaState());
        lua_getglobal(stack.getLuaState(), name);
        const char* text = lua_tostring(stack.getLuaState(), -1);
        return text ? text : "<not a string>";
    }

    engine::LuaStack stack{{}};
    std::vector<std::string> errors;
};

TEST_F(LuaStackTest, OpensModulesInOrderBeforeCjson) {
    gOpened.clear();
    engine::LuaStack ordered({openFirst, openSecond});
    EXPECT_EQ(gOpened, (std::vector<std::string>{"first", "second before cjson"}));
    // The assert inside the script shows that a global set by an opener is there for the first
    // script.
    ASSERT_EQ(ordered.executeString("assert(FIRST_OPENED) name, version = cjson._NAME, cjson._VERSION"), 0);
    lua_State* state = ordered.getLuaState();
    lua_getglobal(state, "name");
    lua_getglobal(state, "version");
    // The version was pushed last and is at -1, which puts the name at -2.
    EXPECT_STREQ(lua_tostring(state, -2), "cjson");
    EXPECT_STREQ(lua_tostring(state, -1), "2.1.0");
    lua_pop(state, 2);
    EXPECT_EQ(ordered.getTop(), 0);
}

TEST_F(LuaStackTest, CjsonDecodesAndRequireFindsTheSameTable) {
    // A boolean does not convert through lua_tostring, so the comparison is kept as the text
    // tostring() gives. Lua arrays start at 1, which makes t.a[2] the second element, 2.
    ASSERT_EQ(stack.executeString("local t = cjson.decode('{\"a\":[1,2]}') result = tostring(t.a[2]) "
                                  "same = tostring(require('cjson') == cjson)"),
              0);
    EXPECT_EQ(globalString("result"), "2");
    EXPECT_EQ(globalString("same"), "true");
}

TEST_F(LuaStackTest, EveryStoreGetsANewHandlerIdFromOne) {
    lua_State* state = stack.getLuaState();
    stack.executeString("function f() return 'f' end");
    lua_getglobal(state, "f");
    const int first = engine::LuaFunctionRegistry::store(state, -1);
    // The same function is stored twice on purpose: each store takes an id of its own, so two
    // holders can release theirs independently.
    const int second = engine::LuaFunctionRegistry::store(state, -1);
    lua_pop(state, 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    lua_pushnumber(state, 5);
    EXPECT_EQ(engine::LuaFunctionRegistry::store(state, -1), 0) << "a non-function is not stored";
    lua_pop(state, 1);

    ASSERT_TRUE(stack.pushFunctionByHandler(second));
    lua_pop(state, 1);
    // A failed push still leaves one value, a nil, on the stack. The caller therefore pops once
    // whether the push succeeded or not.
    EXPECT_FALSE(stack.pushFunctionByHandler(0));
    EXPECT_TRUE(lua_isnil(state, -1));
    lua_pop(state, 1);
    EXPECT_FALSE(stack.pushFunctionByHandler(99));
    lua_pop(state, 1);
    EXPECT_EQ(stack.getTop(), 0);
}

TEST_F(LuaStackTest, AReleasedHandlerIsGoneAndItsIdIsNotGivenOutAgain) {
    lua_State* state = stack.getLuaState();
    stack.executeString("function f() return 'f' end");
    lua_getglobal(state, "f");
    const int first = engine::LuaFunctionRegistry::store(state, -1);
    const int second = engine::LuaFunctionRegistry::store(state, -1);
    engine::LuaFunctionRegistry::release(state, second);
    const int third = engine::LuaFunctionRegistry::store(state, -1);
    lua_pop(state, 1);
    // The ids run 1, 2, then 3 after 2 was released. If 2 were given out again, code still holding
    // the old id would call an unrelated function.
    EXPECT_EQ(third, second + 1) << "a released id stays unused";
    EXPECT_FALSE(stack.pushFunctionByHandler(second));
    lua_pop(state, 1);
    EXPECT_TRUE(stack.pushFunctionByHandler(first));
    lua_pop(state, 1);
    // None of these ids is held by a function, and releasing them must leave the live id 3
    // untouched.
    for (int nothing : {0, -1, 999}) engine::LuaFunctionRegistry::release(state, nothing);
    EXPECT_TRUE(stack.pushFunctionByHandler(third));
    lua_pop(state, 1);
    EXPECT_EQ(stack.getTop(), 0);
}

// Shared by the two table tests below. The status is 0 for a clean run, LUA_ERRRUN when the script
// raised an error, and -1 when nothing could be run.
struct HandlerCase {
    const char* script;
    int expectedStatus;
    const char* expectedError;  // substring of the logged line, or null for none
};

TEST_F(LuaStackTest, CallsByHandlerLeaveTheStackAsItWas) {
    // In the last case 42 is not a function, so store() answers 0 and the call is refused with
    // refid '0' in the message.
    const HandlerCase cases[] = {
        {"return function(a, b) seen = a .. b end", 0, nullptr},
        {"return function() error('boom') end", LUA_ERRRUN, "]:1: boom"},
        {"return 42", -1, "function refid '0' does not reference a Lua function"},
    };
    lua_State* state = stack.getLuaState();
    for (const HandlerCase& c : cases) {
        errors.clear();
        // The wrapper turns what the case returns into the global "made", so that it can be
        // fetched and stored. For "return 42" the chunk reads made = (function() return 42 end)().
        stack.executeString(std::string("made = (function() ") + c.script + " end)()");
        lua_getglobal(state, "made");
        const int handler = engine::LuaFunctionRegistry::store(state, -1);
        lua_pop(state, 1);
        // A marker below the arguments. The call has to take both arguments off the stack even
        // when it fails, leaving height 1 with the marker on top.
        lua_pushstring(state, "keep me");
        stack.pushString("x");
        stack.pushString("y");
        EXPECT_EQ(stack.executeFunctionByHandler(handler, 2), c.expectedStatus) << c.script;
        EXPECT_EQ(stack.getTop(), 1) << c.script;
        EXPECT_STREQ(lua_tostring(state, -1), "keep me");
        lua_pop(state, 1);
        if (c.expectedError) {
            ASSERT_EQ(errors.size(), 1u) << c.script;
            EXPECT_NE(errors[0].find(c.expectedError), std::string::npos) << errors[0];
        } else {
            EXPECT_TRUE(errors.empty()) << c.script;
        }
    }
    // Arguments arrive in the order they were pushed: "x" became a and "y" became b, so a .. b
    // gave "xy".
    EXPECT_EQ(globalString("seen"), "xy");
}

TEST_F(LuaStackTest, ExecuteStringReportsCompileAndRunErrors) {
    // Lua names a chunk loaded from a string after its own text, which is why the expected errors
    // quote the script in [string "..."].
    const HandlerCase cases[] = {
        {"x = 1", 0, nullptr},
        {"x = = 1", -1, "[LUA ERROR] [string \"x = = 1\"]:1: unexpected symbol"},
        {"error('run failed')", LUA_ERRRUN, "[LUA ERROR] [string \"error('run failed')\"]:1: run failed"},
        {"local t = nil; t.x = 1", LUA_ERRRUN, "attempt to index local 't'"},
    };
    for (const HandlerCase& c : cases) {
        errors.clear();
        EXPECT_EQ(stack.executeString(c.script), c.expectedStatus) << c.script;
        EXPECT_EQ(stack.getTop(), 0) << c.script;
        if (c.expectedError) {
            ASSERT_EQ(errors.size(), 1u) << c.script;
            EXPECT_NE(errors[0].find(c.expectedError), std::string::npos) << errors[0];
            // Only a chunk that ran has calls to trace; a syntax error stops it before that.
            if (c.expectedStatus == LUA_ERRRUN) {
                EXPECT_NE(errors[0].find("stack traceback"), std::string::npos) << errors[0];
            }
        } else {
            EXPECT_TRUE(errors.empty()) << c.script;
        }
    }
}

TEST_F(LuaStackTest, RequireFindsModulesThroughTheEngineSearchPaths) {
    // mkdtemp writes the final name over the X's, so the pattern must be a writable array and not
    // a string literal.
    char pattern[] = "/tmp/luastackXXXXXX";
    const std::string root = mkdtemp(pattern);
    std::filesystem::create_directories(root + "/lua/screens");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before require reads it.
    std::ofstream(root + "/lua/screens/lobby.lua") << "return { name = 'lobby' }";
    std::ofstream(root + "/lua/broken.lua") << "return {";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setResourceRoot(root);
    // Dots in a module name become slashes below each search path, so 'screens.lobby' is found at
    // lua/screens/lobby.lua under the root.
    files->setSearchPaths({"lua"});

    EXPECT_EQ(stack.executeString("found = require('screens.lobby').name"), 0);
    EXPECT_EQ(globalString("found"), "lobby");
    EXPECT_NE(stack.executeString("require('missing.module')"), 0);
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // logged.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("no file 'missing/module.lua' in the engine's search paths"), std::string::npos);
    EXPECT_NE(stack.executeString("require('broken')"), 0);
    EXPECT_NE(errors.back().find("error loading module 'broken'"), std::string::npos) << errors.back();
    EXPECT_EQ(stack.getTop(), 0);
    // The file utilities are a shared instance, and without this the search path would stay set
    // for later tests.
    files->setSearchPaths({});
    std::filesystem::remove_all(root);
}

TEST_F(LuaStackTest, ScriptFileRunsWithItsPathInErrors) {
    char pattern[] = "/tmp/luastackXXXXXX";
    const std::string root = mkdtemp(pattern);
    std::ofstream(root + "/bad.lua") << "\nerror('in file')";
    EXPECT_NE(stack.executeScriptFile(root + "/bad.lua"), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(root + "/bad.lua:2: in file"), std::string::npos) << errors[0];
    EXPECT_NE(stack.executeScriptFile(root + "/none.lua"), 0);
    EXPECT_EQ(stack.getTop(), 0);
    std::filesystem::remove_all(root);
}

}  // namespace
