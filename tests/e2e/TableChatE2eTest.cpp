// The chat and the hand histories as a person plays them: the desktop host with the auto-player
// off against the local servers. Scripted taps open the chat, and on every turn open its field,
// type a line, tap the call (or check) while the field is open and then send the line; the
// game server reports the player's action and the line comes back drawn on the panel. The player
// sits out before the first run ends, so that in a second run on the same data directory, back
// at the same seat, no turn of theirs closes the hands it read while the player opens them.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "servers/LocalServerHarness.h"
#include "support/DesktopHostProcess.h"

namespace {

using hosttest::HostRun;
using hosttest::runDesktopHost;
using localserver::testing::ServerProcess;

constexpr int kFrames = 1500;
constexpr int kSecondRunFrames = 600;
constexpr int kHostSeconds = 150;
constexpr int kFirstFrame = 240;
constexpr int kPatternFrames = 60;
// Late in the first run, between two of the pattern's taps.
constexpr int kSitOutFrame = kFirstFrame + 18 * kPatternFrames + 45;

// Frame pixels of the default 1136 x 640 window, origin top left.
constexpr int kGuestX = 568, kGuestY = 300;        // the landing's "Play as guest"
constexpr int kChatX = 1050, kChatY = 590;         // the Chat button
constexpr int kFieldX = 900, kFieldY = 475;        // the chat panel's field, along its bottom
constexpr int kPassiveX = 670, kPassiveY = 600;    // the action bar's check or call
constexpr int kSitOutX = 87, kSitOutY = 539;       // "Sit out", above the Lobby button
constexpr int kHistoryX = 249, kHistoryY = 539;    // the History button
constexpr int kRebuyX = 473, kRebuyY = 322;        // the rebuy offer's "Rebuy", after a lost all in
constexpr int kFirstRowX = 284, kFirstRowY = 186;  // the newest hand of the history's list

void tap(std::ostringstream& events, int frame, int x, int y) {
    events << frame << " touch_began 1 " << x << " " << y << "\n";
    events << frame + 2 << " touch_ended 1 " << x << " " << y << "\n";
}

std::string chatWhileCalling() {
    std::ostringstream events;
    tap(events, 80, kGuestX, kGuestY);
    tap(events, 200, kChatX, kChatY);
    for (int f = kFirstFrame; f + kPatternFrames < kFrames; f += kPatternFrames) {
        tap(events, f, kFieldX, kFieldY);
        events << f + 10 << " text calling with the chat open\n";
        tap(events, f + 20, kPassiveX, kPassiveY);
        // The player's next turn may already have closed the field (the bots think 10 ms): the
        // player opens it again, with the line still typed, and sends it.
        tap(events, f + 26, kFieldX, kFieldY);
        events << f + 32 << " return\n";
        tap(events, f + 40, kRebuyX, kRebuyY);
    }
    tap(events, kSitOutFrame, kSitOutX, kSitOutY);
    return events.str();
}

std::string openTheHistory() {
    std::ostringstream events;
    tap(events, 80, kGuestX, kGuestY);
    // The stored session signs in and rejoins the table by itself; the frames before the first
    // tap leave room for that on a loaded machine.
    tap(events, 420, kHistoryX, kHistoryY);
    tap(events, 470, kFirstRowX, kFirstRowY);
    events << "520 back\n";
    return events.str();
}

bool startsWith(const std::string& line, const std::string& prefix) {
    return line.find(prefix) != std::string::npos;
}

// How many times the log shows the player's check or call sent while the chat field was open.
int actionsSentWithTheFieldOpen(const std::string& output) {
    std::istringstream lines(output);
    std::string line;
    bool open = false;
    int count = 0;
    while (std::getline(lines, line)) {
        if (startsWith(line, "chat_panel: field opened")) open = true;
        if (startsWith(line, "chat_panel: field closed")) open = false;
        if (open && (startsWith(line, "action_bar: call sent") || startsWith(line, "action_bar: check sent"))) {
            ++count;
        }
    }
    return count;
}

std::string lastMatch(const std::string& text, const std::regex& pattern) {
    std::string found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) found = (*it)[1];
    return found;
}

TEST(TableChatE2eTest, ThePlayerCallsWithTheChatOpenSeesTheirLineAndFindsTheirHandsNextRun) {
    // Turns long enough that none runs out while a loaded machine draws the taps late.
    ServerProcess servers({"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2", "--action-timeout-ms", "20000"});
    ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
    const std::string dir = localserver::testing::tempDir();
    const std::string service = "http://127.0.0.1:" + std::to_string(servers.httpPort());
    const auto play = [&](const std::string& name, const std::string& events, int frames) {
        const std::string file = dir + "/" + name + ".events";
        std::ofstream(file) << events;
        return runDesktopHost({},
                              {"--data-dir", dir + "/data", "--web-service", service, "--frames",
                               std::to_string(frames), "--events", file, "--debug-key", "autoplay=off"},
                              dir + "/" + name + ".log", std::chrono::seconds(kHostSeconds));
    };

    const HostRun first = play("first", chatWhileCalling(), kFrames);
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string me = lastMatch(first.output, std::regex("AUTHENTICATION_COMPLETE result=success player=(\\d+)"));
    ASSERT_FALSE(me.empty()) << first.output;
    EXPECT_GT(actionsSentWithTheFieldOpen(first.output), 0) << "the open field took the action bar's taps\n"
                                                            << first.output;
    EXPECT_TRUE(std::regex_search(servers.log(), std::regex("player " + me + " acted: action (?:1|4) amount")))
        << servers.log();
    EXPECT_TRUE(
        std::regex_search(first.output, std::regex("table_chat: chat shown: [^:\\n]+: calling with the chat open")))
        << first.output;
    const std::string kept = lastMatch(first.output,
                                       std::regex("hand_history: hand \\d+ saved \\((\\d+) hands kept\\)"));
    ASSERT_FALSE(kept.empty()) << first.output;
    ASSERT_NE(first.output.find("seat_controls: sitting out asked for"), std::string::npos) << first.output;

    const HostRun second = play("second", openTheHistory(), kSecondRunFrames);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("hand_history: " + kept + " hands read"), std::string::npos) << second.output;
    EXPECT_TRUE(
        std::regex_search(second.output, std::regex("hand_history_screen: list shown with (?:[1-9]|1\\d|20) hands")))
        << second.output;
    EXPECT_TRUE(std::regex_search(second.output, std::regex("hand_history_screen: hand \\d+ shown"))) << second.output;
    EXPECT_NE(second.output.find("back key: closed the hand history"), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find("back key: left table"), std::string::npos) << "the back key closed the history only";
}

}  // namespace
