/*
 * Holds a table of calls into the Java side and the check of the log lines each one leaves. A test
 * walks the rows of javaSideFailureCases(), opens a fresh LogCapture for a row, runs its closure,
 * compares the returned text with the expected default and passes the capture to
 * expectFailureLines(). The capture has to exist before the closure runs, since lines are recorded
 * only while it is the log sink. Calls that reach Java through a delayed command also step the
 * shared Director, so their failure is logged before the closure returns.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "InAppPurchaseHelper.h"
#include "android_platform/AndroidLog.h"
#include "android_platform/CrashHandler.h"
#include "android_platform/FacebookCalls.h"
#include "android_platform/GooglePlus.h"
#include "android_platform/LogCapture.h"
#include "android_platform/MFMiscUtils.h"
#include "android_platform/NGageCommand.h"
#include "android_platform/PartnerManagerDelegate.h"
#include "android_platform/YahooGames.h"
#include "engine/core/Director.h"
#include "mflib/MFLog.h"

// Every call into the Java side with its fixed failure text and the default it answers when the
// Java method is missing. Results are shown as text so one table holds every type.
struct JavaSideFailureCase {
    // Label for the assertion messages only. Several rows share one failure text, such as
    // getAppUUID and getDeviceIdentifier, so the label is what tells them apart when a check
    // fails.
    const char* call;
    // Makes the call and turns its answer into text. Whatever the call logs must be logged by the
    // time this returns, because the capture is checked right after.
    std::function<std::string()> run;
    // Compared exactly. An empty text stands both for a call that answers "" and for one that
    // answers nothing; in the second case the comparison shows only that the closure came back.
    std::string expected;
    // The message without its source prefix: it is matched as the end of the logged line, directly
    // after ": ".
    const char* failureText;
    // The information line a call logs before it tries the Java side, if any.
    const char* lineBefore = nullptr;
};

// Pass only a bool or a float to shown(). An int or a double is ambiguous between the two
// overloads and does not compile, while a pointer, a string literal included, converts to bool
// without a word and comes out as "true".
inline std::string shown(bool value) {
    return value ? "true" : "false";
}
// std::to_string writes six decimals, so 1.0f becomes "1.000000". The density row builds its
// expected text through this same function and so does not depend on that format.
inline std::string shown(float value) {
    return std::to_string(value);
}

// A call that reaches the Java side a tenth of a second later, through a command object: the
// engine's frames are stepped past the delay.
template <typename Call>
std::function<std::string()> afterDelay(Call call) {
    // Captures by value, because the closure is stored in the table and runs long after the
    // parameter is gone.
    return [call] {
        call();
        auto* director = engine::Director::getInstance();
        director->resume();
        // The two steps add up to 0.05 + 0.06 = 0.11 seconds, just past the tenth of a second the
        // command waits. The first step alone falls short. If the delay grew, these steps would
        // have to grow too, or the capture would be checked before the failure line is written.
        director->mainLoop(0.05f);
        director->mainLoop(0.06f);
        return std::string();
    };
}

// Fits a call without a result to the table, whose closures all answer text. No frame is stepped
// here, so it suits only calls that try the Java side before they return; one that goes through a
// delayed command needs afterDelay() instead.
template <typename Call>
std::function<std::string()> noResult(Call call) {
    return [call] {
        call();
        return std::string();
    };
}

// Builds a new table on each call. Building it makes none of the listed calls; they happen when a
// test invokes run, in the order of the rows.
inline std::vector<JavaSideFailureCase> javaSideFailureCases() {
    using M = MFMiscUtils;
    // A row gives the label, the closure, the expected text, the failure text and, only where the
    // call logs one, the information line. Rows that leave out the last field get a null pointer
    // there, which expectFailureLines() takes to mean a single line.
    return {
        // Logging and crash reporting.
        {"MFSetLogLevel",
         [] {
             // Hands back the level the global already holds instead of a fixed one, so the row
             // asks for no change that later rows would run under.
             MFSetLogLevel(gMobileLogLevel);
             return std::string();
         },
         "", "Method androidSetLogLevel() does not exist in JNI"},
        {"getCurrentLogFile", [] { return getCurrentLogFile(); }, "",
         "Method getCurrentLogFile() does not exist in JNI"},
        {"androidGetCrashInformationAndClear", [] { return androidGetCrashInformationAndClear(); }, "",
         "Method androidGetCrashInformationAndClear() does not exist in JNI"},
        // Device and application information.
        {"getOSVersion", [] { return M::getOSVersion(); }, "0.0", "Method androidGetOSVersion() does not exist in JNI"},
        {"isTablet", [] { return shown(M::isTablet()); }, "false", "Method JNIUtils.isTablet() does not exist in JNI"},
        {"getAppVersionString", [] { return M::getAppVersionString(); }, "",
         "Method getAppVersionString() does not exist in JNIUtils"},
        {"getSimpleAppVersionString", [] { return M::getSimpleAppVersionString(); }, "",
         "Method getAppVersionNameString() does not exist in JNIUtils"},
        {"getAppName", [] { return M::getAppName(); }, "", "Method getAppName() does not exist in JNIUtils"},
        {"getAppUUID", [] { return M::getAppUUID(); }, "", "Method androidGetDeviceID() does not exist in JNI"},
        {"getDeviceIdentifier", [] { return M::getDeviceIdentifier(); }, "",
         "Method androidGetDeviceID() does not exist in JNI"},
        {"getDeviceModel", [] { return M::getDeviceModel(); }, "",
         "Method androidGetDeviceModel() does not exist in JNI"},
        {"getDeviceName", [] { return M::getDeviceName(); }, "",
         "Method androidGetDeviceModel() does not exist in JNI"},
        {"getLanguage", [] { return M::getLanguage(); }, "", "Method androidGetLanguage() does not exist in JNI"},
        {"getWifiMacAddress", [] { return M::getWifiMacAddress(); }, "",
         "Method androidGetWIFIMacAddress() does not exist in JNI"},
        {"getIMEI", [] { return M::getIMEI(); }, "", "Method androidGetIMEI() does not exist in JNI"},
        {"getAndroidID", [] { return M::getAndroidID(); }, "", "Method androidGetAndroidID() does not exist in JNI"},
        {"getODIN1", [] { return M::getODIN1(); }, "", "Method androidGetODIN1() does not exist in JNI"},
        {"getMD5ODIN", [] { return M::getMD5ODIN(); }, "", "Method androidGetODINMD5() does not exist in JNI"},
        {"getSHA256HashString", [] { return M::getSHA256HashString("text"); }, "",
         "Method androidSHA256HashString() does not exist in JNI"},
        {"getSHA1HashString", [] { return M::getSHA1HashString("text"); }, "",
         "Method androidSHA1HashString() does not exist in JNI"},
        {"getStoreType", [] { return M::getStoreType(); }, "unknown",
         "Method androidGetAppMetaData() does not exist in JNI"},
        // Device queries and commands.
        {"playVibrationSound",
         [] {
             // The same shape as noResult(), written out: the call answers nothing, so an empty
             // text is returned for the comparison.
             M::playVibrationSound();
             return std::string();
         },
         "", "Method androidPlayVibrationSound() does not exist in JNI"},
        {"keycodeBackPressConfirmed",
         [] {
             M::keycodeBackPressConfirmed();
             return std::string();
         },
         "", "Method androidKeycodeBackPressConfirmed() does not exist in JNI"},
        {"isPushNotificationsEnabled", [] { return shown(M::isPushNotificationsEnabled()); }, "false",
         "Method androidIsPushEnabled() does not exist in JNI"},
        {"getDisplayDensity", [] { return shown(M::getDisplayDensity()); }, shown(1.0f),
         "Method JNIUtils.getDisplayDensity() does not exist in JNI"},
        {"getFileMd5", [] { return M::getFileMd5("/etc/hostname"); }, "",
         "Method androidGetFileMd5() does not exist in JNI"},
        // Partner, social and store integrations.
        {"androidStartFacebook", noResult([] { androidStartFacebook(); }), "",
         "Method androidStartFacebook() does not exist in JNI"},
        {"androidShowFacebookDialog", afterDelay([] { androidShowFacebookDialog(); }), "",
         "Method androidShowFacebookDialog() does not exist in JNI"},
        {"androidLogoutFacebook", noResult([] { androidLogoutFacebook(); }), "",
         "Method androidLogoutFacebook() does not exist in JNI"},
        {"androidRequestFacebookPermissions", noResult([] { androidRequestFacebookPermissions("email", 3); }), "",
         "Method androidRequestFacebookPermissions() does not exist in JNI"},
        {"androidHandleUserLoggedIn", noResult([] { androidHandleUserLoggedIn(true); }), "",
         "Method androidHandleUserLoggedIn() does not exist in JNI"},
        {"GooglePlus::showDialog", noResult([] { GooglePlus::showDialog(-1); }), "",
         "Method androidShowGooglePlusDialog() does not exist in JNI"},
        {"GooglePlus::logout", noResult([] { GooglePlus::logout(); }), "",
         "Method androidLogoutGooglePlus() does not exist in JNI"},
        {"GooglePlus::showLeaderboards", noResult([] { GooglePlus::showLeaderboards(); }), "",
         "Method showGoogleGamesLeaderboards() does not exist in JNI"},
        {"GooglePlus::showAchievements", noResult([] { GooglePlus::showAchievements(); }), "",
         "Method showGoogleGamesAchievements() does not exist in JNI"},
        {"YahooGames::connect", noResult([] { YahooGames::connect("", true, 4); }), "",
         "method YahooGames.connect does not exist"},
        {"YahooGames::logout", noResult([] { YahooGames::logout(); }), "", "method YahooGames.logout does not exist"},
        {"YahooGames::trackPurchase", noResult([] { YahooGames::trackPurchase("chips_1000", 99); }), "",
         "method YahooGames.trackPurchase does not exist"},
        {"InAppPurchaseHelper::getStoreInventory",
         noResult([] { InAppPurchaseHelper::getStoreInventory("chips_1000", "", true, 6); }), "",
         "Method androidGetStoreInventory() does not exist in JNI"},
        {"InAppPurchaseHelper::purchaseItem",
         afterDelay([] { InAppPurchaseHelper::purchaseItem("chips_1000", "b", "c", "d", 7); }), "",
         "Method androidPurchaseItem() does not exist in JNI"},
        {"PartnerManagerDelegate::initWithConfig", noResult([] { PartnerManagerDelegate::initWithConfig("{}"); }), "",
         "Method androidInitPartnerManager() does not exist in JNI"},
        {"PartnerManagerDelegate::showOffer", noResult([] { PartnerManagerDelegate::showOffer("t", "g", "r", 8); }), "",
         "Method androidShowPartnerManager() does not exist in JNI",
         "androidShowPartnerManager type=t tag=g randomID=r handler=8"},
        {"PartnerManagerDelegate::showPartner", noResult([] { PartnerManagerDelegate::showPartner("p", "t", "r", 9); }),
         "", "Method androidShowPartner() does not exist in JNI",
         "androidShowPartnerManager partner=p type=t randomID=r handler=9"},
        {"androidNGageCommand", afterDelay([] { androidNGageCommand("open_inbox"); }), "",
         "Method androidNGageCommand() does not exist in JNI"},
    };
}

// The failure line of a case, after its information line when it has one.
inline void expectFailureLines(const LogCapture& log, const JavaSideFailureCase& c) {
    // Without an information line the log must hold exactly one line, which the shared helper
    // checks together with its priority and source prefix. The return keeps such a row away from
    // the two-line check below.
    if (!c.lineBefore) {
        expectSingleFailureLine(log, c.failureText, c.call);
        return;
    }
    // A copy taken under the capture's lock, so the entries indexed below cannot change during the
    // checks.
    const auto lines = log.lines();
    // Guards the indexing of lines[0] and lines[1]. A failed ASSERT leaves only this function, so
    // the caller's loop still goes on to the next row.
    ASSERT_EQ(lines.size(), 2u) << c.call;
    // The order is pinned by priority: information first, error second. The text counts below look
    // at both lines together and would not notice a swap by themselves.
    EXPECT_EQ(lines[0].priority, ANDROID_LOG_INFO) << c.call;
    // The leading ": " makes the text match the whole message and not just its tail. For showOffer
    // the line has to end in ": androidShowPartnerManager type=t tag=g randomID=r handler=8", and
    // a count of one also rules out a repeat.
    EXPECT_EQ(log.countEndingWith(std::string(": ") + c.lineBefore), 1u) << c.call << ": " << lines[0].text;
    EXPECT_EQ(lines[1].priority, ANDROID_LOG_ERROR) << c.call;
    EXPECT_EQ(log.countEndingWith(std::string(": ") + c.failureText), 1u) << c.call << ": " << lines[1].text;
}
