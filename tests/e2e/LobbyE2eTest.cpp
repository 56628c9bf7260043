// The desktop host as a player meets it: the real JVM host process with the demo scripts,
// against the local servers, driven by a scripted event file. The player opens the lobby from
// the table screen, which lists the web service's tables; swipes it to its second page and
// taps a table there; the seat request for that table reaches the web service, the swipe,
// which began on a table of the first page, pressed nothing, and the lobby closes once the
// player is seated. Opened again, it lists the tables again, its strip of stakes narrows the
// pages to one stake, and its "Table" button closes it. A player who leaves a table with the
// "Leave" button gives the seat up: the lobby that opens counts one player fewer there, and
// coming back to that table is a new seat with a new buy-in.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "servers/LocalServerHarness.h"
#include "support/DesktopHostProcess.h"

namespace {

using localserver::testing::ServerProcess;

// Frame pixels of the 1136 x 640 window, origin top-left. The table screen's "Lobby" button
// is in the bottom-left corner; the lobby's first table row is at y 220 and its second at 340,
// its columns at x 175, 437, 699 and 961.
const char* const kSwipeAndTap = R"(# open the lobby from the table screen
380 touch_began 0 87 600
382 touch_ended 0 87 600
# swipe left from "Table 8" (page 1, row 2, column 4) once the tables are there
470 touch_began 0 1000 340
472 touch_moved 0 960 340
474 touch_moved 0 900 340
476 touch_moved 0 800 340
478 touch_moved 0 650 340
480 touch_moved 0 500 340
482 touch_ended 0 500 340
# tap "Table 13", the first table of page 2, once the page has settled
530 touch_began 0 175 220
532 touch_ended 0 175 220
# open the lobby again, narrow it to the stakes 5/10 (third on the strip), then close it with
# its "Table" button where the "Lobby" button was
640 touch_began 0 87 600
642 touch_ended 0 87 600
700 touch_began 0 465 105
702 touch_ended 0 465 105
730 touch_began 0 87 600
732 touch_ended 0 87 600
)";

// The web service fails the list at first: the lobby says so, under it the "Retry" button.
const char* const kOpenAndRetry = R"(# open the lobby from the table screen
380 touch_began 0 87 600
382 touch_ended 0 87 600
# "Retry", once the service answers again
480 touch_began 0 568 390
482 touch_ended 0 568 390
)";

// Table 1 (the quick seat) from the lobby, back to it, then "Leave" beside the "Lobby" button;
// in the lobby that opens, "Table 1", the first table of page 1.
const char* const kLeaveAndComeBack = R"(# the lobby marks the table, then its "Table" button leads back
380 touch_began 0 87 600
382 touch_ended 0 87 600
440 touch_began 0 87 600
442 touch_ended 0 87 600
# leave
480 touch_began 0 249 600
482 touch_ended 0 249 600
# back to table 1
620 touch_began 0 175 220
622 touch_ended 0 175 220
)";

class LobbyE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        workDir_ = localserver::testing::tempDir();
        outputFile_ = workDir_ + "/host.log";
    }

    // Runs the host to its last frame; false when it did not exit by itself in time.
    bool runHost(const std::string& webService, const std::string& certFile, int frames, const char* script) {
        const std::string events = workDir_ + "/events.txt";
        std::ofstream(events) << script;
        const hosttest::HostRun run = hosttest::runDesktopHost({"-Dtamarack.truststore=" + certFile},
                                                               {"--data-dir", workDir_ + "/data", "--web-service",
                                                                webService, "--size", "1136x640", "--frames",
                                                                std::to_string(frames), "--events", events},
                                                               outputFile_, std::chrono::seconds(120));
        return run.status == 0;
    }

    std::string output() const { return localserver::testing::readText(outputFile_); }

    std::string workDir_;
    std::string outputFile_;
};

TEST_F(LobbyE2eTest, ASwipeToTheSecondPageAndATapTakeASeatAtThatTable) {
    ServerProcess servers({"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2"});
    ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
    ASSERT_TRUE(runHost(servers.webServiceUrl(), servers.certFile(), 770, kSwipeAndTap)) << output();
    const std::string out = output();
    const size_t loading = out.find("lobby: status: Loading tables...");
    const size_t shown = out.find("lobby: shown with 36 tables on 3 pages");
    ASSERT_NE(shown, std::string::npos) << out;
    EXPECT_LT(loading, shown) << "the lobby says it is loading until the tables arrive";
    EXPECT_NE(out.find("lobby_tables: 36 tables received"), std::string::npos);
    EXPECT_NE(out.find("lobby: table 13 chosen"), std::string::npos) << out;
    EXPECT_NE(out.find("session_flow: requesting a seat at table 13"), std::string::npos);
    EXPECT_EQ(out.find("lobby: table 8 chosen"), std::string::npos) << "the swipe pressed the table it began on";
    EXPECT_NE(servers.log().find("seated at table 13"), std::string::npos) << servers.log();
    // The game connection goes with the player: the quick seat's table is left, the new one joined.
    const size_t left = out.find("session_flow: left table 1 for table 13");
    EXPECT_NE(left, std::string::npos) << out;
    EXPECT_NE(servers.log().find("joined table 13 at seat"), std::string::npos) << servers.log();
    EXPECT_NE(out.find("table: shown", left), std::string::npos) << "the chosen table is drawn";
    EXPECT_NE(out.find("session_flow: seat answer: table=13"), std::string::npos);
    const size_t hidden = out.find("lobby: hidden");
    ASSERT_NE(hidden, std::string::npos) << out;
    EXPECT_NE(out.find("lobby: shown with 36 tables on 3 pages", hidden), std::string::npos) << "opened again";
    EXPECT_NE(out.find("lobby: stakes 5/10 chosen"), std::string::npos) << out;
    EXPECT_NE(out.find("lobby: shown with 4 tables on 1 pages"), std::string::npos) << "tables 3, 13, 23 and 33";
    EXPECT_NE(out.find("lobby: closed by the player"), std::string::npos) << out;
    EXPECT_EQ(out.find("lobby: status: The lobby"), std::string::npos) << "no failure was shown";
}

TEST_F(LobbyE2eTest, AListThatFailsIsSaidWithARetryThatShowsTheTablesOnceTheServiceAnswers) {
    ServerProcess servers({"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2"});
    ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
    ASSERT_TRUE(servers.setSwitches("lobby_status=503"));
    const std::string failure = "lobby: status: The lobby is not available (HTTP 503).";
    std::thread serviceComesBack([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (output().find(failure) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        servers.setSwitches("lobby_status=200");
    });
    const bool ran = runHost(servers.webServiceUrl(), servers.certFile(), 560, kOpenAndRetry);
    serviceComesBack.join();
    ASSERT_TRUE(ran) << output();
    const std::string out = output();
    const size_t failed = out.find(failure);
    ASSERT_NE(failed, std::string::npos) << out;
    const size_t retried = out.find("lobby: retry tapped", failed);
    ASSERT_NE(retried, std::string::npos) << "the retry button was under the message\n" << out;
    EXPECT_NE(out.find("lobby: shown with 36 tables on 3 pages", retried), std::string::npos) << out;
    EXPECT_EQ(out.find("lobby: shown with"), out.find("lobby: shown with", retried)) << "no tables before the retry";
}

// Watches the server while the host plays: whether the player's seat at table 1 was ever given
// up after they first sat there, and the table's buy-ins and cash-outs when it last looked.
class SeatWatch {
public:
    explicit SeatWatch(ServerProcess& servers) : thread_([this, &servers] { watch(servers); }) {}
    ~SeatWatch() { stop(); }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool seatGivenUp() const { return seatGivenUp_; }
    bool seatedAgain() const { return seatedAgain_; }
    long cashedOut() const { return cashedOut_; }

private:
    void watch(ServerProcess& servers) {
        bool seated = false;
        while (!stop_) {
            const Json::Value status = servers.status();
            for (const Json::Value& connection : status["connections"]) {
                if (player_ == 0 && connection["table_id"].asUInt64() == 1)
                    player_ = connection["player_id"].asUInt64();
            }
            for (const Json::Value& table : status["tables"]) {
                if (table["table_id"].asUInt64() != 1 || player_ == 0) continue;
                bool present = false;
                for (const Json::Value& player : table["players"])
                    present = present || player["id"].asUInt64() == player_;
                if (present && !seated && seatGivenUp_) seatedAgain_ = true;
                if (!present && seated) seatGivenUp_ = true;
                seated = present;
                cashedOut_ = static_cast<long>(table["chips_cashed_out"].asUInt64());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<bool> seatGivenUp_{false};
    std::atomic<bool> seatedAgain_{false};
    std::atomic<long> cashedOut_{0};
    std::uint64_t player_ = 0;
    std::thread thread_;
};

TEST_F(LobbyE2eTest, LeavingGivesTheSeatUpTheLobbyCountsItAndComingBackIsANewBuyIn) {
    ServerProcess servers({"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2"});
    ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
    SeatWatch watch(servers);
    const bool ran = runHost(servers.webServiceUrl(), servers.certFile(), 760, kLeaveAndComeBack);
    watch.stop();
    ASSERT_TRUE(ran) << output();
    const std::string out = output();

    // Seated, the lobby marks the table and leads back to it.
    const size_t marked = out.find("lobby: table 1 marked: you sit here");
    ASSERT_NE(marked, std::string::npos) << out;
    EXPECT_NE(out.find("lobby_flow: table 1 has 3/9 seated"), std::string::npos) << out;
    EXPECT_NE(out.find("lobby: closed by the player", marked), std::string::npos) << out;

    // "Leave": the stand-up is answered before the connection closes, then the lobby opens.
    const size_t standUp = out.find("session_flow: standing up from table 1");
    ASSERT_NE(standUp, std::string::npos) << out;
    const size_t left = out.find("lobby_flow: left table 1", standUp);
    ASSERT_NE(left, std::string::npos) << out;
    EXPECT_NE(out.find("session_flow: stand-up answered: code=", standUp), std::string::npos) << out;
    EXPECT_NE(out.find("lobby: no table to go back to", standUp), std::string::npos) << out;
    const size_t counted = out.find("lobby_flow: table 1 has 2/9 seated", left);
    EXPECT_NE(counted, std::string::npos) << "the table left shows one player fewer\n" << out.substr(left);
    EXPECT_EQ(out.find("lobby: table 1 marked", left), std::string::npos) << "no mark on a table left";
    EXPECT_NE(servers.log().find("acted: action 4096"), std::string::npos) << servers.log();

    // Back to table 1: a new seat, no longer the one given up.
    const size_t chosen = out.find("lobby: table 1 chosen", left);
    ASSERT_NE(chosen, std::string::npos) << out;
    EXPECT_NE(out.find("session_flow: seat answer: table=1", chosen), std::string::npos) << out;
    EXPECT_NE(out.find("lobby: hidden", chosen), std::string::npos) << out;
    EXPECT_TRUE(watch.seatGivenUp()) << "the server kept the seat of a player who left\n" << servers.log();
    EXPECT_TRUE(watch.seatedAgain()) << servers.log();
    EXPECT_GT(watch.cashedOut(), 0) << "the chips of the seat given up were cashed out";
}

}  // namespace
