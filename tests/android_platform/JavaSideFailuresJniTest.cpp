// The Java side's classes are there but lack every method the core calls: each call logs its
// fixed failure line once, answers its neutral default, and leaves no Java exception behind.
#include <gtest/gtest.h>

#include "android_platform/JavaSideFailureCases.h"
#include "android_platform/LogCapture.h"
#include "jvm/EmbeddedJvm.h"

namespace {

TEST(JavaSideFailuresJniTest, EachMissingMethodLogsItsFailureOnceAndAnswersItsDefault) {
    JNIEnv* env = EmbeddedJvm::start(EmbeddedJvm::Flavor::Bare);
    ASSERT_NE(nullptr, env);
    for (const auto& c : javaSideFailureCases()) {
        // The logger's own method is missing too, so the lines reach the system log.
        LogCapture log;
        EXPECT_EQ(c.run(), c.expected) << c.call;
        expectFailureLines(log, c);
        EXPECT_FALSE(env->ExceptionCheck()) << c.call;
    }
}

TEST(JavaSideFailuresJniTest, WithoutTheJavaLoggerLinesGoToTheSystemLogWithTheirPriority) {
    ASSERT_NE(nullptr, EmbeddedJvm::start(EmbeddedJvm::Flavor::Bare));
    LogCapture log;
    MFLog(4, "src/net/PokerClient.cpp", 12, "queued %d", 4);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, ANDROID_LOG_WARN);
    EXPECT_EQ(lines[0].text, "PokerClient.cpp:12: queued 4");
}

}  // namespace
