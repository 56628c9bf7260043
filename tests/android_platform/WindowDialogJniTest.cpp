// An alert of the core drawn in the host's window against the real desktop Java side: the Java
// side hands it to the engine thread, the engine draws it on the notification node, a key of
// the window answers it, and the answer comes back to the native callback that asked. Without
// anything to draw it on, the alert policy answers instead.
#include <jni.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "android_platform/WindowDialog.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/platform/JniHelper.h"
#include "engine/scene/Node.h"
#include "jvm/EmbeddedJvm.h"
#include "mflib/AlertResponse.h"
#include "mflib/MFAlertViewManager.h"
#include "mflib/MFInvocation.h"

namespace {

// Takes the buttons the alerts were answered with.
class AnswerProbe : public engine::Ref {
public:
    void take(engine::Ref* response) { buttons.push_back(static_cast<AlertResponse*>(response)->buttonIndex); }
    std::vector<int> buttons;
};

class WindowDialogJniTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(env_ = EmbeddedJvm::start(EmbeddedJvm::Flavor::Full), nullptr);
        savedTop_ = engine::Director::getInstance()->getNotificationNode();
        top_ = engine::Node::create();
        engine::Director::getInstance()->setNotificationNode(top_.get());
        callJava("com/moorfield/tamarack/WindowDialog", "setEnabled", "(Z)V", JNI_TRUE);
    }

    void TearDown() override {
        callJava("com/moorfield/tamarack/WindowDialog", "setEnabled", "(Z)V", JNI_FALSE);
        WindowDialog::closeUnanswered();
        engine::Director::getInstance()->setNotificationNode(savedTop_.get());
        engine::AutoreleasePool::shared().drain();
    }

    template <typename... Args>
    void callJava(const char* classPath, const char* method, const char* signature, Args... args) {
        engine::JniMethodInfo info;
        ASSERT_TRUE(engine::JniHelper::getStaticMethodInfo(info, classPath, method, signature)) << method;
        info.env->CallStaticVoidMethod(info.classID, info.methodID, args...);
        const bool threw = info.env->ExceptionCheck();
        if (threw) info.env->ExceptionDescribe();
        info.env->DeleteLocalRef(info.classID);
        ASSERT_FALSE(threw) << method;
    }

    // A key of the window, as the host hands it to the Java side's keyboard.
    void windowKey(const char* kind, const char* text) {
        jstring kindText = env_->NewStringUTF(kind);
        jstring keyText = env_->NewStringUTF(text);
        callJava("com/moorfield/tamarack/DesktopKeyboard", "windowKey", "(Ljava/lang/String;Ljava/lang/String;)V",
                 kindText, keyText);
        env_->DeleteLocalRef(kindText);
        env_->DeleteLocalRef(keyText);
    }

    void askWithTwoButtons() {
        MFAlertViewManager::sharedManager()->alertView(
            "Update?", "A new version is out", "Later", "Update",
            MFInvocation::createInvocation(probe_.get(), callfuncO_selector(AnswerProbe::take), nullptr));
    }

    // Frames as the host drives them (the Java side's engine work, then the frame) until the
    // condition holds or the time is up.
    template <typename Condition>
    bool framesUntil(Condition condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            callJava("com/moorfield/tamarack/EngineThreadQueue", "runPending", "()I");
            engine::Director::getInstance()->mainLoop(1.0f / 60);
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    JNIEnv* env_ = nullptr;
    engine::RefPtr<engine::Node> savedTop_;
    engine::RefPtr<engine::Node> top_;
    engine::RefPtr<AnswerProbe> probe_ = engine::RefPtr<AnswerProbe>::adopt(new AnswerProbe());
};

TEST_F(WindowDialogJniTest, AnAlertIsDrawnInTheWindowAndAKeyAnswersIt) {
    askWithTwoButtons();
    ASSERT_TRUE(framesUntil([] { return WindowDialog::isOpen(); })) << "the dialog was never drawn";
    engine::DialogPanel* panel = WindowDialog::openPanel();
    EXPECT_EQ(panel->getParent(), top_.get());
    EXPECT_EQ(panel->content().title, "Update?");
    EXPECT_EQ(panel->content().secondButton, "Update");

    windowKey("text", "x");  // a key that chooses nothing is the dialog's, and answers nothing
    windowKey("text", "2");
    ASSERT_TRUE(framesUntil([this] { return !probe_->buttons.empty(); })) << "no answer reached the core";
    EXPECT_EQ(probe_->buttons, std::vector<int>{1});
    EXPECT_FALSE(WindowDialog::isOpen());
    EXPECT_EQ(top_->getChildrenCount(), 0u) << "the answered dialog left the scene";

    // The keys are the game's again: nothing answers twice.
    windowKey("text", "1");
    for (int i = 0; i < 10; ++i) engine::Director::getInstance()->mainLoop(1.0f / 60);
    EXPECT_EQ(probe_->buttons, std::vector<int>{1});
}

TEST_F(WindowDialogJniTest, WithNothingToDrawItOnThePolicyAnswers) {
    engine::Director::getInstance()->setNotificationNode(nullptr);
    askWithTwoButtons();
    ASSERT_TRUE(framesUntil([this] { return !probe_->buttons.empty(); })) << "nobody answered";
    EXPECT_EQ(probe_->buttons, std::vector<int>{0}) << "the default policy chooses the first button";
    EXPECT_FALSE(WindowDialog::isOpen());
}

}  // namespace
