// The hand histories as the shipped script keeps them: hands built from server messages, the
// file in the data directory written whole and read back with every member checked, the cap
// on the hands kept, and a damaged file that is never lost.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "LuaBridge.h"
#include "engine/platform/FileUtils.h"
#include "support/LuaProbe.h"

namespace {

using luaprobe::luaState;
using luaprobe::runLua;
using luaprobe::valueOf;

// The pot contribution in playHand spells this id out as 31, so the two have to change together.
constexpr int kMe = 31;

// Reads in binary so the bytes compare exactly; a file that cannot be opened gives an empty
// string.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class HandHistoryTest : public ::testing::Test {
protected:
    // The script state is set up once and shared by the tests of the suite, which is why TearDown
    // has to clear the globals and loaded modules.
    static void SetUpTestSuite() { LuaBridge::initializeLua(); }

    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("handhistory" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left, since the first test
        // expects to find no stored hands.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        auto* files = engine::FileUtils::getInstance();
        savedRoot_ = files->getResourceRoot();
        savedWritable_ = files->getWritablePath();
        files->setResourceRoot(std::string(TAMARACK_SOURCE_DIR) + "/assets");
        files->setWritablePath(dir_.string());
        height_ = lua_gettop(luaState());
        // The stub App accepts any listener, so messages reach the module through historyMessage__
        // alone. That function looks up history__ at each call, so it still works after start()
        // has put a new module there.
        runLua(
            "savedApp__ = App App = { addListener = function() return true end } "
            "function historyMessage__(name, json) history__.onServerMessage(name, cjson.decode(json)) end");
    }

    void TearDown() override {
        // Lua evaluates the right side before assigning, so App gets its old value back although
        // savedApp__ is cleared in the same statement. Emptying the package.loaded entries makes
        // the next test load the modules anew.
        runLua(
            "App, savedApp__, history__, historyMessage__ = savedApp__, nil, nil, nil "
            "for _, name in ipairs({ 'lua.hand_history', 'lua.table_model', 'lua.chat_log', 'lua.amounts', 'lua.log', "
            "'lua.checked', "
            "  'generated.protocol' }) do package.loaded[name] = nil end");
        EXPECT_EQ(lua_gettop(luaState()), height_);
        auto* files = engine::FileUtils::getInstance();
        files->setResourceRoot(savedRoot_);
        files->setWritablePath(savedWritable_);
        std::filesystem::remove_all(dir_);
    }

    // Loads the module afresh, as a new run does; answers what it logged.
    static std::string start() {
        // Just the history module is dropped, which loses the hands it held in memory: those seen
        // afterwards must have come from the file.
        testing::internal::CaptureStderr();
        runLua(
            "package.loaded['lua.hand_history'] = nil history__ = require('lua.hand_history') "
            "history__.setLocalPlayer(" +
            std::to_string(kMe) + ")");
        return testing::internal::GetCapturedStderr();
    }

    // The long bracket passes quotes and backslashes in the JSON through unchanged, and a "]]"
    // inside does not end it. The name sits in plain single quotes, so it must not contain one.
    static std::string message(const std::string& name, const std::string& json) {
        testing::internal::CaptureStderr();
        runLua("historyMessage__('" + name + "', [==[" + json + "]==])");
        return testing::internal::GetCapturedStderr();
    }

    // A state of hand `hand` with the player at seat 2 and Bo at seat 5; `extra` adds members.
    static std::string state(int hand, int myStack, int myBet, const std::string& extra = "") {
        // `extra` goes in right after the players list, so it has to start with its own comma.
        return "{\"table_id\":7,\"hand_id\":" + std::to_string(hand) + ",\"players\":[{\"id\":" + std::to_string(kMe) +
               ",\"seat\":2,\"name\":\"Me\",\"stack\":" + std::to_string(myStack) +
               ",\"bet\":" + std::to_string(myBet) +
               ",\"has_cards\":true},{\"id\":32,\"seat\":5,\"name\":\"Bo\","
               "\"stack\":500,\"bet\":0,\"has_cards\":true}]" +
               extra + "}";
    }

    // One hand the player is dealt into, from 200 chips to `finalStack`; answers the log.
    static std::string playHand(int hand, int finalStack) {
        // The chat line that opens the hand arrives before the first state with its id, and is
        // still expected among the hand's lines.
        std::string log = message("pb_sc_dealer_chat",
                                  "{\"table_id\":7,\"text\":\"Hand #" + std::to_string(hand) + " begins\"}");
        // 190 in the stack plus 10 already bet makes the 200 chips that the result is measured
        // from: a final stack of 180 reads as "lost 20".
        log += message("pb_table_state", state(hand, 190, 10));
        // Rank 14 of suit 3 and rank 13 of suit 1 are expected back as "As Kd".
        log += message("pb_pocket_cards",
                       "{\"table_id\":7,\"hand_id\":" + std::to_string(hand) +
                           ",\"hand\":{\"cards\":[{\"rank\":14,\"suit\":3},{\"rank\":13,\"suit\":1}]}}");
        log += message("pb_sc_dealer_chat", R"({"table_id":7,"text":"Me calls 10"})");
        // The pots collected before the last street's bets; the showdown gives out all of them.
        log += message("pb_table_state",
                       state(hand, 180, 0,
                             R"(,"pots":[{"total":30,"contributions":[{"id":31,"seat":2,"amount":20}]}],)"
                             R"("board":{"cards":[{"rank":2,"suit":0},{"rank":9,"suit":2},{"rank":11,"suit":3}]})"));
        log += message("pb_sc_dealer_chat", R"({"table_id":7,"text":"Bo wins 40 with a pair of jacks"})");
        // The winning line comes here a second time as dealer_chat, after the chat message; the
        // kept hand is expected to list it once.
        log += message("pb_table_state",
                       state(hand, finalStack, 0,
                             R"(,"winners":[{"show":[{"seat":5,"hand":{"cards":[{"rank":11,"suit":0},)"
                             R"({"rank":11,"suit":1}]}}],"winners":[{"seat":5,"amount":40,)"
                             R"("dealer_chat":"Bo wins 40 with a pair of jacks"}]}])"));
        return log;
    }

    std::filesystem::path file() const { return dir_ / "hand_history.json"; }

    std::filesystem::path dir_;
    std::string savedRoot_, savedWritable_;
    int height_ = 0;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(HandHistoryTest, AHandIsKeptWithItsCardsBoardPotsLinesAndWinnersAndReadBackNextRun) {
    EXPECT_TRUE(contains(start(), "hand_history: no hands stored yet"));
    const std::string log = playHand(12, 180);
    EXPECT_TRUE(contains(log, "hand_history: hand 12 saved (1 hands kept)")) << log;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "hand_history.json.tmp"));
    // Runs twice, on the hand in memory and on the one read from the file, so a member lost in
    // writing or reading shows up in the second pass.
    const auto check = [&](const char* when) {
        EXPECT_EQ(valueOf("#history__.hands()"), "1") << when;
        EXPECT_EQ(valueOf("history__.summary(history__.hands()[1])"), "Hand #12 - lost 20") << when;
        // This is a character array, so each expression below starts from a std::string: two
        // literals cannot be joined with +.
        const auto& r = "history__.hands()[1].";
        EXPECT_EQ(valueOf(std::string("table.concat(") + r + "cards, ' ')"), "As Kd") << when;
        EXPECT_EQ(valueOf(std::string("table.concat(") + r + "board, ' ')"), "2c 9h Js") << when;
        // 40 is the amount given out at the showdown, not the total of 30 from the earlier state.
        EXPECT_EQ(valueOf(std::string(r) + "pots[1]"), "40") << when;
        EXPECT_EQ(valueOf(std::string("table.concat(") + r + "lines, '|')"),
                  "Hand #12 begins|Me calls 10|Bo wins 40 with a pair of jacks")
            << when;
        EXPECT_EQ(valueOf(std::string(r) + "winners[1].name .. ' ' .. " + r + "winners[1].amount"), "Bo 40") << when;
        EXPECT_EQ(valueOf(std::string(r) + "shown[1].name .. ' ' .. table.concat(" + r + "shown[1].cards, ' ')"),
                  "Bo Jc Jd")
            << when;
    };
    check("as played");
    EXPECT_TRUE(contains(start(), "hand_history: 1 hands read"));
    check("read back");
}

TEST_F(HandHistoryTest, TheListReadsWonLostOrEvenAndKeepsOnlyTheNewestTwentyHandsPlayed) {
    start();
    // Results against the 200 chips at the start: 240 is 40 won, 188 is 12 lost, 200 is even.
    const struct Case {
        int finalStack;
        const char* summary;
    } cases[] = {{240, "won 40"}, {188, "lost 12"}, {200, "even"}};
    int hand = 1;
    for (const Case& c : cases) {
        playHand(hand, c.finalStack);
        EXPECT_EQ(valueOf("history__.summary(history__.hands()[1])"),
                  "Hand #" + std::to_string(hand) + " - " + c.summary);
        ++hand;
    }
    // A hand the player was not dealt into is not theirs to keep.
    message("pb_table_state", state(50, 200, 0));
    // The states of hand 50 say has_cards, but no pocket cards message came for it, so the count
    // stays at the three hands played above.
    message("pb_table_state", state(50, 200, 0, R"(,"winners":[{"winners":[{"seat":5,"amount":30}]}])"));
    EXPECT_EQ(valueOf("#history__.hands()"), "3");

    std::string log;
    // Hands 100 to 124 are 25 more on top of three. Keeping 20 leaves 124 down to 105, newest
    // first, and `log` ends up holding the last hand's output.
    for (hand = 100; hand < 125; ++hand) log = playHand(hand, 200);
    EXPECT_TRUE(contains(log, "hand 124 saved (20 hands kept)")) << log;
    EXPECT_EQ(valueOf("history__.hands()[1].id .. ',' .. history__.hands()[20].id"), "124,105");
    start();
    EXPECT_EQ(valueOf("#history__.hands()"), "20");
}

TEST_F(HandHistoryTest, ADamagedFileIsLoggedAndNeverLost) {
    start();
    playHand(3, 200);
    const std::string good = readAll(file());
    // Swaps the first match in the good file. A missing match fails the test, so a change of file
    // format cannot leave a case with undamaged text. The second check keeps replace() from
    // throwing, as the lambda returns a value and cannot use ASSERT.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from << " in " << text;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    // Most cases break one detail of a file that was otherwise just written by the module, so the
    // rejection can be put down to that detail.
    const struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"version\":1,\"hands\":["},
        {"another format", replaced("\"version\":1", "\"version\":2")},
        {"a card that is none", replaced("\"As\"", "\"Xs\"")},
        {"an amount of the wrong kind", replaced("\"pots\":[40]", "\"pots\":[\"40\"]")},
        {"a negative pot", replaced("\"pots\":[40]", "\"pots\":[-40]")},
        {"a hand id that is no number", replaced("\"id\":\"3\"", "\"id\":\"../3\"")},
        {"an unknown member", replaced("\"pots\":", "\"extra\":1,\"pots\":")},
        {"hands that are no list", "{\"version\":1,\"hands\":{\"a\":1}}"},
        {"too large", std::string(2 * 1024 * 1024, ' ')},
    };
    for (const Case& c : cases) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before start() reads it.
        std::ofstream(file(), std::ios::binary | std::ios::trunc) << c.text;
        const std::string log = start();
        EXPECT_TRUE(contains(log, "cannot be read")) << c.name << "\n" << log;
        EXPECT_EQ(valueOf("#history__.hands()"), "0") << c.name;
        EXPECT_EQ(readAll(file()), c.text) << c.name << ": the file is left as it is";
    }
    // The next hand kept moves the unreadable file aside, whole, before it writes its own.
    const std::string damaged = readAll(file());
    // The module was last started on the oversized file, so that is the one to be moved aside.
    playHand(4, 200);
    EXPECT_EQ(readAll(dir_ / "hand_history.json.damaged"), damaged);
    // A new start reads the replacement file, which shows that it is valid and begins with hand 4.
    start();
    EXPECT_EQ(valueOf("history__.hands()[1].id"), "4");
}

}  // namespace
