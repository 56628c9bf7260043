// The table screen's script on a scene of its own, fed server messages as the command handler
// passes them on: where each seat sits, what it shows for its player's state, cards and bet,
// the board, pot and button, the winners until the next hand, and hiding on leaving.

#include <gtest/gtest.h>

#include <string>

#include "LuaBridge.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/platform/FileUtils.h"
#include "support/LuaProbe.h"
#include "support/ScopedScreenSize.h"

namespace {

using luaprobe::luaState;
using luaprobe::runLua;

// Nine players without avatars, the local one (100001) at seat 4, seat 7 folded, seat 5 to
// speak, the button at seat 2; `winners` is the state's winners member.
std::string nineSeatState(int hand, const std::string& winners = "[]") {
    std::string players;
    for (int seat = 0; seat < 9; ++seat) {
        if (!players.empty()) players += ",";
        players += "{\"id\":" + std::to_string(seat == 4 ? 100001 : 900 + seat) + ",\"name\":\"P" +
                   std::to_string(seat) + "\",\"seat\":" + std::to_string(seat) +
                   ",\"stack\":" + std::to_string(1000 + seat) + ",\"bet\":" + std::to_string(seat * 2) +
                   ",\"state\":" + (seat == 7 ? "1" : "0") + ",\"has_cards\":" + (seat == 7 ? "false" : "true") + "}";
    }
    return "{\"hand_id\":" + std::to_string(hand) + ",\"players\":[" + players +
           "],\"pots\":[{\"total\":120},{\"total\":30}],\"board\":{\"cards\":[{\"rank\":14,\"suit\":3},"
           "{\"rank\":10,\"suit\":1},{\"rank\":2,\"suit\":0}]},\"button\":2,\"speaking\":5,\"winners\":" +
           winners + "}";
}

const char* const kShowdown =
    R"([{"show":[{"hand_id":7,"seat":6,"hand":{"cards":[{"rank":3,"suit":3},{"rank":4,"suit":3}]}}],
    "winners":[{"seat":2,"amount":300,"dealer_chat":"P2 wins 300"}]},{"winners":[{"seat":2,"amount":36}]}])";

class TableScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LuaBridge::initializeLua(); }

    void SetUp() override {
        savedRoot_ = engine::FileUtils::getInstance()->getResourceRoot();
        engine::FileUtils::getInstance()->setResourceRoot(std::string(TAMARACK_SOURCE_DIR) + "/assets");
        height_ = lua_gettop(luaState());
        // The screen draws into the app's one scene and listens through App; both stand in here.
        runLua(
            "savedApp__, savedFirstScreen__ = App, package.loaded['lua.first_screen'] tableListeners__ = {} "
            "App = { addListener = function(fn) tableListeners__[#tableListeners__ + 1] = fn return true end } "
            "tableScene__ = Scene:create() tableScene__:retain() package.loaded['lua.first_screen'] = { scene = "
            "tableScene__ } "
            "tableScreen__ = require('lua.screens.table') tableScreen__.localPlayerId = function() return 100001 end "
            "function tableCommand__(command, data) for _, fn in ipairs(tableListeners__) do fn(command, data) end end "
            "function tableMessage__(name, json) tableCommand__('POKER_MESSAGE', "
            "  { name = name, message = cjson.decode(json), pending_actions = 0 }) end "
            "function frameShown__(sprite, name) "
            "  return sprite:isVisible() and "
            "sprite:isFrameDisplayed(SpriteFrameCache:getInstance():spriteFrameByName(name)) end");
    }

    void TearDown() override {
        runLua(
            "tableScene__:release() App, package.loaded['lua.first_screen'] = savedApp__, savedFirstScreen__ "
            "tableScreen__, tableScene__, tableListeners__, tableCommand__, tableMessage__, frameShown__ = nil "
            "savedApp__, savedFirstScreen__ = nil, nil "
            "package.loaded['lua.screens.table'], package.loaded['lua.table_model'] = nil, nil "
            "local cache = SpriteFrameCache:getInstance() "
            "for rank = 2, 14 do for suit = 0, 3 do cache:removeSpriteFrameByName('card_' .. rank .. '_' .. suit .. "
            "'.png') end end "
            "for _, n in ipairs({ 1, 5, 25, 100, 500, 1000 }) do cache:removeSpriteFrameByName('chip_' .. n .. '.png') "
            "end "
            "for _, name in ipairs({ 'card_back', 'dealer_button', 'panel', 'button', 'slider_track', 'slider_thumb', "
            "  'glow', 'felt' }) do cache:removeSpriteFrameByName(name .. '.png') end");
        engine::AutoreleasePool::shared().drain();
        EXPECT_EQ(lua_gettop(luaState()), height_);
        engine::FileUtils::getInstance()->setResourceRoot(savedRoot_);
    }

    // Sends a message and answers what the screen logged meanwhile.
    static std::string message(const std::string& name, const std::string& json) {
        testing::internal::CaptureStderr();
        runLua("tableMessage__('" + name + "', [==[" + json + "]==])");
        return testing::internal::GetCapturedStderr();
    }

    static std::string command(const std::string& name) {
        testing::internal::CaptureStderr();
        runLua("tableCommand__('" + name + "')");
        return testing::internal::GetCapturedStderr();
    }

    static std::string value(const std::string& expression) {
        runLua("local s = tableScreen__ probe__ = tostring(" + expression + ")");
        return luaprobe::global("probe__");
    }

    ScopedScreenSize screen_{1136, 640};
    std::string savedRoot_;
    int height_ = 0;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(TableScreenTest, ANineSeatHandPutsThePlayerAtTheBottomMiddleAndShowsEachSeatsState) {
    message("pb_pocket_cards", R"({"hand_id":3,"hand":{"cards":[{"rank":13,"suit":2},{"rank":12,"suit":2}]}})");
    const std::string log = message("pb_table_state", nineSeatState(3));
    EXPECT_TRUE(contains(log, "table: shown")) << log;
    EXPECT_TRUE(contains(log, "table: 9 players, me at seat 4")) << log;
    EXPECT_TRUE(contains(log, "table: hand 3 board 3 cards pot 150")) << log;
    EXPECT_TRUE(contains(log, "table: board As Td 2c")) << log;
    EXPECT_TRUE(contains(log, "table: my cards Kh Qh")) << log;

    // The player's seat is the lowest, in the middle; the rest go clockwise from it.
    EXPECT_EQ(value("s.seats[4].place .. ' ' .. s.seats[5].place .. ' ' .. s.seats[3].place"), "0 1 8");
    EXPECT_EQ(value("s.seats[4].panel:getPositionX()"), "568");
    EXPECT_EQ(value("(function() for seat = 0, 8 do if seat ~= 4 and s.seats[seat].panel:getPositionY() <= "
                    "s.seats[4].panel:getPositionY() then return seat end end return 'lowest' end)()"),
              "lowest");
    EXPECT_LT(std::stod(value("s.seats[5].panel:getPositionX()")), 568) << "clockwise: the next seat is to the left";

    EXPECT_EQ(value("s.seats[6].name:getString() .. ' ' .. s.seats[6].stack:getString()"), "P6 1,006");
    EXPECT_EQ(value("s.seats[6].amount:getString() .. ' ' .. tostring(s.seats[6].betChip:isVisible())"), "12 true");
    EXPECT_EQ(value("s.seats[0].amount:isVisible()"), "false") << "no bet, no chip";
    EXPECT_EQ(value("s.seats[7].panel:getOpacity() .. ' ' .. s.seats[0].panel:getOpacity()"), "110 255") << "folded";
    EXPECT_EQ(value("s.seats[5].panel:getColor().b .. ' ' .. s.seats[6].panel:getColor().b"), "110 255") << "speaking";

    EXPECT_EQ(value("frameShown__(s.seats[4].cards[1], 'card_13_2.png') and frameShown__(s.seats[4].cards[2], "
                    "'card_12_2.png')"),
              "true");
    EXPECT_EQ(value("frameShown__(s.seats[0].cards[1], 'card_back.png') and frameShown__(s.seats[0].cards[2], "
                    "'card_back.png')"),
              "true");
    EXPECT_EQ(value("s.seats[7].cards[1]:isVisible()"), "false") << "a folded hand has no cards";
    EXPECT_EQ(value("frameShown__(s.board[1], 'card_14_3.png') and frameShown__(s.board[3], 'card_2_0.png') and "
                    "not s.board[4]:isVisible()"),
              "true");
    EXPECT_EQ(value("s.potLabel:getString()"), "Pot 120 + 30");
    // The button lies next to its seat, nearer to it than to any other.
    EXPECT_EQ(
        value("(function() local best, bestDistance for seat = 0, 8 do "
              "local dx = s.seats[seat].panel:getPositionX() - s.dealer:getPositionX() "
              "local dy = s.seats[seat].panel:getPositionY() - s.dealer:getPositionY() "
              "local d = dx * dx + dy * dy if best == nil or d < bestDistance then best, bestDistance = seat, d end "
              "end return best end)()"),
        "2");

    // Players leave: their seats are empty again.
    message("pb_table_state", R"({"hand_id":3,"players":[{"id":100001,"seat":4,"name":"Me","stack":5}]})");
    EXPECT_EQ(value("tostring(s.seats[0].panel:isVisible()) .. ' ' .. tostring(s.seats[4].panel:isVisible())"),
              "false true");
    EXPECT_EQ(value("s.dealer:isVisible()"), "false") << "the button's seat is empty";
}

TEST_F(TableScreenTest, WinnersAreMarkedUntilTheNextHandAndLeavingTheTableHidesIt) {
    message("pb_table_state", nineSeatState(7));
    const std::string log = message("pb_table_state", nineSeatState(7, kShowdown));
    EXPECT_TRUE(contains(log, "table: seat 2 wins 336 (P2 wins 300)")) << log;
    EXPECT_TRUE(contains(log, "table: seat 6 shows 3s 4s")) << log;
    EXPECT_EQ(value("tostring(s.seats[2].glow:isVisible()) .. ' ' .. s.seats[2].amount:getString()"), "true wins 336");
    EXPECT_EQ(value("s.seats[3].glow:isVisible()"), "false");
    EXPECT_EQ(value("frameShown__(s.seats[6].cards[1], 'card_3_3.png')"), "true");

    message("pb_table_state", nineSeatState(8));
    EXPECT_EQ(value("tostring(s.seats[2].glow:isVisible()) .. ' ' .. s.seats[2].amount:getString()"), "false 4");
    EXPECT_EQ(value("frameShown__(s.seats[6].cards[1], 'card_back.png')"), "true");

    for (const char* leaving : {"table_left", "GO_LANDING", "LANDING_NEED_LOGIN"}) {
        const std::string hidden = command(leaving);
        EXPECT_TRUE(contains(hidden, std::string("table: hidden (") + leaving + ")")) << hidden;
        EXPECT_EQ(value("tostring(s.root:isVisible()) .. ' ' .. tostring(s.seats[0].panel:isVisible())"),
                  "false false");
        // A late state of the table left does not bring it back; the next join does.
        EXPECT_FALSE(contains(message("pb_table_state", nineSeatState(8)), "table: shown"));
        EXPECT_EQ(value("s.root:isVisible()"), "false");
        message("pb_table_desc", R"({"table_id":2,"name":"Next","small":1,"big":2})");
        EXPECT_TRUE(contains(message("pb_table_state", nineSeatState(9)), "table: shown"));
        EXPECT_EQ(value("s.root:isVisible()"), "true");
    }
    EXPECT_FALSE(contains(command("GO_COLD_RECONNECT"), "table: shown")) << "shown already: nothing to do";
    command("table_left");
    EXPECT_TRUE(contains(command("GO_COLD_RECONNECT"), "table: shown")) << "a reconnect goes back to the table";
    EXPECT_EQ(value("s.root:isVisible()"), "true");
}

}  // namespace
