// The JNIUtils and renderer entry points, called as the Java side calls them.
#include <jni.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "DeploymentSettings.h"
#include "PokerSettings.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/UserDefaults.h"
#include "jvm/EmbeddedJvm.h"
#include "mflib/MFLog.h"
#include "mflib/MFNotificationCenter.h"

extern "C" {
// Calls the exported JNI functions straight from C++ inside an embedded JVM and checks what
// arrives in the engine, the stored defaults, the settings and the log level. The functions are
// declared here by hand, so names and parameters have to agree with their definitions: with C
// linkage the linker does not compare signatures. Engine frames are run by hand with mainLoop,
// which lets a test look at the state both before and after queued work runs. Each test stores its
// defaults in its own temporary directory, but the director, the notification center and the
// settings are shared by the whole process.
void Java_com_moorfield_tamarack_JNIUtils_onPostNotification(JNIEnv*, jclass, jstring, jstring);
jstring Java_com_moorfield_tamarack_JNIUtils_defaultsGetStringForKey(JNIEnv*, jclass, jstring, jstring);
void Java_com_moorfield_tamarack_JNIUtils_defaultsSetStringForKey(JNIEnv*, jclass, jstring, jstring);
jstring Java_com_moorfield_tamarack_JNIUtils_debugGetDebugKey(JNIEnv*, jclass, jstring);
void Java_com_moorfield_tamarack_JNIUtils_defaultsSetDebugKey(JNIEnv*, jclass, jstring, jstring);
void Java_com_moorfield_tamarack_JNIUtils_pauseDirector(JNIEnv*, jclass);
void Java_com_moorfield_tamarack_JNIUtils_resumeDirector(JNIEnv*, jclass);
void Java_com_moorfield_tamarack_JNIUtils_directorPurgeCachedData(JNIEnv*, jclass);
jstring Java_com_moorfield_tamarack_JNIUtils_getNativeBuildType(JNIEnv*, jclass);
jstring Java_com_moorfield_tamarack_JNIUtils_getAppConstHTTPServerAddress(JNIEnv*, jclass);
jstring Java_com_moorfield_tamarack_JNIUtils_getAppConstFacebookAppID(JNIEnv*, jclass);
jboolean Java_com_moorfield_tamarack_JNIUtils_isCompromised(JNIEnv*, jclass);
jint Java_com_moorfield_tamarack_JNIUtils_getLogLevel(JNIEnv*, jclass);
void Java_com_moorfield_tamarack_JNIUtils_setLogLevel(JNIEnv*, jclass, jint);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeConfigure(JNIEnv*, jclass, jstring, jstring);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeInit(JNIEnv*, jclass, jint, jint);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeRender(JNIEnv*, jclass);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeOnPause(JNIEnv*, jclass);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeOnResume(JNIEnv*, jclass);
}

namespace {

struct Delivery {
    std::string name;
    std::string object;  // "<none>" without a user info object
    std::thread::id thread;
};

// An observer that writes down what it was sent and on which thread. It derives from engine::Ref
// because the center calls it through a member function selector.
class Receiver : public engine::Ref {
public:
    void receive(MFNotification* n) {
        auto* text = dynamic_cast<engine::String*>(n->getUserInfo());
        deliveries.push_back(Delivery{n->getNotificationID(),
                                      n->getUserInfo() ? (text ? text->str() : "<other>") : "<none>",
                                      std::this_thread::get_id()});
    }
    std::vector<Delivery> deliveries;
};

class UtilJniTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_NE(env_ = EmbeddedJvm::start(), nullptr);
        // mkdtemp writes the finished name over the X's, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/utiljni-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        engine::UserDefaults::getInstance()->setFilePath(dir_ + "/UserDefaults.txt");
    }
    void TearDown() override {
        // The shared defaults are pointed elsewhere before the directory is deleted, so they no
        // longer name a file inside it.
        engine::UserDefaults::getInstance()->setFilePath("");
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    // A Java string for the duration of the test, as the Java side would pass it.
    jstring java(const std::string& text) {
        // JNI's own NewStringUTF expects modified UTF-8, which has no four-byte sequences; the
        // tests pass such characters, so the helper's conversion is used.
        jstring s = engine::JniHelper::newStringUTF8(env_, text);
        made_.push_back(s);
        return s;
    }
    // Takes over the local reference that an entry point returned: the text is copied out first,
    // then the reference is deleted, so the caller must not use the jstring again. A null is
    // passed on to the conversion but not deleted.
    std::string native(jstring text) {
        std::string out = engine::JniHelper::jstringToString(env_, text);
        if (text) env_->DeleteLocalRef(text);
        return out;
    }
    // The center outlives the test, so whoever calls this also removes the receiver under the same
    // name before the test ends.
    void observe(Receiver* receiver, const char* name) {
        MFNotificationCenter::sharedNotificationCenter()->addObserver(receiver,
                                                                      notification_selector(Receiver::receive), name);
    }

    JNIEnv* env_ = nullptr;
    std::string dir_;
    std::vector<jstring> made_;
};

TEST_F(UtilJniTest, PostedNotificationsRunOnceEachInOrderOnTheEngineThread) {
    auto receiver = engine::RefPtr<Receiver>::adopt(new Receiver());
    observe(receiver.get(), "notification.keycodeback.pressed");
    observe(receiver.get(), "notification.modal_dialog");
    observe(receiver.get(), "notification.facebook.didlogin");

    // Handed over from a Java thread other than the engine thread.
    std::thread javaThread([this] {
        // A JNIEnv is valid only on its own thread, so this thread asks for one instead of using
        // env_.
        JNIEnv* env = engine::JniHelper::getEnv();
        // An empty object, a plain one and one with a four-byte character. The order here is the
        // order the deliveries are compared in below.
        const std::pair<const char*, const char*> posts[] = {
            {"notification.keycodeback.pressed", ""},
            {"notification.modal_dialog", "notification.modal_dialog.no_offers"},
            {"notification.facebook.didlogin", "\xF0\x9F\x82\xA1"},
        };
        for (const auto& [name, object] : posts) {
            jstring jname = engine::JniHelper::newStringUTF8(env, name);
            jstring jobject = engine::JniHelper::newStringUTF8(env, object);
            Java_com_moorfield_tamarack_JNIUtils_onPostNotification(env, nullptr, jname, jobject);
            // The references are gone before any frame delivers the notification, so the entry
            // point has to copy the text during the call rather than keep the jstring.
            env->DeleteLocalRef(jname);
            env->DeleteLocalRef(jobject);
        }
    });
    // After the join all three posts have been made and no other thread touches the receiver, so
    // an empty list really means that delivery waited.
    javaThread.join();
    EXPECT_TRUE(receiver->deliveries.empty()) << "nothing runs on the Java thread";

    // Two frames, not one: a notification that ran again in the second would raise the count above
    // 3.
    engine::Director::getInstance()->mainLoop(0.016f);
    engine::Director::getInstance()->mainLoop(0.016f);
    ASSERT_EQ(receiver->deliveries.size(), 3u);
    const std::pair<std::string, std::string> expected[] = {
        {"notification.keycodeback.pressed", "<none>"},
        {"notification.modal_dialog", "notification.modal_dialog.no_offers"},
        {"notification.facebook.didlogin", "\xF0\x9F\x82\xA1"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(receiver->deliveries[i].name, expected[i].first);
        EXPECT_EQ(receiver->deliveries[i].object, expected[i].second);
        // This thread ran mainLoop, so it is the engine thread the deliveries must have come from.
        EXPECT_EQ(receiver->deliveries[i].thread, std::this_thread::get_id());
    }
    for (const char* name :
         {"notification.keycodeback.pressed", "notification.modal_dialog", "notification.facebook.didlogin"}) {
        MFNotificationCenter::sharedNotificationCenter()->removeObserver(receiver.get(), name);
    }
}

TEST_F(UtilJniTest, NotificationsPostedWhilePausedWaitForResume) {
    auto receiver = engine::RefPtr<Receiver>::adopt(new Receiver());
    observe(receiver.get(), "notification.test.paused");
    Java_com_moorfield_tamarack_JNIUtils_pauseDirector(env_, nullptr);
    EXPECT_TRUE(engine::Director::getInstance()->isPaused());
    Java_com_moorfield_tamarack_JNIUtils_onPostNotification(env_, nullptr, java("notification.test.paused"), nullptr);
    // The frame run while paused must neither deliver the post nor lose it; the frame after the
    // resume shows that it was kept.
    engine::Director::getInstance()->mainLoop(0.016f);
    EXPECT_TRUE(receiver->deliveries.empty());
    Java_com_moorfield_tamarack_JNIUtils_resumeDirector(env_, nullptr);
    engine::Director::getInstance()->mainLoop(0.016f);
    ASSERT_EQ(receiver->deliveries.size(), 1u);
    EXPECT_EQ(receiver->deliveries[0].object, "<none>");
    MFNotificationCenter::sharedNotificationCenter()->removeObserver(receiver.get(), "notification.test.paused");
}

TEST_F(UtilJniTest, StoredStringsAreReadWithTheJavaDefaultAndWrittenThrough) {
    // Nothing has written this key, so the default passed in has to come back.
    EXPECT_EQ(native(Java_com_moorfield_tamarack_JNIUtils_defaultsGetStringForKey(env_, nullptr, java("pref.never"),
                                                                                  java("given default"))),
              "given default");
    // A two-byte and a four-byte character, so a conversion that handles only ASCII or modified
    // UTF-8 would change the value on its way in or out.
    const std::string value = "caf\xC3\xA9 \xF0\x9F\x82\xA1";
    Java_com_moorfield_tamarack_JNIUtils_defaultsSetStringForKey(env_, nullptr, java("pref.pn_device_id"), java(value));
    engine::UserDefaults::getInstance()->reload();  // flushed: a restart reads it back
    EXPECT_EQ(engine::UserDefaults::getInstance()->getStringForKey("pref.pn_device_id"), value);
    EXPECT_EQ(native(Java_com_moorfield_tamarack_JNIUtils_defaultsGetStringForKey(env_, nullptr,
                                                                                  java("pref.pn_device_id"),
                                                                                  java("d"))),
              value);
    // A null key is answered with the caller's default instead of failing.
    EXPECT_EQ(native(Java_com_moorfield_tamarack_JNIUtils_defaultsGetStringForKey(env_, nullptr, nullptr, java("d"))),
              "d");
}

TEST_F(UtilJniTest, DebugKeysGoThroughTheSettings) {
    // Key and value come back in lower case: "ProtoRetry"/"YES" is found as "protoretry"/"yes".
    // The lookup does not fold the key it is given, so asking for "ProtoRetry" finds nothing.
    Java_com_moorfield_tamarack_JNIUtils_defaultsSetDebugKey(env_, nullptr, java("ProtoRetry"), java("YES"));
    EXPECT_EQ(native(Java_com_moorfield_tamarack_JNIUtils_debugGetDebugKey(env_, nullptr, java("protoretry"))), "yes");
    EXPECT_EQ(native(Java_com_moorfield_tamarack_JNIUtils_debugGetDebugKey(env_, nullptr, java("ProtoRetry"))), "");
    EXPECT_TRUE(PokerSettings::sharedManager()->getBooleanDebugKey("protoretry"));
}

TEST_F(UtilJniTest, ConstantsOfTheBuild) {
    EXPECT_EQ(native(Java_com_moorfield_tamarack_JNIUtils_getNativeBuildType(env_, nullptr)), "RELEASE");
    // Compared with the settings object and not with literals, because the deployment values are
    // process-wide and can be configured anew, as the renderer test does.
    EXPECT_EQ(native(Java_com_moorfield_tamarack_JNIUtils_getAppConstHTTPServerAddress(env_, nullptr)),
              DeploymentSettings::sharedManager()->webServiceHost());
    EXPECT_EQ(native(Java_com_moorfield_tamarack_JNIUtils_getAppConstFacebookAppID(env_, nullptr)),
              DeploymentSettings::sharedManager()->facebookAppId());
    EXPECT_EQ(Java_com_moorfield_tamarack_JNIUtils_isCompromised(env_, nullptr), JNI_FALSE);
}

TEST_F(UtilJniTest, LogLevelIsStoredAndOnlyValidLevelsApply) {
    // The level is a global that other tests log with, so it is put back at the end.
    const int saved = gMobileLogLevel;
    // 7 is the answer before this test has set a level.
    EXPECT_EQ(Java_com_moorfield_tamarack_JNIUtils_getLogLevel(env_, nullptr), 7);
    // Storing and applying are separate: 9 is remembered and read back, yet the level in force
    // stays as it was, while 3 below is applied.
    Java_com_moorfield_tamarack_JNIUtils_setLogLevel(env_, nullptr, 9);
    EXPECT_EQ(Java_com_moorfield_tamarack_JNIUtils_getLogLevel(env_, nullptr), 9);
    EXPECT_EQ(gMobileLogLevel, saved);
    Java_com_moorfield_tamarack_JNIUtils_setLogLevel(env_, nullptr, 3);
    EXPECT_EQ(gMobileLogLevel, 3);
    gMobileLogLevel = saved;
}

TEST_F(UtilJniTest, PurgeReachesTheDirectorsCaches) {
    int purges = 0;
    engine::Director::getInstance()->setPurgeStep([&] { ++purges; });
    Java_com_moorfield_tamarack_JNIUtils_directorPurgeCachedData(env_, nullptr);
    // The step captures a local by reference, so it is taken out before the test returns; a later
    // purge would otherwise write to a dead variable.
    engine::Director::getInstance()->setPurgeStep(nullptr);
    EXPECT_EQ(purges, 1);
}

TEST_F(UtilJniTest, TheRendererConfiguresPathsAndDeploymentThenDrivesFrames) {
    const std::string assets = dir_ + "/assets";
    const std::string data = dir_ + "/data";
    ASSERT_EQ(::mkdir(assets.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before nativeConfigure reads it. The comment line and the CRLF ending test the parser:
    // neither may end up in a value.
    std::ofstream(assets + "/deployment.properties") << "# shipped\nweb_service_host=https://shipped.example\r\n"
                                                        "facebook_app_id=111\n";
    // Overrides only the host. The lookups below therefore give the host from the data directory
    // and the app id, 111, from the assets.
    std::ofstream(data + "/deployment.properties") << "web_service_host=http://127.0.0.1:9999\n";

    Java_com_moorfield_tamarack_TamarackRenderer_nativeConfigure(env_, nullptr, java(assets), java(data));
    EXPECT_EQ(engine::FileUtils::getInstance()->getResourceRoot(), assets);
    // The writable path gains a trailing slash, while the resource root stays as passed.
    EXPECT_EQ(engine::FileUtils::getInstance()->getWritablePath(), data + "/");
    EXPECT_EQ(engine::UserDefaults::getInstance()->getFilePath(), data + "/UserDefaults.txt");
    EXPECT_EQ(DeploymentSettings::sharedManager()->webServiceHost(), "http://127.0.0.1:9999");
    EXPECT_EQ(DeploymentSettings::sharedManager()->facebookAppId(), "111");

    auto* director = engine::Director::getInstance();
    Java_com_moorfield_tamarack_TamarackRenderer_nativeInit(env_, nullptr, 1136, 640);
    // The frame counter runs for the whole process, so only its growth by one is checked.
    const unsigned long frames = director->getTotalFrames();
    Java_com_moorfield_tamarack_TamarackRenderer_nativeRender(env_, nullptr);
    EXPECT_EQ(director->getTotalFrames(), frames + 1);
    Java_com_moorfield_tamarack_TamarackRenderer_nativeOnPause(env_, nullptr);
    EXPECT_TRUE(director->isPaused());
    // Besides being checked, the resume leaves the shared director running for the tests that
    // follow.
    Java_com_moorfield_tamarack_TamarackRenderer_nativeOnResume(env_, nullptr);
    EXPECT_FALSE(director->isPaused());
}

}  // namespace
