// The desktop store behind the core's store calls: the inventory comes from the assets' file,
// a purchase of a listed product succeeds with a result text, and every answer reaches the
// script function that asked, on the engine thread.
#include <jni.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "InAppPurchaseHelper.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/platform/JniHelper.h"
#include "jvm/EmbeddedJvm.h"
#include "support/ScriptCommands.h"

namespace {

class StoreJniTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(EmbeddedJvm::start(EmbeddedJvm::Flavor::Full), nullptr);
        // The director is shared between tests, and a paused one would hold the answers back until
        // the deadline.
        engine::Director::getInstance()->resume();
        // Set again for each test, since one of them points the store at a directory that does not
        // exist.
        setAssets(TAMARACK_SOURCE_DIR "/assets");
    }
    void TearDown() override { engine::AutoreleasePool::shared().drain(); }

    static void setAssets(const char* directory) {
        engine::JniMethodInfo info;
        ASSERT_TRUE(engine::JniHelper::getStaticMethodInfo(info, "com/moorfield/tamarack/AppEnvironment",
                                                           "setAssetsDirectory", "(Ljava/lang/String;)V"));
        jstring path = info.env->NewStringUTF(directory);
        info.env->CallStaticVoidMethod(info.classID, info.methodID, path);
        // The exception is noted and cleared first, so that it is not left pending for later JNI
        // calls, and both local references are released before the assertion can return.
        const bool threw = info.env->ExceptionCheck();
        if (threw) info.env->ExceptionClear();
        info.env->DeleteLocalRef(path);
        info.env->DeleteLocalRef(info.classID);
        ASSERT_FALSE(threw);
    }

    // Engine frames until the function has `count` answers or five seconds have passed.
    static std::vector<std::string> answersOf(const std::string& name, size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Answers arrive only while frames are drawn, so waiting without mainLoop would never end
        // early. With a 10 ms sleep per round the loop makes at most about 500 rounds. On a
        // timeout the list is short, which is why callers assert its size before indexing.
        while (ScriptCommands::callbackArguments(name).size() < count && std::chrono::steady_clock::now() < deadline) {
            engine::Director::getInstance()->mainLoop(0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ScriptCommands::callbackArguments(name);
    }

    ScriptCommands scripts_;
};

TEST_F(StoreJniTest, TheInventoryAndPurchasesAnswerTheScriptsFunction) {
    const int inventory = ScriptCommands::makeCallback("inventory");
    InAppPurchaseHelper::getStoreInventory("chips_1000,chips_6000", "", true, inventory);
    const auto listed = answersOf("inventory", 1);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_NE(listed[0].find("\"product_id\":\"chips_1000\""), std::string::npos) << listed[0];

    const int purchases = ScriptCommands::makeCallback("purchases");
    InAppPurchaseHelper::purchaseItem("chips_6000", "", "", "", purchases);
    // Both purchases share one function, so the answers are also checked to come in the order of
    // the calls.
    InAppPurchaseHelper::purchaseItem("no_such_product", "", "", "", purchases);
    const auto results = answersOf("purchases", 2);
    ASSERT_EQ(results.size(), 2u);
    // The match spans two neighbouring keys, so it depends on result following product_id directly
    // in the text.
    EXPECT_NE(results[0].find("\"product_id\":\"chips_6000\",\"result\":\"success\""), std::string::npos) << results[0];
    // The rest of the order id is left open; just its prefix is fixed.
    EXPECT_NE(results[0].find("\"order_id\":\"desktop-"), std::string::npos) << results[0];
    EXPECT_EQ(results[1], "{\"error\":\"unknown product\",\"product_id\":\"no_such_product\",\"result\":\"failed\"}");
}

TEST_F(StoreJniTest, WithoutAnInventoryFileTheStoreSaysSo) {
    // Setting a missing directory does not throw; the failure shows up later, as the answer to the
    // script's function.
    setAssets("/nonexistent-assets");
    const int inventory = ScriptCommands::makeCallback("inventory");
    InAppPurchaseHelper::getStoreInventory("chips_1000", "", false, inventory);
    const auto answers = answersOf("inventory", 1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], "{\"error\":\"no store inventory in the assets\",\"result\":\"failed\"}");
}

}  // namespace
