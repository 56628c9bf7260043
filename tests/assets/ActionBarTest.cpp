// The demo's action bar and bet slider as the shipped scripts run them: table states go in as
// the native side delivers them, touches through the engine's dispatcher, and what the bar
// offers, what the slider selects and what is sent come out.

#include <gtest/gtest.h>

#include <string>

#include "support/TableScriptsFixture.h"

namespace {

using luaprobe::global;
using luaprobe::runLua;
using luaprobe::valueOf;
using tablescripts::contains;
using tablescripts::kHand;
using tablescripts::kMe;
using tablescripts::kMySeat;
using tablescripts::kOther;
using tablescripts::kOtherSeat;

// Betting bits of action_type.
constexpr std::uint32_t kCheck = CHECK, kBet = BET, kCall = CALL, kRaise = RAISE, kFold = FOLD;

struct Seat {
    std::uint64_t stack, bet;
};

// A hand between the player (seat 2, small blind) and one other (seat 5, big blind).
pb_table_state tableState(Seat me, Seat other, std::uint32_t allowed, std::uint64_t highBet, std::uint64_t minRaise,
                          int speaking = kMySeat) {
    pb_table_state state = tablescripts::tableState({{kMe, kMySeat, me.stack, me.bet, allowed},
                                                     {kOther, kOtherSeat, other.stack, other.bet, 0}},
                                                    speaking, highBet, minRaise);
    state.mutable_players(0)->set_blind(10);
    state.mutable_players(1)->set_blind(20);
    return state;
}

pb_table_state withPreaction(pb_table_state state, std::uint32_t preaction) {
    state.mutable_players(0)->set_preaction_state(preaction);
    state.set_state_id(state.state_id() + 1);
    return state;
}

class ActionBarTest : public tablescripts::TableScriptsTest {
protected:
    // The labels the bar shows, joined by "|"; "" when it is hidden.
    static std::string labels() { return valueOf("table.concat(actionBar__.labels(), '|')"); }

    static std::string amountShown() { return valueOf("actionBar__.slider.amountLabel:getString()"); }

    // The point of the slider's track at `fraction`, in frame pixels.
    static void trackPoint(float fraction, float& x, float& y) {
        runLua("local s = actionBar__.slider local p = s.node:convertToWorldSpace(Point(s.trackLeft + " +
               std::to_string(fraction) + " * BetSlider__.TRACK_WIDTH, BetSlider__.HEIGHT / 2)) px__, py__ = p.x, p.y");
        x = std::stof(global("px__"));
        y = tablescripts::kHeight - std::stof(global("py__"));
    }
};

TEST_F(ActionBarTest, TheBarOffersWhatThePlayerMayDoOnTheirTurnOnly) {
    const struct Case {
        const char* name;
        pb_table_state state;
        const char* labels;
    } cases[] = {
        {"nothing to call: check, or bet the minimum", tableState({1000, 0}, {980, 0}, kCheck | kBet | kFold, 0, 20),
         "Fold|Check|Bet 20"},
        {"a bet to call: call the difference, or raise",
         tableState({960, 10}, {920, 40}, kCall | kRaise | kFold, 40, 80), "Fold|Call 30|Raise to 80"},
        {"a stack below the minimum raise raises all in",
         tableState({60, 0}, {920, 40}, kCall | kRaise | kFold, 40, 80), "Fold|Call 40|All in 60"},
        {"a call above the stack puts the player all in", tableState({300, 0}, {0, 500}, kCall | kFold, 500, 1000),
         "Fold|All in 300"},
        {"a call of exactly the stack is all in too", tableState({74, 10}, {0, 84}, kCall | kFold, 84, 200),
         "Fold|All in 74"},
        {"amounts read with thousands separators",
         tableState({25000, 600}, {30000, 1200}, kCall | kRaise | kFold, 1200, 2400), "Fold|Call 600|Raise to 2,400"},
        {"another player's turn", tableState({1000, 0}, {980, 0}, kCheck | kBet | kFold, 0, 20, kOtherSeat), ""},
        {"the server plays the player's Check/Fold",
         withPreaction(tableState({960, 10}, {920, 40}, kCall | kRaise | kFold, 40, 80), PRECHECKFOLD), ""},
        {"a Check the server cannot play leaves the turn to the player",
         withPreaction(tableState({960, 10}, {920, 40}, kCall | kRaise | kFold, 40, 80), PRECHECK),
         "Fold|Call 30|Raise to 80"},
        {"the player may do nothing", tableState({1000, 0}, {980, 0}, 0, 0, 20), ""},
    };
    for (const Case& c : cases) {
        deliver(c.state);
        EXPECT_EQ(labels(), c.labels) << c.name;
        const std::string sliderShown = valueOf("actionBar__.slider ~= nil and actionBar__.slider.node:isVisible()");
        EXPECT_EQ(valueOf("actionBar__.isShown()"), std::string(c.labels).empty() ? "false" : "true") << c.name;
        if (contains(c.labels, "Bet") || contains(c.labels, "Raise") || contains(c.labels, "All in 60")) {
            EXPECT_EQ(sliderShown, "true") << c.name;
        } else if (!std::string(c.labels).empty()) {
            EXPECT_EQ(sliderShown, "false") << c.name << ": no bet to choose";
        }
    }
    // The turn passes, the player leaves: the bar goes.
    deliver(tableState({1000, 0}, {980, 0}, kCheck | kBet | kFold, 0, 20));
    EXPECT_EQ(labels(), "Fold|Check|Bet 20");
    runLua("App.post('table_left')");
    EXPECT_EQ(labels(), "");
}

// What each tap sends: a call the chips it adds (capped at the stack), a check and a fold
// nothing, a bet or a raise the street total on the slider, from its minimum to all in.
TEST_F(ActionBarTest, EachActionCarriesTheAmountItMeans) {
    const std::string hand = std::to_string(kHand);
    const struct Case {
        const char* name;
        pb_table_state state;
        int button;          // 1 fold, 2 check or call, 3 bet or raise
        const char* preset;  // a slider button tapped first, or nullptr
        const char* sent;
    } cases[] = {
        {"a call below the stack adds what is owed", tableState({1000, 10}, {980, 16}, kCall | kRaise | kFold, 16, 32),
         2, nullptr, "4:6"},
        {"a call above the stack adds the stack", tableState({300, 0}, {0, 500}, kCall | kFold, 500, 1000), 2, nullptr,
         "4:300"},
        {"a check", tableState({1000, 20}, {980, 20}, kCheck | kBet | kFold, 20, 20), 2, nullptr, "1:0"},
        {"a fold owes nothing", tableState({3300, 0}, {500, 3300}, kCall | kRaise | kFold, 3300, 6600), 1, "Pot",
         "16:0"},
        {"the minimum bet", tableState({1000, 0}, {980, 0}, kCheck | kBet | kFold, 0, 20), 3, nullptr, "2:20"},
        {"a raise at the top of the slider is the whole stack and bet",
         tableState({960, 40}, {900, 80}, kCall | kRaise | kFold, 80, 160), 3, "All in", "8:1000"},
    };
    for (const Case& c : cases) {
        pb_table_state state = c.state;
        state.set_state_id(current.state_id() + 7);
        deliver(state);
        if (c.preset) tapNode(std::string("actionBar__.slider.buttons['") + c.preset + "']");
        takeSent();
        const std::string log = tapNode("actionBar__.buttons[" + std::to_string(c.button) + "].item");
        EXPECT_EQ(takeSent(), std::string(c.sent) + ":" + hand) << c.name << "\n" << log;
    }
}

TEST_F(ActionBarTest, TheOtherScreensHearWhenTheTurnStartsAndEnds) {
    runLua(
        "heard__ = {} App.addListener(function(command, data) "
        "  if command == 'turn_started' then heard__[#heard__ + 1] = 'started ' .. tostring(data.state.state_id) "
        "  elseif command == 'turn_ended' then heard__[#heard__ + 1] = 'ended' end end)");
    const auto heard = [] {
        const std::string text = valueOf("table.concat(heard__, '|')");
        runLua("heard__ = {}");
        return text;
    };
    pb_table_state mine = tableState({1000, 0}, {980, 0}, kCheck | kBet | kFold, 0, 20);
    deliver(mine);
    EXPECT_EQ(heard(), "started 40");
    mine.set_state_id(41);
    deliver(mine);
    EXPECT_EQ(heard(), "") << "the same turn goes on";
    tapNode("actionBar__.buttons[2].item");
    EXPECT_EQ(heard(), "ended") << "a tap ends it";
    deliver(tableState({1000, 0}, {980, 0}, kCheck | kBet | kFold, 0, 20, kOtherSeat));
    EXPECT_EQ(heard(), "") << "nothing was up";
    mine.set_state_id(50);
    deliver(mine);
    deliver(tableState({1000, 0}, {980, 0}, kCheck | kBet | kFold, 0, 20, kOtherSeat));
    EXPECT_EQ(heard(), "started 50|ended") << "the turn passing ends it";
}

// With the table of the bet arithmetic's own examples: T = 1000, M = 40, small blind 10, big
// blind 20, pots 300, the other player's bet 80 and the high bet 80.
class BetSliderTest : public ActionBarTest {
protected:
    void SetUp() override {
        ActionBarTest::SetUp();
        pb_table_state state = tableState({960, 40}, {900, 80}, kCall | kRaise | kFold, 80, 40);
        state.add_pots()->set_total(300);
        deliver(state);
        runLua("BetSlider__ = require('lua.widgets.bet_slider')");
    }
    void TearDown() override {
        runLua("BetSlider__ = nil");
        ActionBarTest::TearDown();
    }
};

TEST_F(BetSliderTest, ATouchOrADragAlongTheTrackSelectsTheAmountAndNothingBelowIsPressed) {
    EXPECT_EQ(labels(), "Fold|Call 40|Raise to 40") << "a turn starts at the minimum raise";
    float x = 0, y = 0;
    trackPoint(0.5f, x, y);
    press(x, y);
    EXPECT_EQ(amountShown(), "520");
    EXPECT_EQ(labels(), "Fold|Call 40|Raise to 520");
    // Along the track past its right end, then down onto the raise button, and let go there.
    float endX = 0, endY = 0;
    trackPoint(1.2f, endX, endY);
    moveTo(endX, endY);
    EXPECT_EQ(amountShown(), "1,000");
    EXPECT_EQ(labels(), "Fold|Call 40|All in 1,000");
    float raiseX = 0, raiseY = 0;
    centreOf("actionBar__.buttons[3].item", raiseX, raiseY);
    moveTo(raiseX, raiseY);
    testing::internal::CaptureStderr();
    lift(raiseX, raiseY);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(contains(log, "sent")) << log;
    EXPECT_EQ(game->began, 0) << "the table under the slider heard nothing";
    EXPECT_EQ(labels(), "Fold|Call 40|All in 1,000") << "the bar is still up";
    runLua("thumb__ = actionBar__.slider.thumb:getPositionX() - actionBar__.slider.trackLeft");
    EXPECT_EQ(global("thumb__"), "120") << "the thumb follows the amount to the end of its travel";
}

TEST_F(BetSliderTest, PresetsAndStepsMoveTheAmountWithinTheSlidersEnds) {
    const struct Step {
        const char* button;
        const char* amount;
        const char* shown;
    } steps[] = {
        {"Pot", "540", "540"},      // 80 + (40 + 80 + 300 + 80) - 40
        {"1/2 Pot", "290", "290"},  // 80 + 250 - 40
        {"+", "310", "310"},       {"-", "290", "290"}, {"All in", "1000", "1,000"},
        {"+", "1000", "1,000"},                                             // one step past the top stays at the top
        {"-", "980", "980"},       {"Min", "40", "40"}, {"-", "40", "40"},  // nor does one below the bottom wrap round
    };
    for (const Step& s : steps) {
        const std::string log = tapNode(std::string("actionBar__.slider.buttons['") + s.button + "']");
        EXPECT_EQ(amountShown(), s.shown) << s.button << log;
        EXPECT_EQ(BetTracker::create()->currentBetAsString(), s.amount) << s.button;
    }
    runLua("thumb__ = actionBar__.slider.thumb:getPositionX() - actionBar__.slider.trackLeft");
    EXPECT_EQ(global("thumb__"), "0");
    EXPECT_EQ(game->began, 0);
}

TEST_F(BetSliderTest, ATapSendsTheActionOnceAndHidesTheBarTillTheNextTurn) {
    tapNode("actionBar__.slider.buttons['Pot']");
    std::string log = tapNode("actionBar__.buttons[3].item");
    EXPECT_TRUE(contains(log, "action_bar: bet 540 through the slider")) << log;
    EXPECT_TRUE(contains(log, "action_bar: raise sent")) << log;
    EXPECT_EQ(BetTracker::create()->currentBet(), 540u) << "the amount the action carries";
    EXPECT_EQ(labels(), "");
    log = tapNode("actionBar__.buttons[3].item");
    EXPECT_FALSE(contains(log, "sent")) << "a second tap sends nothing: " << log;
    EXPECT_EQ(game->began, 1) << "the hidden bar leaves the tap to the table";
    deliver(current);
    EXPECT_EQ(labels(), "") << "the same state again is not a new turn";

    // The next turn: the slider starts again at the minimum, and an action without it says so.
    pb_table_state next = current;
    next.set_state_id(next.state_id() + 3);
    deliver(next);
    EXPECT_EQ(labels(), "Fold|Call 40|Raise to 40");
    log = tapNode("actionBar__.buttons[3].item");
    EXPECT_TRUE(contains(log, "action_bar: raise sent")) << log;
    EXPECT_FALSE(contains(log, "through the slider")) << log;
    next.set_state_id(next.state_id() + 3);
    deliver(next);
    log = tapNode("actionBar__.buttons[2].item");
    EXPECT_TRUE(contains(log, "action_bar: call sent")) << log;
    next.set_state_id(next.state_id() + 3);
    deliver(next);
    log = tapNode("actionBar__.buttons[1].item");
    EXPECT_TRUE(contains(log, "action_bar: fold sent")) << log;
    EXPECT_EQ(game->began, 1);
}

// The answers a sent action may meet: only the one with the action's own message id is its
// answer (not the join's answer of a connection that came up again, nor another request's), an
// unknown connection error leaves it waiting, and a refusal gives the turn back with the
// server's reason.
TEST_F(BetSliderTest, ARefusedActionGivesTheTurnBackWithTheReason) {
    const auto response = [](long id, int code, const char* text) {
        return std::string("{\"name\":\"pb_sc_response\",\"message\":{\"message_id\":") + std::to_string(id) +
               ",\"response_code\":" + std::to_string(code) +
               (text ? std::string(",\"response_msg\":\"") + text + "\"" : "") + "},\"pending_actions\":1}";
    };
    const auto awaitedId = [this] {
        runLua("id__ = tostring(require('lua.turn_actions').awaited.id)");
        return std::stol(global("id__"));
    };
    std::string log = tapNode("actionBar__.buttons[2].item");
    ASSERT_TRUE(contains(log, "action_bar: call sent")) << log;
    EXPECT_EQ(labels(), "");
    const long id = awaitedId();
    ASSERT_GT(id, 0) << "the action's message id reaches the script as a number";

    command("SOCKET_CONNECTED", "");
    log = command("POKER_MESSAGE", response(id + 1, 0, nullptr));
    EXPECT_TRUE(contains(log, "turn_actions: join answered: message_id=" + std::to_string(id + 1))) << log;
    EXPECT_FALSE(contains(log, "acknowledged")) << log;
    log = command("POKER_MESSAGE", response(id + 2, 2, "a chat line refused"));
    EXPECT_FALSE(contains(log, "refused by the server")) << "another request's answer: " << log;
    log = command("POKER_CONNECTION_ERROR", "{\"error\":-999,\"error_str\":\"ERR_UNKNOWN\"}");
    EXPECT_TRUE(contains(log, "the action waits for its answer")) << log;
    EXPECT_EQ(labels(), "") << "nothing is offered while the action may still arrive";

    log = command("POKER_MESSAGE", response(id, 2, "rejected by the test switch"));
    EXPECT_TRUE(contains(log, "turn_actions: action refused by the server: rejected by the test switch")) << log;
    EXPECT_EQ(labels(), "Fold|Call 40|Raise to 40") << log;
    runLua("reason__ = actionBar__.reasonShown()");
    EXPECT_EQ(global("reason__"), "rejected by the test switch");
    EXPECT_TRUE(insideRect("actionBar__.reason", "require('lua.table_zones').bar()"))
        << "the reason stays in the bar's zone, off the player's own seat";

    // Tried again and taken: acknowledged, and the next turn shows no old reason.
    tapNode("actionBar__.buttons[2].item");
    const long again = awaitedId();
    EXPECT_NE(again, id) << "a new action, a new message id";
    log = command("POKER_MESSAGE", response(again, 0, nullptr));
    EXPECT_TRUE(contains(log, "turn_actions: action acknowledged by the server: message_id=" + std::to_string(again)))
        << log;
    pb_table_state next = current;
    next.set_state_id(next.state_id() + 3);
    deliver(next);
    runLua("reason__ = actionBar__.reasonShown()");
    EXPECT_EQ(global("reason__"), "");
    // A refusal that comes after the turn has moved on offers nothing.
    tapNode("actionBar__.buttons[2].item");
    const long late = awaitedId();
    next.set_speaking(kOtherSeat);
    deliver(next);
    command("POKER_MESSAGE", response(late, 2, "too late"));
    EXPECT_EQ(labels(), "");

    // However long the server's reason, it stays within the bar.
    next.set_speaking(kMySeat);
    next.set_state_id(next.state_id() + 3);
    deliver(next);
    tapNode("actionBar__.buttons[2].item");
    command("POKER_MESSAGE", response(awaitedId(), 2, std::string(300, 'x').c_str()));
    runLua("reason__ = actionBar__.reasonShown()");
    EXPECT_EQ(global("reason__"), std::string(64, 'x') + "...");
    EXPECT_TRUE(insideRect("actionBar__.reason", "require('lua.table_zones').bar()"));
}

TEST_F(BetSliderTest, UnderAScreenThatCoversTheTableTheBarHidesAndItsTapsReachNothing) {
    float x = 0, y = 0;
    centreOf("actionBar__.buttons[3].item", x, y);
    // What the lobby does when it opens over the table, and again when it closes.
    runLua("require('lua.screen_cover').set('lobby', true)");
    EXPECT_EQ(labels(), "");
    const std::string log = tap(x, y);
    EXPECT_FALSE(contains(log, "sent")) << log;
    EXPECT_EQ(game->began, 1) << "the tap goes past the hidden bar";
    runLua("require('lua.screen_cover').set('lobby', false)");
    EXPECT_EQ(labels(), "Fold|Call 40|Raise to 40") << "the turn is still the player's";
    EXPECT_TRUE(contains(tap(x, y), "action_bar: raise sent"));
}

}  // namespace
