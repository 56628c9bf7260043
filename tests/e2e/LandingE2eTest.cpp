// The demo game's way in and out, as a player meets it in the desktop host against the local
// servers: the landing waits for a tap on a sign-in, the connection's troubles show as banners,
// the back key leaves the table, and an app sent to the background rejoins its table when it
// comes back.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "servers/LocalServerHarness.h"
#include "support/DesktopHostProcess.h"

namespace {

using localserver::testing::ServerProcess;

// Event pixels of the 1136 x 640 window, origin top-left: the landing's "Play as guest" button
// is in the middle at y 300, its "Facebook" button below it on the left.
const char* const kBackOnTheLandingThenFacebookDeclinedThenGuest = R"(# asks whether to leave the app: "Stay"
60 back
80 touch_began 0 298 410
82 touch_ended 0 298 410
# after the declined dialog, the buttons are back
200 touch_began 0 568 300
202 touch_ended 0 568 300
)";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Where `part` first occurs in text; npos when it does not.
std::size_t at(const std::string& text, const std::string& part) {
    return text.find(part);
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + part.size())) ++n;
    return n;
}

class LandingE2eTest : public ::testing::Test {
protected:
    void SetUp() override { workDir_ = localserver::testing::tempDir(); }

    // The host's run to its last frame, started now; its exit code is the future's value.
    std::future<int> startHost(const ServerProcess& servers, int frames, const std::string& events,
                               std::vector<std::string> extraArgs = {}) {
        const std::string eventFile = workDir_ + "/events.txt";
        std::ofstream(eventFile) << events;
        outputFile_ = workDir_ + "/host.log";
        std::vector<std::string> args = {"--data-dir", workDir_ + "/data", "--web-service", servers.webServiceUrl(),
                                         "--size",     "1136x640",         "--frames",      std::to_string(frames),
                                         "--events",   eventFile};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        const std::vector<std::string> jvm = {"-Dtamarack.truststore=" + servers.certFile(),
                                              "-Dtamarack.socket.reconnectDelayMs=100"};
        const std::string output = outputFile_;
        return std::async(std::launch::async, [jvm, args, output] {
            return hosttest::runDesktopHost(jvm, args, output, std::chrono::seconds(120)).status;
        });
    }

    bool runHost(const ServerProcess& servers, int frames, const std::string& events,
                 std::vector<std::string> extraArgs = {}) {
        return startHost(servers, frames, events, std::move(extraArgs)).get() == 0;
    }

    std::string output() const { return localserver::testing::readText(outputFile_); }

    std::string workDir_;
    std::string outputFile_;
};

// The game connection of the one player who is not a bot, once it has joined its table.
bool playerJoined(const ServerProcess& servers) {
    const Json::Value status = servers.status();
    for (const Json::Value& connection : status["connections"]) {
        if (connection["joined"].asBool()) return true;
    }
    return false;
}

TEST_F(LandingE2eTest, WithoutAutoplayTheLandingWaitsForATapAndAFailedSignInShowsItsReason) {
    ServerProcess servers({"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2"});
    ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
    ASSERT_TRUE(runHost(servers, 480, kBackOnTheLandingThenFacebookDeclinedThenGuest,
                        {"--debug-key", "autoplay=off", "--sign-in-answer", "decline"}))
        << output();
    const std::string out = output();

    ASSERT_TRUE(contains(out, "landing: shown")) << out;
    EXPECT_TRUE(contains(out, "session_flow: no stored session: waiting for the player to choose a sign-in"));
    EXPECT_TRUE(contains(out, "back key: asking whether to leave the app")) << out;
    EXPECT_TRUE(contains(out, "back key: the player stays")) << "the dialog's first button\n" << out;
    // Nobody signed in before the taps.
    const std::size_t facebookTap = at(out, "landing: Facebook tapped");
    ASSERT_NE(facebookTap, std::string::npos) << out;
    EXPECT_GT(at(out, "AUTHENTICATION_START"), facebookTap);
    EXPECT_TRUE(contains(out, "session_flow: facebook sign-in (chosen by the player)"));
    // The declined dialog: its reason on the status line, and the landing stays.
    const std::size_t failed = at(out, "landing: status: Facebook sign-in did not go through");
    ASSERT_NE(failed, std::string::npos) << out;
    const std::size_t guestTap = at(out, "landing: Play as guest tapped");
    ASSERT_NE(guestTap, std::string::npos) << "the buttons were not back after the failure\n" << out;
    EXPECT_LT(failed, guestTap);
    EXPECT_LT(at(out, "landing: hidden"), std::string::npos);
    EXPECT_GT(at(out, "landing: hidden"), guestTap) << "the landing went before the player was signed in";

    // The guest's sign-in reached a table.
    EXPECT_TRUE(contains(out, "session_flow: guest sign-in (chosen by the player)"));
    EXPECT_TRUE(contains(servers.log(), "seated at table")) << servers.log();
    EXPECT_TRUE(contains(out, "session_flow: seat answer: table=")) << out;
    EXPECT_TRUE(contains(out, "POKER_MESSAGE pb_table_state"));
}

TEST_F(LandingE2eTest, ASlowConnectionKeepsItsBannerUntilItIsFastAgain) {
    // Every pong comes 5 s late: the client finds its ping overdue, then hears the pong.
    ServerProcess servers({"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2", "--pong-delay-ms", "5000"});
    ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
    ASSERT_TRUE(runHost(servers, 720, "")) << output();
    const std::string out = output();

    const std::size_t slow = at(out, "banners: slow banner queued: Slow connection...");
    ASSERT_NE(slow, std::string::npos) << out;
    EXPECT_GT(slow, at(out, "Lua command received: SOCKET_SPEED_SLOW"));
    const std::size_t hidden = at(out, "banners: slow banner hidden");
    ASSERT_NE(hidden, std::string::npos) << out;
    EXPECT_GT(hidden, at(out, "Lua command received: SOCKET_SPEED_OK"));
    EXPECT_LT(slow, hidden);
    EXPECT_FALSE(contains(out, "reconnected banner queued")) << "a slow connection is no reconnect";
}

TEST_F(LandingE2eTest, AConnectionTheServerClosesComesBackWithAReconnectedBanner) {
    ServerProcess servers({"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2"});
    ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
    std::future<int> host = startHost(servers, 720, "");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!playerJoined(servers) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(playerJoined(servers)) << servers.log();
    EXPECT_EQ(servers.closeConnections(), 1);
    ASSERT_EQ(host.get(), 0) << output();
    const std::string out = output();

    EXPECT_EQ(count(out, "Lua command received: SOCKET_CONNECTED"), 2u) << out;
    const std::size_t reconnected = at(out, "connection_banner: reconnected to table ");
    ASSERT_NE(reconnected, std::string::npos) << out;
    EXPECT_TRUE(contains(out, "banners: reconnected banner queued: Reconnected")) << out;
    EXPECT_EQ(count(out, "connection_banner: reconnected to table "), 1u);
    // The table goes on after it.
    EXPECT_NE(out.find("POKER_MESSAGE pb_table_state", reconnected), std::string::npos);
}

// The back key at the table, then in the lobby it opened, with no table behind it.
const char* const kBackTwice = R"(400 back
460 back
)";

TEST_F(LandingE2eTest, TheBackKeyLeavesTheTableOpensTheLobbyAndThenAsksBeforeLeavingTheApp) {
    ServerProcess servers({"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2"});
    ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
    ASSERT_TRUE(runHost(servers, 520, kBackTwice)) << output();
    const std::string out = output();

    const std::size_t left = at(out, "back key: left table 1");
    ASSERT_NE(left, std::string::npos) << out;
    EXPECT_GT(left, at(out, "session_flow: seat answer: table=1")) << "left before being seated";
    EXPECT_NE(out.find("lobby: shown with 36 tables", left), std::string::npos) << out;
    const std::size_t asked = at(out, "back key: asking whether to leave the app");
    ASSERT_NE(asked, std::string::npos) << out;
    EXPECT_GT(asked, left);
    EXPECT_EQ(out.find("lobby: hidden", left), std::string::npos) << "the lobby stays: there is no table to go back to";
    // No table state reaches the player after leaving, and the server saw the connection go.
    EXPECT_EQ(out.find("POKER_MESSAGE pb_table_state", left), std::string::npos) << out.substr(left);
    EXPECT_TRUE(contains(servers.log(), "closed by the peer")) << servers.log();
    EXPECT_FALSE(contains(out, "reconnected banner queued"));
    const Json::Value status = servers.status();
    EXPECT_EQ(status["connections"].size(), 0u) << status.toStyledString();
}

const char* const kPauseAndResume = R"(360 pause
420 resume
)";

TEST_F(LandingE2eTest, AfterAPauseThePlayerRejoinsTheTableAndIsWelcomedBack) {
    ServerProcess servers({"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2"});
    ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
    ASSERT_TRUE(runHost(servers, 600, kPauseAndResume)) << output();
    const std::string out = output();

    const std::size_t paused = at(out, "pause_resume: paused at table 1");
    ASSERT_NE(paused, std::string::npos) << out;
    const std::size_t resumed = at(out, "pause_resume: resumed: rejoining table 1");
    ASSERT_NE(resumed, std::string::npos) << out;
    EXPECT_LT(paused, resumed);
    EXPECT_NE(out.find("banners: welcome_back banner queued: Welcome back", resumed), std::string::npos) << out;
    EXPECT_NE(out.find("POKER_MESSAGE pb_table_state", resumed), std::string::npos) << "no table after the resume";
    EXPECT_FALSE(contains(out, "reconnected banner queued")) << "a rejoin after a pause is welcomed, not reported";
    EXPECT_EQ(count(servers.log(), "joined table 1"), 2u) << servers.log();
}

}  // namespace
