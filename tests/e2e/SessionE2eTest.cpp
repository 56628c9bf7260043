// A whole session over loopback: the demo scripts sign in as guest, get a seat and play
// against the local servers, through the real Java HttpManager and SocketTransport.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DeploymentSettings.h"
#include "LuaBridge.h"
#include "engine/core/Director.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefaults.h"
#include "jvm/EmbeddedJvm.h"
#include "net/NetTestSupport.h"
#include "net/PokerServices.h"
#include "servers/LocalServerHarness.h"
#include "support/EngineScripts.h"

namespace {

using localserver::testing::ServerProcess;
using scripttest::luaNumber;
using scripttest::luaState;
using scripttest::luaValue;
using scripttest::runFramesUntil;
using scripttest::runInitScript;
using scripttest::runLua;
using scripttest::useDataDir;

// Runs the demo scripts inside the test process against a separate local server process, advancing
// frames until a Lua value shows that the awaited step has happened. The fixture starts the JVM
// and sets the data directory; a test then chooses the web service address and only after that
// starts the scripts, whose sign-in uses it. A Lua listener counts commands and messages in
// globals, which the tests read back beside the stored settings. For the outage test, a helper
// finds a port with no listener, and the servers start midway.
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // sin_port is still zero from the braces, so bind picks a free port and getsockname reads back
    // which one. If either call fails, port stays 0, which the caller rejects.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        // The port comes in network byte order: 40000 is stored as the bytes 9C 40, which a
        // little-endian machine would read as 16540 without ntohs.
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

class SessionE2eTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on the JVM
    // being up.
    void SetUp() override {
        JNIEnv* env = EmbeddedJvm::start();
        ASSERT_NE(env, nullptr);
        dataDir_ = localserver::testing::tempDir();
        useDataDir(dataDir_);
    }

    // The address is set only once the servers are ready. Until this has run, servers_ is null and
    // its log and ports must not be asked for.
    void startServers() {
        servers_ = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2"});
        ASSERT_TRUE(servers_->ready()) << servers_->readyLine() << servers_->log();
        useWebService(servers_->httpPort());
    }

    static void useWebService(int port) {
        DeploymentSettings::sharedManager()->setWebServiceHost("http://127.0.0.1:" + std::to_string(port));
    }

    // The start-up's script part: the bridge, "lua/init.lua" (which loads the session flow),
    // a listener that keeps every command, then "APP_CONTEXT_READY".
    static void startScripts() {
        runInitScript();
        ASSERT_EQ(luaValue("type(package.loaded['lua.session_flow']) == 'table'"), "true")
            << "lua/session_flow.lua was not loaded";
        // A counter does not exist until its first command, hence the "or 0"; two GO_LOBBY
        // commands leave __seen.GO_LOBBY at 2. POKER_MESSAGE is counted a second time under the
        // message's name.
        runLua(
            "__seen = {} __messages = {} "
            "App.addListener(function(command, data) "
            "  __seen[command] = (__seen[command] or 0) + 1 "
            "  if command == 'POKER_MESSAGE' then __messages[data.name] = (__messages[data.name] or 0) + 1 end "
            "end)");
        // Comes last, because commands sent before the listener is in place would not be counted.
        LuaBridge::sharedManager()->fireAppReady();
    }

    // A missing key reads as an empty string, so the tests' empty() checks treat absent and
    // cleared settings alike.
    static std::string stored(const char* key) { return engine::UserDefaults::getInstance()->getStringForKey(key, ""); }

    std::string dataDir_;
    std::unique_ptr<ServerProcess> servers_;
};

TEST_F(SessionE2eTest, ScriptsSignInGetASeatAndPlayAgainstTheLocalServers) {
    startServers();
    startScripts();

    // An acknowledged action needs sign-in, seat and game connection first, so this one wait
    // covers the steps checked below. EXPECT lets those checks run after a timeout too and show
    // how far the session got.
    const bool played =
        runFramesUntil([] { return luaNumber("package.loaded['lua.session_flow'].actionsAcknowledged") >= 1; }, 60);
    EXPECT_TRUE(played) << "no action of the player was acknowledged; server log:\n" << servers_->log();

    EXPECT_GE(luaNumber("__seen.AUTHENTICATION_START"), 1);
    EXPECT_GE(luaNumber("__seen.AUTHENTICATION_COMPLETE"), 1);
    EXPECT_GE(luaNumber("__seen.GO_LOBBY"), 1);
    EXPECT_GE(luaNumber("__seen.SOCKET_CONNECTED"), 1);
    EXPECT_GE(luaNumber("__messages.pb_table_state"), 1);
    EXPECT_GE(luaNumber("__messages.pb_sc_response"), 1);
    EXPECT_TRUE(luaValue("package.loaded['lua.session_flow'].seated") == "true");

    // The session and the table are in the stored settings.
    EXPECT_FALSE(stored("pref.player_id").empty());
    EXPECT_FALSE(stored("pref.persist_auth_token").empty());
    EXPECT_FALSE(stored("pref.last_table_id").empty());
    EXPECT_EQ(stored("pref.last_table_id"), PokerServices::sharedManager()->getTableID());
    EXPECT_EQ(engine::UserDefaults::getInstance()->getIntegerForKey("state.current_gameport", 0), servers_->gamePort());

    // The event log reached the collector named in the sign-in answer, with the player's id.
    EXPECT_EQ(stored("state.clog_url").rfind("http://127.0.0.1:" + std::to_string(servers_->httpPort()) + "/", 0), 0u)
        << stored("state.clog_url");
    const auto records = localserver::testing::get(servers_->httpPort(), "/clog/");
    ASSERT_EQ(records.status, 200);
    bool completeLine = false;
    for (const Json::Value& record : records.body["records"]) {
        // All three fields have to match in the same record; a success logged for another player
        // does not count.
        if (record["action"].asString() == "session_request_complete" && record["result"].asString() == "success" &&
            record["uid"].asString() == stored("pref.player_id")) {
            completeLine = true;
        }
    }
    EXPECT_TRUE(completeLine) << records.body.toStyledString();
}

TEST_F(SessionE2eTest, ASeatRequestWithAWrongTokenIsRefused) {
    startServers();
    startScripts();
    // Waits for the seat first, so that the sign-in has already stored its token and the wrong one
    // written next is what the request finds.
    ASSERT_TRUE(runFramesUntil([] { return luaValue("package.loaded['lua.session_flow'].seated") == "true"; }, 30))
        << servers_->log();

    engine::UserDefaults::getInstance()->setStringForKey("pref.persist_auth_token", "not-the-issued-token");
    // The callback appends to a table, so the wait can see the answer arrive by its length.
    runLua("__answers = {} LuaBridge:requestPlayNow('', function(text) table.insert(__answers, text) end)");
    ASSERT_TRUE(runFramesUntil([] { return luaNumber("#__answers") == 1; }, 10));
    const std::string answer = luaValue("__answers[1]");
    EXPECT_EQ(answer.find("\"result\":\"success\""), std::string::npos) << answer;
    EXPECT_EQ(luaValue("cjson.decode(__answers[1]).result"), "err") << answer;
}

TEST_F(SessionE2eTest, AWebServiceThatIsDownGivesTheErrorAnswerAndTheNextStartWorks) {
    // A loopback port nobody listens on: bound to find a free one, then closed again.
    const int deadPort = freeLoopbackPort();
    ASSERT_GT(deadPort, 0);
    useWebService(deadPort);
    engine::UserDefaults* store = engine::UserDefaults::getInstance();
    // Gives the failed sign-in an id and a token to clear; without them the empty checks further
    // down would prove nothing.
    store->setStringForKey("pref.player_id", "77");
    store->setStringForKey("pref.persist_auth_token", "stale");
    startScripts();

    // Capturing starts before the request so that the alert's lines cannot be missed.
    nettest::LogCapture javaOutput(STDOUT_FILENO);
    runLua("__answers = {} LuaBridge:requestPersistSession(function(text) table.insert(__answers, text) end)");
    ASSERT_TRUE(runFramesUntil([] { return luaNumber("#__answers") == 1; }, 20));
    // The Java side shows the failure alert (on the desktop, as lines on standard output).
    EXPECT_TRUE(
        runFramesUntil([&] { return javaOutput.text().find("[alert] err_persist_login_title") != std::string::npos; },
                       5))
        << javaOutput.text();
    // Compares the raw text, so key order and the closing newline are part of what is expected.
    EXPECT_EQ(luaValue("__answers[1]"), "{\"err_code\":-3,\"result\":\"err\",\"status_code\":0}\n");
    EXPECT_GE(luaNumber("__seen.LANDING_NEED_LOGIN"), 1);
    EXPECT_TRUE(stored("pref.player_id").empty()) << "a failed sign-in logs out";
    EXPECT_TRUE(stored("pref.persist_auth_token").empty());

    // The service is back: a sign-in now succeeds.
    startServers();
    // startServers has already replaced the dead port's address. The scripts are not restarted, so
    // the flow's signInRequested flag is reset by hand before the guest sign-in.
    runLua("package.loaded['lua.session_flow'].signInRequested = false LuaBridge:requestGuestSession()");
    ASSERT_TRUE(runFramesUntil([] { return luaNumber("__seen.GO_LOBBY") >= 1; }, 20)) << servers_->log();
    // The token was empty after the failure, so a value here comes from the new sign-in.
    EXPECT_FALSE(stored("pref.persist_auth_token").empty());
}

}  // namespace
