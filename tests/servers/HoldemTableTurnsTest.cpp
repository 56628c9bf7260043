/*
 * Scripts turns action by action and checks what the table, its listener and its log say after
 * each. ThreePlayers seats Ann, Bob and Cid at 0, 1 and 2; in the first hand Ann speaks first, Bob
 * has the small blind and Cid the big blind, and the scripts depend on that order. Advancing the
 * timers by 0 runs what is already due, such as a pre-action, without using up any turn time. The
 * tests that need long play or a table that goes on alone use bots instead.
 */
#include <gtest/gtest.h>

#include "CardFixtures.h"
#include "HoldemTable.h"
#include "TableFixtures.h"
#include "TableMessages.h"

// The turn as the players meet it: its clock, turns that run out, pre-actions, the amounts a
// call may carry, the dealer's lines and the pause before the next hand.

namespace localserver {
namespace {

using testing::ClockRecorder;
using testing::fastConfig;
using testing::kAnn;
using testing::kBob;
using testing::kCid;
using testing::kHuman;
using testing::ManualTimers;
using testing::RecordingListener;
using testing::ThreePlayers;

using Clock = std::pair<int, uint32_t>;

// Each recorded clock pairs the speaking seat with the seconds left. Bob's turn must open with 20
// again, not with what Ann left over.
TEST(HoldemTableTurnsTest, TheStateThatOpensATurnCarriesTheWholeTurnsTime) {
    ThreePlayers t;
    ASSERT_EQ(t.table.speakingSeat(), 0);
    EXPECT_EQ(t.listener.clocks.back(), (Clock{0, 20}));
    // 20000 ms less 5500 leaves 14500, which is shown as 15.
    t.timers.advance(5500);
    EXPECT_EQ(t.table.secondsLeft(), 15u) << "14.5 s left, in whole seconds rounded up";
    ASSERT_EQ(t.act(kAnn, CALL).result, ActionResult::Ok);
    EXPECT_EQ(t.listener.clocks.back(), (Clock{1, 20}));
    EXPECT_EQ(TableMessages::describe(t.table).speed(), 20u);
}

TEST(HoldemTableTurnsTest, EveryStateTellsTheTimeLeftOfWhoeverSpeaksBotsIncluded) {
    ManualTimers timers;
    ClockRecorder listener;
    TableConfig config = fastConfig();
    config.actionTimeoutMs = 20000;
    config.thinkMs = 300;
    HoldemTable table(config, timers, listener);
    table.addBots(3, 900);
    table.seatPlayer(kHuman, "Human", false);
    table.setConnected(kHuman, true);
    // One minute of play in 100 ms steps. The human never acts, so turns that run out are covered
    // along with the bots' short ones.
    for (int i = 0; i < 600; ++i) {
        timers.advance(100);
    }
    int speakingStates = 0;
    for (const auto& [speaking, seconds] : listener.clocks) {
        // A negative seat means nobody is to speak, and the time must then be 0. While someone
        // speaks, rounding up keeps the value at 1 or more until the turn ends.
        if (speaking < 0) {
            EXPECT_EQ(seconds, 0u);
            continue;
        }
        ++speakingStates;
        EXPECT_GE(seconds, 1u);
        EXPECT_LE(seconds, 20u);
    }
    // Keeps the test from passing on a recording in which almost nobody spoke.
    EXPECT_GT(speakingStates, 50);
}

// By the table's clock or by the player's choice; either way SITIN deals them in again.
TEST(HoldemTableTurnsTest, APlayerWhoSitsOutIsNotDealtInUntilBack) {
    for (const bool byChoice : {false, true}) {
        SCOPED_TRACE(byChoice ? "by choice" : "two turns ran out");
        ManualTimers timers;
        RecordingListener listener;
        HoldemTable table(fastConfig(), timers, listener);
        table.addBots(2, 900);
        table.seatPlayer(kHuman, "Human", false);
        table.setConnected(kHuman, true);
        ::testing::internal::CaptureStderr();
        timers.advance(5);
        if (byChoice) {
            ASSERT_EQ(table.act({kHuman, SITOUT, 0, 0, table.handId()}).result, ActionResult::Ok);
        }
        const SeatedPlayer& human = *table.playerById(kHuman);
        // Ends at once if the flag is already set. Otherwise up to 2000 steps of 10 ms, 20 s of
        // table time, let two of the human's turns run out.
        for (int i = 0; i < 2000 && !human.sittingOut; ++i) {
            timers.advance(10);
        }
        const std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(human.sittingOut);
        EXPECT_EQ(log.find("game: player 100001 sat out after two turns ran out") != std::string::npos, !byChoice)
            << log;
        EXPECT_TRUE(listener.dealerSaid("Human sits out"));

        // The human may have been dealt into the hand during which they sat out, so only the next
        // hand can show that they are left out.
        const uint64_t sitOutHand = table.handId();
        for (int i = 0; i < 2000 && table.handId() == sitOutHand; ++i) {
            timers.advance(10);
        }
        ASSERT_GT(table.handId(), sitOutHand) << "the bots play on";
        const auto dealt = table.dealtPlayerIds();
        EXPECT_EQ(std::count(dealt.begin(), dealt.end(), kHuman), 0);
        // Not being dealt in does not cost the seat: the state still lists the player at index 2.
        EXPECT_EQ(TableMessages::state(table).players(2).state(), SITTING_OUT);

        ASSERT_EQ(table.act({kHuman, SITIN, 0, 0, table.handId()}).result, ActionResult::Ok);
        EXPECT_TRUE(listener.dealerSaid("Human is back"));
        // Sitting in does not join the hand in progress, so the test waits for the hand id to
        // change again.
        const uint64_t backHand = table.handId();
        for (int i = 0; i < 2000 && table.handId() == backHand; ++i) {
            timers.advance(10);
        }
        const auto dealtAgain = table.dealtPlayerIds();
        EXPECT_EQ(std::count(dealtAgain.begin(), dealtAgain.end(), kHuman), 1) << "dealt in from the next hand";
    }
}

TEST(HoldemTableTurnsTest, AnActedTurnStartsTheCountOfTurnsRunOutAgain) {
    ThreePlayers t;
    ::testing::internal::CaptureStderr();
    t.timers.advance(20000);  // Ann's first turn runs out: she owes the big blind, so folds
    ASSERT_EQ(t.act(kBob, FOLD).result, ActionResult::Ok);
    t.timers.advance(50);
    ASSERT_EQ(t.table.handId(), 2u);
    // Second hand: Bob on the button, Ann the big blind.
    ASSERT_EQ(t.act(kBob, CALL).result, ActionResult::Ok);
    ASSERT_EQ(t.act(kCid, CALL).result, ActionResult::Ok);
    // The turn Ann takes herself. It clears the run-out from the first hand, so the next one
    // counts as her first again.
    ASSERT_EQ(t.act(kAnn, CHECK).result, ActionResult::Ok);
    ASSERT_EQ(t.act(kCid, CHECK).result, ActionResult::Ok);
    // On the flop Cid speaks first, then Ann. She owes nothing, so running out checks for her and
    // keeps her in the hand.
    t.timers.advance(20000);  // ran out again, but not twice in a row
    EXPECT_FALSE(t.player(kAnn).sittingOut);
    ASSERT_EQ(t.act(kBob, CHECK).result, ActionResult::Ok);
    ASSERT_EQ(t.act(kCid, CHECK).result, ActionResult::Ok);
    // The turn card's round, and the second run-out in a row with no action of hers between, so
    // now she sits out.
    t.timers.advance(20000);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(t.player(kAnn).sittingOut) << log;
    EXPECT_NE(log.find("game: player 1 sat out after two turns ran out"), std::string::npos) << log;
    // Still in this hand, she is checked for at once rather than waited for.
    ASSERT_EQ(t.act(kBob, CHECK).result, ActionResult::Ok);
    ASSERT_EQ(t.act(kCid, CHECK).result, ActionResult::Ok);
    // No time passes, yet the turn has already moved on to Bob in seat 1: a player sitting out
    // gets no 20 seconds to think.
    t.timers.advance(0);
    EXPECT_EQ(t.table.speakingSeat(), 1);
    EXPECT_EQ(t.player(kAnn).lastAction, static_cast<uint32_t>(CHECK));
}

TEST(HoldemTableTurnsTest, PreActionsArePlayedWhenTheTurnComesAndClearedByChoiceOrByANewHand) {
    ThreePlayers t;
    EXPECT_EQ(t.act(kAnn, PRECHECK).result, ActionResult::Illegal) << "not for the player's own turn";
    ASSERT_EQ(t.act(kBob, PRECALL).result, ActionResult::Ok);
    ASSERT_EQ(t.act(kCid, PRECHECKFOLD).result, ActionResult::Ok);
    EXPECT_EQ(TableMessages::state(t.table).players(2).preaction_state(), PRECHECKFOLD);
    // NO_ACTION withdraws the stored choice, and a new one can be made after it.
    ASSERT_EQ(t.act(kCid, NO_ACTION).result, ActionResult::Ok);
    EXPECT_EQ(t.player(kCid).preaction, 0u);
    ASSERT_EQ(t.act(kCid, PRECHECK).result, ActionResult::Ok);

    // Bob has 1 in as the small blind, so his stored call against a raise to 8 costs 7. Cid's
    // stored check does not fit a raise; it is dropped and he gets a full turn of 20 seconds
    // instead of a fold.
    ASSERT_EQ(t.act(kAnn, RAISE, 8).result, ActionResult::Ok);
    t.timers.advance(0);
    EXPECT_TRUE(t.listener.dealerSaid("Bob calls 7")) << "Call any calls a raise";
    ASSERT_EQ(t.table.speakingSeat(), 2) << "Check cannot check a raise: the turn is the player's";
    EXPECT_EQ(t.player(kCid).preaction, 0u);
    EXPECT_EQ(t.listener.clocks.back(), (Clock{2, 20}));
    ASSERT_EQ(t.act(kCid, FOLD).result, ActionResult::Ok);
    EXPECT_EQ(t.act(kCid, PRECHECK).result, ActionResult::Illegal) << "a folded player has nothing to decide";

    // After the flop Bob speaks first; Ann's choice is left unused when he folds.
    ASSERT_EQ(t.act(kAnn, PRECALL).result, ActionResult::Ok);
    // Bob's fold leaves Ann alone and ends the hand before her turn comes, so her stored call is
    // never played. It must not carry over into hand 2.
    ASSERT_EQ(t.act(kBob, FOLD).result, ActionResult::Ok);
    t.timers.advance(50);
    ASSERT_EQ(t.table.handId(), 2u);
    for (const uint64_t id : {kAnn, kBob, kCid}) {
        EXPECT_EQ(t.player(id).preaction, 0u) << id;
    }
}

// A call takes what is owed whatever amount it carries; checks and folds ignore theirs.
TEST(HoldemTableTurnsTest, ACallTakesWhatIsOwedWhateverAmountItCarries) {
    for (const uint64_t amount : {0u, 1u, 2u, 50u}) {
        SCOPED_TRACE(amount);
        ThreePlayers t;
        ASSERT_EQ(t.act(kAnn, CALL, 0).result, ActionResult::Ok);
        // Bob has posted 1 of the 2 to match. Whether the call says 0, 1, 2 or 50, his stack goes
        // from 200 to 198 and his bet stands at 2.
        ASSERT_EQ(t.act(kBob, CALL, amount).result, ActionResult::Ok);  // the small blind owes 1
        EXPECT_EQ(t.table.stackOf(t.player(kBob)), 198u);
        EXPECT_EQ(t.table.betOf(t.player(kBob)), 2u);
        EXPECT_TRUE(t.listener.dealerSaid("Bob calls 1"));
        // Cid already has the 2 in, so the 50 must not turn his check into a bet.
        ASSERT_EQ(t.act(kCid, CHECK, 50).result, ActionResult::Ok);
        EXPECT_EQ(t.table.stackOf(t.player(kCid)), 198u);
        ASSERT_EQ(t.act(kBob, FOLD, 99).result, ActionResult::Ok);
        EXPECT_EQ(t.table.stackOf(t.player(kBob)), 198u);
    }
}

TEST(HoldemTableTurnsTest, TheDealerNamesEveryActionStreetAndShownHand) {
    ThreePlayers t;
    ASSERT_EQ(t.act(kAnn, RAISE, 8).result, ActionResult::Ok);
    ASSERT_EQ(t.act(kBob, CALL, 7).result, ActionResult::Ok);
    ASSERT_EQ(t.act(kCid, FOLD).result, ActionResult::Ok);
    ASSERT_EQ(t.act(kBob, CHECK).result, ActionResult::Ok);
    ASSERT_EQ(t.act(kAnn, BET, 10).result, ActionResult::Ok);
    ASSERT_EQ(t.act(kBob, CALL, 10).result, ActionResult::Ok);
    ASSERT_EQ(t.act(kBob, CHECK).result, ActionResult::Ok);
    ASSERT_EQ(t.act(kAnn, CHECK).result, ActionResult::Ok);
    // Ann and Bob each started with 200 and put in 8 before the flop and 10 on it, which leaves
    // 182. This bet and its call are therefore announced as all in.
    ASSERT_EQ(t.act(kBob, BET, 182).result, ActionResult::Ok);
    ASSERT_EQ(t.act(kAnn, CALL, 182).result, ActionResult::Ok);
    ASSERT_EQ(t.table.phase(), TablePhase::Showdown);

    // The cards are not fixed by the test, so the expected lines are built from the board and
    // pockets actually dealt.
    const std::vector<Card>& board = t.table.board();
    auto text = [](const std::vector<Card>& cards) { return testing::text(cards); };
    const std::vector<std::string> expected = {
        "Hand #1 begins",
        "Ann raises to 8",
        "Bob calls 7",
        "Cid folds",
        "Flop: " + text({board[0], board[1], board[2]}),
        "Bob checks",
        "Ann bets 10",
        "Bob calls 10",
        "Turn: " + cardText(board[3]),
        "Bob checks",
        "Ann checks",
        "River: " + cardText(board[4]),
        "Bob is all in for 182",
        "Ann is all in for 182",
        "Ann shows " + text(t.player(kAnn).hole),
        "Bob shows " + text(t.player(kBob).hole),
    };
    const std::vector<std::string> lines = t.listener.takeDealerLines();
    // Must stop the test if it fails, since the range below reaches expected.size() lines in. The
    // strict comparison also demands at least one line about a winner.
    ASSERT_GT(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
    // Who wins depends on the deal and a tie may add lines, so only their wording is checked.
    for (size_t i = expected.size(); i < lines.size(); ++i) {
        EXPECT_NE(lines[i].find(" wins "), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find(" with "), std::string::npos) << lines[i];
    }
}

TEST(HoldemTableTurnsTest, AShowdownIsFollowedByTheLongerPause) {
    ThreePlayers t;
    ASSERT_EQ(t.act(kAnn, FOLD).result, ActionResult::Ok);
    ASSERT_EQ(t.act(kBob, FOLD).result, ActionResult::Ok);
    // Stops one millisecond short of the 50 ms pause, then completes it, so a pause that is too
    // short fails as surely as one that is too long.
    t.timers.advance(49);
    EXPECT_EQ(t.table.handId(), 1u);
    t.timers.advance(1);
    ASSERT_EQ(t.table.handId(), 2u) << "won uncontested: the hand pause";

    // Nobody folds in the second hand, so it ends with cards shown and the pause is 500 ms: still
    // hand 2 after 499, hand 3 one millisecond later.
    t.checkDown();
    ASSERT_EQ(t.table.phase(), TablePhase::Showdown);
    t.timers.advance(499);
    EXPECT_EQ(t.table.handId(), 2u);
    t.timers.advance(1);
    EXPECT_EQ(t.table.handId(), 3u) << "after a showdown: the showdown pause";
}

}  // namespace
}  // namespace localserver
