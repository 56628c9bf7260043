// Facebook, Google+ and Yahoo sign-ins over loopback, each from a fresh data directory: the demo
// scripts start the sign-in, the desktop Java side's dialog signs in a test user of the local
// identity service, the web service checks that user's token, and the player reaches the lobby,
// takes a seat and plays. The next start signs in again by itself; logout forgets the session;
// a forged token or a declined dialog ends on the login screen.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AppDelegate.h"
#include "AvatarManager.h"
#include "DeploymentSettings.h"
#include "LuaBridge.h"
#include "PokerSettings.h"
#include "android_platform/YahooGames.h"
#include "engine/core/Director.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/UserDefaults.h"
#include "jvm/EmbeddedJvm.h"
#include "mflib/MFHttpClientManager.h"
#include "mflib/MFNotificationCenter.h"
#include "net/NetTestSupport.h"
#include "net/PokerServices.h"
#include "servers/LocalServerHarness.h"
#include "support/DemoScripts.h"
#include "support/EngineScripts.h"

namespace {

using localserver::testing::ServerProcess;
using scripttest::luaNumber;
using scripttest::luaState;
using scripttest::luaValue;
using scripttest::runInitScript;
using scripttest::runLua;
using scripttest::useDataDir;

struct Network {
    const char* kind;  // the demo scripts' debug key "signin"
    // Compared with PokerServices' network type and with the sn_type of the event log's records.
    const char* snType;
    // Kept apart from snType because the two can differ: the dialog says Google+ where the type is
    // Google.
    const char* dialogTitle;
    // UserDefaults keys under which the sign-in leaves the network's user id and token. The
    // forged-token case writes them itself.
    const char* userKey;
    const char* tokenKey;
};

const Network kNetworks[] = {
    {"facebook", "Facebook", "Facebook", "pref.fb_userid", "pref.fb_auth_token"},
    {"google", "Google", "Google+", "pref.gp_userid", "pref.gp_auth_token"},
    {"yahoo", "Yahoo", "Yahoo", "pref.yahoo_userid", "pref.yahoo_auth_token"},
};

// The start-up's observers whose handlers finish a social sign-in.
const char* const kAppNotifications[] = {
    "notification.status.splashHasLoaded",
    "notification.sys.native_client_command",
    "notification.sys.native_client_commandArgs",
    "notification.facebook.didlogin",
    "notification.facebook.didlogout",
    "notification.facebook.didnotlogin",
    "notification.guest.autologin",
    "notification.googleplus.autologin",
    "notification.googleplus.didnotlogin",
    "notification.navigatescene.lobby",
    "notification.facebook.autologin",
};

// A key that was never set and one that was cleared both read as an empty string here, and the
// tests treat them alike.
std::string stored(const char* key) {
    return engine::UserDefaults::getInstance()->getStringForKey(key, "");
}

// The argument also selects the kind of call: with one, the Java method must return void; without
// one, it must return int, and the result is dropped. A failed assertion leaves only this
// function, so the caller goes on.
void callJavaStatic(const char* className, const char* method, const char* signature, const char* argument = nullptr) {
    engine::JniMethodInfo info;
    ASSERT_TRUE(engine::JniHelper::getStaticMethodInfo(info, className, method, signature)) << method;
    if (argument) {
        jstring text = info.env->NewStringUTF(argument);
        info.env->CallStaticVoidMethod(info.classID, info.methodID, text);
        // Local references are otherwise freed only when native code returns to Java or detaches.
        // runFramesUntil comes through here on every frame, so they would pile up.
        info.env->DeleteLocalRef(text);
    } else {
        info.env->CallStaticIntMethod(info.classID, info.methodID);
    }
    // The result is kept because ExceptionDescribe also clears the pending exception. The
    // assertion comes last so that the class reference is released on both paths.
    const bool threw = info.env->ExceptionCheck();
    if (threw) info.env->ExceptionDescribe();
    info.env->DeleteLocalRef(info.classID);
    ASSERT_FALSE(threw) << method;
}

// gtest finds this by argument-dependent lookup, so it has to stay in Network's namespace. Without
// it, a failing case would show the struct as raw bytes.
void PrintTo(const Network& network, std::ostream* out) {
    *out << network.kind;
}

// Runs the app's own objects, the scripts and the Java side inside the test process, with the
// servers in a process beside it. A case starts the servers first, since that points the
// deployment settings at them, then the scripts, then a sign-in, and lets runFramesUntil drive
// both sides until a condition holds. The managers are shared by the whole process, so TearDown
// has to undo what a case set in them.
class SocialSignInE2eTest : public ::testing::TestWithParam<Network> {
protected:
    void SetUp() override {
        ASSERT_NE(EmbeddedJvm::start(), nullptr);
        root_ = localserver::testing::tempDir();
        // Read before startServers replaces them. The settings object is shared, and TearDown puts
        // both values back.
        savedWebService_ = DeploymentSettings::sharedManager()->webServiceHost();
        savedEventLog_ = DeploymentSettings::sharedManager()->eventLogUrl();
        useDataDir(root_);
        engine::Director::getInstance()->resume();
        app_ = std::make_unique<AppDelegate>();
        app_->registerObservers();
        // From here on, standard output is collected. dialogsShown and the alert checks read the
        // Java side's lines from it.
        javaOutput_ = std::make_unique<nettest::LogCapture>(STDOUT_FILENO);
    }

    void TearDown() override {
        // Has to come first, because the answers it waits for need the servers, the scripts and
        // the AppDelegate that the steps below take away.
        settleWhatTheCaseLeftInFlight();
        PokerServices::sharedManager()->explicitDisconnectPokerClient();
        PokerSettings::sharedManager()->setDebugKey("signin", "");
        // The next case starts the scripts afresh, as a new start of the app would.
        unloadDemoScripts();
        // Done before app_ is destroyed, so that none of these notifications can be delivered to a
        // deleted observer.
        for (const char* name : kAppNotifications) {
            MFNotificationCenter::sharedNotificationCenter()->removeObserver(app_.get(), name);
        }
        // Standard output was the Java side's (and with it gtest's own failure lines): shown on failure.
        const std::string output = javaOutput_->text();
        javaOutput_.reset();
        if (HasFailure()) std::fprintf(stderr, "%s\n", output.c_str());
        app_.reset();
        servers_.reset();
        // Writes its properties file into root_, so it must run before the directory is removed.
        useDeployment(savedWebService_, savedEventLog_);
        std::error_code ignored;
        // The overload with an error code does not throw, so a directory that cannot be removed
        // does not fail the case.
        std::filesystem::remove_all(root_, ignored);
    }

    // Answers still on their way (a seat asked for as the case ended) and queued avatar downloads
    // are delivered or dropped while this case's servers and scripts are still there; left over,
    // they would reach the next case and connect it to a server that is gone.
    static void settleWhatTheCaseLeftInFlight() {
        // The queue is emptied before the wait, so that downloads still queued do not become new
        // tasks. The wait ends after 10 seconds at the latest, and its result is not checked.
        AvatarManager::sharedManager()->clearQueue();
        runFramesUntil([] { return MFHttpClientManager::sharedManager()->getTaskList()->count() == 0; }, 10);
    }

    // A restart keeps the state and the web service's port, as the stored event-log address names it.
    void startServers() {
        std::vector<std::string> args{"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2"};
        if (servers_) {
            // The port is read while the old process object still exists. That object is then
            // destroyed before the new one is made, because two servers cannot listen on the same
            // port.
            args.insert(args.end(), {"--http-port", std::to_string(servers_->httpPort())});
            servers_.reset();
        }
        // Both starts use the same state directory, which is how a player's account is still there
        // after the restart.
        servers_ = std::make_unique<ServerProcess>(args, root_ + "/local-servers");
        ASSERT_TRUE(servers_->ready()) << servers_->readyLine() << servers_->log();
        useDeployment(servers_->webServiceUrl(), servers_->webServiceUrl() + "/clog/");
    }

    void useDeployment(const std::string& webService, const std::string& eventLog) {
        const std::string file = root_ + "/deployment.properties";
        // The stream closes at the end of the statement, so loadFromFile reads a complete file.
        // Each call overwrites the one before.
        std::ofstream(file) << "web_service_host=" << webService << "\nevent_log_url=" << eventLog << "\n";
        ASSERT_TRUE(DeploymentSettings::sharedManager()->loadFromFile(file));
    }

    // The scripts as the start-up runs them, with a listener that counts every command.
    static void startScripts() {
        runInitScript();
        // The tests read this module's fields through package.loaded, so a script that did not
        // load it should fail here and not as a timeout later.
        ASSERT_EQ(luaValue("type(package.loaded['lua.session_flow']) == 'table'"), "true");
        // The first arrival of a command finds no entry and stores 0 + 1. A command that never
        // came keeps no entry, and the tests count on luaNumber giving 0 for it.
        runLua("__seen = {} App.addListener(function(command) __seen[command] = (__seen[command] or 0) + 1 end)");
    }

    // Frames as the host drives them: the Java side's engine-thread work, then the engine's.
    static bool runFramesUntil(const std::function<bool()>& done, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            callJavaStatic("com/moorfield/tamarack/EngineThreadQueue", "runPending", "()I");
            engine::Director::getInstance()->mainLoop(0.016f);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return false;
    }

    // Asks the running web service afresh on each call, so it needs servers_. With no record of
    // that action the result is empty.
    std::vector<Json::Value> eventRecords(const std::string& action) const {
        std::vector<Json::Value> found;
        const auto records = localserver::testing::get(servers_->httpPort(), "/clog/");
        for (const Json::Value& record : records.body["records"]) {
            if (record["action"].asString() == action) found.push_back(record);
        }
        return found;
    }

    // Counts over everything printed since SetUp, so the number only grows. A count that is still
    // 1 after a second start means that no further dialog was shown.
    size_t dialogsShown(const Network& network) const {
        const std::string text = javaOutput_->text();
        const std::string dialog = std::string("[alert] Sign in to ") + network.dialogTitle + " as the test user";
        size_t count = 0;
        for (size_t at = text.find(dialog); at != std::string::npos; at = text.find(dialog, at + 1)) ++count;
        return count;
    }

    std::string root_;
    std::string savedWebService_;
    std::string savedEventLog_;
    std::unique_ptr<ServerProcess> servers_;
    std::unique_ptr<AppDelegate> app_;
    std::unique_ptr<nettest::LogCapture> javaOutput_;
};

TEST_P(SocialSignInE2eTest, SignsInPlaysSignsInAgainOnTheNextStartAndLogsOut) {
    const Network& network = GetParam();
    startServers();
    // Set before the scripts start, because they read it to choose the network to sign in with.
    PokerSettings::sharedManager()->setDebugKey("signin", network.kind);
    startScripts();
    LuaBridge::sharedManager()->fireAppReady();

    // An acknowledged action comes last in the chain, after the sign-in, the lobby and the seat,
    // so this one wait covers them all.
    const bool played =
        runFramesUntil([] { return luaNumber("package.loaded['lua.session_flow'].actionsAcknowledged") >= 1; }, 90);
    ASSERT_TRUE(played) << "no action acknowledged; Java side:\n"
                        << javaOutput_->text() << "\nservers:\n"
                        << servers_->log();
    EXPECT_EQ(dialogsShown(network), 1u);
    EXPECT_EQ(PokerServices::sharedManager()->getSocialNetworkType(), network.snType);
    EXPECT_FALSE(stored(network.userKey).empty());
    EXPECT_FALSE(stored(network.tokenKey).empty());
    const std::string player = stored("pref.player_id");
    ASSERT_FALSE(player.empty());
    EXPECT_GE(luaNumber("__seen.GO_LOBBY"), 1);
    bool loginLine = false;
    // One matching record is enough; others in the log do no harm.
    for (const Json::Value& record : eventRecords("login")) loginLine |= record["sn_type"].asString() == network.snType;
    EXPECT_TRUE(loginLine) << "the event log names the network of the sign-in";

    // The next start: new servers on the same state, the stored session, no dialog.
    PokerServices::sharedManager()->explicitDisconnectPokerClient();
    startServers();
    // The scripts are not loaded again for this start, so their flags would still say that the
    // sign-in and the seat had been asked for.
    runLua(
        "package.loaded['lua.session_flow'].signInRequested = false package.loaded['lua.session_flow'].seatRequested = "
        "false package.loaded['lua.session_flow'].seated = false");
    // __seen keeps counting across the restart, so the second sign-in shows as a rise. If GO_LOBBY
    // stood at 1, the wait below ends at 2.
    const int completes = luaNumber("__seen.AUTHENTICATION_COMPLETE");
    const int lobbies = luaNumber("__seen.GO_LOBBY");
    MFNotificationCenter::sharedNotificationCenter()->postNotification("notification.command.autologin");
    app_->nativeDidFinishLaunching();
    LuaBridge::sharedManager()->fireAppReady();
    ASSERT_TRUE(runFramesUntil([&] { return luaNumber("__seen.GO_LOBBY") > lobbies; }, 30))
        << javaOutput_->text() << "\nservers:\n"
        << servers_->log();
    EXPECT_GT(luaNumber("__seen.AUTHENTICATION_COMPLETE"), completes);
    EXPECT_EQ(stored("pref.player_id"), player) << "the network's player keeps its account";
    EXPECT_EQ(dialogsShown(network), 1u) << "the stored session signs in without asking";
    bool autoLine = false;
    for (const Json::Value& record : eventRecords("autologin"))
        autoLine |= record["sn_type"].asString() == network.snType;
    EXPECT_TRUE(autoLine);

    // Logout clears the session's keys and keeps the Yahoo display values.
    engine::UserDefaults* store = engine::UserDefaults::getInstance();
    for (const char* key : {"pref.yahoo_displayName", "pref.yahoo_AvatarUrl", "pref.yahoo_PlayLinkInstall"}) {
        store->setStringForKey(key, std::string("kept ") + key);
    }
    // Read before the logout clears it, because the settings file is searched for this value
    // afterwards.
    const std::string networkToken = stored(network.tokenKey);
    runLua("LuaBridge:logout()");
    // The keys of all three networks are checked, whichever one this case signed in with.
    for (const char* key :
         {"pref.fb_firstname", "pref.player_id", "pref.persist_auth_token", "pref.fb_userid", "pref.fb_auth_token",
          "pref.gp_userid", "pref.gp_auth_token", "pref.yahoo_userid", "pref.yahoo_auth_token"}) {
        EXPECT_EQ(stored(key), "") << key;
    }
    // stored() asks the UserDefaults object, while this reads the file itself to show that the
    // removal reached the disk. The check for content keeps a missing file from passing as one
    // without the token.
    std::ifstream settingsFile(root_ + "/settings.xml");
    const std::string settings((std::istreambuf_iterator<char>(settingsFile)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(settings.empty());
    EXPECT_EQ(settings.find(networkToken), std::string::npos) << "the network's token is gone from the settings file";
    for (const char* key : {"pref.yahoo_displayName", "pref.yahoo_AvatarUrl", "pref.yahoo_PlayLinkInstall"}) {
        EXPECT_EQ(stored(key), std::string("kept ") + key);
    }
    EXPECT_EQ(PokerServices::sharedManager()->getSocialNetworkType(), "Unknown");
}

TEST_P(SocialSignInE2eTest, AForgedTokenIsRefusedAndTheScriptsSeeTheLoginScreen) {
    const Network& network = GetParam();
    startServers();
    startScripts();
    engine::UserDefaults* store = engine::UserDefaults::getInstance();
    // Puts a session in place as if the network had already signed the user in, so the token goes
    // to the web service with no dialog before it.
    store->setStringForKey(network.userKey, "100012345678901");
    store->setStringForKey(network.tokenKey, "forged-token");
    const std::string kind = network.kind;
    // Each network hands over a finished sign-in by its own route: a notification for Facebook, a
    // request from the scripts for Google, and the connect callback, which carries the user id,
    // for Yahoo.
    if (kind == "facebook") {
        MFNotificationCenter::sharedNotificationCenter()->postNotification("notification.facebook.didlogin");
    } else if (kind == "google") {
        runLua("LuaBridge:requestGooglePlusSession()");
    } else {
        YahooGames::onConnect(0, "100012345678901", "Pat", "");
    }
    ASSERT_TRUE(runFramesUntil([] { return luaNumber("__seen.LANDING_NEED_LOGIN") >= 1; }, 20)) << servers_->log();
    // The alert may come some frames after the command, so it gets a wait of its own.
    EXPECT_TRUE(
        runFramesUntil([&] { return javaOutput_->text().find("[alert] err_persist_login_title") != std::string::npos; },
                       5));
    EXPECT_EQ(stored("pref.player_id"), "");
    EXPECT_EQ(stored("pref.persist_auth_token"), "");
    EXPECT_EQ(luaNumber("__seen.GO_LOBBY"), 0);
    // Shows that the server turned the token down. A sign-in that failed for another reason, such
    // as a lost connection, would not leave this line.
    EXPECT_NE(servers_->log().find("sign-in refused: forged token"), std::string::npos) << servers_->log();
}

TEST_P(SocialSignInE2eTest, ADeclinedDialogSignsNobodyIn) {
    const Network& network = GetParam();
    startServers();
    // The answer is static on the Java side and outlives the case. It is set before the scripts
    // start, so that it is in place when the dialog opens.
    callJavaStatic("com/moorfield/tamarack/SocialSignIn", "setAnswer", "(Ljava/lang/String;)V", "decline");
    PokerSettings::sharedManager()->setDebugKey("signin", network.kind);
    startScripts();
    LuaBridge::sharedManager()->fireAppReady();
    const bool failed =
        runFramesUntil([] { return luaValue("package.loaded['lua.session_flow'].signInRequested") == "false"; }, 20);
    // Put back before the first assertion that could leave the test, so that a failure here does
    // not decline the next case's dialog as well.
    callJavaStatic("com/moorfield/tamarack/SocialSignIn", "setAnswer", "(Ljava/lang/String;)V", "");
    ASSERT_TRUE(failed) << javaOutput_->text();
    // Shows that the dialog really came up and was declined, and that the scripts did not ask a
    // second time.
    EXPECT_EQ(dialogsShown(network), 1u);
    EXPECT_EQ(stored("pref.player_id"), "");
    EXPECT_EQ(stored(network.tokenKey), "");
    EXPECT_EQ(luaNumber("__seen.GO_LOBBY"), 0);
    if (std::string(network.kind) == "yahoo") {
        // The record travels to the web service over HTTP, so frames have to run until it arrives.
        EXPECT_TRUE(runFramesUntil([&] { return !eventRecords("yahoo_login").empty(); }, 5));
        EXPECT_EQ(eventRecords("yahoo_login").at(0)["error"].asString(), "cancelled by the player");
    }
}

// gtest allows only letters, digits and underscores in these names. The kind fits that, while the
// title Google+ would not.
INSTANTIATE_TEST_SUITE_P(Networks, SocialSignInE2eTest, ::testing::ValuesIn(kNetworks),
                         [](const ::testing::TestParamInfo<Network>& info) { return std::string(info.param.kind); });

}  // namespace
