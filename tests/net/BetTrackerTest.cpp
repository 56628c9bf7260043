/*
 * Checks BetTracker's arithmetic from slider position to chips and back, its steps, its
 * pot-relative bets and its all-in test against one hand-made table state. SetUp hands the tracker
 * a pointer to state_, so a test can edit state_ afterwards and the next call works with the new
 * values. The table, the player id and the selected bet are shared by the instances, hence the
 * static reset() before and after each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "net/BetTracker.h"
#include "poker.pb.h"

namespace {

constexpr std::uint64_t kLocalPlayer = 1001;

// The example table: T = 1000, M = 40, small blind 10 from seat 1, big blind 20 from seat 2,
// pots of 300 in total, the other players' bets 80 and 0, high bet 80.
class BetTrackerTest : public testing::Test {
protected:
    void SetUp() override {
        state_.set_table_id(1);
        state_.set_hand_id(2);
        state_.set_round_id(3);
        state_.set_state_id(4);
        state_.set_state(FLOP);
        state_.set_has_dealt(true);
        state_.set_min_raise(40);
        state_.set_high_bet(80);
        state_.set_small(1);
        state_.set_big(2);
        addPlayer(kLocalPlayer, 4, 960, 40, 0);
        addPlayer(2002, 1, 500, 80, 10);
        addPlayer(3003, 2, 700, 0, 20);
        state_.add_pots()->set_total(200);
        state_.add_pots()->set_total(100);

        // Shared values left by an earlier test have to go before the new player and table are
        // set.
        BetTracker::reset();
        BetTracker::setPlayerId(kLocalPlayer);
        BetTracker::updateState(&state_);
        tracker_ = BetTracker::create();
    }

    void TearDown() override {
        // The tracker works on state_ itself and not on a copy, so it has to let go of it before
        // the fixture is destroyed.
        BetTracker::reset();
        engine::AutoreleasePool::shared().drain();
    }

    // The state's small and big name seats, not amounts. The amount is the blind of the player at
    // that seat: 10 at seat 1, 20 at seat 2.
    void addPlayer(std::uint64_t id, std::int32_t seat, std::uint64_t stack, std::uint64_t bet, std::uint64_t blind) {
        pb_player* player = state_.add_players();
        player->set_id(id);
        player->set_seat(seat);
        player->set_stack(stack);
        player->set_bet(bet);
        player->set_blind(blind);
    }

    pb_table_state state_;
    BetTracker* tracker_ = nullptr;
};

TEST_F(BetTrackerTest, SliderPositionsGiveAmountsInSmallBlinds) {
    const struct {
        float position;
        float amount;
    } cases[] = {
        {0.0f, 40}, {1.0f, 1000}, {0.5f, 520}, {0.503f, 520}, {0.01f, 40}, {0.999f, 990},
    };
    // The amount is M + position * (T - M), cut down to a multiple of the small blind: 0.503 gives
    // 522.88 and so 520, 0.999 gives 999.04 and so 990.
    for (const auto& each : cases) {
        EXPECT_EQ(tracker_->getSliderPercentage(each.position), each.amount) << "at " << each.position;
        tracker_->updateBetFromSliderFraction(each.position);
        EXPECT_EQ(tracker_->currentBet(), static_cast<std::uint64_t>(each.amount)) << "at " << each.position;
    }
    EXPECT_EQ(tracker_->allInBet(), 1000u);
}

TEST_F(BetTrackerTest, StepsMoveTheBetByOneBigBlind) {
    tracker_->updateBetFromSliderFraction(0.5f);
    EXPECT_FLOAT_EQ(tracker_->getSliderPercentageBasedOnBet(), 0.5f);
    EXPECT_EQ(tracker_->currentBetAsString(), "520");
    tracker_->increment();
    EXPECT_EQ(tracker_->currentBetAsString(), "540");
    tracker_->decrement();
    tracker_->decrement();
    EXPECT_EQ(tracker_->currentBetAsString(), "500");
}

TEST_F(BetTrackerTest, BetReadsAsASliderPositionWithinTheLimits) {
    const struct {
        std::uint64_t bet;
        float position;
    } cases[] = {
        {5000, 1.0f}, {1000, 1.0f}, {10, 0.0f}, {40, 0.0f}, {280, 0.25f},
    };
    state_.set_big(8);  // nobody there: the buttons step by one chip
    // Steps are not capped at T, so the loop does reach 5000, and only the position read from it
    // is limited to 1. In between, 280 gives (280 - 40) / 960 = 0.25.
    for (const auto& each : cases) {
        while (tracker_->currentBet() < each.bet) tracker_->increment();
        while (tracker_->currentBet() > each.bet) tracker_->decrement();
        ASSERT_EQ(tracker_->currentBet(), each.bet);
        EXPECT_FLOAT_EQ(tracker_->getSliderPercentageBasedOnBet(), each.position) << "bet " << each.bet;
    }
}

TEST_F(BetTrackerTest, PotRelativeBetsAreCappedAtTheChipTotal) {
    const struct {
        float fraction;
        std::uint64_t bet;
    } cases[] = {
        {1.0f, 540},
        {10.0f, 1000},
        {0.5f, 290},
        {0.0f, 40},
    };
    // Here a fraction of 1 adds 500 to the minimum of 40, so 0.5 gives 290, and 10 would give 5040
    // but stops at 1000.
    for (const auto& each : cases) {
        tracker_->setPositionFromPot(each.fraction);
        EXPECT_EQ(tracker_->currentBet(), each.bet) << "fraction " << each.fraction;
    }
}

TEST_F(BetTrackerTest, MinimumRaiseAboveTheChipTotalMeansAllIn) {
    state_.set_min_raise(2000);
    tracker_->setMinRaise();
    EXPECT_EQ(tracker_->currentBet(), 1000u);
    EXPECT_FLOAT_EQ(tracker_->getSliderPercentageBasedOnBet(), 1.0f);
    EXPECT_EQ(tracker_->getSliderPercentage(0.3f), 1000.0f);
}

TEST_F(BetTrackerTest, PlayerNotAtTheTableHasNothingToBet) {
    BetTracker::setPlayerId(4444);
    // Without an own seat there is no stack to bet from, so the minimum of 40 is not applied
    // either.
    tracker_->setMinRaise();
    EXPECT_EQ(tracker_->allInBet(), 0u);
    EXPECT_FALSE(tracker_->isAllIn());
    EXPECT_EQ(tracker_->currentBet(), 0u);
    EXPECT_EQ(tracker_->getSliderPercentage(0.7f), 0.0f);
}

TEST_F(BetTrackerTest, AllInWhenTheSelectedBetIsThePlayersBet) {
    // The minimum, 40, equals the bet of 40 at the player's seat. One step makes it 60 and ends
    // the match.
    tracker_->setMinRaise();
    EXPECT_TRUE(tracker_->isAllIn());
    tracker_->increment();
    EXPECT_FALSE(tracker_->isAllIn());
}

TEST_F(BetTrackerTest, PotTextCountsPotsAndBets) {
    // 200 + 100 in the pots and 40 + 80 + 0 in bets; the player's own bet counts too.
    EXPECT_EQ(tracker_->getPotAndBetAmountAsString(), "420");
    BetTracker::reset();
    EXPECT_EQ(tracker_->getPotAndBetAmountAsString(), "0");
    EXPECT_EQ(tracker_->getSliderPercentage(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(tracker_->getSliderPercentageBasedOnBet(), 1.0f);
}

TEST_F(BetTrackerTest, EveryInstanceSharesTheSelectedBet) {
    BetTracker* other = BetTracker::create();
    tracker_->updateBetFromSliderFraction(1.0f);
    EXPECT_EQ(other->currentBet(), 1000u);
    BetTracker::reset();
    EXPECT_EQ(other->currentBet(), 0u);
    EXPECT_EQ(tracker_->allInBet(), 0u);
}

TEST_F(BetTrackerTest, StepDownBelowZeroStopsAtZero) {
    // Bets are unsigned, so a plain subtraction of 20 would wrap around to a huge amount.
    tracker_->decrement();
    EXPECT_EQ(tracker_->currentBet(), 0u);
}

TEST_F(BetTrackerTest, MissingBlindSeatsStepByOneChip) {
    state_.set_small(8);
    state_.set_big(8);
    // With a unit of one chip, 522.88 is only cut to 522.
    EXPECT_EQ(tracker_->getSliderPercentage(0.503f), 522.0f);
    tracker_->setMinRaise();
    tracker_->increment();
    EXPECT_EQ(tracker_->currentBet(), 41u);
}

TEST_F(BetTrackerTest, PositionsOffTheSliderStayWithinDefinedAmounts) {
    // The formula would give 40 - 3 * 960 = -2840 here, which has no unsigned counterpart.
    EXPECT_EQ(tracker_->getSliderPercentage(-3.0f), 0.0f);
    EXPECT_EQ(tracker_->getSliderPercentage(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

}  // namespace
