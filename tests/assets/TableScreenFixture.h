#pragma once

// The table screen's script on a running scene of its own, fed server messages as the command
// handler passes them on, with the scene's frames stepped by the test. App and the module that
// names the player's best hand stand in: App records what the screen posts, and the stand-in
// names a hand by how many cards it was given, so a test sees that the board was counted.

#include <gtest/gtest.h>

#include <string>

#include "LuaBridge.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/lua/LuaEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "support/LuaProbe.h"
#include "support/ScopedScreenSize.h"

namespace tablescreen {

// Players on the given seats (local player 100001 on `mySeat`), each with a bet of seat * 2,
// cards in hand, and seat `speaking` to speak; `extra` is spliced into the top-level object.
inline std::string stateOf(int hand, const std::string& seats, int mySeat, int speaking,
                           const std::string& extra = "") {
    std::string players;
    for (char c : seats) {
        const int seat = c - '0';
        if (!players.empty()) players += ",";
        players += "{\"id\":" + std::to_string(seat == mySeat ? 100001 : 900 + seat) + ",\"name\":\"P" +
                   std::to_string(seat) + "\",\"seat\":" + std::to_string(seat) +
                   ",\"stack\":" + std::to_string(1000 + seat) + ",\"bet\":" + std::to_string(seat * 2) +
                   ",\"state\":0,\"has_cards\":true}";
    }
    return "{\"hand_id\":" + std::to_string(hand) + ",\"round_id\":1,\"players\":[" + players +
           "],\"pots\":[{\"total\":120}],\"board\":{\"cards\":[]},\"button\":" + std::string(1, seats[0]) +
           ",\"speaking\":" + std::to_string(speaking) + extra + "}";
}

class TableScreenFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LuaBridge::initializeLua(); }

    void SetUp() override {
        savedRoot_ = engine::FileUtils::getInstance()->getResourceRoot();
        engine::FileUtils::getInstance()->setResourceRoot(std::string(TAMARACK_SOURCE_DIR) + "/assets");
        height_ = lua_gettop(luaprobe::luaState());
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->replaceScene(scene_.get());
        frames(1);
        luaprobe::runLua(
            "savedApp__, savedFirstScreen__ = App, package.loaded['lua.first_screen'] "
            "savedStrength__ = package.loaded['lua.hand_strength'] "
            "tableListeners__, tablePosts__ = {}, {} "
            "App = { addListener = function(fn) tableListeners__[#tableListeners__ + 1] = fn return true end, "
            "  post = function(event, data) tablePosts__[#tablePosts__ + 1] = { event = event, data = data } end } "
            "package.loaded['lua.first_screen'] = { scene = Director:getInstance():getRunningScene() } "
            "package.loaded['lua.hand_strength'] = { best = function(cards) "
            "  if #cards < 2 then return nil end "
            "  return { name = 'Best of ' .. #cards, category = 0, cards = {} } end } "
            "tableScreen__ = require('lua.screens.table') tableScreen__.localPlayerId = function() return 100001 end "
            "function tableCommand__(command, data) for _, fn in ipairs(tableListeners__) do fn(command, data) end end "
            "function tableMessage__(name, json) tableCommand__('POKER_MESSAGE', "
            "  { name = name, message = cjson.decode(json), pending_actions = 0 }) end "
            "function frameShown__(sprite, name) "
            "  return sprite:isVisible() and "
            "sprite:isFrameDisplayed(SpriteFrameCache:getInstance():spriteFrameByName(name)) end");
    }

    void TearDown() override {
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        frames(1);
        scene_.reset();
        luaprobe::runLua(
            "App, package.loaded['lua.first_screen'] = savedApp__, savedFirstScreen__ "
            "package.loaded['lua.hand_strength'] = savedStrength__ "
            "tableScreen__, tableListeners__, tablePosts__, tableCommand__, tableMessage__, frameShown__ = nil "
            "savedApp__, savedFirstScreen__, savedStrength__ = nil, nil, nil "
            "for _, name in ipairs({ 'lua.screens.table', 'lua.table_model', 'lua.table_layout', 'lua.table_motion', "
            "  'lua.seat_clock' }) do package.loaded[name] = nil end "
            "local cache = SpriteFrameCache:getInstance() "
            "for rank = 2, 14 do for suit = 0, 3 do cache:removeSpriteFrameByName('card_' .. rank .. '_' .. suit .. "
            "'.png') end end "
            "for _, n in ipairs({ 1, 5, 25, 100, 500, 1000 }) do cache:removeSpriteFrameByName('chip_' .. n .. '.png') "
            "end "
            "for _, name in ipairs({ 'card_back', 'dealer_button', 'panel', 'button', 'slider_track', 'slider_thumb', "
            "  'glow', 'felt', 'clock_track', 'clock_fill', 'card_highlight' }) do "
            "  cache:removeSpriteFrameByName(name .. '.png') end");
        engine::AutoreleasePool::shared().drain();
        EXPECT_EQ(lua_gettop(luaprobe::luaState()), height_);
        engine::FileUtils::getInstance()->setResourceRoot(savedRoot_);
    }

    static void frames(int count, float seconds = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) engine::Director::getInstance()->mainLoop(seconds);
    }

    // Sends a message and answers what the screen logged meanwhile.
    static std::string message(const std::string& name, const std::string& json) {
        testing::internal::CaptureStderr();
        luaprobe::runLua("tableMessage__('" + name + "', [==[" + json + "]==])");
        return testing::internal::GetCapturedStderr();
    }

    static std::string command(const std::string& name) {
        testing::internal::CaptureStderr();
        luaprobe::runLua("tableCommand__('" + name + "')");
        return testing::internal::GetCapturedStderr();
    }

    // A Lua expression over the screen `s`, as text.
    static std::string value(const std::string& expression) {
        luaprobe::runLua("local s = tableScreen__ probe__ = tostring(" + expression + ")");
        return luaprobe::global("probe__");
    }

    ScopedScreenSize screen_{1136, 640};
    engine::RefPtr<engine::Scene> scene_;
    std::string savedRoot_;
    int height_ = 0;
};

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace tablescreen
