/*
 * Exercises the alert manager's bookkeeping from callback to answer, with the tests feeding in the
 * dismissals in place of Java. A dialog with two buttons registers a callback under the next id,
 * counted from 1000 in a new manager. onAlertViewDidDismiss() looks the id up, delivers the button
 * index to a native Requester or a Lua function and forgets the entry. The fixture keeps stderr
 * captured throughout a test, so takeLog() and TearDown() depend on a capture being open.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "android_platform/JNIAlertMessage.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaFunctionRegistry.h"
#include "engine/lua/LuaStackGuard.h"
#include "mflib/AlertResponse.h"
#include "mflib/MFAlertViewManager.h"
#include "mflib/MFInvocation.h"

namespace {

// Lets each test own a manager with its own pending callbacks and id count, apart from the one
// sharedManager() returns.
class FreshAlertManager : public MFAlertViewManager {
public:
    FreshAlertManager() = default;
    ~FreshAlertManager() override = default;
};

// A native requester: records every answer it is given.
struct Requester : engine::Ref {
    void onAnswer(engine::Ref* object) {
        auto* response = dynamic_cast<AlertResponse*>(object);
        // -1 marks an object that is no AlertResponse, so a wrong argument fails the comparison
        // instead of crashing.
        answers.push_back(response ? response->buttonIndex : -1);
        handlers.push_back(response ? response->luaHandler : -1);
    }
    std::vector<int> answers;
    std::vector<int> handlers;
};

lua_State* luaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

class MFAlertViewManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new FreshAlertManager();
        requester = new Requester();
        // Java is not here: every dialog logs its missing method, which these tests expect.
        testing::internal::CaptureStderr();
    }
    void TearDown() override {
        // Ends the capture that SetUp() or takeLog() opened. GoogleTest allows one stderr capturer
        // at a time, so one left open would abort the next test in the same process.
        testing::internal::GetCapturedStderr();
        engine::AutoreleasePool::shared().drain();
        manager->release();
        requester->release();
    }

    MFInvocation* nativeCallback() {
        return MFInvocation::createInvocation(requester, callfuncO_selector(Requester::onAnswer), nullptr);
    }

    static int scriptHandler(const char* code) {
        engine::LuaStack* stack = engine::LuaEngine::defaultEngine()->getLuaStack();
        // Drops the function pushed below when the scope ends. The next call overwrites the
        // global, while the registry keeps this function under the returned id.
        engine::LuaStackGuard guard(luaState());
        stack->executeString(std::string("handler = ") + code);
        lua_getglobal(luaState(), "handler");
        return engine::LuaFunctionRegistry::store(luaState(), -1);
    }

    static std::string global(const char* name) {
        engine::LuaStackGuard guard(luaState());
        lua_getglobal(luaState(), name);
        const char* text = lua_tostring(luaState(), -1);
        // lua_tostring() gives null for values that are neither strings nor numbers, and a
        // std::string must not be built from null.
        return text ? text : "<nil>";
    }

    static std::string takeLog() {
        std::string log = testing::internal::GetCapturedStderr();
        // Opened again at once, so each call returns what was logged since the previous one.
        testing::internal::CaptureStderr();
        return log;
    }

    FreshAlertManager* manager = nullptr;
    Requester* requester = nullptr;
};

TEST_F(MFAlertViewManagerTest, CallbackIdsCountFrom1000) {
    EXPECT_EQ(manager->addCallback(nativeCallback()), 1000);
    EXPECT_EQ(manager->addCallback(nativeCallback()), 1001);
    manager->alertView("t", "m", "b1", nullptr, nativeCallback());
    EXPECT_EQ(manager->pendingCount(), 3u);
    manager->onAlertViewDidDismiss(0, 1002);
    EXPECT_EQ(requester->answers, std::vector<int>{0}) << "the dialog got id 1002";
}

TEST_F(MFAlertViewManagerTest, AnAnswerIsDeliveredOnce) {
    manager->alertView("Update", "A new version is out", "No", "Update", nativeCallback());
    manager->onAlertViewDidDismiss(1, 1000);
    manager->onAlertViewDidDismiss(1, 1000);
    EXPECT_EQ(requester->answers, std::vector<int>{1});
    EXPECT_EQ(requester->handlers, std::vector<int>{0});
    EXPECT_EQ(manager->pendingCount(), 0u);
}

TEST_F(MFAlertViewManagerTest, UnknownAndZeroIdsAreIgnored) {
    manager->alertView("t", "m", "ok", "cancel", nativeCallback());
    // 999 and 1001 are the neighbours of the one pending id, 1000.
    for (unsigned id : {0u, 999u, 1001u, 4294967295u}) manager->onAlertViewDidDismiss(0, id);
    EXPECT_TRUE(requester->answers.empty());
    EXPECT_EQ(manager->pendingCount(), 1u);
}

TEST_F(MFAlertViewManagerTest, OneButtonDialogExpectsNoAnswer) {
    manager->alertView("Title", "Message", "OK");
    EXPECT_EQ(manager->pendingCount(), 0u);
    manager->onAlertViewDidDismiss(0, 0);
    EXPECT_EQ(manager->addCallback(nativeCallback()), 1000) << "no id was used";
}

TEST_F(MFAlertViewManagerTest, ScriptDialogCallsItsFunctionWithTheButton) {
    // Appends to the global, so a second call would leave number1number1. type() shows that the
    // button arrives as a number, not as text.
    const int handler = scriptHandler("function(button) pressed = (pressed or '') .. type(button) .. button end");
    const int height = lua_gettop(luaState());
    manager->alertView("t", "m", "No", "Yes", handler);
    manager->onAlertViewDidDismiss(1, 1000);
    manager->onAlertViewDidDismiss(1, 1000);
    EXPECT_EQ(global("pressed"), "number1");
    EXPECT_EQ(lua_gettop(luaState()), height);
}

TEST_F(MFAlertViewManagerTest, ScriptDialogWithoutAFunctionOrWithAFailingOneKeepsTheStack) {
    const int failing = scriptHandler("function(button) error('alert handler failed') end");
    const int height = lua_gettop(luaState());
    manager->alertView("t", "m", "a", "b", 0);
    // Handler 0 in the dialog above still registers a callback, under 1000, so this one gets 1001.
    manager->alertView("t", "m", "a", "b", failing);
    manager->onAlertViewDidDismiss(0, 1000);
    manager->onAlertViewDidDismiss(0, 1001);
    EXPECT_EQ(manager->pendingCount(), 0u);
    EXPECT_EQ(lua_gettop(luaState()), height);
    EXPECT_NE(takeLog().find("alert handler failed"), std::string::npos);
}

TEST_F(MFAlertViewManagerTest, AnswersFromJavaArriveThroughTheHandOff) {
    MFAlertViewManager* shared = MFAlertViewManager::sharedManager();
    // Taken from the manager rather than assumed to be 1000, since the shared manager outlives a
    // single test.
    const int id = shared->addCallback(nativeCallback());
    auto* message = new JNIAlertMessage();
    message->buttonIndex = 1;
    message->callbackId = static_cast<std::uint32_t>(id);
    // post() only queues the message; the mainLoop() pass below runs execute(), which answers
    // through the shared manager.
    engine::Director::getInstance()->getHandOffQueue()->post(message, schedule_selector(JNIAlertMessage::execute));
    EXPECT_TRUE(requester->answers.empty()) << "not before the engine thread runs it";
    engine::Director::getInstance()->mainLoop(0.016f);
    EXPECT_EQ(requester->answers, std::vector<int>{1});
}

TEST_F(MFAlertViewManagerTest, MissingJavaMethodIsLoggedAndTheCallbackStaysPending) {
    takeLog();
    manager->alertView("t", "m", "a", "b", nativeCallback());
    manager->alertView("t", "m", "a");
    EXPECT_EQ(manager->pendingCount(), 1u);
    const std::string log = takeLog();
    const std::string line = "Method showMFAlert() does not exist in JNI\n";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // Searches from one past the first match, since the one-button dialog must log a line of its
    // own.
    EXPECT_NE(log.find(line, log.find(line) + 1), std::string::npos) << "once per dialog: " << log;
}

}  // namespace
