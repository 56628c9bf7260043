// The table screen's model through the real script state: server messages as the scripts get
// them (JSON decoded by cjson) folded into seats, board, pots, button, cards and winners.

#include <gtest/gtest.h>

#include <string>

#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/platform/FileUtils.h"
#include "support/LuaProbe.h"

namespace {

using luaprobe::luaState;
using luaprobe::runLua;

// Digits without quotes, because the text is spliced both into JSON as a number and into Lua
// source as a number.
constexpr const char* kMe = "100001";

// A pb_table_state of hand `hand` with nine players, the local player at seat 4, the button at
// seat 2 and seat 5 to speak; `extra` is spliced into the top-level object.
std::string nineSeatState(int hand, const std::string& extra = "") {
    std::string players;
    for (int seat = 0; seat < 9; ++seat) {
        const std::string id = seat == 4 ? kMe : std::to_string(900 + seat);
        if (!players.empty()) players += ",";
        players += "{\"id\":" + id + ",\"name\":\"P" + std::to_string(seat) + "\",\"seat\":" + std::to_string(seat) +
                   ",\"stack\":" + std::to_string(1000 + seat) + ",\"bet\":" + std::to_string(seat * 2) +
                   ",\"state\":" +
                   (seat == 7   ? "1"
                    : seat == 8 ? "2"
                                : "0") +
                   ",\"avatar\":\"" + std::to_string(20 + seat) + "\",\"has_cards\":" + (seat == 7 ? "false" : "true") +
                   ",\"speaking\":" + (seat == 5 ? "true" : "false") + "}";
    }
    return "{\"table_id\":1,\"hand_id\":" + std::to_string(hand) + ",\"round_id\":1,\"state_id\":3,\"state\":6," +
           "\"players\":[" + players + "],\"pots\":[{\"total\":120},{\"total\":30}]," +
           "\"board\":{\"cards\":[{\"rank\":14,\"suit\":3},{\"rank\":10,\"suit\":1},{\"rank\":2,\"suit\":0}]}," +
           "\"button\":2,\"speaking\":5,\"winners\":[]" + extra + "}";
}

// The message names no seat: the model has to find the local player's seat itself, from the id
// given to setLocalPlayer and the players of a state.
std::string pocket(int hand) {
    return "{\"table_id\":1,\"hand_id\":" + std::to_string(hand) +
           ",\"hand\":{\"cards\":[{\"rank\":13,\"suit\":2},{\"rank\":12,\"suit\":2}]}}";
}

class TableModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRoot_ = engine::FileUtils::getInstance()->getResourceRoot();
        engine::FileUtils::getInstance()->setResourceRoot(std::string(TAMARACK_SOURCE_DIR) + "/assets");
        height_ = lua_gettop(luaState());
        runLua(
            "TableModelUnderTest = require('lua.table_model') tableModel__ = TableModelUnderTest.new() "
            "TableModelUnderTest.setLocalPlayer(tableModel__, " +
            std::string(kMe) + ")");
    }

    void TearDown() override {
        EXPECT_EQ(lua_gettop(luaState()), height_);
        runLua(
            "TableModelUnderTest, tableModel__, applied__ = nil, nil, nil "
            "package.loaded['lua.table_model'] = nil");
        engine::FileUtils::getInstance()->setResourceRoot(savedRoot_);
    }

    // Folds one message, given as the JSON text the scripts decode; answers "ok" or the error.
    static std::string apply(const std::string& name, const std::string& json) {
        // The level-two long bracket keeps a "]]" in nested JSON arrays from ending the Lua string
        // early. The result goes to a global, so that a test can also ask whether the message was
        // taken: "ok" means just that nothing was raised.
        return luaprobe::outcomeOf("applied__ = TableModelUnderTest.apply(tableModel__, '" + name +
                                   "', cjson.decode([==[" + json + "]==]))");
    }

    // A Lua expression over the model `m`, as text.
    static std::string value(const std::string& expression) {
        // Everything comes back through tostring, so the tests compare text: a missing member
        // reads "nil" and a flag "true" or "false".
        runLua("local m = tableModel__ probe__ = tostring(" + expression + ")");
        return luaprobe::global("probe__");
    }

    // Folds a table state at scheduler time `now`.
    static std::string applyAt(const std::string& json, double now) {
        return luaprobe::outcomeOf(
            "applied__ = TableModelUnderTest.apply(tableModel__, 'pb_table_state', "
            "cjson.decode([==[" +
            json + "]==]), " + std::to_string(now) + ")");
    }

    static std::string cards(const std::string& list) {
        return value(
            "(function(l) if l == nil then return 'none' end local t = {} "
            "for i, c in ipairs(l) do t[i] = c.rank .. '/' .. c.suit end return table.concat(t, ' ') end)(" +
            list + ")");
    }

    std::string savedRoot_;
    int height_ = 0;
};

TEST_F(TableModelTest, ANineSeatStateFillsEverySeatTheBoardPotsButtonAndSpeaker) {
    // ASSERT, since the checks below would just repeat the failure if the state had not been
    // folded in.
    ASSERT_EQ(apply("pb_table_state", nineSeatState(3)), "ok");
    EXPECT_EQ(value("#TableModelUnderTest.occupiedSeats(m)"), "9");
    EXPECT_EQ(value("m.handId"), "3");
    EXPECT_EQ(value("m.mySeat"), "4");
    EXPECT_EQ(value("m.seats[4].isMe"), "true");
    EXPECT_EQ(value("m.seats[3].isMe"), "false");
    // From the seat formulas: 1000 + 6 = 1006 and 6 * 2 = 12.
    EXPECT_EQ(value("m.seats[6].name .. ' ' .. m.seats[6].stack .. ' ' .. m.seats[6].bet"), "P6 1006 12");
    EXPECT_EQ(value("m.seats[0].avatar"), "20");
    EXPECT_EQ(value("m.seats[7].state .. ' ' .. tostring(m.seats[7].hasCards)"), "1 false");
    EXPECT_EQ(value("m.seats[8].state"), "2");
    EXPECT_EQ(value("m.seats[5].speaking"), "true");
    EXPECT_EQ(value("m.seats[6].speaking"), "false");
    EXPECT_EQ(value("m.button"), "2");
    // 120 + 30 = 150 over two pots.
    EXPECT_EQ(value("m.potTotal .. ' ' .. #m.pots"), "150 2");
    EXPECT_EQ(cards("m.board"), "14/3 10/1 2/0");
    // The state says that seat 4 has cards but not which; they come in a message of their own.
    EXPECT_EQ(value("m.seats[4].cards"), "nil") << "no own cards have come yet";
    EXPECT_EQ(value("m.seats[0].won"), "nil");
}

// The server may send the two messages in either order, so the model has to keep cards that arrive
// before it knows the local seat or the hand.
TEST_F(TableModelTest, OwnCardsShowOnTheLocalSeatWhetherTheyComeBeforeOrAfterTheState) {
    const struct {
        const char* order;
        bool pocketFirst;
    } cases[] = {{"pocket first", true}, {"state first", false}};
    for (const auto& c : cases) {
        // A new model for each order; otherwise the cards kept from the first round would satisfy
        // the second.
        runLua("tableModel__ = TableModelUnderTest.new() TableModelUnderTest.setLocalPlayer(tableModel__, " +
               std::string(kMe) + ")");
        const std::string first = c.pocketFirst ? "pb_pocket_cards" : "pb_table_state";
        const std::string second = c.pocketFirst ? "pb_table_state" : "pb_pocket_cards";
        ASSERT_EQ(apply(first, c.pocketFirst ? pocket(5) : nineSeatState(5)), "ok");
        ASSERT_EQ(apply(second, c.pocketFirst ? nineSeatState(5) : pocket(5)), "ok");
        EXPECT_EQ(cards("m.seats[4].cards"), "13/2 12/2") << c.order;
        // Seat 3 has cards as well, but their faces are unknown, so its list stays nil.
        EXPECT_EQ(cards("m.seats[3].cards"), "none") << c.order;
    }
    // Cards of an earlier hand are not this hand's.
    ASSERT_EQ(apply("pb_pocket_cards", pocket(4)), "ok");
    // The model is at hand 5 and the last pocket message was for hand 4. The hands differ, so the
    // seat shows nothing, and it does not go back to the hand 5 cards either.
    EXPECT_EQ(cards("m.seats[4].cards"), "none");
}

TEST_F(TableModelTest, AShowdownMarksTheWinnersWithTheirShownCardsAndTextUntilTheNextHand) {
    ASSERT_EQ(apply("pb_pocket_cards", pocket(7)), "ok");
    ASSERT_EQ(apply("pb_table_state", nineSeatState(7)), "ok");
    // Seat 1 shows its cards in a message of its own before the winners are known; seat 6 does so
    // inside the winners' `show` list. Both ways must end in the seat's cards.
    ASSERT_EQ(apply("pb_show_hand", R"({"table_id":1,"hand_id":7,"round_id":4,"seat":1,
        "hand":{"cards":[{"rank":9,"suit":0},{"rank":9,"suit":1}]}})"),
              "ok");
    // Seat 2 takes the main pot and the side pot; seat 6 shows through the winners' list.
    const std::string winners = R"(,"winners":[
        {"show":[{"table_id":1,"hand_id":7,"round_id":4,"seat":6,"hand":{"cards":[{"rank":3,"suit":3},{"rank":4,"suit":3}]}}],
         "winners":[{"seat":2,"amount":300,"dealer_chat":"P2 wins 300 with a pair"}]},
        {"show":[],"winners":[{"seat":2,"amount":36,"dealer_chat":"P2 wins 36"}]}])";
    std::string state = nineSeatState(7);
    // The 13 is the length of `,"winners":[]`. If nineSeatState() wrote that member differently,
    // find would return npos and replace would throw.
    state.replace(state.find(",\"winners\":[]"), 13, winners);
    ASSERT_EQ(apply("pb_table_state", state), "ok");
    // Two entries for the same seat fold into one winner: the amounts add up, 300 + 36 = 336, and
    // the texts are joined with "; ".
    EXPECT_EQ(value("#m.winners"), "1");
    EXPECT_EQ(value("m.winners[1].seat .. ' ' .. m.winners[1].amount"), "2 336");
    EXPECT_EQ(value("m.winners[1].text"), "P2 wins 300 with a pair; P2 wins 36");
    EXPECT_EQ(value("m.seats[2].won"), "336");
    EXPECT_EQ(value("m.seats[3].won"), "nil");
    EXPECT_EQ(cards("m.seats[1].cards"), "9/0 9/1");
    EXPECT_EQ(cards("m.seats[6].cards"), "3/3 4/3");
    // Seat 4 neither won nor showed; its cards still come from the pocket message of hand 7.
    EXPECT_EQ(cards("m.seats[4].cards"), "13/2 12/2");

    // A later state of the same hand without winners keeps them; the next hand clears them.
    ASSERT_EQ(apply("pb_table_state", nineSeatState(7)), "ok");
    // The empty winners list does not erase the win, because the hand id is still 7.
    EXPECT_EQ(value("m.seats[2].won"), "336");
    // The new hand id is what clears winners, shown cards and own cards together.
    ASSERT_EQ(apply("pb_table_state", nineSeatState(8)), "ok");
    EXPECT_EQ(value("#m.winners"), "0");
    EXPECT_EQ(value("m.seats[2].won"), "nil");
    EXPECT_EQ(cards("m.seats[1].cards"), "none");
    EXPECT_EQ(cards("m.seats[6].cards"), "none");
    EXPECT_EQ(cards("m.seats[4].cards"), "none") << "last hand's own cards";
    // A winners message of its own counts as well.
    ASSERT_EQ(apply("pb_winners", R"({"show":[],"winners":[{"seat":0,"amount":12}]})"), "ok");
    // This message has no hand id and no text, and the win still reaches the seat from the amount
    // alone.
    EXPECT_EQ(value("m.seats[0].won"), "12");
}

TEST_F(TableModelTest, HostileMembersAreSkippedAndNeverRaise) {
    const struct {
        const char* name;
        const char* json;
        const char* expression;  // over the model after the message
        const char* expected;
    } cases[] = {
        {"pb_table_state", R"({"hand_id":"x","players":"everyone","pots":7,"board":[1,2],"button":"2"})",
         "#TableModelUnderTest.occupiedSeats(m) .. ' ' .. m.potTotal .. ' ' .. #m.board .. ' ' .. tostring(m.button)",
         "0 0 0 nil"},
        {"pb_table_state",
         R"({"hand_id":1,"players":[7,null,{"seat":9},{"seat":-1},{"seat":2.5},{"seat":"3"},
             {"seat":1,"id":1e300,"name":42,"stack":-5,"bet":1e300,"state":"ALLIN","avatar":"../../x","has_cards":"yes"}]})",
         "#TableModelUnderTest.occupiedSeats(m) .. ' ' .. tostring(m.seats[1].id) .. ' [' .. m.seats[1].name .. '] ' "
         ".. "
         "m.seats[1].stack .. ' ' .. m.seats[1].bet .. ' ' .. tostring(m.seats[1].state) .. ' ' .. "
         "tostring(m.seats[1].avatar) .. ' ' .. tostring(m.seats[1].hasCards)",
         "1 nil [] 0 0 nil nil false"},
        {"pb_table_state", R"({"hand_id":1,"players":[{"seat":0,"name":"first"},{"seat":0,"name":"second"}]})",
         "m.seats[0].name", "first"},
        {"pb_table_state",
         R"({"hand_id":1,"board":{"cards":[{"rank":15,"suit":0},{"rank":2,"suit":4},{"rank":"3","suit":0},
             {"rank":2,"suit":0},{"rank":3,"suit":0},{"rank":4,"suit":0},{"rank":5,"suit":0},{"rank":6,"suit":0},
             {"rank":7,"suit":0}]},"pots":[{"total":-1},{"total":"9"},{"total":5},{}]})",
         "#m.board .. ' ' .. m.potTotal", "2 5"},  // of the first five places, two hold a card
        {"pb_table_state",
         R"({"hand_id":1,"winners":[{"winners":[{"seat":12,"amount":5},{"seat":1,"amount":-3},{"seat":1},
             {"seat":3,"amount":8,"dealer_chat":{"x":1}}],"show":[{"seat":3,"hand":"cards"}]},"junk"]})",
         "#m.winners .. ' ' .. m.winners[1].seat .. ' [' .. m.winners[1].text .. ']'", "1 3 []"},
        {"pb_pocket_cards", R"({"hand_id":1,"hand":{"cards":[{"rank":99,"suit":0}]}})", "m.ownCards", "nil"},
        {"pb_show_hand", R"({"hand_id":1,"seat":99,"hand":{"cards":[{"rank":2,"suit":0}]}})", "next(m.shown)", "nil"},
        {"pb_table_desc", R"({"name":["x"],"small":"1","big":2,"max_players":99})",
         "tostring(m.table.name) .. ' ' .. tostring(m.table.small) .. ' ' .. m.table.big .. ' ' .. "
         "tostring(m.table.maxPlayers)",
         "nil nil 2 nil"},
        {"pb_table_state", R"([])", "#TableModelUnderTest.occupiedSeats(m)", "0"},
    };
    for (const auto& c : cases) {
        runLua("tableModel__ = TableModelUnderTest.new()");
        EXPECT_EQ(apply(c.name, c.json), "ok") << c.json;
        EXPECT_EQ(value(c.expression), c.expected) << c.json;
    }
    // A message that is no object, or of a type the model does not follow, changes nothing.
    EXPECT_EQ(luaprobe::outcomeOf("applied__ = TableModelUnderTest.apply(tableModel__, 'pb_table_state', 'text')"),
              "ok");
    EXPECT_EQ(value("applied__"), "false");
    EXPECT_EQ(value("TableModelUnderTest.apply(m, 'pb_sc_chat', {})"), "false");
}

TEST_F(TableModelTest, LongNamesAreCutWithoutSplittingACharacter) {
    // 47 ASCII bytes and then a two-byte character that would straddle the 48-byte limit.
    const std::string name = std::string(47, 'a') + "\xc3\xa9" + "tail";
    // The character takes bytes 48 and 49. A plain cut at 48 would keep half of it and leave
    // invalid UTF-8, so the whole character goes and 47 bytes remain; `#` counts bytes, not
    // characters.
    ASSERT_EQ(apply("pb_table_state", "{\"hand_id\":1,\"players\":[{\"seat\":0,\"name\":\"" + name + "\"}]}"), "ok");
    EXPECT_EQ(value("#m.seats[0].name"), "47");
    // One byte less in front, and the character ends exactly at byte 48, so it is kept and just
    // "tail" is lost.
    ASSERT_EQ(apply("pb_table_state", "{\"hand_id\":1,\"players\":[{\"seat\":0,\"name\":\"" + std::string(46, 'b') +
                                          "\xc3\xa9" + "tail\"}]}"),
              "ok");
    EXPECT_EQ(value("#m.seats[0].name"), "48");
}

// A state of a four-seat hand (the local player at seat 0): the betting round, the board's
// size, the seat to speak, the action the server names last, and each seat's bet and state.
std::string streetState(int hand, int round, int boardSize, int speaking, int lastAction, const int (&bets)[4],
                        const int (&states)[4] = {0, 0, 0, 0}) {
    std::string players, board;
    for (int seat = 0; seat < 4; ++seat) {
        if (seat) players += ",";
        players += "{\"id\":" + std::string(seat == 0 ? kMe : std::to_string(900 + seat)) +
                   ",\"seat\":" + std::to_string(seat) + ",\"stack\":5000,\"bet\":" + std::to_string(bets[seat]) +
                   ",\"state\":" + std::to_string(states[seat]) + ",\"has_cards\":true}";
    }
    for (int i = 0; i < boardSize; ++i)
        board += std::string(i ? "," : "") + "{\"rank\":" + std::to_string(2 + i) + ",\"suit\":0}";
    return "{\"hand_id\":" + std::to_string(hand) + ",\"round_id\":" + std::to_string(round) +
           ",\"speaking\":" + std::to_string(speaking) + ",\"last_action\":" + std::to_string(lastAction) +
           ",\"players\":[" + players + "],\"board\":{\"cards\":[" + board + "]}}";
}

std::string lastActions() {
    runLua(
        "local m, t = tableModel__, {} for seat = 0, 3 do local p = m.seats[seat] "
        "t[#t + 1] = p and p.lastAction and p.lastAction.text or '-' end probe__ = table.concat(t, '|')");
    return luaprobe::global("probe__");
}

TEST_F(TableModelTest, EachSeatKeepsItsLastActionUntilTheBettingRoundOrTheHandEnds) {
    constexpr int kCheck = 1, kBet = 2, kCall = 4, kRaise = 8, kFold = 16, kFolded = 1, kAllIn = 2;
    // Seat 0 posts 1, seat 1 posts 2; seat 2 speaks first. The seat that spoke is the one the
    // state before gave the turn to.
    const struct {
        std::string state;
        const char* expected;  // seats 0..3
    } steps[] = {
        {streetState(5, 1, 0, 2, 0, {1, 2, 0, 0}), "-|-|-|-"},
        {streetState(5, 1, 0, 3, kRaise, {1, 2, 1500, 0}), "-|-|Raise to 1,500|-"},
        {streetState(5, 1, 0, 0, kCall, {1, 2, 1500, 1500}), "-|-|Raise to 1,500|Call 1,500"},
        {streetState(5, 1, 0, 1, kCall, {1500, 2, 1500, 1500}), "Call 1,499|-|Raise to 1,500|Call 1,500"},
        // The same seat still to speak (a state for something else) names no new action.
        {streetState(5, 1, 0, 1, kCall, {1500, 2, 1500, 1500}), "Call 1,499|-|Raise to 1,500|Call 1,500"},
        // The fold closes the round: the flop's state clears every label.
        {streetState(5, 2, 3, 0, kFold, {0, 0, 0, 0}, {0, kFolded, 0, 0}), "-|-|-|-"},
        {streetState(5, 2, 3, 2, kCheck, {0, 0, 0, 0}, {0, kFolded, 0, 0}), "Check|-|-|-"},
        {streetState(5, 2, 3, 3, kBet, {0, 0, 40, 0}, {0, kFolded, 0, 0}), "Check|-|Bet 40|-"},
        {streetState(5, 2, 3, 0, kRaise, {0, 0, 40, 3500}, {0, kFolded, 0, kAllIn}), "Check|-|Bet 40|All in"},
        {streetState(5, 2, 3, 2, kFold, {0, 0, 40, 3500}, {kFolded, kFolded, 0, kAllIn}), "Fold|-|Bet 40|All in"},
        // A card on the board ends the round even when the round's id is unchanged.
        {streetState(5, 2, 4, 2, kCheck, {0, 0, 0, 0}, {kFolded, kFolded, 0, kAllIn}), "-|-|-|-"},
        // A speaker that no state gave the turn to (a new hand) has nothing to name.
        {streetState(6, 2, 4, 3, kCheck, {0, 0, 0, 0}), "-|-|-|-"},
        // Actions the label does not name (none, a pre-action, out of range) leave it empty.
        {streetState(6, 2, 4, 0, 32, {0, 0, 0, 0}), "-|-|-|-"},
        {streetState(6, 2, 4, 1, 1 << 30, {0, 0, 0, 0}), "-|-|-|-"},
    };
    for (const auto& step : steps) {
        ASSERT_EQ(apply("pb_table_state", step.state), "ok");
        EXPECT_EQ(lastActions(), step.expected) << step.state;
    }
    EXPECT_EQ(value("m.seats[2].lastAction"), "nil");
    ASSERT_EQ(apply("pb_table_state", streetState(7, 1, 0, 2, 0, {1, 2, 0, 0})), "ok");
    ASSERT_EQ(apply("pb_table_state", streetState(7, 1, 0, 3, kRaise, {1, 2, 6, 0})), "ok");
    EXPECT_EQ(value("m.seats[2].lastAction.action .. ' ' .. m.seats[2].lastAction.amount"), "8 6");
    // Winners end the hand: their amounts show, not the last actions.
    std::string showdown = streetState(7, 1, 0, 3, kCall, {1, 2, 6, 6});
    showdown.insert(showdown.size() - 1, R"(,"winners":[{"winners":[{"seat":2,"amount":15}]}])");
    ASSERT_EQ(apply("pb_table_state", showdown), "ok");
    EXPECT_EQ(lastActions(), "-|-|-|-");
}

TEST_F(TableModelTest, TheTurnClockCountsTheSpeakersSecondsDownWithTheCallersTime) {
    const auto withSeconds = [](int speaking, const std::string& seconds) {
        std::string state = streetState(5, 1, 0, speaking, 0, {1, 2, 0, 0});
        if (!seconds.empty()) state.insert(state.size() - 1, ",\"seconds_left\":" + seconds);
        return state;
    };
    const auto clock = [](double now) {
        return value("(function() local c = TableModelUnderTest.turnClock(m, " + std::to_string(now) +
                     ") return c and string.format('%d %.2f %.2f', c.seat, c.secondsLeft, c.fraction) or 'none' "
                     "end)()");
    };
    // Without a description the turn is 20 s long.
    ASSERT_EQ(applyAt(withSeconds(2, "15"), 100), "ok");
    EXPECT_EQ(clock(100), "2 15.00 0.75");
    EXPECT_EQ(clock(110), "2 5.00 0.25");
    EXPECT_EQ(clock(130), "2 0.00 0.00") << "never below zero";

    ASSERT_EQ(apply("pb_table_desc", R"({"name":"T","speed":30})"), "ok");
    const struct {
        std::string state;
        double at;
        double now;
        const char* expected;
    } cases[] = {
        {withSeconds(3, "30"), 200, 212, "3 18.00 0.60"},
        // The same turn again without the member keeps its deadline...
        {withSeconds(3, ""), 205, 212, "3 18.00 0.60"},
        // ... and a new one without it gets the whole turn.
        {withSeconds(1, ""), 220, 220, "1 30.00 1.00"},
        {withSeconds(1, "0"), 221, 221, "none"},
        // A member of the wrong kind or range counts as missing.
        {withSeconds(1, "\"9\""), 222, 222, "1 30.00 1.00"},
        {withSeconds(1, "-4"), 223, 223, "1 29.00 0.97"},
        // More seconds than the turn's length count as the whole turn.
        {withSeconds(0, "45"), 230, 230, "0 45.00 1.00"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(applyAt(c.state, c.at), "ok");
        EXPECT_EQ(clock(c.now), c.expected) << c.state;
    }
    std::string nobody = withSeconds(0, "12");
    nobody.replace(nobody.find("\"speaking\":0"), 12, "\"speaking\":-1");
    ASSERT_EQ(applyAt(nobody, 240), "ok");
    EXPECT_EQ(clock(240), "none");
    ASSERT_EQ(apply("pb_table_desc", R"({"speed":"fast"})"), "ok");
    EXPECT_EQ(value("m.table.speed"), "20");
}

TEST_F(TableModelTest, TheWinnersFiveCardsAreKnownUntilTheNextHand) {
    ASSERT_EQ(apply("pb_table_state", nineSeatState(7)), "ok");
    ASSERT_EQ(apply("pb_winners", R"({"show":[],"winners":[{"seat":2,"amount":12,"winning_cards":[
        {"rank":14,"suit":3},{"rank":10,"suit":1},{"rank":99,"suit":0},"x",{"rank":13,"suit":2}]}]})"),
              "ok");
    const auto winning = [](int rank, int suit) {
        return value("TableModelUnderTest.isWinningCard(m, { rank = " + std::to_string(rank) +
                     ", suit = " + std::to_string(suit) + " })");
    };
    EXPECT_EQ(winning(14, 3), "true");
    EXPECT_EQ(winning(13, 2), "true");
    EXPECT_EQ(winning(14, 2), "false");
    EXPECT_EQ(value("TableModelUnderTest.isWinningCard(m, nil)"), "false");
    ASSERT_EQ(apply("pb_table_state", nineSeatState(8)), "ok");
    EXPECT_EQ(winning(14, 3), "false");
}

}  // namespace
