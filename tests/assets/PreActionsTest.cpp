// The pre-action boxes of the demo's table: when they are offered, what a tick sends, and how
// they clear and follow what the server keeps.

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

// The three pre-action bits together: 32, 128 and 256, as the ticks below read them, so 416.
constexpr std::uint32_t kPre = PRECHECK | PRECHECKFOLD | PRECALL;

// The other seat speaks; the player holds cards with these allowed bits and pre-action.
pb_table_state othersTurn(std::uint32_t allowed = kPre, std::uint32_t kept = 0, player_state state = NOT_SPOKE,
                          int speaking = kOtherSeat) {
    Player me{kMe, kMySeat, 1000, 20, allowed, state};
    // What the server keeps travels apart from the allowed bits, so a state can offer all three
    // boxes and still report no tick.
    me.preaction = kept;
    return tablescripts::tableState({me, {kOther, kOtherSeat, 980, 20, CHECK | BET | FOLD}}, speaking, 20, 20);
}

class PreActionsTest : public tablescripts::TableScriptsTest {
protected:
    void SetUp() override {
        TableScriptsTest::SetUp();
        // Required after the base set-up and held in a global, because each snippet run later is a
        // chunk of its own and shares no locals with this one.
        runLua("preActions__ = require('lua.screens.pre_actions')");
    }
    void TearDown() override {
        runLua("preActions__ = nil");
        TableScriptsTest::TearDown();
    }
    // An empty string means that no box is offered.
    static std::string labels() { return valueOf("table.concat(preActions__.labels(), '|')"); }
    static std::string ticked() { return valueOf("preActions__.ticked()"); }
    static std::string tapBox(int index) { return tapNode("preActions__.boxes[" + std::to_string(index) + "].item"); }
};

TEST_F(PreActionsTest, TheBoxesAreOfferedWhileOthersActInAHandThePlayerIsIn) {
    const struct Case {
        const char* name;
        pb_table_state state;
        const char* labels;
    } cases[] = {
        {"another seat speaks", othersTurn(), "Check/Fold|Check|Call any"},
        {"only what the server allows", othersTurn(PRECHECKFOLD | PRECALL), "Check/Fold|Call any"},
        {"the player's own turn", othersTurn(CHECK | BET | FOLD, 0, NOT_SPOKE, kMySeat), ""},
        {"folded", othersTurn(kPre, 0, FOLDED), ""},
        {"all in", othersTurn(kPre, 0, ALLIN), ""},
        {"nobody speaks", othersTurn(kPre, 0, NOT_SPOKE, -1), ""},
        {"no pre-action allowed", othersTurn(0), ""},
    };
    // The cases run one after another on the same table, so an empty answer also shows that boxes
    // offered by an earlier state were taken away.
    for (const Case& c : cases) {
        deliver(c.state);
        EXPECT_EQ(labels(), c.labels) << c.name;
    }
    // The last case offered nothing, so the boxes are brought back before their places are
    // measured.
    deliver(othersTurn());
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(
            insideRect("preActions__.boxes[" + std::to_string(i) + "].item", "require('lua.table_zones').bar()"))
            << "box " << i;
    }
    runLua("App.post('table_left')");
    EXPECT_EQ(labels(), "");
}

TEST_F(PreActionsTest, ATickIsSentAtOnceOneAtATimeAndTappingItAgainTakesItBack) {
    const std::string hand = std::to_string(kHand);
    deliver(othersTurn());
    takeSent();
    const struct Step {
        int box;
        const char* sent;
        const char* ticked;
    } steps[] = {
        {1, "128:0:", "128"},  // Check/Fold
        {3, "256:0:", "256"},  // Call any takes the tick from it
        {3, "0:0:", "0"},      // and again: none
        {2, "32:0:", "32"},    // Check
    };
    for (const Step& s : steps) {
        const std::string log = tapBox(s.box);
        // The hand id ends the message. Going from box 1 to box 3 is a single message with 256
        // alone, not a withdrawal followed by a new tick.
        EXPECT_EQ(takeSent(), s.sent + hand) << "box " << s.box << "\n" << log;
        EXPECT_EQ(ticked(), s.ticked) << "box " << s.box;
    }
    EXPECT_EQ(game->began, 0) << "the boxes took the taps";
}

TEST_F(PreActionsTest, TheTickClearsWithTheTurnOrTheHandAndFollowsWhatTheServerKeeps) {
    deliver(othersTurn());
    tapBox(2);
    ASSERT_EQ(ticked(), "32");
    // Kept now so that the reply further down answers this very tick.
    const long id = lastMessageId();
    deliver(othersTurn(kPre, 0));
    EXPECT_EQ(ticked(), "32") << "a state from before the server had the tick does not take it away";
    // Once this reply and a state with the tick have come, a report of 0 clears the box, while the
    // same report before them did not.
    command("POKER_MESSAGE", response(id, OKAY, nullptr));
    deliver(othersTurn(kPre, PRECHECK));
    EXPECT_EQ(ticked(), "32");
    deliver(othersTurn(kPre, 0));
    EXPECT_EQ(ticked(), "0") << "the server dropped the check when the bet changed";
    deliver(othersTurn(kPre, PRECALL));
    EXPECT_EQ(ticked(), "256") << "the box shows what the server keeps";

    // The allowed bits hold no pre-action now and the player's own seat speaks, so both tick and
    // boxes go.
    deliver(othersTurn(CALL | RAISE | FOLD, 0, NOT_SPOKE, kMySeat));
    EXPECT_EQ(ticked(), "0") << "the turn came";
    EXPECT_EQ(labels(), "");

    deliver(othersTurn());
    tapBox(1);
    ASSERT_EQ(ticked(), "128");
    // Differs from the state before it in the hand id alone, so the new hand is what clears the
    // tick.
    pb_table_state next = othersTurn();
    next.set_hand_id(kHand + 1);
    deliver(next);
    EXPECT_EQ(ticked(), "0") << "a new hand";

    // A tick the server refuses goes back to what it keeps.
    tapBox(3);
    // The server keeps nothing at this point, so the refused 256 falls back to 0.
    command("POKER_MESSAGE", response(lastMessageId(), E_INVALID, "not now"));
    EXPECT_EQ(ticked(), "0");
}

}  // namespace
