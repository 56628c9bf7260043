// The demo's "Sit out" / "I'm back" button and the line that says why the player sits out.

#include <gtest/gtest.h>

#include <string>

#include "support/TableScriptsFixture.h"

namespace {

using luaprobe::runLua;
using luaprobe::valueOf;
using tablescripts::kHand;
using tablescripts::kMe;
using tablescripts::kMySeat;
using tablescripts::kOther;
using tablescripts::kOtherSeat;
using tablescripts::Player;

// Between two seats, the other one speaking; the player's entry has this state and stack.
pb_table_state withMe(player_state state, std::uint64_t stack = 1000, bool hasCards = false) {
    // The player's allowed bits stay 0, so the cases turn on state, stack and cards alone.
    return tablescripts::tableState({{kMe, kMySeat, stack, 0, 0, state, hasCards},
                                     {kOther, kOtherSeat, 980, 20, CHECK | BET | FOLD}},
                                    kOtherSeat, 20, 20);
}

class SeatControlsTest : public tablescripts::TableScriptsTest {
protected:
    void SetUp() override {
        TableScriptsTest::SetUp();
        // Held in a global, since later snippets are chunks of their own, and cleared again before
        // the base takes its set-up down.
        runLua("seat__ = require('lua.screens.seat_controls')");
    }
    void TearDown() override {
        runLua("seat__ = nil");
        TableScriptsTest::TearDown();
    }
    // An empty text means that there is no button to show.
    static std::string button() { return valueOf("seat__.buttonText()"); }
    static std::string note() { return valueOf("seat__.noteShown()"); }
    static std::string tapButton() { return tapNode("seat__.item"); }
};

// Each tap is followed by the state that answers it, and the label is read after that state.
// Sitting out sends 512 and coming back 1024, both with the hand id at the end.
TEST_F(SeatControlsTest, SittingOutByChoiceAndComingBack) {
    const std::string hand = std::to_string(kHand);
    EXPECT_EQ(button(), "") << "not seated yet";
    deliver(withMe(NOT_SPOKE, 1000, true));
    EXPECT_EQ(button(), "Sit out");
    EXPECT_TRUE(insideRect("seat__.item", "{ 12, 74, 150, 54 }")) << "the left zone's upper row, left place";
    takeSent();
    tapButton();
    EXPECT_EQ(takeSent(), "512:0:" + hand);
    // The same state after a hand played, but without the tap, would bring the note, as the next
    // test shows.
    deliver(withMe(SITTING_OUT));
    EXPECT_EQ(button(), "I'm back");
    EXPECT_EQ(note(), "false") << "the player chose it";
    tapButton();
    EXPECT_EQ(takeSent(), "1024:0:" + hand);
    deliver(withMe(JUST_SAT));
    EXPECT_EQ(button(), "Sit out");
    EXPECT_EQ(game->began, 0) << "the button took the taps";
}

TEST_F(SeatControlsTest, ATableThatSatThePlayerOutForTheirTimeSaysSo) {
    deliver(withMe(SITTING_OUT));
    EXPECT_EQ(button(), "I'm back");
    EXPECT_EQ(note(), "false") << "a player who has just joined shows as sitting out";
    // The player has to have been in play first: sitting down and then holding cards make the next
    // SITTING_OUT one they did not ask for, unlike the one on joining.
    deliver(withMe(JUST_SAT));
    deliver(withMe(NOT_SPOKE, 1000, true));
    deliver(withMe(SITTING_OUT));
    EXPECT_EQ(button(), "I'm back");
    EXPECT_EQ(note(), "true");
    EXPECT_TRUE(insideRect("seat__.note", "require('lua.table_zones').bar()"));
    EXPECT_EQ(valueOf("seat__.note:getString()"), "You were sat out: your time ran out twice");
    // A cover hides button and note without a new state, and lifting it brings the button back the
    // same way.
    runLua("require('lua.screen_cover').set('lobby', true)");
    EXPECT_EQ(button(), "") << "under the lobby";
    EXPECT_EQ(note(), "false");
    runLua("require('lua.screen_cover').set('lobby', false)");
    EXPECT_EQ(button(), "I'm back");
    deliver(withMe(NOT_SPOKE, 1000, true));
    EXPECT_EQ(note(), "false") << "back in";
}

TEST_F(SeatControlsTest, APlayerWithoutChipsComesBackByTheRebuyNotTheButton) {
    deliver(withMe(NOT_SPOKE, 1000, true));
    deliver(withMe(SITTING_OUT, 0));
    EXPECT_EQ(button(), "");
    EXPECT_EQ(note(), "false");
    // Chips alone do not bring the button back: after a stack of 0 it waits for a state in which
    // the player is in play again.
    deliver(withMe(SITTING_OUT, 200));
    EXPECT_EQ(button(), "") << "rebought, dealt in from the next hand";
    EXPECT_EQ(note(), "false");
    deliver(withMe(NOT_SPOKE, 200, true));
    EXPECT_EQ(button(), "Sit out");
}

TEST_F(SeatControlsTest, WithoutAHandSeenNothingCanBeSent) {
    pb_table_state state = withMe(JUST_SAT);
    // Hand id 0 stands for no hand seen. A request has to carry a hand id, so the tap is logged
    // and nothing goes out.
    state.set_hand_id(0);
    deliver(state);
    takeSent();
    const std::string log = tapButton();
    EXPECT_EQ(takeSent(), "");
    EXPECT_TRUE(tablescripts::contains(log, "no hand seen yet")) << log;
}

}  // namespace
