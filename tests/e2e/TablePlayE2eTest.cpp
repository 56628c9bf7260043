// The table's controls beside the action bar as a person plays them: the desktop host with the
// auto-player off against the local servers, scripted taps, and what the game server logged.
// A pre-action ticked while the bots act is played by the server; a player whose time ran out
// twice sits out and comes back with "I'm back"; a player who lost every chip rebuys.
// The servers run on the clock while the taps come at frame numbers, and a loaded machine
// draws fewer frames a second: so taps repeat at a steady rhythm through the run (one that
// finds nothing under it does nothing), and a situation the test needs is made to come.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "servers/LocalServerHarness.h"
#include "support/DesktopHostProcess.h"

namespace {

using hosttest::HostRun;
using hosttest::runDesktopHost;
using localserver::testing::ServerProcess;

constexpr int kHostSeconds = 150;

// Frame pixels of the default 1136 x 640 window, origin top left.
struct Spot {
    int x, y;
};
constexpr Spot kGuest{568, 300};       // the landing's "Play as guest"
constexpr Spot kCheckFold{477, 548};   // the first pre-action box, in the row of the bar's slider
constexpr Spot kFoldButton{477, 600};  // the bar's Fold
constexpr Spot kCallButton{670, 600};  // the bar's check or call
constexpr Spot kSitOut{87, 539};       // "Sit out" / "I'm back", above the Lobby button
constexpr Spot kRebuy{473, 322};       // the rebuy offer's "Rebuy", left of the felt's middle
constexpr int kGuestFrame = 80;
constexpr int kPreActionFrames = 1800;
constexpr int kBoxTapFrames = 40;  // a multiple of 8, the rhythm of the fold taps
constexpr int kRebuyFrames = 1500;

struct Events {
    std::ostringstream text;
    void tap(int frame, Spot spot, const char* why) {
        text << "# " << why << "\n"
             << frame << " touch_began 1 " << spot.x << " " << spot.y << "\n"
             << frame + 1 << " touch_ended 1 " << spot.x << " " << spot.y << "\n";
    }
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Where a line first appears in the text at or after `from`; npos when it does not.
size_t after(const std::string& text, const std::string& line, size_t from) {
    return from == std::string::npos ? std::string::npos : text.find(line, from);
}

struct Table {
    ServerProcess servers;
    std::string dir = localserver::testing::tempDir();

    explicit Table(const std::vector<std::string>& options) : servers(options) {}

    std::vector<std::string> hostArgs(const Events& events, int frames) const {
        const std::string file = dir + "/events.txt";
        std::ofstream(file) << events.text.str();
        return {"--data-dir",    dir + "/data",
                "--web-service", "http://127.0.0.1:" + std::to_string(servers.httpPort()),
                "--frames",      std::to_string(frames),
                "--events",      file,
                "--debug-key",   "autoplay=off"};
    }

    HostRun play(const Events& events, int frames) {
        return runDesktopHost({}, hostArgs(events, frames), hostLog(), std::chrono::seconds(kHostSeconds));
    }

    pid_t start(const Events& events, int frames) {
        return hosttest::spawnDesktopHost({}, hostArgs(events, frames), hostLog(), hosttest::HostSetting());
    }

    HostRun finish(pid_t host) {
        HostRun run;
        run.status = hosttest::waitForDesktopHost(host, std::chrono::steady_clock::now() +
                                                            std::chrono::seconds(kHostSeconds));
        run.output = hosttest::readWholeFile(hostLog());
        return run;
    }

    std::string hostLog() const { return dir + "/host.log"; }

    // The id of the one player who is not a bot, once the game server has them seated.
    std::optional<uint64_t> seatedPlayer() const {
        const Json::Value status = servers.status();
        if (!status.isObject() || !status["tables"].isArray()) return std::nullopt;
        for (const Json::Value& entry : status["tables"]) {
            if (!entry.isObject() || !entry["players"].isArray()) continue;
            for (const Json::Value& player : entry["players"]) {
                if (player.isObject() && player["bot"].isBool() && !player["bot"].asBool() && player["id"].isUInt64()) {
                    return player["id"].asUInt64();
                }
            }
        }
        return std::nullopt;
    }

    std::optional<uint64_t> waitForSeatedPlayer(std::chrono::seconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (const auto id = seatedPlayer()) return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::nullopt;
    }
};

TEST(TablePlayE2eTest, ACheckFoldTickedWhileTheBotsActIsPlayedByTheServer) {
    Table table({"--think-ms", "200", "--hand-pause-ms", "50", "--bots", "2"});
    ASSERT_TRUE(table.servers.ready()) << table.servers.readyLine() << table.servers.log();
    Events events;
    events.tap(kGuestFrame, kGuest, "sign in as guest");
    // The boxes are up only while the bots act and the bar only on the player's own turn, so
    // each tap finds one of them or nothing (the box's spot is the slider's track on the
    // player's turn). A second tap on the box would take the tick back: its taps come further
    // apart than the bots take to act before the player, so the turn finds it ticked whenever
    // one landed, which many hands in a run give the chance to. Fold taps come every few
    // frames: a turn without a tick is folded at once and none runs out.
    for (int frame = 200; frame < kPreActionFrames - 10; frame += 8) {
        if ((frame - 200) % kBoxTapFrames == 0) events.tap(frame, kCheckFold, "Check/Fold");
        events.tap(frame + 4, kFoldButton, "Fold");
    }
    const HostRun run = table.play(events, kPreActionFrames);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string serverLog = table.servers.log();

    EXPECT_TRUE(contains(run.output, "pre_actions: Check/Fold ticked (tapped)")) << run.output;
    EXPECT_TRUE(std::regex_search(serverLog, std::regex("player \\d+ acted: action 128 amount 0"))) << serverLog;
    // The turn came with the tick on it: the server played it, the bar stayed away and the
    // player's time did not run out.
    EXPECT_TRUE(contains(run.output, "action_bar: the server plays pre-action 128 for this turn")) << run.output;
    EXPECT_FALSE(contains(serverLog, "after the turn's time")) << serverLog;
}

TEST(TablePlayE2eTest, APlayerWhoseTimeRanOutTwiceSitsOutAndComesBackWithImBack) {
    Table table({"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2", "--action-timeout-ms", "1000"});
    ASSERT_TRUE(table.servers.ready()) << table.servers.readyLine() << table.servers.log();
    Events events;
    events.tap(kGuestFrame, kGuest, "sign in as guest, then let every turn run out");
    events.tap(1000, kSitOut, "I'm back");
    const HostRun run = table.play(events, 1500);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string serverLog = table.servers.log();

    const std::string& log = run.output;
    const size_t satOut = after(log, "seat_controls: sitting out: the time ran out twice", 0);
    ASSERT_NE(satOut, std::string::npos) << "the server sat the player out\n" << serverLog << log;
    const size_t back = after(log, "seat_controls: coming back asked for", satOut);
    ASSERT_NE(back, std::string::npos) << "the tap found \"I'm back\"\n" << log;
    EXPECT_TRUE(contains(serverLog, "acted: action 1024 amount 0")) << serverLog;
    EXPECT_NE(after(log, "seat_controls: playing", back), std::string::npos) << log;
    EXPECT_NE(after(log, "table: my cards", back), std::string::npos) << "dealt in again\n" << log;
}

// The control channel takes every chip of the player as soon as they sit (at the end of the
// hand when one is running), so the offer comes whoever wins the hands.
TEST(TablePlayE2eTest, APlayerOutOfChipsRebuysToTheBuyIn) {
    Table table({"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "1", "--small-blind", "10", "--big-blind", "20",
                 "--buy-in", "400"});
    ASSERT_TRUE(table.servers.ready()) << table.servers.readyLine() << table.servers.log();
    Events events;
    events.tap(kGuestFrame, kGuest, "sign in as guest");
    for (int frame = 200; frame < kRebuyFrames - 30; frame += 30) {
        events.tap(frame, kCallButton, "call whatever it costs");
        events.tap(frame + 15, kRebuy, "Rebuy, when it is offered");
    }
    const pid_t host = table.start(events, kRebuyFrames);
    ASSERT_GT(host, 0);
    const std::optional<uint64_t> me = table.waitForSeatedPlayer(std::chrono::seconds(60));
    const int busted = me ? localserver::testing::post(table.servers.httpPort(), "/control/stack",
                                                       "player=" + std::to_string(*me) + "&stack=0")
                                .status
                          : 0;
    const HostRun run = table.finish(host);
    ASSERT_TRUE(me.has_value()) << "the player never sat\n" << run.output << table.servers.log();
    ASSERT_EQ(busted, 200) << table.servers.log();
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string serverLog = table.servers.log();

    const std::string& log = run.output;
    // The offer may show before the server's message names its amount; the rebuy asks for it.
    const size_t offered = after(log, "rebuy_offer: out of chips: offering a rebuy of ", 0);
    ASSERT_NE(offered, std::string::npos) << log << serverLog;
    const size_t asked = after(log, "rebuy_offer: rebuy asked for (400)", offered);
    ASSERT_NE(asked, std::string::npos) << log;
    EXPECT_NE(after(log, "rebuy_offer: offer closed (a stack of 400)", asked), std::string::npos)
        << "the stack is back at the buy-in\n"
        << log << serverLog;
}

}  // namespace
