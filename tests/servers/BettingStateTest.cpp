/*
 * Plays single betting rounds against BettingState and checks what each action leaves behind. A
 * test builds a table, opens a round with beginStreet, or with posted blinds and beginPreflop, and
 * then feeds actions to act() by player index. Amounts handed to act() for a bet or raise are the
 * total the player's bet reaches on the street, not the chips added. Setup actions use ASSERT_EQ
 * because the lines after them depend on the state they leave. Once streetComplete() is true,
 * returnUncalledBet() hands back chips that nobody matched.
 */
#include <gtest/gtest.h>

#include "BettingState.h"

namespace localserver {
namespace {

// Single-action masks, so a test can pick one action out of legalActions() with & and ignore
// whatever else is offered.
constexpr uint32_t kRaise = betActionBit(BetAction::Raise);
constexpr uint32_t kBet = betActionBit(BetAction::Bet);
constexpr uint32_t kCheck = betActionBit(BetAction::Check);
constexpr uint32_t kCall = betActionBit(BetAction::Call);

// Seat numbers follow the order of the stacks, so the index passed to act(), bettor() and toCall()
// is also the seat.
BettingState table(std::vector<uint64_t> stacks, uint64_t bigBlind = 2) {
    std::vector<Bettor> bettors;
    for (size_t i = 0; i < stacks.size(); ++i) {
        Bettor b;
        b.seat = static_cast<int>(i);
        b.stack = stacks[i];
        bettors.push_back(b);
    }
    return BettingState(bettors, bigBlind);
}

// Three players: 0 is the button, 1 posts 1, 2 posts 2; the button acts first.
BettingState preflopOfThree(std::vector<uint64_t> stacks = {100, 100, 100}) {
    BettingState state = table(stacks);
    // The blinds go in before the round opens, so the button starts out facing a high bet of 2.
    state.postForced(1, 1);
    state.postForced(2, 2);
    state.beginPreflop(0);
    return state;
}

TEST(BettingStateTest, TheMinimumRaiseGrowsWithTheLastFullRaise) {
    BettingState state = preflopOfThree();
    // High bet 2 plus the big blind of 2 gives 4, which is why raising to 3 is refused.
    EXPECT_EQ(state.minRaiseTo(), 4u);
    EXPECT_EQ(state.act(0, BetAction::Raise, 3), BetError::AmountTooSmall);
    ASSERT_EQ(state.act(0, BetAction::Raise, 4), BetError::None);
    // The raise from 2 to 4 was worth 2, so the next one must reach 4 + 2 = 6.
    EXPECT_EQ(state.minRaiseTo(), 6u);
    ASSERT_EQ(state.act(1, BetAction::Raise, 10), BetError::None);
    // Going from 4 to 10 is a raise of 6, so the next minimum is 10 + 6 = 16.
    EXPECT_EQ(state.lastRaise(), 6u);
    EXPECT_EQ(state.minRaiseTo(), 16u);
    EXPECT_EQ(state.act(2, BetAction::Raise, 15), BetError::AmountTooSmall);
    // Player 2 has 98 behind and 2 posted, so 100 is the most the bet can reach. Neither refusal
    // uses up the turn, and the legal 16 is then accepted from the same player.
    EXPECT_EQ(state.act(2, BetAction::Raise, 101), BetError::AmountTooLarge);
    EXPECT_EQ(state.act(2, BetAction::Raise, 16), BetError::None);
}

TEST(BettingStateTest, AnAllInThatCannotRaiseIsTakenAsACall) {
    // Too short to raise: all in for 30 against a bet of 50.
    BettingState shortStack = table({100, 30});
    shortStack.beginStreet(0);
    ASSERT_EQ(shortStack.act(0, BetAction::Bet, 50), BetError::None);
    ASSERT_EQ(shortStack.act(1, BetAction::Raise, 30), BetError::None);
    EXPECT_TRUE(shortStack.bettor(1).allIn);
    // All 30 chips go in, but the high bet stays at 50 because nothing was raised.
    EXPECT_EQ(shortStack.bettor(1).bet, 30u);
    EXPECT_EQ(shortStack.highBet(), 50u);

    // Nobody left to answer a raise: the all-in puts in only what is owed.
    BettingState deep = table({40, 200});
    deep.beginStreet(0);
    ASSERT_EQ(deep.act(0, BetAction::Bet, 40), BetError::None);
    ASSERT_EQ(deep.act(1, BetAction::Raise, 200), BetError::None);
    EXPECT_EQ(deep.bettor(1).bet, 40u);
    // Only 40 of the 200 leaves the stack, so there is no surplus to give back later.
    EXPECT_EQ(deep.bettor(1).stack, 160u);
    EXPECT_TRUE(deep.streetComplete());

    // Any other amount that is not a legal raise is still refused.
    BettingState other = table({40, 200});
    other.beginStreet(0);
    ASSERT_EQ(other.act(0, BetAction::Bet, 40), BetError::None);
    // 120 is neither the whole stack of 200 nor a legal raise, since the only opponent is all in.
    // It is therefore not turned into a call.
    EXPECT_EQ(other.act(1, BetAction::Raise, 120), BetError::IllegalAction);
}

TEST(BettingStateTest, AShortAllInDoesNotReopenTheBettingForThoseWhoActed) {
    BettingState state = table({100, 14, 100});
    state.beginStreet(0);
    ASSERT_EQ(state.act(0, BetAction::Bet, 10), BetError::None);
    // All in for 14: a raise of 4, less than the 10 of the bet.
    ASSERT_EQ(state.act(1, BetAction::Raise, 14), BetError::None);
    EXPECT_EQ(state.highBet(), 14u);
    // The third player had not acted yet, so a full raise is still open to them.
    EXPECT_EQ(state.legalActions(2) & kRaise, kRaise);
    // The short all-in moves the high bet but not the raise size: 14 + 10 = 24.
    EXPECT_EQ(state.minRaiseTo(), 24u);
    ASSERT_EQ(state.act(2, BetAction::Call, 0), BetError::None);
    // Back to the bettor: only calling or folding the extra 4.
    ASSERT_EQ(state.toAct(), std::optional<size_t>(0));
    EXPECT_EQ(state.legalActions(0) & kRaise, 0u);
    // 30 is above the minimum of 24, so the refusal comes from the lost right to raise and not
    // from the amount.
    EXPECT_EQ(state.act(0, BetAction::Raise, 30), BetError::IllegalAction);
    ASSERT_EQ(state.act(0, BetAction::Call, 0), BetError::None);
    EXPECT_TRUE(state.streetComplete());
}

TEST(BettingStateTest, AFullRaiseReopensTheBetting) {
    BettingState state = table({100, 100, 100});
    state.beginStreet(0);
    ASSERT_EQ(state.act(0, BetAction::Bet, 10), BetError::None);
    ASSERT_EQ(state.act(1, BetAction::Call, 0), BetError::None);
    ASSERT_EQ(state.act(2, BetAction::Raise, 20), BetError::None);
    // Going from 10 to 20 is a raise of 10, as large as the bet, so player 0 may raise again
    // despite having acted. The next minimum is 20 + 10 = 30.
    EXPECT_EQ(state.legalActions(0) & kRaise, kRaise);
    EXPECT_EQ(state.minRaiseTo(), 30u);
}

TEST(BettingStateTest, TheBigBlindHasTheOptionWhenEveryoneCalls) {
    BettingState state = preflopOfThree();
    ASSERT_EQ(state.act(0, BetAction::Call, 0), BetError::None);
    ASSERT_EQ(state.act(1, BetAction::Call, 0), BetError::None);
    // All bets now stand at 2, yet the round is still open: posting a blind does not count as
    // having acted.
    ASSERT_EQ(state.toAct(), std::optional<size_t>(2));
    EXPECT_EQ(state.legalActions(2) & (kCheck | kRaise), kCheck | kRaise);
    ASSERT_EQ(state.act(2, BetAction::Check, 0), BetError::None);
    EXPECT_TRUE(state.streetComplete());
}

TEST(BettingStateTest, ActionsOutOfTurnOrAgainstTheRulesAreRefused) {
    BettingState state = preflopOfThree();
    EXPECT_EQ(state.act(1, BetAction::Call, 0), BetError::NotYourTurn);
    EXPECT_EQ(state.act(0, BetAction::Check, 0), BetError::IllegalAction) << "checking while facing the blind";
    EXPECT_EQ(state.legalActions(0) & (kCall | kBet), kCall) << "with a bet out, bet is not offered";
    EXPECT_EQ(state.legalActions(1), 0u) << "nothing for a player not to act";
}

TEST(BettingStateTest, AShortBigBlindStillCostsTheOthersAFullBlind) {
    // The third player can post only 1 of the 2 and is all in, but the high bet is still the full
    // blind.
    BettingState state = preflopOfThree({100, 100, 1});
    EXPECT_EQ(state.highBet(), 2u);
    EXPECT_EQ(state.toCall(0), 2u);
    EXPECT_TRUE(state.bettor(2).allIn);
}

TEST(BettingStateTest, AnUncalledBetGoesBackToItsOwner) {
    BettingState state = table({100, 100});
    state.beginStreet(0);
    ASSERT_EQ(state.act(0, BetAction::Bet, 50), BetError::None);
    ASSERT_EQ(state.act(1, BetAction::Fold, 0), BetError::None);
    EXPECT_TRUE(state.streetComplete());
    const auto uncalled = state.returnUncalledBet();
    ASSERT_TRUE(uncalled.has_value());
    // Player 1 put in nothing, so the whole 50 is surplus. It returns to the stack and also leaves
    // the committed total, which would otherwise still count it.
    EXPECT_EQ(uncalled->index, 0u);
    EXPECT_EQ(uncalled->amount, 50u);
    EXPECT_EQ(state.bettor(0).stack, 100u);
    EXPECT_EQ(state.bettor(0).committed, 0u);
}

TEST(BettingStateTest, NobodyActsWhenAllButOneAreAllIn) {
    BettingState state = table({100, 30});
    state.beginStreet(0);
    ASSERT_EQ(state.act(0, BetAction::Bet, 40), BetError::None);
    ASSERT_EQ(state.act(1, BetAction::Call, 0), BetError::None);
    EXPECT_TRUE(state.bettor(1).allIn);
    EXPECT_TRUE(state.streetComplete());
    const auto uncalled = state.returnUncalledBet();
    ASSERT_TRUE(uncalled.has_value());
    // The call of 40 is covered only up to 30, so 40 - 30 = 10 goes back to the bettor.
    EXPECT_EQ(uncalled->amount, 10u);
    // On the next street just one player still has chips, so the round is complete before anyone
    // acts.
    state.beginStreet(0);
    EXPECT_TRUE(state.streetComplete()) << "no betting against an all-in player";
}

}  // namespace
}  // namespace localserver
