#include <gtest/gtest.h>

#include "HoldemTable.h"
#include "TableFixtures.h"
#include "TableMessages.h"

// Holding a seat: busting out, buying in again, giving the seat up. The listener checks on every
// change that the chips on the table are what came in minus what left.

namespace localserver {
namespace {

using testing::fastConfig;
using testing::kAnn;
using testing::kBob;
using testing::kCid;
using testing::kHuman;
using testing::ManualTimers;
using testing::RecordingListener;
using testing::ThreePlayers;

using Offer = std::pair<uint64_t, uint32_t>;

TEST(HoldemTableSeatsTest, ABustedPlayerKeepsTheSeatSitsOutAndMayBuyInAgain) {
    ThreePlayers t;
    // Set during the hand, the stack applies when it ends, as a lost all-in would leave it.
    ASSERT_TRUE(t.table.setStack(kAnn, 0));
    EXPECT_EQ(t.table.stackOf(t.player(kAnn)), 200u);
    ASSERT_EQ(t.act(kAnn, FOLD).result, ActionResult::Ok);
    ASSERT_EQ(t.act(kBob, FOLD).result, ActionResult::Ok);
    EXPECT_EQ(t.listener.rebuyOffers, (std::vector<Offer>{{kAnn, 60}}));
    EXPECT_TRUE(t.table.isBusted(t.player(kAnn)));

    // Hands go on without her, and nothing fills her stack up behind her back.
    for (uint64_t hand = 2; hand <= 3; ++hand) {
        t.timers.advance(50);
        ASSERT_EQ(t.table.handId(), hand);
        EXPECT_FALSE(t.dealtIn(kAnn));
        EXPECT_EQ(t.wireState(kAnn), SITTING_OUT);
        EXPECT_EQ(t.player(kAnn).stack, 0u);
        ASSERT_EQ(t.act(t.speaker(), FOLD).result, ActionResult::Ok);
    }
    EXPECT_EQ(t.act(kAnn, SITIN).result, ActionResult::Illegal) << "no chips to sit in with";

    const uint64_t boughtIn = t.table.chipsBoughtIn();
    ASSERT_EQ(t.table.rebuy(kAnn).result, ActionResult::Ok);
    EXPECT_EQ(t.player(kAnn).stack, 200u);
    EXPECT_EQ(t.table.chipsBoughtIn(), boughtIn + 200);
    EXPECT_TRUE(t.listener.dealerSaid("Ann rebuys for 200"));
    t.timers.advance(50);
    EXPECT_TRUE(t.dealtIn(kAnn)) << "dealt in from the next hand";
    EXPECT_EQ(t.listener.rebuyOffers.size(), 1u);
}

TEST(HoldemTableSeatsTest, ARebuyTopsUpToTheBuyInAndNoFurther) {
    ManualTimers timers;
    RecordingListener listener;
    HoldemTable table(fastConfig(), timers, listener);
    table.seatPlayer(kHuman, "Human", false);  // not connected: no hand is dealt
    const SeatedPlayer& human = *table.playerById(kHuman);

    EXPECT_EQ(table.rebuy(kHuman).result, ActionResult::NotBusted);
    EXPECT_EQ(table.rebuy(kHuman + 1).result, ActionResult::NotSeated);
    EXPECT_EQ(table.declineRebuy(kHuman).result, ActionResult::NotBusted) << "no offer to decline";
    ASSERT_TRUE(table.setStack(kHuman, 50));
    ASSERT_EQ(table.rebuy(kHuman).result, ActionResult::Ok);
    EXPECT_EQ(human.stack, 200u);
    EXPECT_TRUE(listener.dealerSaid("Human rebuys for 150"));
    ASSERT_TRUE(table.setStack(kHuman, 500));
    EXPECT_EQ(table.rebuy(kHuman).result, ActionResult::NotBusted);
    EXPECT_EQ(human.stack, 500u);
    EXPECT_EQ(table.chipsBoughtIn(), 650u) << "the buy-in, the top-up and the switch's 300";
    EXPECT_TRUE(listener.rebuyOffers.empty());
}

TEST(HoldemTableSeatsTest, ARebuyWaitsForTheEndOfThePlayersHand) {
    ThreePlayers t;
    ASSERT_TRUE(t.table.setStack(kAnn, 50));
    EXPECT_EQ(t.table.rebuy(kAnn).result, ActionResult::Illegal);
    ASSERT_EQ(t.act(kAnn, FOLD).result, ActionResult::Ok);
    ASSERT_EQ(t.act(kBob, FOLD).result, ActionResult::Ok);
    ASSERT_EQ(t.player(kAnn).stack, 50u);
    EXPECT_EQ(t.table.rebuy(kAnn).result, ActionResult::Ok) << "between hands";
    EXPECT_EQ(t.player(kAnn).stack, 200u);
}

// Declined, or left unanswered for the offer's time, the busted seat is given up.
TEST(HoldemTableSeatsTest, ADeclinedOrLapsedRebuyGivesTheSeatUp) {
    for (const bool declines : {true, false}) {
        SCOPED_TRACE(declines ? "declined" : "lapsed");
        ManualTimers timers;
        RecordingListener listener;
        HoldemTable table(fastConfig(), timers, listener);
        table.seatPlayer(kHuman, "Human", false);
        ASSERT_TRUE(table.setStack(kHuman, 0));
        ASSERT_EQ(listener.rebuyOffers, (std::vector<Offer>{{kHuman, 60}}));
        ::testing::internal::CaptureStderr();
        if (declines) {
            ASSERT_EQ(table.declineRebuy(kHuman).result, ActionResult::Ok);
        } else {
            timers.advance(59999);
            ASSERT_NE(table.playerById(kHuman), nullptr);
            timers.advance(1);
        }
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(table.playerById(kHuman), nullptr);
        EXPECT_EQ(listener.left, std::vector<uint64_t>{kHuman});
        EXPECT_TRUE(listener.dealerSaid("Human left the table"));
        EXPECT_EQ(table.seatedPlayers(), 0);
        EXPECT_EQ(log.find("game: player 100001 gave the seat up: the rebuy offer lapsed") != std::string::npos,
                  !declines)
            << log;
    }
}

TEST(HoldemTableSeatsTest, StandingUpFreesTheSeatForTheLobbyAtOnceAndTheTableAfterTheHand) {
    ThreePlayers t;
    // On her own turn she folds and is gone from the count; her seat goes with the hand.
    ASSERT_EQ(t.act(kAnn, STANDUP).result, ActionResult::Ok);
    EXPECT_EQ(t.table.seatedPlayers(), 2);
    EXPECT_EQ(t.table.speakingSeat(), 1);
    EXPECT_TRUE(t.listener.dealerSaid("Ann left the table"));
    EXPECT_TRUE(t.listener.dealerSaid("Ann folds"));
    // Cid stands up while Bob speaks: when his turn comes he folds at once, though he could check.
    ASSERT_EQ(t.act(kCid, STANDUP).result, ActionResult::Ok);
    ASSERT_EQ(t.act(kBob, CALL).result, ActionResult::Ok);
    t.timers.advance(0);
    EXPECT_TRUE(t.listener.dealerSaid("Cid folds"));
    EXPECT_EQ(t.table.phase(), TablePhase::Showdown);
    // Back before the hand ended, Cid keeps the seat and its chips.
    EXPECT_EQ(t.table.seatPlayer(kCid, "Cid", false), 2);
    EXPECT_EQ(t.table.seatedPlayers(), 2);
    t.timers.advance(50);
    EXPECT_EQ(t.listener.left, std::vector<uint64_t>{kAnn});
    EXPECT_EQ(t.table.playerById(kAnn), nullptr);
    EXPECT_EQ(t.table.chipsCashedOut(), 200u);
    EXPECT_EQ(t.player(kCid).stack, 198u);
    EXPECT_EQ(t.table.handId(), 2u) << "Bob and Cid play on";
}

}  // namespace
}  // namespace localserver
