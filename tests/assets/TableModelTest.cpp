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
        return luaprobe::outcomeOf("applied__ = TableModelUnderTest.apply(tableModel__, '" + name +
                                   "', cjson.decode([==[" + json + "]==]))");
    }

    // A Lua expression over the model `m`, as text.
    static std::string value(const std::string& expression) {
        runLua("local m = tableModel__ probe__ = tostring(" + expression + ")");
        return luaprobe::global("probe__");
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
    ASSERT_EQ(apply("pb_table_state", nineSeatState(3)), "ok");
    EXPECT_EQ(value("#TableModelUnderTest.occupiedSeats(m)"), "9");
    EXPECT_EQ(value("m.handId"), "3");
    EXPECT_EQ(value("m.mySeat"), "4");
    EXPECT_EQ(value("m.seats[4].isMe"), "true");
    EXPECT_EQ(value("m.seats[3].isMe"), "false");
    EXPECT_EQ(value("m.seats[6].name .. ' ' .. m.seats[6].stack .. ' ' .. m.seats[6].bet"), "P6 1006 12");
    EXPECT_EQ(value("m.seats[0].avatar"), "20");
    EXPECT_EQ(value("m.seats[7].state .. ' ' .. tostring(m.seats[7].hasCards)"), "1 false");
    EXPECT_EQ(value("m.seats[8].state"), "2");
    EXPECT_EQ(value("m.seats[5].speaking"), "true");
    EXPECT_EQ(value("m.seats[6].speaking"), "false");
    EXPECT_EQ(value("m.button"), "2");
    EXPECT_EQ(value("m.potTotal .. ' ' .. #m.pots"), "150 2");
    EXPECT_EQ(cards("m.board"), "14/3 10/1 2/0");
    EXPECT_EQ(value("m.seats[4].cards"), "nil") << "no own cards have come yet";
    EXPECT_EQ(value("m.seats[0].won"), "nil");
}

TEST_F(TableModelTest, OwnCardsShowOnTheLocalSeatWhetherTheyComeBeforeOrAfterTheState) {
    const struct {
        const char* order;
        bool pocketFirst;
    } cases[] = {{"pocket first", true}, {"state first", false}};
    for (const auto& c : cases) {
        runLua("tableModel__ = TableModelUnderTest.new() TableModelUnderTest.setLocalPlayer(tableModel__, " +
               std::string(kMe) + ")");
        const std::string first = c.pocketFirst ? "pb_pocket_cards" : "pb_table_state";
        const std::string second = c.pocketFirst ? "pb_table_state" : "pb_pocket_cards";
        ASSERT_EQ(apply(first, c.pocketFirst ? pocket(5) : nineSeatState(5)), "ok");
        ASSERT_EQ(apply(second, c.pocketFirst ? nineSeatState(5) : pocket(5)), "ok");
        EXPECT_EQ(cards("m.seats[4].cards"), "13/2 12/2") << c.order;
        EXPECT_EQ(cards("m.seats[3].cards"), "none") << c.order;
    }
    // Cards of an earlier hand are not this hand's.
    ASSERT_EQ(apply("pb_pocket_cards", pocket(4)), "ok");
    EXPECT_EQ(cards("m.seats[4].cards"), "none");
}

TEST_F(TableModelTest, AShowdownMarksTheWinnersWithTheirShownCardsAndTextUntilTheNextHand) {
    ASSERT_EQ(apply("pb_pocket_cards", pocket(7)), "ok");
    ASSERT_EQ(apply("pb_table_state", nineSeatState(7)), "ok");
    ASSERT_EQ(apply("pb_show_hand", R"({"table_id":1,"hand_id":7,"round_id":4,"seat":1,
        "hand":{"cards":[{"rank":9,"suit":0},{"rank":9,"suit":1}]}})"),
              "ok");
    // Seat 2 takes the main pot and the side pot; seat 6 shows through the winners' list.
    const std::string winners = R"(,"winners":[
        {"show":[{"table_id":1,"hand_id":7,"round_id":4,"seat":6,"hand":{"cards":[{"rank":3,"suit":3},{"rank":4,"suit":3}]}}],
         "winners":[{"seat":2,"amount":300,"dealer_chat":"P2 wins 300 with a pair"}]},
        {"show":[],"winners":[{"seat":2,"amount":36,"dealer_chat":"P2 wins 36"}]}])";
    std::string state = nineSeatState(7);
    state.replace(state.find(",\"winners\":[]"), 13, winners);
    ASSERT_EQ(apply("pb_table_state", state), "ok");
    EXPECT_EQ(value("#m.winners"), "1");
    EXPECT_EQ(value("m.winners[1].seat .. ' ' .. m.winners[1].amount"), "2 336");
    EXPECT_EQ(value("m.winners[1].text"), "P2 wins 300 with a pair; P2 wins 36");
    EXPECT_EQ(value("m.seats[2].won"), "336");
    EXPECT_EQ(value("m.seats[3].won"), "nil");
    EXPECT_EQ(cards("m.seats[1].cards"), "9/0 9/1");
    EXPECT_EQ(cards("m.seats[6].cards"), "3/3 4/3");
    EXPECT_EQ(cards("m.seats[4].cards"), "13/2 12/2");

    // A later state of the same hand without winners keeps them; the next hand clears them.
    ASSERT_EQ(apply("pb_table_state", nineSeatState(7)), "ok");
    EXPECT_EQ(value("m.seats[2].won"), "336");
    ASSERT_EQ(apply("pb_table_state", nineSeatState(8)), "ok");
    EXPECT_EQ(value("#m.winners"), "0");
    EXPECT_EQ(value("m.seats[2].won"), "nil");
    EXPECT_EQ(cards("m.seats[1].cards"), "none");
    EXPECT_EQ(cards("m.seats[6].cards"), "none");
    EXPECT_EQ(cards("m.seats[4].cards"), "none") << "last hand's own cards";
    // A winners message of its own counts as well.
    ASSERT_EQ(apply("pb_winners", R"({"show":[],"winners":[{"seat":0,"amount":12}]})"), "ok");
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
    ASSERT_EQ(apply("pb_table_state", "{\"hand_id\":1,\"players\":[{\"seat\":0,\"name\":\"" + name + "\"}]}"), "ok");
    EXPECT_EQ(value("#m.seats[0].name"), "47");
    ASSERT_EQ(apply("pb_table_state", "{\"hand_id\":1,\"players\":[{\"seat\":0,\"name\":\"" + std::string(46, 'b') +
                                          "\xc3\xa9" + "tail\"}]}"),
              "ok");
    EXPECT_EQ(value("#m.seats[0].name"), "48");
}

}  // namespace
