// The table screen's script on a scene of its own, fed server messages as the command handler
// passes them on: where each seat sits, what it shows for its player's state, cards and bet,
// the board, pot and button, the winners until the next hand, last actions, the turn clock,
// the table's title and the player's best hand, the motions, reloading, and hiding on leaving.

#include <gtest/gtest.h>

#include <string>

#include "assets/TableScreenFixture.h"

namespace {

using luaprobe::runLua;

// Nine players without avatars, the local one (100001) at seat 4, seat 7 folded, seat 5 to
// speak, the button at seat 2; `winners` is the state's winners member.
std::string nineSeatState(int hand, const std::string& winners = "[]") {
    // Each value is derived from the seat number, so an expectation can be worked out by hand:
    // seat 6 has a stack of 1000 + 6 = 1006 and a bet of 6 * 2 = 12, and seat 0 bets nothing.
    // Changing these formulas breaks the literals in the tests below.
    std::string players;
    for (int seat = 0; seat < 9; ++seat) {
        if (!players.empty()) players += ",";
        players += "{\"id\":" + std::to_string(seat == 4 ? 100001 : 900 + seat) + ",\"name\":\"P" +
                   std::to_string(seat) + "\",\"seat\":" + std::to_string(seat) +
                   ",\"stack\":" + std::to_string(1000 + seat) + ",\"bet\":" + std::to_string(seat * 2) +
                   ",\"state\":" + (seat == 7 ? "1" : "0") + ",\"has_cards\":" + (seat == 7 ? "false" : "true") + "}";
    }
    // The two pots add up to 150, and the board reads As Td 2c in the log: rank 14 with suit 3,
    // rank 10 with suit 1, rank 2 with suit 0.
    return "{\"hand_id\":" + std::to_string(hand) + ",\"players\":[" + players +
           "],\"pots\":[{\"total\":120},{\"total\":30}],\"board\":{\"cards\":[{\"rank\":14,\"suit\":3},"
           "{\"rank\":10,\"suit\":1},{\"rank\":2,\"suit\":0}]},\"button\":2,\"speaking\":5,\"winners\":" +
           winners + "}";
}

// Seat 2 wins both pots, 300 and 36, so a screen that read just the first entry would show 300
// instead of 336. Only the first entry carries a shown hand and a dealer's line.
const char* const kShowdown =
    R"([{"show":[{"hand_id":7,"seat":6,"hand":{"cards":[{"rank":3,"suit":3},{"rank":4,"suit":3}]}}],
    "winners":[{"seat":2,"amount":300,"dealer_chat":"P2 wins 300"}]},{"winners":[{"seat":2,"amount":36}]}])";

class TableScreenTest : public tablescreen::TableScreenFixture {};

using tablescreen::contains;

TEST_F(TableScreenTest, ANineSeatHandPutsThePlayerAtTheBottomMiddleAndShowsEachSeatsState) {
    // The pocket cards come in a message of their own, before the state of the same hand 3. The
    // state gives only has_cards for a player, so this is where the faces Kh Qh come from.
    message("pb_pocket_cards", R"({"hand_id":3,"hand":{"cards":[{"rank":13,"suit":2},{"rank":12,"suit":2}]}})");
    const std::string log = message("pb_table_state", nineSeatState(3));
    EXPECT_TRUE(contains(log, "table: shown")) << log;
    EXPECT_TRUE(contains(log, "table: 9 players, me at seat 4")) << log;
    EXPECT_TRUE(contains(log, "table: hand 3 board 3 cards pot 150")) << log;
    EXPECT_TRUE(contains(log, "table: board As Td 2c")) << log;
    EXPECT_TRUE(contains(log, "table: my cards Kh Qh")) << log;

    // The player's seat is the lowest, in the middle; the rest go clockwise from it.
    EXPECT_EQ(value("s.seats[4].place .. ' ' .. s.seats[5].place .. ' ' .. s.seats[3].place"), "0 1 8");
    // Places count clockwise from the local seat, modulo nine: seat 4 is place 0, seat 5 is place
    // 1, and seat 3 is (3 - 4 + 9) % 9 = 8.
    EXPECT_EQ(value("s.seats[4].panel:getPositionX()"), "568");
    // Y grows upwards, so the lowest panel has the smallest value. The script returns the first
    // other seat that is level with or below the player's, so a failure names the seat that is out
    // of place.
    EXPECT_EQ(value("(function() for seat = 0, 8 do if seat ~= 4 and s.seats[seat].panel:getPositionY() <= "
                    "s.seats[4].panel:getPositionY() then return seat end end return 'lowest' end)()"),
              "lowest");
    EXPECT_LT(std::stod(value("s.seats[5].panel:getPositionX()")), 568) << "clockwise: the next seat is to the left";

    EXPECT_EQ(value("s.seats[6].name:getString() .. ' ' .. s.seats[6].stack:getString()"), "P6 1,006");
    EXPECT_EQ(value("s.seats[6].amount:getString() .. ' ' .. tostring(s.seats[6].betChip:isVisible())"), "12 true");
    EXPECT_EQ(value("s.seats[0].amount:isVisible()"), "false") << "no bet, no chip";
    EXPECT_EQ(value("s.seats[7].panel:getOpacity() .. ' ' .. s.seats[0].panel:getOpacity()"), "110 255") << "folded";
    // Only the blue part of the tint is compared: it drops to 110 on seat 5, whose turn it is, and
    // stays at 255 on seat 6.
    EXPECT_EQ(value("s.seats[5].panel:getColor().b .. ' ' .. s.seats[6].panel:getColor().b"), "110 255") << "speaking";

    EXPECT_EQ(value("frameShown__(s.seats[4].cards[1], 'card_13_2.png') and frameShown__(s.seats[4].cards[2], "
                    "'card_12_2.png')"),
              "true");
    // Seat 0 has cards but no message has told their faces, so both show the back.
    EXPECT_EQ(value("frameShown__(s.seats[0].cards[1], 'card_back.png') and frameShown__(s.seats[0].cards[2], "
                    "'card_back.png')"),
              "true");
    EXPECT_EQ(value("s.seats[7].cards[1]:isVisible()"), "false") << "a folded hand has no cards";
    EXPECT_EQ(value("frameShown__(s.board[1], 'card_14_3.png') and frameShown__(s.board[3], 'card_2_0.png') and "
                    "not s.board[4]:isVisible()"),
              "true");
    // The label keeps the pots apart, while the log line above gives their sum.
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
    // This state lists seat 4 alone. A seat missing from the players is cleared, not left as the
    // previous state drew it.
    EXPECT_EQ(value("tostring(s.seats[0].panel:isVisible()) .. ' ' .. tostring(s.seats[4].panel:isVisible())"),
              "false true");
    EXPECT_EQ(value("s.dealer:isVisible()"), "false") << "the button's seat is empty";
}

// The hand is sent twice, first without winners and then with them, as a hand that ends would
// arrive. Hand 8 then has an empty winners list and must wipe the marks of hand 7.
TEST_F(TableScreenTest, WinnersAreMarkedUntilTheNextHandAndLeavingTheTableHidesIt) {
    message("pb_table_state", nineSeatState(7));
    const std::string log = message("pb_table_state", nineSeatState(7, kShowdown));
    // The amounts of both pots are summed for the seat, 300 + 36 = 336, and the text in brackets
    // is the dealer's line of the first pot.
    EXPECT_TRUE(contains(log, "table: seat 2 wins 336 (P2 wins 300)")) << log;
    EXPECT_TRUE(contains(log, "table: seat 6 shows 3s 4s")) << log;
    EXPECT_EQ(value("tostring(s.seats[2].glow:isVisible()) .. ' ' .. s.seats[2].action:getString()"), "true wins 336");
    // The showdown state still gives seat 2 a bet of 4, so the chip is hidden by the finished
    // slide and not by an empty bet. The frames let that motion run out before the check.
    frames(40);
    EXPECT_EQ(value("s.seats[2].betChip:isVisible()"), "false") << "the bets slid into the pot";
    EXPECT_EQ(value("s.seats[3].glow:isVisible()"), "false");
    EXPECT_EQ(value("frameShown__(s.seats[6].cards[1], 'card_3_3.png')"), "true");

    // With the marks gone the seat shows its ordinary bet again, 2 * 2 = 4, and seat 6's shown
    // cards turn back to their backs.
    message("pb_table_state", nineSeatState(8));
    EXPECT_EQ(value("tostring(s.seats[2].glow:isVisible()) .. ' ' .. s.seats[2].amount:getString()"), "false 4");
    EXPECT_EQ(value("frameShown__(s.seats[6].cards[1], 'card_back.png')"), "true");

    // Each pass needs the table on screen at its start. The first has it from hand 8, the later
    // ones from the rejoin that ends the pass before, so that rejoin must stay last in the loop.
    for (const char* leaving : {"table_left", "GO_LANDING", "LANDING_NEED_LOGIN"}) {
        const std::string hidden = command(leaving);
        EXPECT_TRUE(contains(hidden, std::string("table: hidden (") + leaving + ")")) << hidden;
        EXPECT_EQ(value("tostring(s.root:isVisible()) .. ' ' .. tostring(s.seats[0].panel:isVisible())"),
                  "false false");
        // A late state of the table left does not bring it back; the next join does.
        EXPECT_FALSE(contains(message("pb_table_state", nineSeatState(8)), "table: shown"));
        EXPECT_EQ(value("s.root:isVisible()"), "false");
        // The table's description is what lets the screen open again: the state sent just before
        // it left the screen hidden, and the one after it shows the table.
        message("pb_table_desc", R"({"table_id":2,"name":"Next","small":1,"big":2})");
        EXPECT_TRUE(contains(message("pb_table_state", nineSeatState(9)), "table: shown"));
        EXPECT_EQ(value("s.root:isVisible()"), "true");
    }
    EXPECT_FALSE(contains(command("GO_COLD_RECONNECT"), "table: shown")) << "shown already: nothing to do";
    // Unlike a join, the reconnect command shows the table by itself, with neither a description
    // nor a state sent after leaving.
    command("table_left");
    EXPECT_TRUE(contains(command("GO_COLD_RECONNECT"), "table: shown")) << "a reconnect goes back to the table";
    EXPECT_EQ(value("s.root:isVisible()"), "true");
}

using tablescreen::stateOf;

// `text` with the first `from` in it replaced by `to`.
std::string& replaceFirst(std::string& text, const std::string& from, const std::string& to) {
    // The text is edited in place and the same reference is returned, so a call can stand inside
    // message() or another call. If the pattern is absent the test is marked failed, but the text
    // stays unchanged and the test goes on.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from << " in " << text;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The second of two states: the first gave the turn to seat 5, this one names its raise to 1,500.
std::string raisedBySeatFive(int hand, int round, const std::string& board = "") {
    // The speaker given here is 6, which is none of the seated 0 to 5. The raise is credited to
    // seat 5 because the state before it had given that seat the turn, so send such a state first.
    std::string state = stateOf(hand, "012345", 0, 6, ",\"last_action\":8");
    replaceFirst(state, "\"round_id\":1", "\"round_id\":" + std::to_string(round));
    // The first bet of 10 in the text is seat 5's, which is why the tests read 1,500 on that seat.
    // The replacement depends on this order and on the exact spelling of the JSON.
    replaceFirst(state, "\"bet\":10", "\"bet\":1500");
    if (!board.empty()) replaceFirst(state, "\"board\":{\"cards\":[]}", "\"board\":{\"cards\":[" + board + "]}");
    return state;
}

const char* const kFlop = R"({"rank":14,"suit":3},{"rank":13,"suit":3},{"rank":2,"suit":0})";

TEST_F(TableScreenTest, LastActionsShowOnTheirSeatsAreLoggedAndClearWhenTheRoundEnds) {
    message("pb_table_state", stateOf(4, "012345", 0, 5));
    // The first state of a hand posts one hand_started event with the hand's id. The count is
    // checked again further down, after more states of hand 4.
    EXPECT_EQ(value("tablePosts__[1].event .. ' ' .. tablePosts__[1].data.hand_id .. ' ' .. #tablePosts__"),
              "hand_started 4 1");
    EXPECT_EQ(value("s.seats[5].tag:isVisible()"), "false");
    const std::string log = message("pb_table_state", raisedBySeatFive(4, 1));
    EXPECT_TRUE(contains(log, "table: seat 5 acts: Raise to 1,500")) << log;
    EXPECT_EQ(value("tostring(s.seats[5].action:isVisible()) .. ' ' .. s.seats[5].action:getString()"),
              "true Raise to 1,500");
    EXPECT_EQ(value("s.seats[5].amount:getString()"), "1,500");
    EXPECT_EQ(value("s.seats[4].action:isVisible()"), "false");
    // The very same state is sent again, and a repeat must not be taken for a second raise.
    EXPECT_FALSE(contains(message("pb_table_state", raisedBySeatFive(4, 1)), "acts:")) << "logged once";
    EXPECT_EQ(value("#tablePosts__"), "1") << "the same hand starts once";

    // The flop: the label goes, and the round's bets slide to the pot.
    std::string flop = stateOf(4, "012345", 0, 1);
    // This state carries no last_action and still has round_id 1; what marks the end of the
    // betting round is the board going from no cards to three.
    replaceFirst(flop, "\"board\":{\"cards\":[]}", std::string("\"board\":{\"cards\":[") + kFlop + "]}");
    message("pb_table_state", flop);
    EXPECT_EQ(value("s.seats[5].tag:isVisible()"), "false");
}

TEST_F(TableScreenTest, TheSpeakersClockEmptiesWithTheSchedulersTimeAndWarnsInItsLastSeconds) {
    // The speed of 20 is the length of a turn, against which seconds_left is measured: 20 left of
    // 20 is a full bar.
    message("pb_table_desc", R"({"name":"T","small":1,"big":2,"speed":20})");
    message("pb_table_state", stateOf(4, "012345", 0, 5, ",\"seconds_left\":20"));
    // The module is put in a Lua global so that the separate value() scripts below can reach it.
    // The last line of the test clears it again, so it does not linger in the Lua state.
    runLua("SeatClockUnderTest = require('lua.seat_clock')");
    const auto fill = [] { return std::stod(value("s.clock.fill:getScaleX() / s.clock.fullScaleX")); };
    const auto warning = [] { return value("SeatClockUnderTest.isWarning(s.clock)"); };
    EXPECT_EQ(value("s.clock.track:isVisible()"), "true");
    EXPECT_NEAR(fill(), 1.0, 0.01);
    // On the speaking seat's panel, across its width.
    EXPECT_EQ(value("(function() local r, p = SeatClockUnderTest.rect(s.clock), s.seats[5].panel:boundingBox() "
                    "return r[1] > p.origin.x and r[1] + r[3] < p.origin.x + p.size.width and "
                    "r[2] < p.origin.y + p.size.height and r[2] + r[4] > p.origin.y end)()"),
              "true");
    // Ten frames of one second leave 10 of 20 seconds, a fill of 0.5. The tolerance of 0.06 is 1.2
    // seconds, enough for the bar to be one frame off.
    frames(10, 1.0f);
    EXPECT_NEAR(fill(), 0.5, 0.06);
    EXPECT_EQ(warning(), "false");
    // Sixteen seconds are gone and 4 are left, 4 / 20 = 0.2. The warning therefore has to start
    // somewhere between 10 and 4 seconds left.
    frames(6, 1.0f);
    EXPECT_EQ(warning(), "true");
    EXPECT_NEAR(fill(), 0.2, 0.06);

    // The next speaker's turn starts full, on their seat; nobody to speak hides it.
    message("pb_table_state", stateOf(4, "012345", 0, 1, ",\"seconds_left\":20"));
    EXPECT_NEAR(fill(), 1.0, 0.01);
    EXPECT_EQ(warning(), "false");
    // The track's x is its left end, so half the width is added before comparing it with the
    // clock's centre in seat 1's layout.
    EXPECT_EQ(value("math.abs(s.clock.track:getPositionX() + s.clock.width / 2 - s.seats[1].layout.clock[1]) < 1 and "
                    "math.abs(s.clock.track:getPositionY() - s.seats[1].layout.clock[2]) < 1"),
              "true");
    message("pb_table_state", stateOf(4, "012345", 0, -1));
    EXPECT_EQ(value("s.clock.track:isVisible()"), "false");
    runLua("SeatClockUnderTest = nil");
}

TEST_F(TableScreenTest, MotionsShowEachChangeAndANewStateJumpsThemToWhereItPutsThePieces) {
    runLua("MotionUnderTest = require('lua.table_motion')");
    // The argument is a Lua expression, pasted into the script and evaluated afresh at each call.
    // The results are the strings "true" and "false", which is why two of them are joined and
    // compared with "truetrue".
    const auto moving = [](const std::string& node) { return value("MotionUnderTest.isMoving(" + node + ")"); };
    // Goes through both cards of seats 0 to 5 and returns "home" when each lies within half a unit
    // of its layout position, or else the first card that does not.
    const std::string atHome =
        "(function() for seat = 0, 5 do local v = s.seats[seat] for i = 1, 2 do local c, at = v.cards[i], "
        "v.layout.cards[i] if math.abs(c:getPositionX() - at[1]) > 0.5 or math.abs(c:getPositionY() - at[2]) > 0.5 "
        "then return 'seat ' .. seat .. ' card ' .. i end end end return 'home' end)()";
    message("pb_table_state", stateOf(4, "012345", 0, 1));
    EXPECT_EQ(moving("s.seats[3].cards[1]"), "false") << "a hand joined midway is not dealt again";

    // A new hand deals round the table; a state in the middle of it puts every card in place.
    message("pb_table_state", stateOf(5, "012345", 0, 1));
    EXPECT_EQ(moving("s.seats[3].cards[1]") + moving("s.seats[0].cards[2]"), "truetrue");
    // Shows that the cards really are away from their places now. Without this, the "home"
    // expected after the next state would prove nothing.
    EXPECT_NE(value(atHome), "home");
    // Few enough frames that the deal is still under way when the next state of the same hand
    // arrives and has to cut it short.
    frames(3);
    message("pb_table_state", raisedBySeatFive(5, 1));
    EXPECT_EQ(moving("s.seats[3].cards[1]"), "false");
    EXPECT_EQ(value(atHome), "home");

    // The flop turns over; the round's bets slide into the pot and are gone.
    message("pb_table_state", raisedBySeatFive(5, 2, kFlop));
    EXPECT_EQ(moving("s.board[1]") + moving("s.board[3]"), "truetrue");
    EXPECT_EQ(value("s.board[4]:isVisible()"), "false");
    frames(40);
    EXPECT_EQ(moving("s.board[1]"), "false");
    EXPECT_EQ(value("frameShown__(s.board[1], 'card_14_3.png') and frameShown__(s.board[3], 'card_2_0.png')"), "true");
    // Equal scales on both axes mean that the turned card has come back to its full width.
    EXPECT_EQ(value("math.abs(s.board[1]:getScaleX() - s.board[1]:getScaleY()) < 0.001"), "true");

    // Chips of the round that ended slide to the pot, then hide.
    std::string nextRound = raisedBySeatFive(5, 3, kFlop);
    // The bet is already 0 in the new state, yet the chip must stay visible while it slides and
    // hide only when it arrives. The fourth board card goes with the new round.
    replaceFirst(nextRound, "\"bet\":1500", "\"bet\":0");
    message("pb_table_state",
            replaceFirst(nextRound, "{\"rank\":2,\"suit\":0}", "{\"rank\":2,\"suit\":0},{\"rank\":9,\"suit\":1}"));
    EXPECT_EQ(moving("s.seats[5].betChip") + value("s.seats[5].betChip:isVisible()"), "truetrue");
    frames(40);
    EXPECT_EQ(moving("s.seats[5].betChip") + value("s.seats[5].betChip:isVisible()"), "falsefalse");
    runLua("MotionUnderTest = nil");
}

TEST_F(TableScreenTest, TheShowdownRaisesTheWinnersFiveCardsAndSlidesThePotToThem) {
    // The local hand is Kh Qh and the board As Td 2c. Of the five winning cards only Kh, As and Td
    // lie on the table; the 9 and 8 of clubs match nothing, so the queen and the deuce must stay
    // down.
    message("pb_pocket_cards", R"({"hand_id":7,"hand":{"cards":[{"rank":13,"suit":2},{"rank":12,"suit":2}]}})");
    message("pb_table_state", nineSeatState(7));
    // The player (seat 4) wins with a pair of kings: their king and two of the board's cards.
    message("pb_table_state", nineSeatState(7, R"([{"show":[],"winners":[{"seat":4,"amount":150,"winning_cards":[
        {"rank":13,"suit":2},{"rank":14,"suit":3},{"rank":10,"suit":1},{"rank":9,"suit":0},{"rank":8,"suit":0}]}]}])"));
    // A card counts as raised when its y is more than one unit from its home y; its highlight is
    // reported beside it, so both must agree. For board cards, select(2, ...) picks y from the
    // position's two values.
    const auto raised = [](const std::string& card, const std::string& home, const std::string& glow) {
        return value("tostring(math.abs(" + card + ":getPositionY() - (" + home + ")) > 1) .. ' ' .. tostring(" + glow +
                     ":isVisible())");
    };
    EXPECT_EQ(raised("s.board[1]", "select(2, require('lua.table_layout').boardPosition(1, 5))",
                     "s.boardHighlights[1]"),
              "true true");
    EXPECT_EQ(raised("s.board[2]", "select(2, require('lua.table_layout').boardPosition(2, 5))",
                     "s.boardHighlights[2]"),
              "true true");
    EXPECT_EQ(raised("s.board[3]", "select(2, require('lua.table_layout').boardPosition(3, 5))",
                     "s.boardHighlights[3]"),
              "false false");
    EXPECT_EQ(raised("s.seats[4].cards[1]", "s.seats[4].layout.cards[1][2]", "s.seats[4].highlights[1]"), "true true");
    EXPECT_EQ(raised("s.seats[4].cards[2]", "s.seats[4].layout.cards[2][2]", "s.seats[4].highlights[2]"),
              "false false");
    EXPECT_EQ(value("s.seats[4].action:getString()"), "wins 150");
    EXPECT_EQ(value("s.potLabel:isVisible()"), "false") << "the pot is the winner's now";
    // One running action is the pot's slide to the winner. After the 40 frames it must have ended
    // and taken the chips off the screen.
    EXPECT_EQ(value("s.potChips[1]:numberOfRunningActions()"), "1");
    frames(40);
    EXPECT_EQ(value("tostring(s.potChips[1]:isVisible()) .. ' ' .. s.potChips[1]:numberOfRunningActions()"), "false 0");
    message("pb_table_state", nineSeatState(8));
    EXPECT_EQ(raised("s.board[1]", "select(2, require('lua.table_layout').boardPosition(1, 5))",
                     "s.boardHighlights[1]"),
              "false false");
}

TEST_F(TableScreenTest, TheTitleNamesTheTableAndBlindsAndThePlayersBestHandShowsUnderTheirCards) {
    message("pb_table_desc", R"({"name":"Local table 1","small":1000,"big":2000,"max_players":6})");
    message("pb_pocket_cards", R"({"hand_id":4,"hand":{"cards":[{"rank":13,"suit":2},{"rank":12,"suit":2}]}})");
    std::string state = stateOf(4, "0123", 0, 1);
    message("pb_table_state", state);
    EXPECT_EQ(value("s.title:getString()"), "Local table 1 - 1,000/2,000");
    // The text counts the cards the hand is made from: two pocket cards before the flop, and 2 + 3
    // = 5 once the board is added to the same state string.
    EXPECT_EQ(value("s.strength:isVisible() and s.strength:getString()"), "Best of 2");
    replaceFirst(state, "\"board\":{\"cards\":[]}", std::string("\"board\":{\"cards\":[") + kFlop + "]}");
    message("pb_table_state", state);
    EXPECT_EQ(value("s.strength:getString()"), "Best of 5") << "the board counts";
    // The bounding box starts at the card's lower edge, so a smaller y puts the text below the
    // cards.
    EXPECT_EQ(value("s.strength:getPositionY() < s.seats[0].cards[1]:boundingBox().origin.y"), "true");
    // Seats past the table's size show no place; empty ones within it show a dim outline.
    EXPECT_EQ(value("tostring(s.seats[5].outline:isVisible()) .. ' ' .. tostring(s.seats[6].outline:isVisible()) .. "
                    "' ' .. tostring(s.seats[5].panel:isVisible())"),
              "true false false");
    // The first state of 0 in the text belongs to seat 0, the local player in these states, so
    // this folds the player's own hand.
    message("pb_table_state", replaceFirst(state, "\"state\":0", "\"state\":1"));
    EXPECT_EQ(value("s.strength:isVisible()"), "false") << "a folded hand has no best hand";
}

TEST_F(TableScreenTest, AReloadedScreenKeepsTheTableItsClockAndFollowsTheNextMessages) {
    message("pb_table_desc", R"({"name":"T","small":1,"big":2,"speed":20})");
    message("pb_table_state", stateOf(4, "012345", 0, 5, ",\"seconds_left\":20"));
    message("pb_table_state", raisedBySeatFive(4, 1));
    // Five seconds pass before the reload, so that the time carried over differs from a clock that
    // starts at zero.
    frames(5, 1.0f);
    // As lua/init.lua reloads a module: the new version's listeners replace the old one's.
    runLua(
        "oldScreen__ = tableScreen__ tableListeners__ = {} package.loaded['lua.screens.table'] = nil "
        "tableScreen__ = require('lua.screens.table') tableScreen__.localPlayerId = oldScreen__.localPlayerId "
        "tableScreen__.reload(oldScreen__)");
    EXPECT_EQ(value("Director:getInstance():getRunningScene():getChildrenCount() .. ' ' .. "
                    "tostring(s.root:isVisible())"),
              "1 true")
        << "the new drawing in place of the old";
    // No message has come since the reload, so the label and the name are drawn from what the old
    // screen handed over.
    EXPECT_EQ(value("s.seats[5].action:getString() .. ' ' .. s.seats[3].name:getString()"), "Raise to 1,500 P3");
    EXPECT_EQ(value("math.floor(s.now + 0.5)"), "5");
    message("pb_table_state", stateOf(4, "012345", 0, 2, ",\"seconds_left\":20"));
    frames(10, 1.0f);
    // The time goes on from the carried 5 seconds: 5 + 10 = 15. The new turn began at 5, so its
    // bar is down to 10 of 20 seconds.
    EXPECT_EQ(value("math.floor(s.now + 0.5)"), "15") << "the old version's ticks ended with its drawing";
    EXPECT_NEAR(std::stod(value("s.clock.fill:getScaleX() / s.clock.fullScaleX")), 0.5, 0.06);
    // Only seats 0 to 2 are left, so seat 5 must go from a panel to an empty outline, which shows
    // that the reloaded screen also handles players leaving.
    message("pb_table_state", stateOf(4, "012", 0, 1));
    EXPECT_EQ(value("tostring(s.seats[5].panel:isVisible()) .. ' ' .. tostring(s.seats[5].outline:isVisible())"),
              "false true");
    runLua("oldScreen__ = nil");
}

}  // namespace
