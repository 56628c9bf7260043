// The demo game played through once, as a player plays it: the real desktop host with the demo
// scripts and the auto-player off, against the local servers, from a fresh data directory, and
// one scripted events file. The player signs in with "Play as guest", is seated by the quick
// seat, opens the lobby and taps a table of its first page, plays hands there by tapping (the
// bet slider dragged then Bet or Raise, else Check or Call) until a showdown, sends a chat line
// and leaves with the back key. Screenshots along the way show the landing, a hand under way
// and a showdown as the log describes them.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Image.h"
#include "servers/LocalServerHarness.h"
#include "support/DesktopHostProcess.h"

namespace {

using localserver::testing::ServerProcess;

// The run, in frames of the host's 60 per second: the landing, the quick seat and the lobby,
// then the turns at the chosen table, a chat line near the end and the back key.
constexpr int kFrames = 2500;
constexpr int kHostSeconds = 240;
constexpr int kLandingShotFrame = 60;
constexpr int kGuestFrame = 80;
constexpr int kLobbyFrame = 400;
constexpr int kTableChoiceFrame = 540;
constexpr int kPlayFrom = 620;
constexpr int kChatFrame = 2000;
constexpr int kBackFrame = 2400;
// The turns come when they come: the taps repeat every kPatternFrames, and a tap where the bar is
// hidden does nothing. Every kBetEvery-th round bets or raises, the others check or call.
constexpr int kPatternFrames = 60;
constexpr int kBetEvery = 3;
// The chat field is left alone from a little before the chat until after its line is sent.
constexpr int kChatQuietBefore = 10;
constexpr int kChatQuietAfter = 60;
// A hand under way and a showdown are found among shots taken this often; the showdown stays on
// the screen for the server's hand pause (1.5 s).
constexpr int kShotEvery = 20;

struct Spot {
    int x, y;
};

// Frame pixels of the default 1136 x 640 window, origin top left.
constexpr Spot kGuestButton{568, 300};  // the landing's "Play as guest", in the middle
constexpr Spot kLobbyButton{87, 600};   // the table screen's "Lobby", bottom left
constexpr Spot kLobbyTable{437, 220};   // "Table 2": the lobby's first page, row 1, column 2
constexpr Spot kChatButton{1050, 590};  // the table screen's "Chat", bottom right
// The action bar along the bottom: its buttons' row (Fold 477, Check or Call 670, Bet or Raise
// 863) and above it the bet slider's track, from x 424 to 574; the drag takes the thumb from
// the track's left end a tenth of the way along.
constexpr Spot kPassiveButton{670, 600};
constexpr Spot kAggressiveButton{863, 600};
constexpr int kTrackY = 540;
constexpr int kThumbFromX = 424;
constexpr int kThumbToX = 439;
// The landing's buttons, on their plain gold clear of the labels, and the backdrop between two.
constexpr Spot kLandingButtons[] = {{320, 285}, {200, 400}, {470, 400}, {740, 400}};
constexpr Spot kLandingBackdrop{433, 410};
// The table: the board's five card centres, the player's own two cards above their panel at the
// bottom middle, the pot's chips and label above the board (a box round both), and the seats
// round the felt's centre (the player's own panel lower, at the bottom middle), each avatar left
// of its panel's middle.
constexpr int kBoardY = 292;
constexpr int kBoardX[] = {448, 508, 568, 628, 688};
constexpr int kOwnCardsY = 381;
constexpr int kOwnCardsX[] = {538, 598};
constexpr Spot kPotFrom{500, 230};
constexpr Spot kPotTo{600, 246};
constexpr Spot kFeltCentre{568, 292};
constexpr Spot kOwnPanel{568, 464};
constexpr int kSeatRadiusX = 440;
constexpr int kSeatRadiusY = 186;
constexpr int kSeats = 9;
constexpr int kAvatarDx = -56;
// A plain part of a seat's panel, below its stack, from the panel's middle.
constexpr Spot kPanelFill{70, 18};

constexpr const char* kChatLine = "nice hand everyone";

class Events {
public:
    void comment(const std::string& text) { text_ << "# " << text << "\n"; }
    void touch(int frame, const char* kind, Spot at) {
        text_ << frame << " " << kind << " 1 " << at.x << " " << at.y << "\n";
    }
    void tap(int frame, Spot at) {
        touch(frame, "touch_began", at);
        touch(frame + 2, "touch_ended", at);
    }
    void line(int frame, const std::string& rest) { text_ << frame << " " << rest << "\n"; }
    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
};

// One round of taps for the player's turn: drag the slider's thumb and tap Bet or Raise, or tap
// Check or Call.
void turnTaps(Events& events, int frame, bool bet) {
    if (!bet) {
        events.tap(frame, kPassiveButton);
        return;
    }
    events.touch(frame, "touch_began", {kThumbFromX, kTrackY});
    for (int step = 1; step <= 3; ++step) {
        events.touch(frame + step, "touch_moved", {kThumbFromX + (kThumbToX - kThumbFromX) * step / 3, kTrackY});
    }
    events.touch(frame + 4, "touch_ended", {kThumbToX, kTrackY});
    events.tap(frame + 6, kAggressiveButton);
}

bool nearTheChat(int frame) {
    return frame + kPatternFrames > kChatFrame - kChatQuietBefore && frame < kChatFrame + kChatQuietAfter;
}

std::string shotFile(const std::string& dir, int frame) {
    return dir + "/frame-" + std::to_string(frame) + ".png";
}

std::string session(const std::string& shots) {
    Events events;
    events.line(kLandingShotFrame, "screenshot " + shots + "/landing.png");
    events.comment("sign in as guest");
    events.tap(kGuestFrame, kGuestButton);
    events.comment("seated by the quick seat: open the lobby, then tap a table once the list is there");
    events.tap(kLobbyFrame, kLobbyButton);
    events.tap(kTableChoiceFrame, kLobbyTable);
    events.comment("the player's turns, with a pause for the chat");
    int round = 0;
    for (int f = kPlayFrom; f + kPatternFrames < kBackFrame; f += kPatternFrames) {
        if (!nearTheChat(f)) turnTaps(events, f, round++ % kBetEvery == 0);
    }
    events.comment("a chat line, typed into the field and sent with return");
    events.tap(kChatFrame, kChatButton);
    events.line(kChatFrame + 10, std::string("text ") + kChatLine);
    events.line(kChatFrame + 20, "return");
    events.comment("leave the table");
    events.line(kBackFrame, "back");
    events.comment("shots of the table, to find a hand under way and a showdown in");
    for (int f = kPlayFrom; f < kBackFrame; f += kShotEvery) events.line(f, "screenshot " + shotFile(shots, f));
    return events.text();
}

// What the log says the table shows when each screenshot is taken.
struct TableView {
    std::string table;  // the table of the last seat answer
    bool tableShown = false;
    bool lobbyShown = false;
    std::string hand;
    int boardCount = 0;
    long pot = 0;
    std::vector<std::string> myCards;
    int shows = 0;
    int winners = 0;
    int mySeat = -1;
    std::set<int> avatarSeats;

    bool midHand() const { return (boardCount == 3 || boardCount == 4) && pot > 0 && winners == 0; }
    bool showdown() const { return boardCount == 5 && shows > 0 && winners > 0; }
    // Nothing the log names changed: cards and chips that move to a change have arrived.
    bool sameTableAs(const TableView& other) const {
        return hand == other.hand && boardCount == other.boardCount && pot == other.pot && shows == other.shows &&
               winners == other.winners && myCards == other.myCards;
    }
};

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// Follows the log line by line; answers the view at each "Screenshot written to FILE" line, by
// file. The core logs the table's changes and the screenshot on the engine thread, in order.
std::map<std::string, TableView> viewsAtShots(const std::string& log) {
    static const std::regex seatAnswer("session_flow: seat answer: table=(\\d+)");
    static const std::regex summary("table: hand (\\d+) board (\\d) cards pot (\\d+)$");
    static const std::regex seating("table: \\d+ players, me at seat (\\d)$");
    static const std::regex avatar("table: seat (\\d): avatar \\d+");
    static const std::regex mine("table: my cards (.*)$");
    static const std::regex shows("table: seat \\d shows ");
    static const std::regex wins("table: seat \\d wins \\d+");
    static const std::regex shot("Screenshot written to (.*)$");
    std::map<std::string, TableView> views;
    TableView view;
    std::istringstream lines(log);
    std::smatch m;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, m, summary)) {
            if (m[1] != view.hand) {
                view.hand = m[1];
                view.myCards.clear();
                view.shows = view.winners = 0;
            }
            view.boardCount = std::stoi(m[2]);
            view.pot = std::stol(m[3]);
        } else if (std::regex_search(line, m, seatAnswer)) {
            view.table = m[1];
        } else if (std::regex_search(line, m, mine)) {
            view.myCards = words(m[1]);
        } else if (std::regex_search(line, m, seating)) {
            view.mySeat = std::stoi(m[1]);
        } else if (std::regex_search(line, m, avatar)) {
            view.avatarSeats.insert(std::stoi(m[1]));
        } else if (std::regex_search(line, shows)) {
            ++view.shows;
        } else if (std::regex_search(line, wins)) {
            ++view.winners;
        } else if (line.find("table: shown") != std::string::npos) {
            view.tableShown = true;
        } else if (line.find("table: hidden") != std::string::npos) {
            const std::string table = view.table;
            view = TableView();
            view.table = table;
        } else if (line.find("lobby: status: Loading tables") != std::string::npos) {
            view.lobbyShown = true;
        } else if (line.find("lobby: hidden") != std::string::npos) {
            view.lobbyShown = false;
        } else if (std::regex_search(line, m, shot)) {
            views[m[1]] = view;
        }
    }
    return views;
}

// The first shot, in frame order, whose view at the table passes the test and is the view of
// the shot before it too, so that what the table moves on a change has come to rest.
template <typename Test>
std::string firstShot(const std::map<std::string, TableView>& views, const std::string& dir, const std::string& table,
                      Test test) {
    for (int f = kPlayFrom + kShotEvery; f < kBackFrame; f += kShotEvery) {
        const auto found = views.find(shotFile(dir, f));
        const auto before = views.find(shotFile(dir, f - kShotEvery));
        if (found == views.end() || before == views.end()) continue;
        const TableView& view = found->second;
        if (view.table == table && view.tableShown && !view.lobbyShown && view.myCards.size() == 2 && test(view) &&
            view.sameTableAs(before->second)) {
            return found->first;
        }
    }
    return "";
}

// --- Pixels ---

struct Rgb {
    int r, g, b;
};

Rgb rgbAt(const engine::Image& frame, Spot at) {
    const std::uint32_t p = frame.pixelAt(at.x, at.y);
    return {static_cast<int>((p >> 24) & 0xffu), static_cast<int>((p >> 16) & 0xffu),
            static_cast<int>((p >> 8) & 0xffu)};
}

bool isGold(Rgb c) {
    return c.r >= 180 && c.g >= 130 && c.g <= 200 && c.b <= 110;
}
bool isCardWhite(Rgb c) {
    return c.r >= 225 && c.g >= 225 && c.b >= 220;
}
bool isBright(Rgb c) {
    return c.r >= 200 && c.g >= 200 && c.b >= 200;
}
bool farFrom(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
}

// Where a card's face is plain white: towards its top right corner, clear of rank and suit;
// the board's cards are drawn smaller than the player's own.
Spot boardCardFace(int x, int y) {
    return {x + 16, y - 24};
}
Spot ownCardFace(int x, int y) {
    return {x + 20, y - 32};
}

int countIn(const engine::Image& frame, Spot from, Spot to, const std::function<bool(Rgb)>& test) {
    int n = 0;
    for (int y = from.y; y <= to.y; ++y) {
        for (int x = from.x; x <= to.x; ++x) n += test(rgbAt(frame, {x, y})) ? 1 : 0;
    }
    return n;
}

// The middle of a seat's panel: the player's own at the bottom, the others clockwise from it.
Spot panelOf(int seat, int mySeat) {
    const int place = ((seat - mySeat) % kSeats + kSeats) % kSeats;
    if (place == 0) return kOwnPanel;
    const double angle = (-90.0 - place * 360.0 / kSeats) * M_PI / 180.0;
    return {kFeltCentre.x + static_cast<int>(kSeatRadiusX * std::cos(angle)),
            kFeltCentre.y - static_cast<int>(kSeatRadiusY * std::sin(angle))};
}

// An avatar covers the left of its panel; the placeholder, a transparent pixel, leaves the
// panel's plain fill there.
void expectAvatar(const engine::Image& frame, int seat, int mySeat) {
    const Spot panel = panelOf(seat, mySeat);
    const Rgb fill = rgbAt(frame, {panel.x + kPanelFill.x, panel.y + kPanelFill.y});
    const Spot avatar{panel.x + kAvatarDx, panel.y};
    const int covered = countIn(frame, {avatar.x - 10, avatar.y - 10}, {avatar.x + 10, avatar.y + 10},
                                [&](Rgb c) { return farFrom(c, fill); });
    EXPECT_GT(covered, 21 * 21 / 2) << "seat " << seat << " shows no avatar";
}

void expectTableDrawn(const std::string& file, const TableView& view) {
    SCOPED_TRACE(file + ", hand " + view.hand);
    engine::Image frame;
    ASSERT_TRUE(frame.initWithFile(file));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(isCardWhite(rgbAt(frame, boardCardFace(kBoardX[i], kBoardY))), i < view.boardCount)
            << "board card " << i;
    }
    for (int x : kOwnCardsX) EXPECT_TRUE(isCardWhite(rgbAt(frame, ownCardFace(x, kOwnCardsY)))) << "own card at " << x;
    EXPECT_GE(view.avatarSeats.size(), 4u) << "the player and the three bots";
    for (int seat : view.avatarSeats) expectAvatar(frame, seat, view.mySeat);
    // The pot's chips and label show while there is a pot, until it goes to its winners; the
    // felt alone has no bright pixel.
    const int potPixels = countIn(frame, kPotFrom, kPotTo, isBright);
    if (view.pot > 0 && view.winners == 0) {
        EXPECT_GT(potPixels, 30) << "no pot drawn";
    } else {
        EXPECT_EQ(potPixels, 0) << "a pot drawn where there is none";
    }
}

// --- The player's stack, as the game server keeps it ---

// Polls the game server while the host runs, for the last stack of the one player who is not
// a bot, with the table it sits at.
class StackWatch {
public:
    explicit StackWatch(const ServerProcess& servers) : servers_(servers), thread_([this] { watch(); }) {}
    ~StackWatch() { stop(); }
    void stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }
    long lastStack() const { return lastStack_; }
    long lastTable() const { return lastTable_; }

private:
    void watch() {
        while (!done_) {
            const Json::Value status = servers_.status();
            for (const Json::Value& table : status["tables"]) {
                for (const Json::Value& player : table["players"]) {
                    // A player standing up has cashed out; the look before that counts.
                    if (player["bot"].asBool() || !player["connected"].asBool() || player["leaving"].asBool()) {
                        continue;
                    }
                    lastStack_ = static_cast<long>(player["stack"].asUInt64());
                    lastTable_ = static_cast<long>(table["table_id"].asUInt64());
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    const ServerProcess& servers_;
    std::atomic<bool> done_{false};
    std::atomic<long> lastStack_{-1};
    std::atomic<long> lastTable_{-1};
    std::thread thread_;
};

// The lines the session must log, in this order (each a pattern searched after the one before).
const char* const kExpectedLines[] = {
    "landing: Play as guest tapped",
    "session_flow: guest sign-in \\(chosen by the player\\)",
    "session_flow: seat answer: table=1 ",
    "table: shown",
    "lobby: status: Loading tables\\.\\.\\.",
    "lobby: shown with 36 tables on 3 pages",
    "lobby: table 2 chosen",
    "session_flow: left table 1 for table 2",
    "session_flow: seat answer: table=2 ",
    "lobby: hidden",
    "table: shown",
    "action_bar: bet \\d+ through the slider",
    "table_chat: chat opened",
    "table_chat: sending chat line: nice hand everyone",
    "table_chat: chat from [^:\\n]+: nice hand everyone",
    "back key: left table 2\n",
    "table: hidden \\(table_left\\)",
};

TEST(DemoGameE2eTest, APlayerSignsInChoosesATablePlaysToAShowdownChatsAndLeaves) {
    ServerProcess servers({"--bots", "3", "--think-ms", "10", "--hand-pause-ms", "1500", "--seed", "7"});
    ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
    const std::string dir = localserver::testing::tempDir();
    const std::string events = dir + "/events.txt";
    std::ofstream(events) << session(dir);
    StackWatch stacks(servers);
    const hosttest::HostRun run = hosttest::runDesktopHost({"-Dtamarack.truststore=" + servers.certFile()},
                                                           {"--data-dir", dir + "/data", "--web-service",
                                                            servers.webServiceUrl(), "--frames",
                                                            std::to_string(kFrames), "--events", events, "--debug-key",
                                                            "autoplay=off"},
                                                           dir + "/host.log", std::chrono::seconds(kHostSeconds));
    stacks.stop();
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& log = run.output;

    std::size_t at = 0;
    for (const char* expected : kExpectedLines) {
        std::smatch found;
        const std::string rest = log.substr(at);
        ASSERT_TRUE(std::regex_search(rest, found, std::regex(expected))) << "no \"" << expected << "\" after\n"
                                                                          << rest;
        at += found.position(0) + found.length(0);
    }
    EXPECT_EQ(log.find("session_flow: acting"), std::string::npos) << "the auto-player stays out of it";
    EXPECT_EQ(log.find("[LUA ERROR]"), std::string::npos) << log;
    EXPECT_EQ(log.find("listener failed"), std::string::npos) << log;

    // The landing, before anything is tapped: its four buttons on the backdrop.
    engine::Image landing;
    ASSERT_TRUE(landing.initWithFile(dir + "/landing.png")) << log;
    for (Spot button : kLandingButtons) EXPECT_TRUE(isGold(rgbAt(landing, button))) << button.x << "," << button.y;
    EXPECT_FALSE(isGold(rgbAt(landing, kLandingBackdrop)));

    // A hand under way and a showdown at the chosen table, as drawn.
    const std::map<std::string, TableView> views = viewsAtShots(log);
    const std::string midHand = firstShot(views, dir, "2", [](const TableView& v) { return v.midHand(); });
    ASSERT_FALSE(midHand.empty()) << "no shot of a hand under way\n" << log;
    expectTableDrawn(midHand, views.at(midHand));
    const std::string showdown = firstShot(views, dir, "2", [](const TableView& v) { return v.showdown(); });
    ASSERT_FALSE(showdown.empty()) << "no shot of a showdown\n" << log;
    expectTableDrawn(showdown, views.at(showdown));

    // The game server's side: the player joined the chosen table, bet there, was seen there
    // before leaving, and the connection was closed by the client.
    const std::string serverLog = servers.log();
    EXPECT_NE(serverLog.find("joined table 2 at seat"), std::string::npos) << serverLog;
    EXPECT_TRUE(std::regex_search(serverLog, std::regex("acted: action (?:2|8) amount"))) << serverLog;
    EXPECT_EQ(stacks.lastTable(), 2);
    // The scripted taps call whatever the bots bet, so the player may bust (and is offered a
    // rebuy, not refilled); what counts is that the server kept a stack for them there.
    EXPECT_GE(stacks.lastStack(), 0) << "the player was never seen at the chosen table";
    EXPECT_NE(serverLog.find("closed by the peer"), std::string::npos) << serverLog;
    EXPECT_EQ(servers.status()["connections"].size(), 0u);
}

}  // namespace
