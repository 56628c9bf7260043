/*
 * Runs script functions as engine actions and reads back what they did. A test stores a Lua
 * function in the registry, builds an action from its id and a text, runs that on a node of the
 * live scene and steps the director by hand. The function appends to the global `calls`, which the
 * test compares. The tests share one Lua state, so each starts with an empty `calls` and must
 * leave the stack as high as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <utility>

#include "LuaBridge.h"
#include "android_platform/LogCapture.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaFunctionRegistry.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/scene/Scene.h"
#include "mflib/MFCallLuaAction.h"

namespace {

lua_State* luaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

// Frames on a stepped clock with a node on a running scene; the scripts record each call in
// the global `calls`.
class MFCallLuaActionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LuaBridge::initializeLua(); }

    void SetUp() override {
        scene_ = engine::Scene::create();
        director()->replaceScene(scene_.get());
        // The scene change waits for the next frame; one of length 0 makes it without moving the
        // clock.
        frame(0);
        node_ = engine::Node::create();
        scene_->addChild(node_.get());
        run("calls = ''");
        height_ = lua_gettop(luaState());
    }

    void TearDown() override {
        EXPECT_EQ(lua_gettop(luaState()), height_) << "the stack is as high as before";
        director()->replaceScene(engine::Scene::create());
        frame(0);
        engine::AutoreleasePool::shared().drain();
    }

    static engine::Director* director() { return engine::Director::getInstance(); }
    static void frame(float dt) { director()->mainLoop(dt); }
    static void run(const std::string& code) {
        EXPECT_EQ(engine::LuaEngine::defaultEngine()->executeString(code.c_str()), 0) << code;
    }
    // The return value is built before the guard is destroyed, so `text` is copied while the Lua
    // string it points to is still on the stack.
    static std::string calls() {
        engine::LuaStackGuard guard(luaState());
        lua_getglobal(luaState(), "calls");
        const char* text = lua_tostring(luaState(), -1);
        return text ? text : "<nil>";
    }
    // A handler id for the script function the code evaluates to.
    static int handlerFor(const std::string& function) {
        // A global carries the function out of the script chunk. The next call overwrites
        // `handler__`, but an id stored earlier still refers to its own function, so several
        // handlers can be in use at once.
        run("handler__ = " + function);
        engine::LuaStackGuard guard(luaState());
        lua_getglobal(luaState(), "handler__");
        return engine::LuaFunctionRegistry::store(luaState(), -1);
    }
    static int recorder() { return handlerFor("function(text) calls = calls .. '[' .. text .. ']' end"); }

    engine::RefPtr<engine::Scene> scene_;
    engine::RefPtr<engine::Node> node_;
    int height_ = 0;
};

TEST_F(MFCallLuaActionTest, AfterADelayOfOneSecondTheFunctionIsCalledOnceWithItsText) {
    node_->runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(1.0f),
                                                            MFCallLuaAction::actionWithHandler(recorder(), "card")));
    // An action's first step only starts its clock. With frames of 0.25 s the delay therefore ends
    // on the fifth frame, not the fourth, and the sixth shows that no second call follows.
    std::vector<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        frame(0.25f);
        seen.push_back(calls());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"", "", "", "", "[card]", "[card]"}));
    EXPECT_EQ(node_->numberOfRunningActions(), 0u);
}

TEST_F(MFCallLuaActionTest, CopiesCallTheSameFunctionAndRunningAgainCallsAgain) {
    engine::RefPtr<MFCallLuaAction> action = MFCallLuaAction::actionWithHandler(recorder(), "slid");
    engine::RefPtr<engine::Sequence> sequence = engine::Sequence::createWithTwoActions(engine::DelayTime::create(0.5f),
                                                                                       action.get());
    node_->runAction(sequence->copy());
    // Only copies run here, which leaves the original free for the rerun below. The bare copy
    // fires in the frame of length 0; the one inside the sequence needs the further 0.5 s.
    node_->runAction(action->copy());
    frame(0.0f);
    frame(0.5f);
    EXPECT_EQ(calls(), "[slid][slid]");
    node_->runAction(action.get());
    frame(0.0f);
    EXPECT_EQ(calls(), "[slid][slid][slid]");
    EXPECT_EQ(action->copy()->getHandler(), action->getHandler());
    EXPECT_EQ(action->copy()->getText(), "slid");
}

TEST_F(MFCallLuaActionTest, FailuresAreLoggedAndTheSequenceGoesOn) {
    // Handler 0 means no function and is passed over silently, while an id the registry does not
    // know is an error. Level 0 in error() leaves out the script position, so the message is just
    // "no chips". The function returning 1, 2, 3 checks that unused results do not stay on the
    // stack.
    const struct {
        int handler;
        const char* logged;  // the first line of the one error logged, or null for none
    } cases[] = {
        {0, nullptr},
        {987654, "[LUA ERROR] function refid '987654' does not reference a Lua function"},
        {handlerFor("function(text) error('no ' .. text, 0) end"), "[LUA ERROR] no chips"},
        {handlerFor("function(text) return 1, 2, 3 end"), nullptr},
    };
    for (const auto& c : cases) {
        // The script stack logs its errors, a script error followed by its traceback.
        std::vector<std::pair<engine::LogSeverity, std::string>> logged;
        // The sink refers to this round's `logged`, so it has to be taken out again before the
        // round ends.
        engine::setLogSink(
            [&](engine::LogSeverity severity, const std::string& line) { logged.emplace_back(severity, line); });
        node_->runAction(
            engine::Sequence::createWithTwoActions(MFCallLuaAction::actionWithHandler(c.handler, "chips"),
                                                   MFCallLuaAction::actionWithHandler(recorder(), "after")));
        frame(0.0f);
        engine::setLogSink(nullptr);
        EXPECT_EQ(calls(), "[after]") << c.handler;
        run("calls = ''");
        if (c.logged) {
            ASSERT_EQ(logged.size(), 1u) << c.handler;
            EXPECT_EQ(logged[0].first, engine::LogSeverity::Error) << c.handler;
            // Only the text before the first line break is compared, which drops the traceback. A
            // message without a break gives npos, and substr() then takes all of it.
            EXPECT_EQ(logged[0].second.substr(0, logged[0].second.find('\n')), c.logged) << logged[0].second;
        } else {
            EXPECT_TRUE(logged.empty()) << c.handler;
        }
        EXPECT_EQ(lua_gettop(luaState()), height_);
    }
}

TEST_F(MFCallLuaActionTest, ScriptsMakeAndRunTheAction) {
    run("local scene = Director:getInstance():getRunningScene()\n"
        "local node = Node:create() scene:addChild(node)\n"
        "node:runAction(Sequence:createWithTwoActions(DelayTime:create(0.5),\n"
        "  MFCallLuaAction:actionWithHandler(function(text) calls = calls .. text end, 'dealt')))\n"
        "local silent = MFCallLuaAction:actionWithHandler(nil, 'x')\n"
        // A handler that is not a function is no handler, and a missing text is empty: both
        // still make an action, which calls nothing.
        "local ok1, notAFunction = pcall(MFCallLuaAction.actionWithHandler, MFCallLuaAction, 'not a function', 'x')\n"
        "local ok2, noText = pcall(MFCallLuaAction.actionWithHandler, MFCallLuaAction, function(text) calls = calls .. "
        "'<' .. text .. '>' end)\n"
        "node:runAction(notAFunction) node:runAction(noText)\n"
        "conversions = tostring(ok1) .. ',' .. tostring(ok2)\n");
    frame(0.25f);  // the sequence's first step shows its start
    // The "<>" comes from noText, called with an empty text; notAFunction ran in the same frame
    // and added nothing.
    EXPECT_EQ(calls(), "<>");
    frame(0.25f);
    EXPECT_EQ(calls(), "<>");
    frame(0.25f);
    EXPECT_EQ(calls(), "<>dealt");
    engine::LuaStackGuard guard(luaState());
    lua_getglobal(luaState(), "conversions");
    EXPECT_STREQ(lua_tostring(luaState(), -1), "true,true");
}

}  // namespace
