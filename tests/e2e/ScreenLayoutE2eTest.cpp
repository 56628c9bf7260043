// Nothing on the table screen covers anything else, measured on the live scene of the desktop
// host playing against the local servers: a nine-seat table on the player's own turn and while
// the others act, a showdown, the chat panel open, a hand's page of the history and the rebuy
// offer. In each situation a probe sent to the host's console lists the world rectangles of the
// seats' pieces, every visible button, the banner, the chat panel and the panels that cover the
// table; none of them may overlap where a player would lose a tap or a seat, and none may leave
// the window.
//
// Overlays: the hand history's page fills the window, so the seats under it are not measured;
// the chat panel and the rebuy offer may lie over seats, never over a button other than their
// own, and their own buttons must lie inside them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "servers/LocalServerHarness.h"
#include "support/DesktopHostProcess.h"

namespace {

using localserver::testing::ServerProcess;
using Clock = std::chrono::steady_clock;

constexpr auto kSituationLimit = std::chrono::seconds(60);
constexpr auto kQuitLimit = std::chrono::seconds(30);
constexpr int kProbeTries = 40;
constexpr auto kProbeGap = std::chrono::milliseconds(250);
constexpr double kSlack = 0.5;  // points; rectangles that only touch, within rounding, do not overlap

// Frame pixels of the default 1136 x 640 window, origin top left.
struct Spot {
    int x, y;
};
constexpr Spot kGuest{568, 300};     // the landing's "Play as guest"
constexpr Spot kFold{477, 600};      // the action bar's Fold
constexpr Spot kPassive{670, 600};   // the action bar's Check or Call
constexpr Spot kChat{1050, 590};     // the Chat button
constexpr Spot kHistory{249, 539};   // the History button
constexpr Spot kFirstRow{284, 186};  // the newest hand of the history's list

// A host started with --console whose standard input the test writes.
class ConsoleHost {
public:
    ConsoleHost(const std::string& dir, int httpPort, const std::string& eventsFile, bool autoplay)
        : outputFile_(dir + "/host.log") {
        int fds[2] = {-1, -1};
        if (::pipe(fds) != 0) return;
        pid_ = hosttest::spawnDesktopHost({},
                                          {"--console", "--data-dir", dir + "/data", "--web-service",
                                           "http://127.0.0.1:" + std::to_string(httpPort), "--events", eventsFile,
                                           "--debug-key", autoplay ? "autoplay=on" : "autoplay=off"},
                                          outputFile_, hosttest::HostSetting(), fds[0]);
        ::close(fds[0]);
        input_ = fds[1];
    }
    ~ConsoleHost() {
        if (input_ >= 0) ::close(input_);
        if (pid_ > 0) hosttest::waitForDesktopHost(pid_, Clock::now());
    }
    ConsoleHost(const ConsoleHost&) = delete;
    ConsoleHost& operator=(const ConsoleHost&) = delete;

    bool started() const { return pid_ > 0 && input_ >= 0; }

    bool type(const std::string& text) {
        const std::string line = text + "\n";
        return ::write(input_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    }

    // The first match of `pattern` in the output from `from` on, or empty after the limit.
    std::string waitFor(const std::regex& pattern, size_t from, Clock::duration limit) const {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            const std::string text = output();
            std::smatch match;
            if (from < text.size() &&
                std::regex_search(text.cbegin() + static_cast<long>(from), text.cend(), match, pattern)) {
                return match.str(match.size() > 1 ? 1 : 0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::string();
    }

    std::string output() const { return hosttest::readWholeFile(outputFile_); }

    int quit() {
        if (!type(":q")) return -1;
        const int code = hosttest::waitForDesktopHost(pid_, Clock::now() + kQuitLimit);
        pid_ = -1;
        return code;
    }

private:
    std::string outputFile_;
    pid_t pid_ = -1;
    int input_ = -1;
};

struct Piece {
    std::string group, owner, name;
    double x = 0, y = 0, w = 0, h = 0;
};

std::string describe(const Piece& p) {
    std::ostringstream text;
    text << p.group << " " << p.owner << " " << p.name << " (" << p.x << "," << p.y << " " << p.w << "x" << p.h << ")";
    return text.str();
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// The probe's line "GROUP,OWNER,NAME,X,Y,W,H;..."; a malformed entry becomes a piece of group
// "malformed", which fails the case.
std::vector<Piece> parsePieces(const std::string& line) {
    std::vector<Piece> pieces;
    for (const std::string& entry : split(line, ';')) {
        const std::vector<std::string> fields = split(entry, ',');
        Piece piece;
        try {
            if (fields.size() != 7) throw std::invalid_argument("field count");
            piece = {fields[0],
                     fields[1],
                     fields[2],
                     std::stod(fields[3]),
                     std::stod(fields[4]),
                     std::stod(fields[5]),
                     std::stod(fields[6])};
        } catch (const std::exception&) {
            piece = {"malformed", "", entry};
        }
        pieces.push_back(piece);
    }
    return pieces;
}

bool overlap(const Piece& a, const Piece& b) {
    return a.x < b.x + b.w - kSlack && b.x < a.x + a.w - kSlack && a.y < b.y + b.h - kSlack && b.y < a.y + a.h - kSlack;
}

bool inside(const Piece& inner, const Piece& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.w <= outer.x + outer.w + kSlack && inner.y + inner.h <= outer.y + outer.h + kSlack;
}

bool isOverlay(const Piece& p) {
    return p.group == "chat" || p.group == "cover";
}

// What a player would call a fault among the pieces: a button on a button, on a seat or under
// a banner; a banner on a seat; a panel on a button not its own or on the banner; an
// overlay's button outside it; anything outside the window.
std::vector<std::string> faultsAmong(const std::vector<Piece>& pieces) {
    std::vector<std::string> faults;
    const auto fault = [&faults](const Piece& a, const std::string& how, const Piece& b) {
        faults.push_back(describe(a) + " " + how + " " + describe(b));
    };
    const auto window = std::find_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.group == "window"; });
    if (window == pieces.end()) return {"the probe gave no window"};
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& a = pieces[i];
        if (a.group == "malformed") faults.push_back("malformed entry: " + a.name);
        if (a.group == "state" || a.group == "window" || a.group == "malformed") continue;
        if (!inside(a, *window)) fault(a, "leaves", *window);
        if (a.group == "button" && a.owner != "table") {
            const auto own = std::find_if(pieces.begin(), pieces.end(),
                                          [&a](const Piece& p) { return isOverlay(p) && p.owner == a.owner; });
            if (own != pieces.end() && !inside(a, *own)) fault(a, "lies outside its own", *own);
        }
        for (size_t j = 0; j < pieces.size(); ++j) {
            const Piece& b = pieces[j];
            if (i == j || !overlap(a, b)) continue;
            if (a.group == "button" && b.group == "button" && i < j) fault(a, "overlaps", b);
            if (a.group == "button" && a.owner == "table" && b.group == "seat") fault(a, "covers", b);
            if (a.group == "banner" && (b.group == "seat" || b.group == "button")) fault(a, "covers", b);
            if (isOverlay(a) && b.group == "button" && b.owner != a.owner) fault(a, "covers", b);
            if (a.group == "chat" && b.group == "banner") fault(a, "is under", b);
        }
    }
    return faults;
}

size_t countOf(const std::vector<Piece>& pieces, const std::string& group) {
    return static_cast<size_t>(
        std::count_if(pieces.begin(), pieces.end(), [&group](const Piece& p) { return p.group == group; }));
}

bool hasFact(const std::vector<Piece>& pieces, const std::string& fact) {
    return std::any_of(pieces.begin(), pieces.end(),
                       [&fact](const Piece& p) { return p.group == "state" && p.name == fact; });
}

std::vector<std::string> probeLines() {
    std::ifstream in(TAMARACK_SOURCE_DIR "/tests/e2e/scripts/screen_layout_probe.lua");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

struct Events {
    std::ostringstream text;
    void tap(int frame, Spot spot) {
        text << frame << " touch_began 1 " << spot.x << " " << spot.y << "\n"
             << frame + 2 << " touch_ended 1 " << spot.x << " " << spot.y << "\n";
    }
    // Taps every `gap` frames from `first` to `last`.
    void tapEvery(int first, int last, int gap, Spot spot) {
        for (int frame = first; frame <= last; frame += gap) tap(frame, spot);
    }
};

struct Situation {
    std::string name;
    std::vector<std::string> serverOptions;
    bool autoplay;
    std::string events;
    std::string awaited;             // a pattern of the host's log that brings the situation
    std::vector<std::string> facts;  // what the probe must see before the pieces count
};

void PrintTo(const Situation& situation, std::ostream* out) {
    *out << situation.name;
}

// The fast table the situations play at: bots that think briefly, short pauses; the showdown's
// pause is long only where the showdown is measured.
std::vector<std::string> fastTable(std::vector<std::string> more, const char* showdownPauseMs = "500") {
    std::vector<std::string> options = {"--think-ms",          "20",           "--hand-pause-ms", "300",
                                        "--showdown-pause-ms", showdownPauseMs};
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

constexpr int kLastFrame = 6000;  // beyond any situation's limit at 60 frames a second

std::vector<Situation> situations() {
    std::vector<Situation> all;
    {
        Events events;
        events.tap(80, kGuest);
        events.tapEvery(300, kLastFrame, 150, kPassive);
        all.push_back({"NineSeatsOnMyTurn",
                       fastTable({"--bots", "8", "--seats", "9"}),
                       false,
                       events.text.str(),
                       "action_bar: your turn",
                       {"my_turn", "clock"}});
    }
    {
        // Bots that think longer: most of the time another seat speaks and the boxes are up.
        Events events;
        events.tap(80, kGuest);
        events.tapEvery(300, kLastFrame, 150, kPassive);
        all.push_back({"NineSeatsWhileOthersAct",
                       {"--think-ms", "400", "--hand-pause-ms", "300", "--bots", "8", "--seats", "9"},
                       false,
                       events.text.str(),
                       "action_bar: your turn",
                       {"pre_actions"}});
    }
    all.push_back({"Showdown",
                   fastTable({"--bots", "8", "--seats", "9"}, "6000"),
                   true,
                   "",
                   "wins \\d+ with",
                   {"winning_cards"}});
    {
        Events events;
        events.tap(300, kChat);
        events.text << "340 text the layout holds\n350 return\n";
        all.push_back({"ChatOpen",
                       fastTable({"--bots", "8", "--seats", "9"}),
                       true,
                       events.text.str(),
                       "table_chat: chat shown: [^\\n]*: the layout holds",
                       {"chat_open"}});
    }
    {
        // The player lets two turns run out and sits out, so no turn of theirs closes the
        // history; until a hand is kept the row is missing, so the taps come again.
        Events events;
        events.tap(80, kGuest);
        for (int frame = 400; frame <= kLastFrame; frame += 240) {
            events.tap(frame, kHistory);
            events.tap(frame + 60, kFirstRow);
        }
        all.push_back({"HandHistoryPage",
                       fastTable({"--bots", "8", "--seats", "9", "--action-timeout-ms", "1500"}),
                       false,
                       events.text.str(),
                       "hand_history_screen: hand \\d+ shown",
                       {"history_page"}});
    }
    {
        // A buy-in of one big blind, and the player folds whenever they may: they are all in at
        // their big blind, and out of chips at the first one they lose.
        Events events;
        events.tap(80, kGuest);
        events.tapEvery(100, kLastFrame, 20, kFold);
        all.push_back({"RebuyOffer",
                       fastTable({"--bots", "3", "--small-blind", "1", "--big-blind", "2", "--buy-in", "2",
                                  "--action-timeout-ms", "1500"}),
                       false,
                       events.text.str(),
                       "rebuy_offer: out of chips",
                       {"rebuy_offer"}});
    }
    return all;
}

// Whether there are faults and every one of them matches `pattern` (never for an empty one).

// The rules themselves, on small scenes: each line a probe could give, and the fault it holds.
TEST(ScreenLayoutRulesTest, EachRuleFindsItsOverlapAndLetsTheAllowedOnesBe) {
    const std::string window = "window,window,window,0,0,1136,640;";
    struct Case {
        const char* scene;
        const char* fault;  // a part of the one fault expected, or empty for none
    } cases[] = {
        {"button,table,a,10,10,100,50;button,table,b,90,40,100,50", "overlaps"},
        {"button,table,a,10,10,100,50;button,table,b,110,10,100,50", ""},  // touching edges
        {"button,table,a,10,140,100,50;seat,seat 3,panel,100,180,164,52", "covers seat seat 3 panel"},
        {"banner,banner,hello,0,564,1136,76;seat,seat 4,panel,600,540,164,52", "banner banner hello"},
        {"banner,banner,hello,0,564,1136,76;button,history,Close,974,572,150,56", "covers button history"},
        {"chat,chat,panel,768,140,360,416;seat,seat 6,panel,919,290,164,52", ""},
        {"chat,chat,panel,768,140,360,416;button,chat,All,800,500,100,40", ""},
        {"chat,chat,panel,768,140,360,416;button,table,Chat,990,100,120,56", "chat chat panel"},
        {"chat,chat,panel,768,140,360,416;button,chat,All,700,500,100,40", "outside its own"},
        {"chat,chat,panel,768,140,360,430;banner,banner,hi,0,564,1136,76", "is under"},
        {"cover,rebuy,panel,368,263,400,170;seat,board,card,424,314,48,67;button,rebuy,R,388,300,170,56", ""},
        {"cover,rebuy,panel,368,263,400,170;button,table,Call,580,300,180,56", "cover rebuy panel"},
        {"seat,seat 0,card,1100,300,42,56", "leaves window"},
        {"seat,seat 0,card,1100,300,", "malformed entry"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> faults = faultsAmong(parsePieces(window + c.scene));
        if (*c.fault == '\0') {
            EXPECT_TRUE(faults.empty()) << c.scene << ": " << (faults.empty() ? "" : faults[0]);
        } else {
            ASSERT_EQ(faults.size(), 1u) << c.scene;
            EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.scene << ": " << faults[0];
        }
    }
    EXPECT_EQ(faultsAmong(parsePieces("seat,seat 0,card,1,1,2,2")),
              std::vector<std::string>{"the probe gave no window"});
}

class ScreenLayoutE2eTest : public ::testing::TestWithParam<Situation> {};

INSTANTIATE_TEST_SUITE_P(Situations, ScreenLayoutE2eTest, ::testing::ValuesIn(situations()),
                         [](const ::testing::TestParamInfo<Situation>& info) { return info.param.name; });

// Sends the probe until it sees the situation's facts; the pieces it measured then (empty
// when it never did), and the last answer in `answer`.
std::vector<Piece> measureWhen(ConsoleHost& host, const std::vector<std::string>& facts, std::string& answer) {
    const std::vector<std::string> probe = probeLines();
    const std::regex answered("\n= layout: ([^\n]*)\n");
    for (int attempt = 0; attempt < kProbeTries; ++attempt) {
        const size_t from = host.output().size();
        for (const std::string& line : probe) {
            if (!host.type(line)) return {};
        }
        answer = host.waitFor(answered, from == 0 ? 0 : from - 1, std::chrono::seconds(10));
        if (answer.empty()) return {};
        const std::vector<Piece> pieces = parsePieces(answer);
        if (std::all_of(facts.begin(), facts.end(), [&pieces](const std::string& f) { return hasFact(pieces, f); })) {
            return pieces;
        }
        std::this_thread::sleep_for(kProbeGap);
    }
    return {};
}

TEST_P(ScreenLayoutE2eTest, NoPieceCoversAnotherOrLeavesTheWindow) {
    const Situation& situation = GetParam();
    ServerProcess servers(situation.serverOptions);
    ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
    const std::string dir = localserver::testing::tempDir();
    const std::string eventsFile = dir + "/situation.events";
    std::ofstream(eventsFile) << situation.events;
    ConsoleHost host(dir, servers.httpPort(), eventsFile, situation.autoplay);
    ASSERT_TRUE(host.started());
    ASSERT_FALSE(host.waitFor(std::regex(situation.awaited), 0, kSituationLimit).empty())
        << "the situation never came\n"
        << host.output() << servers.log();

    std::string answer;
    const std::vector<Piece> pieces = measureWhen(host, situation.facts, answer);
    ASSERT_FALSE(pieces.empty()) << "the probe never saw the situation; its last answer: " << answer << "\n"
                                 << host.output();
    EXPECT_GT(countOf(pieces, "button"), 0u) << answer;
    if (!hasFact(pieces, "history_page")) {
        EXPECT_GT(countOf(pieces, "seat"), 0u) << answer;
    }
    const std::vector<std::string> faults = faultsAmong(pieces);
    std::ostringstream listed;
    for (const std::string& f : faults) listed << "\n  " << f;
    EXPECT_EQ(host.quit(), 0) << host.output();
    EXPECT_EQ(host.output().find("[LUA ERROR]"), std::string::npos) << host.output();
    std::cout << situation.name << ": " << countOf(pieces, "seat") << " seat pieces, " << countOf(pieces, "button")
              << " buttons, " << countOf(pieces, "banner") << " banner, " << countOf(pieces, "chat") << " chat panel, "
              << countOf(pieces, "cover") << " covering panels; " << faults.size() << " faults" << std::endl;
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << listed.str() << "\nmeasured: " << answer;
}

}  // namespace
