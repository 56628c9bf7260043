// The Java side's two ways into the event log, against a Java side without an HTTP client: an
// event that reaches the request logs the missing request method; a line that does not parse
// is dropped before.
#include <jni.h>

#include <gtest/gtest.h>

#include <string>

#include "android_platform/LogCapture.h"
#include "engine/platform/JniHelper.h"
#include "jvm/EmbeddedJvm.h"
#include "net/PokerServices.h"

extern "C" {
void Java_com_moorfield_tamarack_JNIUtils_logSplunkNative(JNIEnv*, jclass, jstring, jstring, jstring);
void Java_com_moorfield_tamarack_JNIUtils_logSplunkStringDictNative(JNIEnv*, jclass, jstring);
}

namespace {

TEST(EventLogJniTest, EventsFromJavaGoToTheCollectorAndBadLinesAreDropped) {
    JNIEnv* env = EmbeddedJvm::start(EmbeddedJvm::Flavor::Bare);
    ASSERT_NE(env, nullptr);
    PokerServices::sharedManager();
    const std::string noRequest = ": Method requestURL() does not exist in JNI";
    auto java = [env](const char* text) { return engine::JniHelper::newStringUTF8(env, text); };
    {
        LogCapture log;
        Java_com_moorfield_tamarack_JNIUtils_logSplunkNative(env, nullptr, java("log"), java("push"), java("opened"));
        EXPECT_EQ(log.countEndingWith(noRequest), 1u);
    }
    {
        LogCapture log;
        Java_com_moorfield_tamarack_JNIUtils_logSplunkStringDictNative(env, nullptr, java("log=push&action=open"));
        EXPECT_EQ(log.countEndingWith(noRequest), 1u);
    }
    {
        LogCapture log;
        Java_com_moorfield_tamarack_JNIUtils_logSplunkStringDictNative(env, nullptr, java("log=x&junk"));
        EXPECT_EQ(log.countEndingWith(noRequest), 0u);
        EXPECT_EQ(log.countEndingWith(": Splunk fromQueryString failed on: log=x&junk"), 1u);
    }
}

}  // namespace
