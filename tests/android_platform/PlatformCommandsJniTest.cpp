// Platform commands and the native client command table against a real JVM: a bare Java side
// that lacks every method (failure texts and defaults), and the desktop Java side whose screens
// close by themselves and resume the director.
#include <jni.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AppDelegate.h"
#include "LuaBridge.h"
#include "android_platform/LogCapture.h"
#include "android_platform/PlatformCommands.h"
#include "engine/base/Array.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/lua/LuaEngine.h"
#include "engine/platform/JniHelper.h"
#include "jvm/EmbeddedJvm.h"
#include "mflib/MFNotificationCenter.h"
#include "net/PokerServices.h"

extern "C" {
void Java_com_moorfield_tamarack_JNIUtils_resumeDirector(JNIEnv*, jclass);
void Java_com_moorfield_tamarack_JNIUtils_onPostNotification(JNIEnv*, jclass, jstring, jstring);
void Java_com_moorfield_tamarack_tamarack_debugViewDidFinish(JNIEnv*, jclass);
}

namespace {

// The overloads turn each result type into text so that one string field can hold every expected
// answer. A float prints with six decimals, so 1.0f becomes "1.000000"; the table passes its
// expected value through the same function, which keeps both sides in one format.
std::string shown(bool value) {
    return value ? "true" : "false";
}
std::string shown(float value) {
    return std::to_string(value);
}

// One row per platform command. `run` makes the call and returns the answer as text, which must
// equal `expected`; `failureText` is the complaint the call must log when the Java method is
// missing.
struct CommandCase {
    const char* call;
    std::function<std::string()> run;
    std::string expected;
    const char* failureText;
};

// In the order of the platform commands' table.
std::vector<CommandCase> platformCommandCases() {
    // Wraps a call without a result so that it fits `run`: the wrapper makes the call and answers
    // an empty string, which is what such rows expect. The inner lambda copies `call`, because it
    // outlives the parameter.
    const auto none = [](auto call) {
        return [call] {
            call();
            return std::string();
        };
    };
    // The failure text names the Java method, which is not always the name of the native function.
    // For example, androidShowGiftDialog reports androidShowFacebookGiftDialog,
    // androidOpenEmailApp reports androidOpenEmail, and the display density row carries a JNIUtils
    // prefix. Renaming either side means updating the matching row here.
    return {
        {"androidShowDebugDialog", none([] { androidShowDebugDialog(); }), "",
         "Method androidShowDebugDialog() does not exist in JNI"},
        {"androidShowGiftDialog", none([] { androidShowGiftDialog("1&gift"); }), "",
         "Method androidShowFacebookGiftDialog() does not exist in JNI"},
        {"androidOpenWebviewPopup", none([] { androidOpenWebviewPopup("1&http://x"); }), "",
         "Method androidOpenWebviewPopup() does not exist in JNI"},
        {"androidCloseWebviewPopup", none([] { androidCloseWebviewPopup(); }), "",
         "Method androidCloseWebviewPopup() does not exist in JNI"},
        {"androidOpenEmailApp", none([] { androidOpenEmailApp("3&hello&body"); }), "",
         "Method androidOpenEmail() does not exist in JNI"},
        {"androidOpenSMSApp", none([] { androidOpenSMSApp("3&hello"); }), "",
         "Method androidOpenSMS() does not exist in JNI"},
        {"androidEnableIdleTimeout", none([] { androidEnableIdleTimeout(false); }), "",
         "Method androidEnableIdleTimeout() does not exist in JNI"},
        {"androidPlayVibrationSound", none([] { androidPlayVibrationSound(); }), "",
         "Method androidPlayVibrationSound() does not exist in JNI"},
        {"androidOpenAppStore", none([] { androidOpenAppStore(); }), "",
         "Method androidOpenAppStore() does not exist in JNI"},
        {"androidOpenExternalURL", none([] { androidOpenExternalURL("http://x"); }), "",
         "Method androidOpenExternalURL() does not exist in JNI"},
        {"androidAppiraterDidSignificantEvent", none([] { androidAppiraterDidSignificantEvent(); }), "",
         "Method androidAppiraterDidSignificantEvent() does not exist in JNI"},
        {"androidSetStringDefault", none([] { androidSetStringDefault("pref.player_id", "7"); }), "",
         "Method androidSetStringDefault() does not exist in JNI"},
        {"androidKeycodeBackPressConfirmed", none([] { androidKeycodeBackPressConfirmed(); }), "",
         "Method androidKeycodeBackPressConfirmed() does not exist in JNI"},
        {"androidSetLocalNotifications", none([] { androidSetLocalNotifications("1&[]"); }), "",
         "Method androidSetLocalNotifications() does not exist in JNI"},
        {"androidShare", none([] { androidShare("a", "b", "c", "d", "e", 5); }), "",
         "Method androidShare() does not exist in JNI"},
        {"androidIsPushEnabled", [] { return shown(androidIsPushEnabled()); }, "false",
         "Method androidIsPushEnabled() does not exist in JNI"},
        {"androidGetTemporaryPath", [] { return androidGetTemporaryPath(); }, "",
         "Method getTemporaryPath() does not exist in JNI"},
        {"androidGetDisplayDensity", [] { return shown(androidGetDisplayDensity()); }, shown(1.0f),
         "Method JNIUtils.getDisplayDensity() does not exist in JNI"},
        {"androidGetFileMd5", [] { return androidGetFileMd5("/etc/hostname"); }, "",
         "Method androidGetFileMd5() does not exist in JNI"},
    };
}

// The order matters: the command sits at index 0 and its argument at index 1, and the receiver of
// the notification gets nothing but this array to tell them apart.
engine::Array* commandWithArgument(const std::string& command, const std::string& argument) {
    engine::Array* pair = engine::Array::create();
    pair->addObject(engine::String::create(command));
    pair->addObject(engine::String::create(argument));
    return pair;
}

// A command without an argument travels as a plain string. The overload below uses another
// notification name and sends a pair, so the two forms reach their observers by separate routes.
// Both need AppDelegate::registerObservers to have run before.
void postCommand(const std::string& command) {
    MFNotificationCenter::sharedNotificationCenter()->postNotification("notification.sys.native_client_command",
                                                                       engine::String::create(command));
}

void postCommand(const std::string& command, const std::string& argument) {
    MFNotificationCenter::sharedNotificationCenter()->postNotification("notification.sys.native_client_commandArgs",
                                                                       commandWithArgument(command, argument));
}

// Runs against a Java side where each method lookup fails. The director is shared by all tests of
// the process, so SetUp resumes it in case an earlier test left it paused.
class BareJavaSideTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(EmbeddedJvm::start(EmbeddedJvm::Flavor::Bare), nullptr);
        engine::Director::getInstance()->resume();
    }
    void TearDown() override { engine::AutoreleasePool::shared().drain(); }
};

TEST_F(BareJavaSideTest, EveryPlatformCommandLogsItsFailureAnswersItsDefaultAndLeavesTheDirectorRunning) {
    for (const CommandCase& c : platformCommandCases()) {
        // A fresh capture for each row ties the single failure line to this one command, instead
        // of adding it to the lines of the rows before.
        LogCapture log;
        EXPECT_EQ(c.run(), c.expected) << c.call;
        expectSingleFailureLine(log, c.failureText, c.call);
        // A screen that cannot open does not leave the game paused.
        EXPECT_FALSE(engine::Director::getInstance()->isPaused()) << c.call;
    }
}

// Posts each command as a notification and uses the missing Java method as a probe: the failure
// line names the method that the native side tried to call, so the command's route through the
// observers shows without any Java code running.
TEST_F(BareJavaSideTest, EveryNativeClientCommandReachesItsJavaCall) {
    struct Case {
        const char* command;
        const char* argument;  // null: the command comes without one
        const char* javaMethod;
    };
    // Some commands share a Java method: both idle timeout commands end in
    // androidEnableIdleTimeout, and postlogs ends in androidOpenEmail just as emailapp does. These
    // rows therefore prove which method is called, not which values are passed to it.
    const Case cases[] = {
        {"nativeclient.command.opendebugwindow", nullptr, "androidShowDebugDialog"},
        {"nativeclient.command.logout_facebook", nullptr, "androidLogoutFacebook"},
        {"nativeclient.command.giftingdialog", "4&friends", "androidShowFacebookGiftDialog"},
        {"nativeclient.command.emailapp", "3&hello&body", "androidOpenEmail"},
        {"nativeclient.command.smsapp", "3&hello", "androidOpenSMS"},
        {"nativeclient.command.set_local_notifications", "2&[]", "androidSetLocalNotifications"},
        {"nativeclient.command.postlogs", "4&postLogs&empty&/x/log.txt", "androidOpenEmail"},
        {"nativeclient.command.enable_idle_timeout", nullptr, "androidEnableIdleTimeout"},
        {"nativeclient.command.disable_idle_timeout", nullptr, "androidEnableIdleTimeout"},
        {"nativeclient.command.open_app_store_page", nullptr, "androidOpenAppStore"},
        {"nativeclient.command.open_external_url", "http://127.0.0.1/", "androidOpenExternalURL"},
        {"nativeclient.command.inc_user_lobby_count", nullptr, "androidHandleUserLoggedIn"},
        {"notification.appirater.significant_event", nullptr, "androidAppiraterDidSignificantEvent"},
        {"nativeclient.command.open_webview_popup", "1&http://127.0.0.1/", "androidOpenWebviewPopup"},
        {"nativeclient.command.close_webview_popup", nullptr, "androidCloseWebviewPopup"},
    };
    // The delegate has to exist and be registered before the first post, and it stays alive until
    // the test ends, because the posts below are answered through its observers.
    AppDelegate app;
    app.registerObservers();
    PokerServices::sharedManager();  // made first: its creation has lines of its own
    for (const Case& c : cases) {
        LogCapture log;
        if (c.argument) {
            postCommand(c.command, c.argument);
        } else {
            postCommand(c.command);
        }
        // Only the calls into Java count here; the controller may note what it looked up.
        std::vector<std::string> texts;
        for (const std::string& text : log.texts()) {
            if (text.find("() does not exist in JNI") != std::string::npos) texts.push_back(text);
        }
        // This check is fatal because the message of the next one reads texts[0], which needs at
        // least one element. It also catches a command that tries two Java calls.
        ASSERT_EQ(texts.size(), 1u) << c.command;
        // For emailapp with "3&hello&body" the one line must end in ": Method androidOpenEmail()
        // does not exist in JNI". Only the ending is compared, so whatever precedes it in the line
        // may vary.
        EXPECT_EQ(log.countEndingWith(std::string(": Method ") + c.javaMethod + "() does not exist in JNI"), 1u)
            << c.command << ": " << texts[0];
    }
    // These names are posted in both forms, with and without an argument, and must leave no log
    // line of any kind, so here the capture is checked unfiltered.
    for (const char* ignored : {"nativeclient.debugviewdidfinish", "nativeclient.command.unknown", ""}) {
        LogCapture log;
        postCommand(ignored);
        postCommand(ignored, "x");
        EXPECT_TRUE(log.texts().empty()) << ignored;
    }
}

TEST_F(BareJavaSideTest, FacebookSignInTellsTheScriptsThenOpensTheDialogATenthOfASecondLater) {
    AppDelegate app;
    app.registerObservers();
    LogCapture log;
    // No frame runs between this post and the next check, so the message to the scripts has to go
    // out during the post itself. With no Lua handler registered, its trace is the log line that
    // names AUTHENTICATION_START.
    postCommand("nativeclient.command.login_facebook");
    EXPECT_EQ(log.countEndingWith(": No Lua handler registered. command=AUTHENTICATION_START data="), 1u);
    const std::string failure = ": Method androidShowFacebookDialog() does not exist in JNI";
    EXPECT_EQ(log.countEndingWith(failure), 0u) << "not at once";
    auto* director = engine::Director::getInstance();
    // The delay is counted in the time given to mainLoop, not in real time. After 0.05 s the
    // dialog is not due yet; another 0.06 s brings the sum to 0.11 s, past the tenth of a second,
    // and the Java call is tried.
    director->mainLoop(0.05f);
    EXPECT_EQ(log.countEndingWith(failure), 0u);
    director->mainLoop(0.06f);
    EXPECT_EQ(log.countEndingWith(failure), 1u);
    // Five more frames add 0.5 s, several times the delay, so a call that repeated itself would
    // raise the count above one.
    for (int i = 0; i < 5; ++i) director->mainLoop(0.1f);
    EXPECT_EQ(log.countEndingWith(failure), 1u) << "once";
}

// The desktop Java side: its screens print themselves and close after a short time.
class DesktopJavaSideTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(env_ = EmbeddedJvm::start(EmbeddedJvm::Flavor::Full), nullptr);
        engine::Director::getInstance()->resume();
    }
    // Resumes here as well as in SetUp: a fatal check that fails while a screen is open leaves the
    // test at once, and the shared director would otherwise stay paused for whatever test follows.
    void TearDown() override {
        engine::Director::getInstance()->resume();
        engine::AutoreleasePool::shared().drain();
    }

    // What the host does at the start of every frame: the Java side's engine-thread work.
    void runJavaEngineWork() {
        // Calls the static Java method runPending through JNI and ignores its int result. A fatal
        // check in here ends only this helper, so framesUntilResumed carries on with its loop
        // after a failure, up to its time limit.
        engine::JniMethodInfo info;
        ASSERT_TRUE(engine::JniHelper::getStaticMethodInfo(info, "com/moorfield/tamarack/EngineThreadQueue",
                                                           "runPending", "()I"));
        info.env->CallStaticIntMethod(info.classID, info.methodID);
        // A Java exception does not unwind C++ code; it stays pending, and most JNI calls are not
        // allowed until it is cleared. ExceptionDescribe prints it and clears it as a side effect,
        // which is why the answer is saved first.
        const bool threw = info.env->ExceptionCheck();
        if (threw) info.env->ExceptionDescribe();
        // This helper runs once per frame inside one long native call, where local references are
        // not released by themselves. Without this line each frame would leave one more behind.
        info.env->DeleteLocalRef(info.classID);
        ASSERT_FALSE(threw);
    }

    // Frames as the host drives them, until the director runs again or the time is up.
    bool framesUntilResumed(std::chrono::milliseconds limit) {
        // Each round runs the Java side's queued work first, then one frame, then looks at the
        // director, so a resume queued by Java is noticed in the same round. The steady clock
        // keeps the limit independent of changes to the system time.
        const auto end = std::chrono::steady_clock::now() + limit;
        auto* director = engine::Director::getInstance();
        while (std::chrono::steady_clock::now() < end) {
            runJavaEngineWork();
            director->mainLoop(1.0f / 60);
            if (!director->isPaused()) return true;
            // The frames are fed a fixed sixtieth of a second, but the screens close in real time.
            // The short sleep gives the Java side that time without a busy loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    JNIEnv* env_ = nullptr;
};

// Counts the runs of one scheduled call, which must wait while the director is paused.
class Tick : public engine::Ref {
public:
    void run(float) { ++runs; }
    int runs = 0;
};

TEST_F(DesktopJavaSideTest, TheFiveScreensPauseTheDirectorUntilTheJavaSideResumesIt) {
    const std::vector<std::pair<const char*, std::function<void()>>> screens = {
        {"gift dialog", [] { androidShowGiftDialog("4&friends"); }},
        {"web view popup", [] { androidOpenWebviewPopup("1&http://127.0.0.1/"); }},
        {"e-mail", [] { androidOpenEmailApp("3&hello&body"); }},
        {"SMS", [] { androidOpenSMSApp("3&hello"); }},
        {"debug view", [] { androidShowDebugDialog(); }},
    };
    auto* director = engine::Director::getInstance();
    for (const auto& [screen, open] : screens) {
        auto tick = engine::RefPtr<Tick>::adopt(new Tick());
        LogCapture log;
        // The pause has to be in force when this call returns, because the next check comes before
        // any frame has run.
        open();
        ASSERT_TRUE(director->isPaused()) << screen;
        EXPECT_TRUE(log.texts().empty()) << screen << ": the Java method exists";
        // Scheduled while the director is already paused. Two frames must leave `runs` at 0, which
        // shows that frames alone do not get the call through.
        director->getScheduler()->scheduleOnce(schedule_selector(Tick::run), tick.get());
        director->mainLoop(1.0f / 60);
        director->mainLoop(1.0f / 60);
        EXPECT_EQ(tick->runs, 0) << screen << ": nothing scheduled runs while the screen is open";
        ASSERT_TRUE(framesUntilResumed(std::chrono::seconds(5))) << screen << " never closed";
        // The frame that noticed the resume may or may not have run the tick already. One more
        // frame with the director running settles it, and the count of 1 holds in both cases.
        director->mainLoop(1.0f / 60);
        EXPECT_EQ(tick->runs, 1) << screen;
    }
}

// What the desktop Java side prints while `action` runs (it shows its screens on standard output).
std::string javaOutputOf(const std::function<void()>& action) {
    // The Java side shares this process and writes to descriptor 1 directly, so the descriptor
    // itself is redirected to a file. Flushing first sends text already buffered by C to the real
    // output, not into the capture.
    std::fflush(stdout);
    // The process id in the name keeps test processes that run side by side from writing to each
    // other's file.
    const std::string path = std::string(TAMARACK_BINARY_DIR) + "/java-output-" + std::to_string(::getpid()) + ".txt";
    const int saved = ::dup(1);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 1);
    action();
    // Flushed before descriptor 1 is put back, so that C output made during `action` lands in the
    // file too. What the Java side prints after `action` has returned is not captured, so it has
    // to print before then.
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    ::close(file);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    ::unlink(path.c_str());
    return text.str();
}

// Runs each script through the Lua engine and compares what the Java side prints with a pattern.
// The number in the composer lines is left open as any digits; the text after it must be the
// script's own arguments.
TEST_F(DesktopJavaSideTest, ScriptCommandsReachTheJavaSideWithTheirArguments) {
    struct Case {
        const char* script;
        const char* shown;  // a pattern of what the Java side prints
        bool pauses;
    };
    const Case cases[] = {
        {"LuaBridge:sendEmail('hello', 'body', function() end)", R"(\[ui\] e-mail composer: \d+ \| hello \| body)",
         true},
        {"LuaBridge:sendSMS('come and play', function() end)", R"(\[ui\] SMS composer: \d+ \| come and play)", true},
        {"LuaBridge:enableScreenIdleTimeout(false)", R"(\[ui\] screen kept on)", false},
        {"LuaBridge:enableScreenIdleTimeout(true)", R"(\[ui\] screen may turn off when idle)", false},
        {"LuaBridge:openURLInExternalBrowser('http://127.0.0.1/x')",
         R"(\[ui\] external browser: http://127\.0\.0\.1/x)", false},
        {"LuaBridge:openAppStoreLink()", R"(\[ui\] app store page)", false},
        {"LuaBridge:sendUserSignificantEvent()", R"(\[ui\] rating prompt)", false},
    };
    // The scripts below call methods on the LuaBridge global, so the bridge has to be set up
    // before the first one runs.
    LuaBridge::initializeLua();
    AppDelegate app;
    app.registerObservers();
    auto* director = engine::Director::getInstance();
    for (const Case& c : cases) {
        const std::string shown = javaOutputOf(
            [&] { EXPECT_EQ(engine::LuaEngine::defaultEngine()->executeString(c.script), 0) << c.script; });
        // A search, not a full match, since other output may surround the line. Brackets, bars and
        // dots are escaped in the patterns because they would otherwise act as regular expression
        // syntax.
        EXPECT_TRUE(std::regex_search(shown, std::regex(c.shown))) << c.script << " showed: " << shown;
        EXPECT_EQ(director->isPaused(), c.pauses) << c.script;
        if (c.pauses) {
            // The director has to run again before the next row, or a row that expects no pause
            // would fail because of this one. That is why the check is fatal.
            ASSERT_TRUE(framesUntilResumed(std::chrono::seconds(5))) << c.script;
        }
    }
}

TEST_F(DesktopJavaSideTest, ClosingTheWebViewIsTheJavaSidesWayOfResumingTheDirector) {
    auto* director = engine::Director::getInstance();
    androidOpenWebviewPopup("1&http://127.0.0.1/");
    ASSERT_TRUE(director->isPaused());
    // Closing only asks the Java side to close the view. The director stays paused after the call
    // and resumes during the frames below, once the Java side's engine-thread work has run.
    androidCloseWebviewPopup();
    EXPECT_TRUE(director->isPaused()) << "the native call itself does not resume";
    ASSERT_TRUE(framesUntilResumed(std::chrono::seconds(5)));
}

TEST_F(DesktopJavaSideTest, PlatformQueriesAnswerFromTheDesktop) {
    EXPECT_FALSE(androidIsPushEnabled());
    EXPECT_FLOAT_EQ(androidGetDisplayDensity(), 1.0f);
    EXPECT_FALSE(androidGetTemporaryPath().empty());
    const std::string empty = std::string(TAMARACK_BINARY_DIR) + "/empty-file-for-md5";
    {
        // Opening for writing creates the file or empties one left by an earlier run, and it is
        // closed before the digest is taken. The value expected below is the well-known MD5 of
        // zero bytes of input.
        std::FILE* f = std::fopen(empty.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    EXPECT_EQ(androidGetFileMd5(empty), "d41d8cd98f00b204e9800998ecf8427e");
    // A file that cannot be read gives an empty answer, the same as the default when the Java
    // method is missing.
    EXPECT_EQ(androidGetFileMd5("/no/such/file"), "");
}

}  // namespace
