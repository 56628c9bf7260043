// The player's turns as a person plays them: the desktop host with the auto-player off, against
// the local servers, and scripted touches that, whenever the action bar is up, drag the bet
// slider and tap the bet or raise button, tap check or call, or fold. The game server itself
// reports the actions it received: one of the bets is the amount the slider chose, each call
// carries what the player owed, and checks and folds carry nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "servers/LocalServerHarness.h"
#include "support/DesktopHostProcess.h"

namespace {

using hosttest::HostRun;
using hosttest::runDesktopHost;
using localserver::testing::ServerProcess;

constexpr int kFrames = 1500;
constexpr int kHostSeconds = 150;
// The turns come when the table gets to the player: the pattern repeats, and taps where the bar
// is hidden do nothing.
constexpr int kFirstFrame = 200;
constexpr int kPatternFrames = 80;

// Frame pixels of the default 1136 x 640 window, origin top left: the slider's track along
// y 548 from x 424 to 574, the action buttons along y 600 (fold 477, check or call 670, bet or
// raise 863).
constexpr int kSliderY = 548;
constexpr int kDragFromX = 440;
constexpr int kDragToX = 520;
constexpr int kButtonsY = 600;
constexpr int kFoldX = 477;
constexpr int kPassiveX = 670;
constexpr int kAggressiveX = 863;
// The rebuy offer's "Rebuy", left of the felt's middle: a bet the bots answer all in can take
// every chip, and the player buys in again to play on.
constexpr int kRebuyX = 473;
constexpr int kRebuyY = 322;
// The landing's "Play as guest" button: with autoplay off the player signs in by tapping it.
constexpr int kGuestFrame = 80;
constexpr int kGuestX = 568;
constexpr int kGuestY = 300;

std::string playerTaps() {
    std::ostringstream events;
    const auto at = [&](int frame, const char* kind, int x, int y) {
        events << frame << " " << kind << " 1 " << x << " " << y << "\n";
    };
    events << "# sign in as guest\n";
    at(kGuestFrame, "touch_began", kGuestX, kGuestY);
    at(kGuestFrame + 2, "touch_ended", kGuestX, kGuestY);
    for (int f = kFirstFrame; f + kPatternFrames < kFrames; f += kPatternFrames) {
        events << "# drag the slider and bet or raise\n";
        at(f, "touch_began", kDragFromX, kSliderY);
        for (int step = 1; step <= 3; ++step) {
            at(f + step, "touch_moved", kDragFromX + (kDragToX - kDragFromX) * step / 3, kSliderY);
        }
        at(f + 4, "touch_ended", kDragToX, kSliderY);
        at(f + 6, "touch_began", kAggressiveX, kButtonsY);
        at(f + 7, "touch_ended", kAggressiveX, kButtonsY);
        events << "# check or call\n";
        at(f + 40, "touch_began", kPassiveX, kButtonsY);
        at(f + 41, "touch_ended", kPassiveX, kButtonsY);
        events << "# fold\n";
        at(f + 60, "touch_began", kFoldX, kButtonsY);
        at(f + 61, "touch_ended", kFoldX, kButtonsY);
        events << "# rebuy, when it is offered\n";
        at(f + 70, "touch_began", kRebuyX, kRebuyY);
        at(f + 71, "touch_ended", kRebuyX, kRebuyY);
    }
    return events.str();
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every amount the line pattern's first group gives in the text.
std::set<std::string> amounts(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) found.insert((*it)[1]);
    return found;
}

TEST(ActionBarE2eTest, TheSlidersBetAndTheTappedChecksCallsAndFoldsReachTheGameServerWithTheirAmounts) {
    ServerProcess servers({"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2"});
    ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
    const std::string dir = localserver::testing::tempDir();
    const std::string events = dir + "/events.txt";
    std::ofstream(events) << playerTaps();
    const HostRun run = runDesktopHost({},
                                       {"--data-dir", dir + "/data", "--web-service",
                                        "http://127.0.0.1:" + std::to_string(servers.httpPort()), "--frames",
                                        std::to_string(kFrames), "--events", events, "--debug-key", "autoplay=off"},
                                       dir + "/host.log", std::chrono::seconds(kHostSeconds));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto logged = [&](const std::string& line) { return run.output.find(line) != std::string::npos; };

    EXPECT_FALSE(logged("session_flow: acting")) << "the auto-player stays out of it";
    const std::set<std::string> slid = amounts(run.output, std::regex("action_bar: bet (\\d+) through the slider"));
    ASSERT_FALSE(slid.empty()) << run.output;
    EXPECT_TRUE(logged("action_bar: check sent") || logged("action_bar: call sent")) << run.output;

    // Bets and raises (action 2 or 8) as the server took them.
    const std::string serverLog = servers.log();
    const std::set<std::string> received = amounts(serverLog, std::regex("acted: action (?:2|8) amount (\\d+)"));
    bool sliderBetReceived = false;
    for (const std::string& amount : slid) sliderBetReceived = sliderBetReceived || received.count(amount) > 0;
    EXPECT_TRUE(sliderBetReceived) << "client: " << ::testing::PrintToString(slid)
                                   << " server: " << ::testing::PrintToString(received) << "\n"
                                   << serverLog;
    EXPECT_TRUE(std::regex_search(serverLog, std::regex("acted: action (?:1|4) amount"))) << serverLog;

    // Only the player's own actions reach the server from outside: every call it took adds what
    // the bar said was owed, and no check or fold carries chips.
    const std::set<std::string> calls = amounts(run.output, std::regex("action_bar: call sent \\(amount (\\d+)\\)"));
    const std::set<std::string> callsReceived = amounts(serverLog, std::regex("acted: action 4 amount (\\d+)"));
    for (const std::string& amount : callsReceived) {
        EXPECT_TRUE(calls.count(amount) > 0)
            << "a call of " << amount << " the bar never sent: " << ::testing::PrintToString(calls) << "\n"
            << serverLog;
    }
    EXPECT_FALSE(calls.empty()) << run.output;
    EXPECT_FALSE(callsReceived.empty()) << serverLog;
    EXPECT_FALSE(std::regex_search(serverLog, std::regex("acted: action (?:1|16) amount [1-9]"))) << serverLog;
    EXPECT_TRUE(logged("action_bar: fold sent (amount 0)")) << run.output;
    EXPECT_TRUE(contains(serverLog, "acted: action 16 amount 0")) << serverLog;
}

}  // namespace
