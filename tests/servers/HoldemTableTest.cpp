/*
 * Plays whole hands on a table whose timers are advanced by hand, so minutes of play take no real
 * waiting. The long runs leave the checking to a listener that the table calls on its changes, and
 * then assert that enough hands were seen. The shorter tests stop the play at a chosen moment,
 * often through reachTheHumansTurn, and try actions, standing up or a lost connection from there.
 * The table works with the timers and listener it is given, so both are declared before it and
 * outlive it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "HandEvaluator.h"
#include "HoldemTable.h"
#include "TableFixtures.h"
#include "TableMessages.h"

namespace localserver {
namespace {

using testing::fastConfig;
using testing::kHuman;
using testing::ManualTimers;
using testing::RecordingListener;

// The chip check itself is in the listener and runs as the table changes. The counts at the end
// guard against a run that passes because hardly anything was played: five players, four bots and
// the human, must each have been seen with pocket cards.
TEST(HoldemTableTest, HandsPlayOutWithoutMakingOrLosingChips) {
    ManualTimers timers;
    RecordingListener listener;
    HoldemTable table(fastConfig(), timers, listener);
    table.addBots(4, 900);
    // The bots take seats 0 to 3, which leaves seat 4.
    ASSERT_EQ(table.seatPlayer(kHuman, "Human", false), 4);
    table.setConnected(kHuman, true);  // never acts: the table times the player out
    timers.advance(60000);
    EXPECT_GT(listener.handsChecked, 20);
    EXPECT_EQ(listener.pocketCards.size(), 5u);
    EXPECT_EQ(listener.pocketCards[kHuman], 2u);
}

// At each showdown: the main pot, which every hand still in contests, goes to the best of the
// shown hands (all of them when they tie), and the winners of any one pot hold equal hands.
class ShowdownChecker : public RecordingListener {
public:
    // The inherited call comes first and must stay: it does the base listener's checks and
    // counting, and the test below expects handsChecked to grow. The rest runs once per hand,
    // although the table may report several changes during one showdown.
    void tableChanged(const HoldemTable& table) override {
        RecordingListener::tableChanged(table);
        // A first winner without a hand means that nothing was shown and there is nothing to
        // compare. Returning before checkedHand_ is set lets a later change in the same hand still
        // be checked.
        if (table.phase() != TablePhase::Showdown || table.handId() == checkedHand_ || table.results().empty() ||
            !table.results()[0].winners[0].hand) {
            return;
        }
        checkedHand_ = table.handId();
        ++showdowns;
        if (table.results().size() > 1) {
            ++withSidePots;
        }
        // Strengths are worked out again from the shown cards and the board, independently of the
        // results being tested, and kept by seat.
        std::map<int, uint32_t> strength;
        uint32_t best = 0;
        for (const ShownHand& shown : table.shownHands()) {
            std::vector<Card> cards = shown.cards;
            cards.insert(cards.end(), table.board().begin(), table.board().end());
            strength[shown.seat] = HandEvaluator::best(cards).strength();
            best = std::max(best, strength[shown.seat]);
        }
        // The map runs in seat order, so bestSeats comes out sorted. With strengths 500, 900 and
        // 900 at seats 0, 2 and 3, best is 900 and bestSeats is {2, 3}.
        std::vector<int> bestSeats;
        for (const auto& [seat, value] : strength) {
            if (value == best) {
                bestSeats.push_back(seat);
            }
        }
        std::vector<int> mainWinners;
        for (const WinnerShare& w : table.results()[0].winners) {
            mainWinners.push_back(w.seat);
        }
        // The pot may list tied winners in another order, so 3, 2 has to become 2, 3 before the
        // comparison.
        std::sort(mainWinners.begin(), mainWinners.end());
        EXPECT_EQ(mainWinners, bestSeats) << "hand " << table.handId();
        // A side pot may go to a hand that is not the best shown, because the best one may be all
        // in for less and have no claim to it. So winners are compared only within their own pot.
        // The at() calls throw if a winner never showed a hand.
        for (const PotResult& pot : table.results()) {
            for (const WinnerShare& w : pot.winners) {
                EXPECT_EQ(strength.at(w.seat), strength.at(pot.winners[0].seat)) << "hand " << table.handId();
                EXPECT_EQ(w.hand->strength(), strength.at(w.seat));
            }
        }
    }

    int showdowns = 0;
    int withSidePots = 0;

private:
    // Zero can stand for "none yet" because handId() is 0 only until the first hand is dealt.
    uint64_t checkedHand_ = 0;
};

TEST(HoldemTableTest, EveryShowdownPaysTheBestHandsAndShortStacksMakeSidePots) {
    ManualTimers timers;
    ShowdownChecker listener;
    TableConfig config = fastConfig();
    config.buyIn = 12;  // short stacks: all-ins of different sizes are common
    HoldemTable table(config, timers, listener);
    table.addBots(5, 900);
    table.seatPlayer(kHuman, "Human", false);
    table.setConnected(kHuman, true);
    // Five minutes of table time, enough for the counts below to show that showdowns and side pots
    // really occurred.
    timers.advance(300000);
    EXPECT_GT(listener.showdowns, 20);
    EXPECT_GT(listener.withSidePots, 0);
    EXPECT_GT(listener.handsChecked, 0);
}

// Being seated is not enough: without setConnected, three bots and a human wait and the hand id
// stays 0.
TEST(HoldemTableTest, NoHandStartsWithoutAConnectedPlayer) {
    ManualTimers timers;
    RecordingListener listener;
    HoldemTable table(fastConfig(), timers, listener);
    table.addBots(3, 900);
    table.seatPlayer(kHuman, "Human", false);
    timers.advance(1000);
    EXPECT_EQ(table.handId(), 0u);
}

// Seats two bots and the human (seat 2), then lets the bots act until the hand reaches the
// human; false when it ends without them.
bool reachTheHumansTurn(HoldemTable& table, ManualTimers& timers) {
    table.addBots(2, 900);
    table.seatPlayer(kHuman, "Human", false);
    table.setConnected(kHuman, true);
    // Small steps stop the loop soon after the human's turn opens, with at most 10 ms of it used.
    // One long step could run through the whole turn. It gives up after 100 steps, one second of
    // table time.
    for (int i = 0; i < 100 && table.speakingSeat() != 2; ++i) {
        timers.advance(10);
    }
    return table.speakingSeat() == 2;
}

TEST(HoldemTableTest, ActionsAreCheckedAgainstTheTurnTheRoundAndTheHand) {
    ManualTimers timers;
    RecordingListener listener;
    TableConfig config = fastConfig();
    config.actionTimeoutMs = 1000000;
    HoldemTable table(config, timers, listener);
    ASSERT_TRUE(reachTheHumansTurn(table, timers));
    // A valid fold, kept back until the end. Each variant spoils one field, and since base is
    // still accepted afterwards, the refusals cannot have used up the turn or moved the round on.
    const ActionRequest base{kHuman, FOLD, 0, table.roundId(), table.handId()};
    ActionRequest wrongRound = base;
    wrongRound.roundId += 1;
    EXPECT_EQ(table.act(wrongRound).result, ActionResult::WrongRound);
    ActionRequest wrongHand = base;
    wrongHand.handId = table.handId() + 1;
    EXPECT_EQ(table.act(wrongHand).result, ActionResult::WrongHand);
    ActionRequest tooBig = base;
    tooBig.action = RAISE;
    tooBig.amount = 100000;
    EXPECT_EQ(table.act(tooBig).result, ActionResult::BadAmount);
    ActionRequest stranger = base;
    stranger.playerId = 5;
    EXPECT_EQ(table.act(stranger).result, ActionResult::NotSeated);
    EXPECT_EQ(table.act(base).result, ActionResult::Ok);
    EXPECT_NE(table.speakingSeat(), 2);
}

// Once the betting is over the table still says who folded: a folded hand has no cards at the
// showdown and is not drawn as one still in.
TEST(HoldemTableTest, APlayerWhoFoldedStaysFoldedWithoutCardsAtTheShowdown) {
    ManualTimers timers;
    RecordingListener listener;
    TableConfig config = fastConfig();
    config.actionTimeoutMs = 1000000;
    // The pauses hold the finished hand on the table. The loop below advances at most 1000 times
    // 10 ms, or 10 s, so a pause of 100 s cannot end and deal the next hand before the state is
    // read.
    config.handPauseMs = 100000;
    config.showdownPauseMs = 100000;
    HoldemTable table(config, timers, listener);
    ASSERT_TRUE(reachTheHumansTurn(table, timers));
    const uint64_t hand = table.handId();
    ASSERT_EQ(table.act({kHuman, FOLD, 0, table.roundId(), hand}).result, ActionResult::Ok);
    for (int i = 0; i < 1000 && table.phase() != TablePhase::Showdown; ++i) {
        timers.advance(10);
    }
    ASSERT_EQ(table.phase(), TablePhase::Showdown);
    ASSERT_EQ(table.handId(), hand);
    const pb_table_state state = TableMessages::state(table);
    // One is the most that can be asked for: the phase is Showdown even when everyone else folded
    // and a single hand is left.
    int inTheHand = 0;
    for (const pb_player& player : state.players()) {
        if (player.id() == kHuman) {
            EXPECT_EQ(player.state(), FOLDED);
            EXPECT_FALSE(player.has_cards());
        } else {
            inTheHand += player.has_cards() ? 1 : 0;
        }
    }
    EXPECT_GE(inTheHand, 1) << "the hand was won by a player still in it";
}

TEST(HoldemTableTest, APlayerWhoStandsUpLeavesAfterTheHand) {
    ManualTimers timers;
    RecordingListener listener;
    HoldemTable table(fastConfig(), timers, listener);
    table.addBots(2, 900);
    table.seatPlayer(kHuman, "Human", false);
    table.setConnected(kHuman, true);
    timers.advance(5);
    ASSERT_NE(table.handId(), 0u);
    // Standing up is accepted with round 0 and no hand id, unlike the fold above, which is refused
    // for a wrong round or hand.
    EXPECT_EQ(table.act({kHuman, STANDUP, 0, 0, std::nullopt}).result, ActionResult::Ok);
    timers.advance(5000);
    EXPECT_EQ(listener.left, std::vector<uint64_t>{kHuman});
    EXPECT_EQ(table.playerById(kHuman), nullptr);
    EXPECT_GT(table.chipsCashedOut(), 0u);
}

// A dropped connection holds the seat for the rest of the turn: back in time, the player acts
// themselves; not back, the table acts for them once the turn's time is up, and says so.
TEST(HoldemTableTest, ADisconnectedPlayerKeepsTheRestOfTheTurn) {
    // Both passes share the timeline of a 1000 ms turn. The connection drops at 300 ms with 700
    // left, and at 900 ms the turn is still open. Then the player either returns with 100 ms left
    // and folds, or another 150 ms takes the clock to 1050 and the table acts.
    for (const bool rejoins : {true, false}) {
        ManualTimers timers;
        RecordingListener listener;
        TableConfig config = fastConfig();
        config.actionTimeoutMs = 1000;
        HoldemTable table(config, timers, listener);
        ASSERT_TRUE(reachTheHumansTurn(table, timers));
        const uint64_t hand = table.handId();
        const uint32_t round = table.roundId();
        ::testing::internal::CaptureStderr();
        timers.advance(300);
        table.setConnected(kHuman, false);
        timers.advance(600);
        EXPECT_EQ(table.speakingSeat(), 2) << "the turn is still the player's";
        if (rejoins) {
            table.setConnected(kHuman, true);
            // Uses the round and hand saved before the drop, so losing the connection must not
            // have changed either.
            EXPECT_EQ(table.act({kHuman, FOLD, 0, round, hand}).result, ActionResult::Ok);
        } else {
            timers.advance(150);
        }
        // Ends the capture on both paths; GoogleTest allows one stderr capture at a time, and the
        // next pass starts its own.
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("game: player 100001 disconnected with 700 ms of the turn left"), std::string::npos) << log;
        EXPECT_NE(table.speakingSeat(), 2) << "rejoins=" << rejoins;
        // Comparing with the flag checks both directions: the line must be there after a rejoin
        // and absent otherwise.
        EXPECT_EQ(log.find("rejoined with 100 ms of the turn left") != std::string::npos, rejoins) << log;
        EXPECT_EQ(log.find("game: acted for disconnected player 100001 after the turn's time") != std::string::npos,
                  !rejoins)
            << log;
    }
}

// A turn that starts while the player is away is a whole turn, not an instant fold.
TEST(HoldemTableTest, ATurnThatComesToADisconnectedPlayerLastsTheTurnsTime) {
    ManualTimers timers;
    RecordingListener listener;
    TableConfig config = fastConfig();
    config.actionTimeoutMs = 1000;
    HoldemTable table(config, timers, listener);
    table.addBots(2, 900);
    table.seatPlayer(kHuman, "Human", false);
    table.setConnected(kHuman, true);
    timers.advance(5);
    ASSERT_NE(table.handId(), 0u);
    // The connection goes before the loop below brings the turn round, so the whole turn falls in
    // the absence.
    table.setConnected(kHuman, false);
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 100 && table.speakingSeat() != 2; ++i) {
        timers.advance(10);
    }
    ASSERT_EQ(table.speakingSeat(), 2);
    // About 10 ms are left of 1000, which secondsLeft rounds up to 1. The 20 ms that follow run
    // past the end.
    timers.advance(990);
    EXPECT_EQ(table.speakingSeat(), 2);
    EXPECT_EQ(table.secondsLeft(), 1u);
    timers.advance(20);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(table.speakingSeat(), 2);
    EXPECT_NE(log.find("game: acted for disconnected player 100001 after the turn's time"), std::string::npos) << log;
}

}  // namespace
}  // namespace localserver
