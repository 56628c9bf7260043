// The demo's action bar and bet slider as the shipped scripts run them: table states go in as
// the native side delivers them, touches through the engine's dispatcher, and what the bar
// offers, what the slider selects and what is sent come out.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LuaBridge.h"
#include "ProtobufJSON.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefaults.h"
#include "engine/scene/Scene.h"
#include "net/BetTracker.h"
#include "protobuf/poker.pb.h"
#include "support/DemoScripts.h"
#include "support/GameLayer.h"
#include "support/LuaProbe.h"
#include "support/ScopedScreenSize.h"

namespace {

using luaprobe::global;
using luaprobe::luaState;
using luaprobe::runLua;

constexpr float kWidth = 1136.0f;
constexpr float kHeight = 640.0f;
constexpr std::uint64_t kMe = 7;
constexpr std::uint64_t kOther = 8;
constexpr int kMySeat = 2;
constexpr int kOtherSeat = 5;

// Betting bits of action_type.
constexpr std::uint32_t kCheck = CHECK, kBet = BET, kCall = CALL, kRaise = RAISE, kFold = FOLD;

struct Seat {
    std::uint64_t stack, bet, blind;
};

// A hand between the player (seat 2, small blind) and one other (seat 5, big blind).
pb_table_state tableState(Seat me, Seat other, std::uint32_t allowed, std::uint64_t highBet, std::uint64_t minRaise,
                          int speaking = kMySeat) {
    pb_table_state state;
    state.set_table_id(11);
    state.set_hand_id(1234567890123ull);
    state.set_round_id(2);
    state.set_state_id(40);
    state.set_state(FLOP);
    state.set_has_dealt(true);
    state.set_small(kMySeat);
    state.set_big(kOtherSeat);
    state.set_speaking(speaking);
    state.set_high_bet(highBet);
    state.set_min_raise(minRaise);
    const auto add = [&](std::uint64_t id, int seat, Seat s, std::uint32_t actions) {
        pb_player* player = state.add_players();
        player->set_id(id);
        player->set_seat(seat);
        player->set_stack(s.stack);
        player->set_bet(s.bet);
        player->set_blind(s.blind);
        player->set_allowed_actions(actions);
    };
    add(kMe, kMySeat, me, allowed);
    add(kOther, kOtherSeat, other, 0);
    return state;
}

class ActionBarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LuaBridge::initializeLua(); }

    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("actionbar" + std::to_string(::getpid()));
        copyDemoAssets(root, {"lua/init.lua", "lua/screens/action_bar.lua", "lua/widgets/bet_slider.lua",
                              "lua/widgets/nine_slice_button.lua", "lua/screen_cover.lua", "lua/turn_actions.lua",
                              "lua/table_model.lua", "images/button.png", "images/white.png", "images/chip.png"});
        savedRoot = engine::FileUtils::getInstance()->getResourceRoot();
        engine::FileUtils::getInstance()->setResourceRoot(root.string());
        savedSettings = engine::UserDefaults::getInstance()->getFilePath();
        engine::UserDefaults::getInstance()->setFilePath((root / "settings").string());
        engine::UserDefaults::getInstance()->reload();
        engine::UserDefaults::getInstance()->setStringForKey("pref.player_id", std::to_string(kMe));
        BetTracker::setPlayerId(kMe);

        scene = engine::Scene::create();
        engine::Director::getInstance()->replaceScene(scene.get());
        frame();
        game = new GameLayer();
        game->init();
        engine::TouchDispatcher::getInstance()->addTargetedDelegate(game, 0, true);

        // The app's shell would replace this scene with its own: the bar draws on the running one.
        runLua("package.loaded['lua.first_screen'] = {}");
        testing::internal::CaptureStderr();
        LuaBridge::sharedManager()->startLua();
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_NE(log.find("init.lua: loaded lua.screens.action_bar"), std::string::npos) << log;
        runLua("actionBar__ = require('lua.screens.action_bar')");
        luaHeight = lua_gettop(luaState());
    }

    void TearDown() override {
        EXPECT_EQ(lua_gettop(luaState()), luaHeight) << "the Lua stack height changed";
        runLua("actionBar__ = nil");
        unloadDemoScripts();
        engine::TouchDispatcher::getInstance()->removeDelegate(game);
        game->release();
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        frame();
        scene.reset();
        BetTracker::reset();
        engine::UserDefaults::getInstance()->setFilePath(savedSettings);
        engine::UserDefaults::getInstance()->reload();
        engine::FileUtils::getInstance()->setResourceRoot(savedRoot);
        engine::AutoreleasePool::shared().drain();
        std::filesystem::remove_all(root);
    }

    static void frame() { engine::Director::getInstance()->mainLoop(1.0f / 60.0f); }

    // Delivers a table state as the native side does: the bet tracker holds it, the scripts
    // get it as JSON. Answers what was logged meanwhile.
    std::string deliver(const pb_table_state& state) {
        current = state;
        BetTracker::updateState(&current);
        std::string message;
        EXPECT_EQ(ProtobufJSON::protobufToJSON(current, message), 0);
        return command("POKER_MESSAGE",
                       "{\"name\":\"pb_table_state\",\"message\":" + message + ",\"pending_actions\":0}");
    }

    static std::string command(const std::string& name, const std::string& data) {
        testing::internal::CaptureStderr();
        LuaBridge::sharedManager()->callLuaHandleCommand(name, data);
        return testing::internal::GetCapturedStderr();
    }

    // The labels the bar shows, joined by "|"; "" when it is hidden.
    static std::string labels() {
        runLua("labels__ = table.concat(actionBar__.labels(), '|')");
        return global("labels__");
    }

    static std::string amountShown() {
        runLua("amount__ = actionBar__.slider.amountLabel:getString()");
        return global("amount__");
    }

    // Where a node's centre is on screen, in frame pixels (y down), from a Lua expression.
    static void centreOf(const std::string& node, float& x, float& y) {
        runLua("local n = " + node +
               " local s = n:getContentSize() "
               "local p = n:convertToWorldSpace(Point(s.width / 2, s.height / 2)) px__, py__ = p.x, p.y");
        x = std::stof(global("px__"));
        y = kHeight - std::stof(global("py__"));
    }

    // The point of the slider's track at `fraction`, in frame pixels.
    static void trackPoint(float fraction, float& x, float& y) {
        runLua("local s = actionBar__.slider local p = s.node:convertToWorldSpace(Point(s.trackLeft + " +
               std::to_string(fraction) + " * BetSlider__.TRACK_WIDTH, BetSlider__.HEIGHT / 2)) px__, py__ = p.x, p.y");
        x = std::stof(global("px__"));
        y = kHeight - std::stof(global("py__"));
    }

    static void touch(void (engine::TouchDispatcher::*phase)(int, const int[], const float[], const float[]), float x,
                      float y) {
        const int ids[] = {1};
        const float xs[] = {x}, ys[] = {y};
        (engine::TouchDispatcher::getInstance()->*phase)(1, ids, xs, ys);
    }
    static void press(float x, float y) { touch(&engine::TouchDispatcher::handleTouchesBegin, x, y); }
    static void moveTo(float x, float y) { touch(&engine::TouchDispatcher::handleTouchesMove, x, y); }
    static void lift(float x, float y) { touch(&engine::TouchDispatcher::handleTouchesEnd, x, y); }
    static std::string tap(float x, float y) {
        testing::internal::CaptureStderr();
        press(x, y);
        lift(x, y);
        return testing::internal::GetCapturedStderr();
    }
    std::string tapNode(const std::string& node) {
        float x = 0, y = 0;
        centreOf(node, x, y);
        return tap(x, y);
    }

    ScopedScreenSize screen{kWidth, kHeight};
    std::filesystem::path root;
    std::string savedRoot, savedSettings;
    engine::RefPtr<engine::Scene> scene;
    GameLayer* game = nullptr;
    pb_table_state current;
    int luaHeight = 0;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(ActionBarTest, TheBarOffersWhatThePlayerMayDoOnTheirTurnOnly) {
    const struct Case {
        const char* name;
        pb_table_state state;
        const char* labels;
    } cases[] = {
        {"nothing to call: check, or bet the minimum",
         tableState({1000, 0, 10}, {980, 0, 20}, kCheck | kBet | kFold, 0, 20), "Fold|Check|Bet 20"},
        {"a bet to call: call the difference, or raise",
         tableState({960, 10, 10}, {920, 40, 20}, kCall | kRaise | kFold, 40, 80), "Fold|Call 30|Raise to 80"},
        {"a stack below the minimum raise raises all in",
         tableState({60, 0, 10}, {920, 40, 20}, kCall | kRaise | kFold, 40, 80), "Fold|Call 40|All in 60"},
        {"a call above the stack costs the stack", tableState({300, 0, 10}, {0, 500, 20}, kCall | kFold, 500, 1000),
         "Fold|Call 300"},
        {"another player's turn", tableState({1000, 0, 10}, {980, 0, 20}, kCheck | kBet | kFold, 0, 20, kOtherSeat),
         ""},
        {"the player may do nothing", tableState({1000, 0, 10}, {980, 0, 20}, 0, 0, 20), ""},
    };
    for (const Case& c : cases) {
        deliver(c.state);
        EXPECT_EQ(labels(), c.labels) << c.name;
        runLua(
            "shown__ = tostring(actionBar__.isShown()) sliderShown__ = tostring(actionBar__.slider ~= nil and "
            "actionBar__.slider.node:isVisible())");
        EXPECT_EQ(global("shown__"), std::string(c.labels).empty() ? "false" : "true") << c.name;
        if (contains(c.labels, "Bet") || contains(c.labels, "Raise") || contains(c.labels, "All in")) {
            EXPECT_EQ(global("sliderShown__"), "true") << c.name;
        } else if (!std::string(c.labels).empty()) {
            EXPECT_EQ(global("sliderShown__"), "false") << c.name << ": no bet to choose";
        }
    }
    // The turn passes, the player leaves: the bar goes.
    deliver(tableState({1000, 0, 10}, {980, 0, 20}, kCheck | kBet | kFold, 0, 20));
    EXPECT_EQ(labels(), "Fold|Check|Bet 20");
    runLua("App.post('table_left')");
    EXPECT_EQ(labels(), "");
}

// With the table of the bet arithmetic's own examples: T = 1000, M = 40, small blind 10, big
// blind 20, pots 300, the other player's bet 80 and the high bet 80.
class BetSliderTest : public ActionBarTest {
protected:
    void SetUp() override {
        ActionBarTest::SetUp();
        pb_table_state state = tableState({960, 40, 10}, {900, 80, 20}, kCall | kRaise | kFold, 80, 40);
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
    EXPECT_EQ(amountShown(), "1000");
    EXPECT_EQ(labels(), "Fold|Call 40|All in 1000");
    float raiseX = 0, raiseY = 0;
    centreOf("actionBar__.buttons[3].item", raiseX, raiseY);
    moveTo(raiseX, raiseY);
    testing::internal::CaptureStderr();
    lift(raiseX, raiseY);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(contains(log, "sent")) << log;
    EXPECT_EQ(game->began, 0) << "the table under the slider heard nothing";
    EXPECT_EQ(labels(), "Fold|Call 40|All in 1000") << "the bar is still up";
    runLua("thumb__ = actionBar__.slider.thumb:getPositionX() - actionBar__.slider.trackLeft");
    EXPECT_EQ(global("thumb__"), "120") << "the thumb follows the amount to the end of its travel";
}

TEST_F(BetSliderTest, PresetsAndStepsMoveTheAmountWithinTheSlidersEnds) {
    const struct Step {
        const char* button;
        const char* amount;
    } steps[] = {
        {"Pot", "540"},                                                        // 80 + (40 + 80 + 300 + 80) - 40
        {"1/2 Pot", "290"},                                                    // 80 + 250 - 40
        {"+", "310"},       {"-", "290"},  {"All in", "1000"}, {"+", "1000"},  // one step past the top stays at the top
        {"-", "980"},       {"Min", "40"}, {"-", "40"},  // nor does one below the bottom wrap round
    };
    for (const Step& s : steps) {
        const std::string log = tapNode(std::string("actionBar__.slider.buttons['") + s.button + "']");
        EXPECT_EQ(amountShown(), s.amount) << s.button << log;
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
    // No game connection here, so the native side answers no message id: each action is given
    // the next one, boxed as the native side boxes it, and the real function is put back after.
    struct NumberedActions {
        NumberedActions() {
            runLua(
                "realSend__ = LuaBridge.sendBettingAction lastId__ = 500 "
                "LuaBridge.sendBettingAction = function() lastId__ = lastId__ + 1 "
                "  local id = lastId__ return { value = function() return id end } end");
        }
        ~NumberedActions() { runLua("LuaBridge.sendBettingAction, realSend__, lastId__ = realSend__, nil, nil"); }
    } numbered;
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
