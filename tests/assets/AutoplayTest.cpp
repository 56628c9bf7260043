// The demo's auto-player at the table: the amounts its actions carry, and how it gets back into
// play by itself when the server sat it out or it ran out of chips.

#include <gtest/gtest.h>

#include <string>

#include "support/TableScriptsFixture.h"

namespace {

using tablescripts::kHand;
using tablescripts::kMe;
using tablescripts::kMySeat;
using tablescripts::kOther;
using tablescripts::kOtherSeat;
using tablescripts::Player;

class AutoplayTest : public tablescripts::TableScriptsTest {
protected:
    bool withSessionFlow() const override { return true; }
};

// The other player's bet is also the highest bet, so a test reads what is owed as `highBet - bet`.
// Each delivery in the test gets its own `stateId`.
pb_table_state myTurn(std::uint64_t stack, std::uint64_t bet, std::uint32_t allowed, std::uint64_t highBet,
                      int stateId) {
    pb_table_state state = tablescripts::tableState({{kMe, kMySeat, stack, bet, allowed},
                                                     {kOther, kOtherSeat, 900, highBet, 0}},
                                                    kMySeat, highBet, 2 * highBet);
    state.set_state_id(stateId);
    return state;
}

// The turn is at the other seat and the player is allowed no actions, so what gets sent answers
// `state` and `stack`, not a decision to play.
pb_table_state withMe(player_state state, std::uint64_t stack) {
    return tablescripts::tableState({{kMe, kMySeat, stack, 0, 0, state, false},
                                     {kOther, kOtherSeat, 980, 20, CHECK | BET | FOLD}},
                                    kOtherSeat, 20, 20);
}

TEST_F(AutoplayTest, TheAutoPlayersCallsAndChecksCarryTheirAmounts) {
    const std::string hand = std::to_string(kHand);
    // Drops whatever was sent before the first state, so the next comparison sees just the answer
    // to it.
    takeSent();
    deliver(myTurn(1000, 10, CALL | RAISE | FOLD, 16, 41));
    EXPECT_EQ(takeSent(), "4:6:" + hand) << "a call adds what is owed";
    // 500 is owed with 60 chips left, so the call carries 60.
    deliver(myTurn(60, 0, CALL | FOLD, 500, 42));
    EXPECT_EQ(takeSent(), "4:60:" + hand) << "capped at the stack";
    // The bet already matches the highest, 20 against 20: nothing is owed, and the answer is a
    // check with amount 0 although BET is allowed too.
    deliver(myTurn(1000, 20, CHECK | BET | FOLD, 20, 43));
    EXPECT_EQ(takeSent(), "1:0:" + hand);
}

TEST_F(AutoplayTest, SatOutItComesBackOnceAHandAndOutOfChipsItRebuys) {
    const std::string hand = std::to_string(kHand);
    deliver(withMe(NOT_SPOKE, 1000));
    takeSent();
    deliver(withMe(SITTING_OUT, 1000));
    EXPECT_EQ(takeSent(), "1024:0:" + hand);
    deliver(withMe(SITTING_OUT, 1000));
    EXPECT_EQ(takeSent(), "") << "asked once in the hand";
    deliver(withMe(SITTING_OUT, 0));
    EXPECT_EQ(takeSent(), "rebuy:false:false") << "no chips: a rebuy, not coming back";
}

}  // namespace
