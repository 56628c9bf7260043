/*
 * Calls the native entry points of the Java side directly, with a real JNIEnv, and checks what
 * reaches the Lua scripts or the waiting C++ callback. The fixture registers a Lua handler that
 * appends each bridge message to a global table, which received() copies back into C++. Most entry
 * points only queue their work, so a test calls them, steps frame() and then reads the result; the
 * synchronous command and the constant lookup answer without a frame. The Lua state and the
 * Director are reached through singletons, so setup starts a new table and teardown checks that
 * the Lua stack is level.
 */
#include <gtest/gtest.h>

#include <jni.h>

#include <string>
#include <thread>
#include <vector>

#include "LuaBridge.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaFunctionRegistry.h"
#include "engine/lua/LuaStackGuard.h"
#include "jvm/EmbeddedJvm.h"
#include "mflib/MFAlertViewManager.h"
#include "mflib/MFInvocation.h"
#include "mflib/MFLog.h"
#include "mflib/AlertResponse.h"

extern "C" {
// These declarations must agree with the definitions by hand. With C linkage the parameter types
// are not part of the symbol, so a mismatch would still link and go wrong only when called.
void Java_com_moorfield_tamarack_JNIUtils_callLuaHandlerNative(JNIEnv*, jclass, jstring, jstring);
void Java_com_moorfield_tamarack_JNIUtils_sendCallLuaHandlerWithString(JNIEnv*, jclass, jint, jstring);
void Java_com_moorfield_tamarack_JNIUtils_callLuaHandlerNativeSynchronous(JNIEnv*, jclass, jstring);
jstring Java_com_moorfield_tamarack_JNIUtils_getLuaConstantValueForKey(JNIEnv*, jclass, jstring);
void Java_com_moorfield_tamarack_JNIUtils_onPostNotification(JNIEnv*, jclass, jstring, jstring);
void Java_com_moorfield_tamarack_tamarack_onAlertComplete(JNIEnv*, jclass, jint, jint);
}

namespace {

lua_State* luaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

class LuaJniTest : public ::testing::Test {
protected:
    // The order matters: the script run here uses the LuaBridge global, so Lua and the bridge are
    // set up before it. The stack height is read last, so that whatever setup leaves on the stack
    // is not held against the test.
    void SetUp() override {
        env = EmbeddedJvm::start();
        ASSERT_NE(env, nullptr);
        LuaBridge::initializeLua();
        LuaBridge::sharedManager()->initLuaBridge();
        // The new table keeps messages of an earlier test out of this one. getConstantValue is the
        // script function behind the constant lookup test.
        run("received = {} "
            "LuaBridge:registerBridgeMessageHandler(function(text) received[#received + 1] = text end) "
            "function getConstantValue(key) return 'constant ' .. key end");
        height = lua_gettop(luaState());
    }
    // A push without its pop in a test or in the code it calls shows up here as a changed height.
    void TearDown() override { EXPECT_EQ(lua_gettop(luaState()), height); }

    // A failed ASSERT leaves only this helper; the test is marked as failed but carries on after
    // the call.
    static void run(const std::string& code) {
        ASSERT_EQ(engine::LuaEngine::defaultEngine()->executeString(code.c_str()), 0) << code;
    }
    static void frame() { engine::Director::getInstance()->mainLoop(0.016f); }

    // The table stays on top of the stack through the loop, because each entry is popped before
    // the next round; index -1 depends on that. The guard takes the table itself off on return.
    static std::vector<std::string> received() {
        engine::LuaStackGuard guard(luaState());
        std::vector<std::string> texts;
        lua_getglobal(luaState(), "received");
        for (int i = 1; i <= static_cast<int>(lua_objlen(luaState(), -1)); ++i) {
            lua_rawgeti(luaState(), -1, i);
            // Copied into a std::string before the pop, since Lua keeps the characters valid only
            // while the value is still referenced.
            texts.emplace_back(lua_tostring(luaState(), -1));
            lua_pop(luaState(), 1);
        }
        return texts;
    }

    // A Java string, deleted when the test ends.
    jstring java(const char* text) {
        jstring s = env->NewStringUTF(text);
        refs.push_back(s);
        return s;
    }

    JNIEnv* env = nullptr;
    std::vector<jstring> refs;
    int height = 0;
};

TEST_F(LuaJniTest, CommandsFromJavaReachTheHandlerOnTheNextFrame) {
    // An empty text and a null both leave out the "data" member, while "{}" is inserted as JSON
    // and not as a quoted string, giving {"message":"CMD", "data":{}}.
    Java_com_moorfield_tamarack_JNIUtils_callLuaHandlerNative(env, nullptr, java("CMD"), java(""));
    Java_com_moorfield_tamarack_JNIUtils_callLuaHandlerNative(env, nullptr, java("CMD"), java("{}"));
    Java_com_moorfield_tamarack_JNIUtils_callLuaHandlerNative(env, nullptr, java("NULL_DATA"), nullptr);
    EXPECT_TRUE(received().empty()) << "nothing runs on the calling thread";
    frame();
    EXPECT_EQ(received(), (std::vector<std::string>{"{\"message\":\"CMD\"}", "{\"message\":\"CMD\", \"data\":{}}",
                                                    "{\"message\":\"NULL_DATA\"}"}));
}

TEST_F(LuaJniTest, CallsFromAnotherThreadRunOnceEachInOrder) {
    std::thread javaThread([] {
        // A JNIEnv is valid only on its own thread, so the fixture's env must not be used here.
        JNIEnv* threadEnv = EmbeddedJvm::env();
        for (const char* command : {"ONE", "TWO", "THREE"}) {
            jstring text = threadEnv->NewStringUTF(command);
            Java_com_moorfield_tamarack_JNIUtils_callLuaHandlerNative(threadEnv, nullptr, text, nullptr);
            // The reference goes before any frame has run, so the entry point has to have taken
            // its own copy of the text by the time it returns.
            threadEnv->DeleteLocalRef(text);
        }
    });
    // Joining first means all three commands are queued before the engine steps, which makes the
    // expected order certain. The second frame would expose a command that runs twice.
    javaThread.join();
    frame();
    frame();
    EXPECT_EQ(received(),
              (std::vector<std::string>{"{\"message\":\"ONE\"}", "{\"message\":\"TWO\"}", "{\"message\":\"THREE\"}"}));
}

TEST_F(LuaJniTest, TextsForScriptFunctionsByHandlerId) {
    run("function answer(text) answered = text end");
    int handler = 0;
    {
        engine::LuaStackGuard guard(luaState());
        lua_getglobal(luaState(), "answer");
        // The id is used after the guard has restored the stack, so the function has to stay
        // reachable through the registry and not through its stack slot.
        handler = engine::LuaFunctionRegistry::store(luaState(), -1);
    }
    // The log reaches the Java logger, which writes to standard output; the script stack's lines
    // go there through the sink the app installs when it is configured.
    MFInstallEngineLogSink();
    // Capturing spans the calls and the frame, so the error line is caught whichever of them
    // writes it.
    testing::internal::CaptureStdout();
    Java_com_moorfield_tamarack_JNIUtils_sendCallLuaHandlerWithString(env, nullptr, 0, java("ignored"));
    Java_com_moorfield_tamarack_JNIUtils_sendCallLuaHandlerWithString(env, nullptr, 987654, java("lost"));
    // The bytes C3 A9 are one accented letter in UTF-8; the check below shows that they arrive in
    // the script unchanged.
    Java_com_moorfield_tamarack_JNIUtils_sendCallLuaHandlerWithString(env, nullptr, handler, java("caf\xC3\xA9"));
    frame();
    const std::string log = testing::internal::GetCapturedStdout();
    // Taken out before the checks, so that the sink does not stay in place for later tests.
    engine::setLogSink(nullptr);
    EXPECT_EQ(log.find("refid '0'"), std::string::npos) << "handler id 0 does nothing: " << log;
    EXPECT_NE(log.find("[LUA ERROR] function refid '987654' does not reference a Lua function"), std::string::npos)
        << log;
    engine::LuaStackGuard guard(luaState());
    lua_getglobal(luaState(), "answered");
    // If the handler never ran, the global is nil and lua_tostring gives null, which EXPECT_STREQ
    // reports as a mismatch.
    EXPECT_STREQ(lua_tostring(luaState(), -1), "caf\xC3\xA9");
}

TEST_F(LuaJniTest, SynchronousCommandAndConstantLookup) {
    Java_com_moorfield_tamarack_JNIUtils_callLuaHandlerNativeSynchronous(env, nullptr, java("NOW"));
    // There is no frame() before this check, which is what proves the call synchronous.
    EXPECT_EQ(received(), std::vector<std::string>{"{\"message\":\"NOW\"}"});

    auto value = static_cast<jstring>(
        Java_com_moorfield_tamarack_JNIUtils_getLuaConstantValueForKey(env, nullptr, java("KEY")));
    const char* chars = env->GetStringUTFChars(value, nullptr);
    EXPECT_STREQ(chars, "constant KEY");
    // The characters belong to the string, so they are released before its reference is deleted.
    env->ReleaseStringUTFChars(value, chars);
    env->DeleteLocalRef(value);
}

TEST_F(LuaJniTest, NotificationsFromJavaBecomeScriptCommands) {
    Java_com_moorfield_tamarack_JNIUtils_onPostNotification(env, nullptr, java("notification.keycodeback.pressed"),
                                                            java(""));
    Java_com_moorfield_tamarack_JNIUtils_onPostNotification(env, nullptr, java("notification.modal_dialog"),
                                                            java("notification.modal_dialog.no_offers"));
    frame();
    // Compared as exact text, so the order of the keys and the spacing of the JSON count as well.
    EXPECT_EQ(received(),
              (std::vector<std::string>{
                  "{\"message\":\"KEYCODE_BACK_PRESSED\"}",
                  "{\"message\":\"MODAL_DIALOG\", \"data\":{\"body\":\"Sorry, there are no offers available at "
                  "this time.\",\"title\":\"No Offers Available\"}}"}));
}

struct Requester : engine::Ref {
    // The cast gives null for any other object, or for none, and such a call records nothing.
    void onAnswer(engine::Ref* object) {
        if (auto* response = dynamic_cast<AlertResponse*>(object)) buttons.push_back(response->buttonIndex);
    }
    std::vector<int> buttons;
};

TEST_F(LuaJniTest, AlertAnswersFromJavaAreDeliveredOnTheEngineThread) {
    auto* requester = new Requester();
    // The id stands for this callback on the Java side, which passes it back with the button that
    // was pressed.
    const int id = MFAlertViewManager::sharedManager()->addCallback(
        MFInvocation::createInvocation(requester, callfuncO_selector(Requester::onAnswer), nullptr));
    // Two answers for one id, buttons 1 and 0. Neither may arrive before the frame, and afterwards
    // only button 1 is recorded.
    Java_com_moorfield_tamarack_tamarack_onAlertComplete(env, nullptr, id, 1);
    Java_com_moorfield_tamarack_tamarack_onAlertComplete(env, nullptr, id, 0);
    EXPECT_TRUE(requester->buttons.empty());
    frame();
    EXPECT_EQ(requester->buttons, std::vector<int>{1}) << "once, the first answer";
    // Gives up the reference held since new, which kept the requester readable after its callback
    // had run.
    requester->release();
}

TEST_F(LuaJniTest, AppContextCarriesTheDeviceValuesOfTheJavaSide) {
    LuaBridge::sharedManager()->fireAppReady();
    // An ASSERT, because the script below indexes received[1].
    ASSERT_EQ(received().size(), 1u);
    // A failing Lua assert makes executeString return non-zero, which run() turns into a test
    // failure. The flags are compared with '0' and '1' because the values in data have to be
    // strings.
    run("local context = cjson.decode(received[1]) "
        "assert(context.message == 'APP_CONTEXT_READY') "
        "local data = context.data "
        "for _, key in ipairs({'d_id', 'language', 'version', 'os_version', 'model'}) do "
        "  assert(type(data[key]) == 'string' and data[key] ~= '', key .. ' is empty') end "
        "assert(data.debug == '0' and data.adhoc == '1' and data.developer_debug == '0') "
        "for key, value in pairs(data) do assert(type(value) == 'string', key) end");
}

}  // namespace
