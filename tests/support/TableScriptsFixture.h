#pragma once

// The demo's table controls (action bar, pre-action boxes, sit out button, rebuy offer) as the
// shipped scripts run them: server messages go in as the native side delivers them, touches
// through the engine's dispatcher, and what is shown and what would go to the server come out.
// There is no game connection, so the bridge's sending functions are replaced by ones that
// write down each call (and answer message ids as the native side boxes them) for the test's
// length.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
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

namespace tablescripts {

constexpr float kWidth = 1136.0f;
constexpr float kHeight = 640.0f;
constexpr std::uint64_t kMe = 7;
constexpr std::uint64_t kOther = 8;
constexpr int kMySeat = 2;
constexpr int kOtherSeat = 5;
constexpr std::uint64_t kHand = 1234567890123ull;

// One entry of a table state's players.
struct Player {
    std::uint64_t id;
    int seat;
    std::uint64_t stack, bet;
    std::uint32_t allowed = 0;
    player_state state = NOT_SPOKE;
    bool hasCards = true;
    std::uint32_t preaction = 0;
};

// A flop between the player (seat 2) and another (seat 5); `speaking` is the seat to act.
inline pb_table_state tableState(const std::vector<Player>& players, int speaking, std::uint64_t highBet,
                                 std::uint64_t minRaise) {
    pb_table_state state;
    state.set_table_id(11);
    state.set_hand_id(kHand);
    state.set_round_id(2);
    state.set_state_id(40);
    state.set_state(FLOP);
    state.set_has_dealt(true);
    state.set_small(kMySeat);
    state.set_big(kOtherSeat);
    state.set_speaking(speaking);
    state.set_high_bet(highBet);
    state.set_min_raise(minRaise);
    for (const Player& p : players) {
        pb_player* player = state.add_players();
        player->set_id(p.id);
        player->set_seat(p.seat);
        player->set_stack(p.stack);
        player->set_bet(p.bet);
        player->set_allowed_actions(p.allowed);
        player->set_state(p.state);
        player->set_has_cards(p.hasCards);
        player->set_preaction_state(p.preaction);
    }
    return state;
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class TableScriptsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LuaBridge::initializeLua(); }

    void SetUp() override {
        using luaprobe::runLua;
        root = std::filesystem::temp_directory_path() / ("tablescripts" + std::to_string(::getpid()));
        copyDemoAssets(root, {"lua/init.lua", "lua/screens/action_bar.lua", "lua/widgets/bet_slider.lua",
                              "lua/widgets/nine_slice_button.lua", "lua/screen_cover.lua", "lua/turn_actions.lua",
                              "lua/table_model.lua", "lua/own_seat.lua", "lua/screens/pre_actions.lua",
                              "lua/screens/seat_controls.lua", "lua/screens/rebuy_offer.lua", "images/button.png",
                              "images/white.png", "images/chip.png"});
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

        if (withSessionFlow()) {
            copyDemoAssets(root,
                           {"lua/session_flow.lua", "lua/retry_schedule.lua", "lua/screens/connection_notice.lua"});
        }
        // The app's shell would replace this scene with its own: the controls draw on the running
        // one. Unless the test is of the session itself, its leaving is written down, as the real
        // one needs a connection.
        runLua("package.loaded['lua.first_screen'] = {}");
        if (!withSessionFlow()) {
            runLua(
                "package.loaded['lua.session_flow'] = { leaveTable = function(note) "
                "  left__ = (left__ or 0) + 1 note('11') App.post('table_left', { table_id = '11' }) end }");
        }
        recordSends();
        testing::internal::CaptureStderr();
        LuaBridge::sharedManager()->startLua();
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(contains(log, "init.lua: loaded lua.screens.action_bar")) << log;
        runLua("actionBar__ = require('lua.screens.action_bar')");
        luaHeight = lua_gettop(luaprobe::luaState());
    }

    void TearDown() override {
        using luaprobe::runLua;
        EXPECT_EQ(lua_gettop(luaprobe::luaState()), luaHeight) << "the Lua stack height changed";
        runLua(
            "actionBar__, left__ = nil, nil "
            "LuaBridge.sendAction, LuaBridge.sendSNGRebuyResponse = realSendAction__, realRebuy__ "
            "realSendAction__, realRebuy__, sent__, lastId__ = nil, nil, nil, nil");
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

    // Each sendAction is written down as "action:amount:hand", each rebuy answer as
    // "rebuy:DECLINE:EXTEND"; an action is given the next message id from 500 on.
    static void recordSends() {
        luaprobe::runLua(
            "realSendAction__, realRebuy__ = LuaBridge.sendAction, LuaBridge.sendSNGRebuyResponse "
            "sent__, lastId__ = {}, 500 "
            "LuaBridge.sendAction = function(self, round, hand, action, amount, unused) "
            "  sent__[#sent__ + 1] = action .. ':' .. amount .. ':' .. hand lastId__ = lastId__ + 1 "
            "  local id = lastId__ return { value = function() return id end }, hand, unused end "
            "LuaBridge.sendSNGRebuyResponse = function(self, decline, extend) "
            "  sent__[#sent__ + 1] = 'rebuy:' .. tostring(decline) .. ':' .. tostring(extend) end");
    }

    // What was sent since the last call, joined by "|".
    static std::string takeSent() {
        luaprobe::runLua("taken__ = table.concat(sent__, '|') sent__ = {}");
        return luaprobe::global("taken__");
    }

    // Whether the demo's own session flow (and with it the auto-player) runs.
    virtual bool withSessionFlow() const { return false; }

    static long lastMessageId() { return std::stol(luaprobe::valueOf("lastId__")); }

    static void frame() { engine::Director::getInstance()->mainLoop(1.0f / 60.0f); }

    // Delivers a table state as the native side does: the bet tracker holds it, the scripts
    // get it as JSON. Answers what was logged meanwhile.
    std::string deliver(const pb_table_state& state) {
        current = state;
        BetTracker::updateState(&current);
        return deliverMessage("pb_table_state", current);
    }

    static std::string deliverMessage(const std::string& name, const google::protobuf::Message& message) {
        std::string json;
        EXPECT_EQ(ProtobufJSON::protobufToJSON(message, json), 0);
        return command("POKER_MESSAGE", "{\"name\":\"" + name + "\",\"message\":" + json + ",\"pending_actions\":0}");
    }

    static std::string response(long id, int code, const char* text) {
        return std::string("{\"name\":\"pb_sc_response\",\"message\":{\"message_id\":") + std::to_string(id) +
               ",\"response_code\":" + std::to_string(code) +
               (text ? std::string(",\"response_msg\":\"") + text + "\"" : "") + "},\"pending_actions\":1}";
    }

    static std::string command(const std::string& name, const std::string& data) {
        testing::internal::CaptureStderr();
        LuaBridge::sharedManager()->callLuaHandleCommand(name, data);
        return testing::internal::GetCapturedStderr();
    }

    // Where a node's centre is on screen, in frame pixels (y down), from a Lua expression.
    static void centreOf(const std::string& node, float& x, float& y) {
        luaprobe::runLua("local n = " + node +
                         " local s = n:getContentSize() "
                         "local p = n:convertToWorldSpace(Point(s.width / 2, s.height / 2)) px__, py__ = p.x, p.y");
        x = std::stof(luaprobe::global("px__"));
        y = kHeight - std::stof(luaprobe::global("py__"));
    }

    // Whether the node's box on screen lies inside the rectangle (origin bottom left) that a
    // Lua expression answers as { x, y, width, height }.
    static bool insideRect(const std::string& node, const std::string& rect) {
        return luaprobe::valueOf("(function() local n, r = " + node + ", " + rect +
                                 " local s = n:getContentSize() "
                                 "local a, b = n:convertToWorldSpace(Point(0, 0)), "
                                 "n:convertToWorldSpace(Point(s.width, s.height)) "
                                 "return math.min(a.x, b.x) >= r[1] and math.max(a.x, b.x) <= r[1] + r[3] "
                                 "and math.min(a.y, b.y) >= r[2] and math.max(a.y, b.y) <= r[2] + r[4] end)()") ==
               "true";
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
    static std::string tapNode(const std::string& node) {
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

}  // namespace tablescripts
