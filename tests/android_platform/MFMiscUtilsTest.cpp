/*
 * Checks the device helpers that are computed natively, then runs the shared table of Java calls
 * in a process that has no Java VM. Two tests touch state of the whole process and contain it: the
 * time zone test restores TZ, and the tracing test does its work in a forked child.
 */
#include "android_platform/MFMiscUtils.h"

#include <sys/ptrace.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "DeploymentSettings.h"
#include "android_platform/JavaSideFailureCases.h"
#include "android_platform/LogCapture.h"

namespace {

// The unit is picked before rounding to four significant digits: 999999 is still in thousands, so
// 999.999 becomes "1000K". 9999.6 is below 10000, so it gets no unit yet rounds to "10000".
// Negative amounts stay plain.
TEST(MFMiscUtilsTest, FormatChipAmount) {
    const struct {
        double amount;  // the scripts' number, rounded to single precision on the way in
        const char* expected;
    } cases[] = {
        {9999, "9999"},         {10000, "10K"},    {12345, "12.35K"},      {20050, "20.05K"},   {99999, "100K"},
        {999999, "1000K"},      {1000000, "1M"},   {1050000, "1.05M"},     {1234567, "1.235M"}, {123456789, "123.5M"},
        {2500000000.0, "2.5B"}, {9999.6, "10000"}, {-5000000, "-5000000"}, {999999999, "1B"},   {0, "0"},
        {10500, "10.5K"},       {5e12, "5000B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MFMiscUtils::formatChipAmount(static_cast<float>(c.amount)), c.expected) << c.amount;
}

TEST(MFMiscUtilsTest, SaltWrapsTheTextInTheDeploymentSalts) {
    const auto* settings = DeploymentSettings::sharedManager();
    EXPECT_EQ(settings->saltPrefix().size(), 9u);
    EXPECT_EQ(settings->saltSuffix().size(), 9u);
    // With "device-1" the result is 9 + 8 + 9 = 26 characters long.
    EXPECT_EQ(MFMiscUtils::saltString("device-1"), settings->saltPrefix() + "device-1" + settings->saltSuffix());
}

TEST(MFMiscUtilsTest, TickcountIsTheWallClockWithAFraction) {
    timeval before{};
    gettimeofday(&before, nullptr);
    const double tick = MFMiscUtils::tickcount();
    timeval after{};
    gettimeofday(&after, nullptr);
    // The bounds use whole seconds: a tick of 100.7 lies between 100 and 100 + 1.
    EXPECT_GE(tick, static_cast<double>(before.tv_sec));
    EXPECT_LT(tick, static_cast<double>(after.tv_sec) + 1.0);
    const double fraction = tick - std::floor(tick);
    EXPECT_GE(fraction, 0.0);
    EXPECT_LT(fraction, 1.0);
}

TEST(MFMiscUtilsTest, UTCOffsetFollowsTheLocalTimeZone) {
    const char* saved = std::getenv("TZ");
    // Copied because setenv below may invalidate the pointer from getenv; afterwards that pointer
    // only tells whether TZ was set.
    const std::string savedZone = saved ? saved : "";
    const struct {
        const char* zone;
        int offset;
    } cases[] = {{"UTC0", 0}, {"EST5", -5 * 3600}, {"IST-5:30", 5 * 3600 + 1800}, {"NZST-12", 12 * 3600}};
    for (const auto& c : cases) {
        ::setenv("TZ", c.zone, 1);
        ::tzset();
        // POSIX zone texts count westward, so "EST5" gives -18000 and "IST-5:30" gives 19800. None
        // of them names a daylight saving zone, so the date does not matter.
        EXPECT_EQ(MFMiscUtils::getUTCOffset(), c.offset) << c.zone;
    }
    // An unset TZ and an empty one mean different things, so each is restored as it was.
    if (saved) ::setenv("TZ", savedZone.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

TEST(MFMiscUtilsTest, ValuesComputedNatively) {
    EXPECT_EQ(MFMiscUtils::getOSType(), "android");
    EXPECT_EQ(MFMiscUtils::getDeviceFriendlyName(), "");
    EXPECT_EQ(MFMiscUtils::getMD5WifiMacAddress(), "");
    EXPECT_FALSE(MFMiscUtils::isIOSAdTrackingEnabled());
    EXPECT_TRUE(MFMiscUtils::downloadContentsFrom("http://127.0.0.1:1/x", "/nonexistent/x"));
    MFMiscUtils::setAppBadgeCount(3);
}

TEST(MFMiscUtilsTest, ATracedProcessCountsAsCompromised) {
    EXPECT_FALSE(MFMiscUtils::isCompromised());
    // Tracing is requested in a child so that the test process itself never becomes traced.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit codes carry the result: 2 when tracing is refused, 1 when compromised, 0 when not.
        // _exit skips the exit handlers and buffers inherited from the parent.
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(2);
        ::_exit(MFMiscUtils::isCompromised() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS means something only after a normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "tracing is not allowed here";
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

// Without any Java VM every Java call fails the same way as with a Java side lacking the method.
TEST(MFMiscUtilsTest, WithoutAJavaSideEveryCallLogsItsFailureAndAnswersItsDefault) {
    // This relies on nothing in the process having started a Java VM before.
    for (const auto& c : javaSideFailureCases()) {
        LogCapture log;
        EXPECT_EQ(c.run(), c.expected) << c.call;
        expectFailureLines(log, c);
    }
}

}  // namespace
