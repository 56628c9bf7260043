// A session on a bad network, played headless by the demo against the local servers: refused
// actions, a seat request that fails at first, and an outage longer than the socket's own
// reconnecting. The host runs on its own thread while the test switches the faults.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "servers/LocalServerHarness.h"
#include "support/DesktopHostProcess.h"

namespace {

using hosttest::HostRun;
using hosttest::runDesktopHost;
using localserver::testing::ServerProcess;

// A file that is missing or can't be opened gives an empty string, so a log the host has not
// created yet reads as one with no lines.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits (bounded) until the host's output holds the line.
bool waitForLine(const std::string& outputFile, const std::string& line, std::chrono::seconds limit) {
    // The whole file is read again every 100 ms from its start, so a line written before the call
    // counts too, and one caught half written is found on a later pass. The match is a plain
    // substring, not a pattern.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (fileText(outputFile).find(line) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Running out of time is reported by the result and not by an assertion, so a caller with a
    // host thread running can still reach its join.
    return false;
}

// Counts the matches that do not overlap: the distance from the first match to the
// default-constructed iterator, which stands for the end. No match gives 0.
int count(const std::string& text, const std::regex& pattern) {
    return static_cast<int>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

// The frame count bounds the session, as the host exits by itself after its last frame: at 60
// frames a second, 1200 frames are about 20 s.
std::vector<std::string> hostArgs(const std::string& dir, int httpPort, int frames) {
    return {"--data-dir", dir + "/data",         "--web-service", "http://127.0.0.1:" + std::to_string(httpPort),
            "--frames",   std::to_string(frames)};
}

TEST(NetworkFaultsE2eTest, RefusedActionsGiveTheTurnBackAndThePlayerActsWithinIt) {
    ServerProcess servers({"--think-ms", "50", "--hand-pause-ms", "200", "--bots", "2", "--reject-actions", "3"});
    ASSERT_TRUE(servers.ready()) << servers.log();
    const std::string dir = localserver::testing::tempDir();
    const HostRun run = runDesktopHost({}, hostArgs(dir, servers.httpPort(), 1200), dir + "/host.log",
                                       std::chrono::seconds(120));
    ASSERT_EQ(run.status, 0) << run.output;
    // Exactly the 3 refusals asked for with --reject-actions must appear; a fourth, or one
    // missing, fails the test.
    EXPECT_EQ(count(run.output, std::regex("turn_actions: action refused by the server: rejected by the test switch")),
              3)
        << run.output;
    EXPECT_TRUE(
        std::regex_search(run.output, std::regex("action refused \\(rejected by the test switch\\): the turn is "
                                                 "the player's again")));
    // Refusals alone are not enough: the server must also have accepted an action from a player,
    // and must not have had to act for a connected one.
    const std::string serverLog = servers.log();
    EXPECT_TRUE(std::regex_search(serverLog, std::regex("game: player \\d+ acted: action"))) << serverLog;
    EXPECT_EQ(serverLog.find("acted for connected player"), std::string::npos)
        << "no turn ran out while the player could act:\n"
        << serverLog;
}

TEST(NetworkFaultsE2eTest, AFailedQuickSeatIsAskedForAgainAndSeatsThePlayer) {
    ServerProcess servers({"--think-ms", "50", "--hand-pause-ms", "200", "--bots", "2"});
    ASSERT_TRUE(servers.ready()) << servers.log();
    // Set before the host starts, so that its first seat request already meets the 500. An ASSERT
    // is still possible here because no thread is running yet.
    ASSERT_TRUE(servers.setSwitches("seat_status=500"));
    const std::string dir = localserver::testing::tempDir();
    const std::string output = dir + "/host.log";
    // Written by the host thread and read only after the join; until then the test follows the
    // session through the log file.
    HostRun run;
    std::thread host(
        [&] { run = runDesktopHost({}, hostArgs(dir, servers.httpPort(), 1500), output, std::chrono::seconds(150)); });
    // From here to the join the results are only stored. A failing ASSERT would return from the
    // test and destroy a joinable std::thread, which terminates the process.
    const bool failed = waitForLine(output, "session_flow: asking for a seat again in 2 s", std::chrono::seconds(60));
    // Done even when the wait failed, so the host still gets its chance to be seated.
    servers.setSwitches("seat_status=200");
    const bool seated = waitForLine(output, "session_flow: seat answer: table=", std::chrono::seconds(90));
    host.join();
    EXPECT_TRUE(failed) << run.output;
    EXPECT_TRUE(seated) << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex("connection_notice: seat shown: Finding you a seat / No seat: "
                                                         "the server answered 500")))
        << run.output;
    EXPECT_NE(run.output.find("connection_notice: seat hidden"), std::string::npos) << run.output;
}

// The socket is told to give up after one try, so an outage of a few seconds outlasts it.
TEST(NetworkFaultsE2eTest, AnOutageLongerThanTheSocketsRetriesEndsBackAtTheTable) {
    const std::string dir = localserver::testing::tempDir();
    const std::string state = dir + "/servers";
    // Held by pointer so that a second server process can take the place of the first in the
    // middle of the test.
    auto servers = std::make_unique<ServerProcess>(std::vector<std::string>{"--think-ms", "50", "--hand-pause-ms",
                                                                            "200", "--bots", "2"},
                                                   state);
    ASSERT_TRUE(servers->ready()) << servers->log();
    // Read while the first process is up: the host gets its web service address once, at its
    // start, so the restarted servers must listen on the same ports.
    const std::vector<std::string> ports = {"--http-port", std::to_string(servers->httpPort()),
                                            "--game-port", std::to_string(servers->gamePort()),
                                            "--tls-port",  std::to_string(servers->tlsPort())};
    const std::string output = dir + "/host.log";
    HostRun run;
    // The port is copied on the test's thread before the host thread starts, so that thread never
    // touches `servers`, which is replaced below while it runs.
    std::thread host([&, http = servers->httpPort()] {
        // The host's limit of 200 s leaves room for the three waits below, 60 + 30 + 90 = 180 s at
        // most.
        run = runDesktopHost({"-Dtamarack.socket.reconnectAttempts=1", "-Dtamarack.socket.reconnectDelayMs=200"},
                             hostArgs(dir, http, 3000), output, std::chrono::seconds(200));
    });
    // The outage begins only once a table state has arrived, so it interrupts a session already at
    // the table.
    const bool playing = waitForLine(output, "POKER_MESSAGE pb_table_state", std::chrono::seconds(60));
    servers->stop();
    // The servers stay down until the table's own reconnecting has announced a try; starting them
    // sooner could let the socket recover by itself.
    const bool reconnecting = waitForLine(output, "table_reconnect: next try in 2 s", std::chrono::seconds(30));
    std::vector<std::string> args = {"--think-ms", "50", "--hand-pause-ms", "200", "--bots", "2"};
    args.insert(args.end(), ports.begin(), ports.end());
    // The new process is constructed before the assignment destroys the old object, so the ports
    // must already be free: that is why stop() comes first.
    servers = std::make_unique<ServerProcess>(args, state);
    const bool restarted = servers->ready();
    const bool back = waitForLine(output, "table_reconnect: back at table", std::chrono::seconds(90));
    host.join();
    EXPECT_TRUE(playing) << run.output;
    EXPECT_TRUE(reconnecting) << run.output;
    EXPECT_TRUE(restarted) << servers->log();
    EXPECT_TRUE(back) << run.output;
    EXPECT_NE(run.output.find("connection_notice: reconnecting shown: Reconnecting..."), std::string::npos);
    EXPECT_NE(run.output.find("SocketTransport gave up reconnecting"), std::string::npos) << run.output;
    // Table states from before the outage are in the same log, so the search starts at the rejoin.
    // Without that line it starts at 0 and may match an old state; the check of `back` is what
    // reports the missing rejoin.
    const std::size_t backAt = run.output.find("table_reconnect: back at table");
    EXPECT_NE(run.output.find("POKER_MESSAGE pb_table_state", backAt == std::string::npos ? 0 : backAt),
              std::string::npos)
        << "table states come again after the rejoin";
}

}  // namespace
