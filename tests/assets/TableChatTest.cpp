// The table's chat as the shipped scripts run it on a running scene: server lines in, the
// panel's drawn lines, colours, bounds, scrolling and filters out; touches through the engine's
// dispatcher show which control a tap reaches while the edit field is open.

#include <gtest/gtest.h>

#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/text/IMEDispatcher.h"
#include "LuaBridge.h"
#include "PokerSettings.h"
#include "support/GameLayer.h"
#include "support/LuaProbe.h"
#include "support/ScopedScreenSize.h"

namespace {

using luaprobe::global;
using luaprobe::luaState;
using luaprobe::runLua;
using luaprobe::valueOf;

// The fixed points tapped below, such as 1050, 50 for the Chat button, hold for this screen size.
constexpr float kWidth = 1136.0f;
constexpr float kHeight = 640.0f;

class TableChatTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LuaBridge::initializeLua(); }

    void SetUp() override {
        savedRoot_ = engine::FileUtils::getInstance()->getResourceRoot();
        engine::FileUtils::getInstance()->setResourceRoot(std::string(TAMARACK_SOURCE_DIR) + "/assets");
        // Compared again at the end of teardown, to catch a test that leaves values on the Lua
        // stack.
        height_ = lua_gettop(luaState());
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->replaceScene(scene_.get());
        // One frame is run so that the script below gets this scene when it asks for the running
        // one.
        frame();
        // Under everything, as the table's felt would be: counts the touches nothing above took.
        game_ = new GameLayer();
        game_->init();
        engine::TouchDispatcher::getInstance()->addTargetedDelegate(game_, 0, true);
        // App and the first screen are replaced before the chat is required, so that the module
        // registers with this listener list and finds a scene to draw in. The posted message has
        // the shape { name, message }, with the JSON already decoded. drawn__ joins the labels in
        // the panel's order, the newest line first.
        runLua(
            "savedApp__, savedFirstScreen__ = App, package.loaded['lua.first_screen'] chatListeners__ = {} "
            "App = { addListener = function(fn) chatListeners__[#chatListeners__ + 1] = fn return true end } "
            "function App.post(event, data) for _, fn in ipairs(chatListeners__) do fn(event, data) end end "
            "package.loaded['lua.first_screen'] = { scene = Director:getInstance():getRunningScene() } "
            "chat__ = require('lua.table_chat') "
            "function chatMessage__(name, json) App.post('POKER_MESSAGE', { name = name, message = "
            "cjson.decode(json) }) end "
            "function drawn__() local out = {} for i, entry in ipairs(chat__.panel.shown) do "
            "  out[i] = entry.label:getString() end return table.concat(out, '|') end");
        // Seats Ann (31) and Bo (32, seat 3) at table 7. The cases below look a speaker's name up
        // by id in this state, and lines for another table are left out.
        message(
            "pb_table_state",
            R"({"table_id":7,"hand_id":1,"players":[{"id":31,"seat":0,"name":"Ann"},{"id":32,"seat":3,"name":"Bo"}]})");
    }

    void TearDown() override {
        // Panel and layer go while chat__ still refers to them; the globals are cleared after
        // that. Emptying the package.loaded entries makes the next require run the modules afresh,
        // so no test starts with the lines, filter or scroll place of the one before.
        runLua(
            "chat__.panel:remove() chat__.layer:removeFromParentAndCleanup(true) "
            "App, package.loaded['lua.first_screen'] = savedApp__, savedFirstScreen__ "
            "savedApp__, savedFirstScreen__, chat__, chatListeners__, chatMessage__, drawn__ = nil "
            "for _, name in ipairs({ 'lua.table_chat', 'lua.chat_log', 'lua.screens.chat_panel', 'lua.screen_cover', "
            "  'lua.stage', 'lua.widgets.nine_slice_button', 'lua.table_zones', 'lua.log', 'lua.autoplay', "
            "'lua.checked' }) do "
            "package.loaded[name] = nil end");
        // Taken out of the dispatcher before the reference held since new is released.
        engine::TouchDispatcher::getInstance()->removeDelegate(game_);
        game_->release();
        // An empty scene takes over for a frame before the test's own reference is dropped, so the
        // director no longer runs the old scene when it goes.
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        frame();
        scene_.reset();
        engine::AutoreleasePool::shared().drain();
        EXPECT_EQ(lua_gettop(luaState()), height_);
        engine::FileUtils::getInstance()->setResourceRoot(savedRoot_);
    }

    static void frame() { engine::Director::getInstance()->mainLoop(1.0f / 60.0f); }

    // Delivers a server message; answers what was logged meanwhile.
    static std::string message(const std::string& name, const std::string& json) {
        testing::internal::CaptureStderr();
        // The long bracket [==[ ]==] hands the JSON to Lua as it stands: quotes need no escaping,
        // and an escape such as \n reaches the JSON decoder instead of being read by Lua.
        runLua("chatMessage__('" + name + "', [==[" + json + "]==])");
        return testing::internal::GetCapturedStderr();
    }

    static std::string post(const std::string& event) {
        testing::internal::CaptureStderr();
        runLua("App.post('" + event + "', {})");
        return testing::internal::GetCapturedStderr();
    }

    static std::string drawn() { return valueOf("drawn__()"); }

    // The phase is a pointer to one of the dispatcher's handlers, so begin, move and end share
    // this conversion.
    static void touch(void (engine::TouchDispatcher::*phase)(int, const int[], const float[], const float[]), float x,
                      float y) {
        // The same id in each phase makes begin, moves and end one finger's touch.
        const int ids[] = {1};
        // The dispatcher counts y from the top: a point 50 above the bottom edge goes in as 640 -
        // 50 = 590.
        const float xs[] = {x}, ys[] = {kHeight - y};
        (engine::TouchDispatcher::getInstance()->*phase)(1, ids, xs, ys);
    }
    // Touches in points with the origin at the bottom left, as the zones give them.
    static std::string tap(float x, float y) {
        testing::internal::CaptureStderr();
        touch(&engine::TouchDispatcher::handleTouchesBegin, x, y);
        touch(&engine::TouchDispatcher::handleTouchesEnd, x, y);
        return testing::internal::GetCapturedStderr();
    }
    static void drag(float x, float fromY, float toY) {
        touch(&engine::TouchDispatcher::handleTouchesBegin, x, fromY);
        // Moves in quarters, as a finger would: from 400 to 250 the steps are 362.5, 325, 287.5
        // and 250.
        for (int step = 1; step <= 4; ++step) {
            touch(&engine::TouchDispatcher::handleTouchesMove, x, fromY + (toY - fromY) * step / 4);
        }
        touch(&engine::TouchDispatcher::handleTouchesEnd, x, toY);
    }
    // The Chat button, bottom right.
    static std::string tapChat() { return tap(1050, 50); }

    static std::string chatLine(int i) {
        return R"({"table_id":7,"player_name":"P","text":"line )" + std::to_string(i) + R"("})";
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the size holds for the
    // scene's whole life.
    ScopedScreenSize screen_{kWidth, kHeight};
    engine::RefPtr<engine::Scene> scene_;
    GameLayer* game_ = nullptr;
    std::string savedRoot_;
    int height_ = 0;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The speaker is the name in the message if that is text, else the name seated under the player
// id, else the seat plus one, so seat 5 reads as "Seat 6".
TEST_F(TableChatTest, LinesGoUnderTheirSpeakersAndTheDealersAreSetApart) {
    const struct Case {
        const char* name;
        const char* json;
        const char* shown;
    } cases[] = {
        {"the name the server gave", R"({"table_id":7,"player_id":31,"player_name":"Cy","text":"hi"})", "Cy: hi"},
        {"the seated player's name for the id", R"({"table_id":7,"player_id":32,"seat":3,"text":"gl"})", "Bo: gl"},
        {"the seat, counted from 1", R"({"table_id":7,"seat":5,"text":"yo"})", "Seat 6: yo"},
        {"line feeds and tabs read as spaces", R"({"table_id":7,"player_name":"Cy","text":"a\nb\tc"})", "Cy: a b c"},
        {"a name that is not text", R"({"table_id":7,"player_name":5,"seat":0,"text":"x"})", "Seat 1: x"},
    };
    ASSERT_TRUE(contains(tapChat(), "table_chat: chat opened"));
    for (const Case& c : cases) {
        const std::string log = message("pb_sc_chat", c.json);
        EXPECT_TRUE(contains(log, std::string("table_chat: chat shown: ") + c.shown)) << c.name << "\n" << log;
        // A new line takes the first place, so index 1 is the line just delivered.
        EXPECT_EQ(valueOf("chat__.panel.shown[1].label:getString()"), c.shown) << c.name;
    }
    message("pb_sc_dealer_chat", R"({"table_id":7,"text":"Bo raises to 40"})");
    EXPECT_EQ(valueOf("chat__.panel.shown[1].label:getString()"), "Dealer: Bo raises to 40");
    // The dealer's line is now first and the last player's line second, so the two colours are
    // compared at indexes 1 and 2.
    runLua(
        "local Panel = require('lua.screens.chat_panel') local function same(a, b) return a.r == b.r and a.g == b.g "
        "and a.b == b.b end colours__ = tostring(same(chat__.panel.shown[1].label:getColor(), Panel.DEALER_COLOUR)) "
        ".. ',' .. tostring(same(chat__.panel.shown[2].label:getColor(), Panel.PLAYER_COLOUR))");
    EXPECT_EQ(global("colours__"), "true,true");

    // Nothing to show, or not this table's: left out.
    for (const char* json : {R"({"table_id":7,"player_name":"Cy"})", R"({"table_id":7,"player_name":"Cy","text":" "})",
                             R"({"table_id":7,"player_name":"Cy","text":{"a":1}})",
                             R"({"table_id":8,"player_name":"Cy","text":"elsewhere"})"}) {
        EXPECT_FALSE(contains(message("pb_sc_chat", json), "chat shown")) << json;
    }
    // Five cases and one dealer line make six; the four messages above were not kept either, not
    // merely left undrawn.
    EXPECT_EQ(valueOf("#chat__.log.lines"), "6");
}

TEST_F(TableChatTest, ThePanelKeepsTheLastHundredBoundedLinesAndScrollsBackThroughThem) {
    for (int i = 1; i <= 105; ++i) message("pb_sc_chat", chatLine(i));
    EXPECT_EQ(valueOf("#chat__.log.lines"), "100");
    EXPECT_EQ(valueOf("chat__.log.lines[1].text"), "line 6") << "the oldest go first";
    const std::string longText(500, 'w');
    message("pb_sc_chat", R"({"table_id":7,"player_name":"P","text":")" + longText + "\"}");
    // The length operator counts bytes, so the bound of 200 is in bytes, not characters.
    EXPECT_EQ(valueOf("#chat__.log.lines[100].text"), "200");
    // A UTF-8 sequence at the cut is left out whole, never split.
    message("pb_sc_chat", R"({"table_id":7,"player_name":"P","text":")" + std::string(199, 'a') + "\xC3\xA9\"}");
    // The text is 199 + 2 = 201 bytes and a cut at 200 would fall between the two bytes of the
    // last character, so 199 remain.
    EXPECT_EQ(valueOf("#chat__.log.lines[100].text"), "199");

    // The panel is opened after the lines came, so what it draws comes from the log.
    tapChat();
    const std::string newest = drawn();
    ASSERT_TRUE(contains(newest, "P: " + std::string(199, 'a'))) << newest;
    // A zone is { x, y, width, height }, and the label boxes are relative to the panel, so the
    // zone's corner is added first. The lines must keep clear of 52 points at the bottom, where
    // the edit field sits, and of 44 at the top, where the filters are.
    runLua(
        "local Zones = require('lua.table_zones') local z = Zones.chat() local top = z[2] + z[4] - 44 "
        "inside__ = 'true' for _, e in ipairs(chat__.panel.shown) do local b = e.label:boundingBox() "
        "local x, y = b.origin.x + z[1], b.origin.y + z[2] "
        "if x < z[1] or x + b.size.width > z[1] + z[3] or y < z[2] + 52 or y + b.size.height > top then "
        "inside__ = 'false' end end");
    EXPECT_EQ(global("inside__"), "true") << "each drawn line lies inside the panel, wrapped to its width";

    // Pulling the lines down brings older ones into view; up again, the newest come back.
    drag(950, 400, 250);
    const std::string older = drawn();
    EXPECT_NE(older, newest);
    // The line of 199 letters was the newest, so its absence shows that the view moved back.
    EXPECT_FALSE(contains(older, std::string(199, 'a')));
    EXPECT_EQ(game_->began, 0) << "the drag was the panel's";
    message("pb_sc_chat", chatLine(200));
    // The new line goes into the log without moving the view, as the panel is not at its newest
    // end.
    EXPECT_EQ(drawn(), older) << "a reader scrolled back keeps their place";
    // Pulls up by 350, more than the 150 pulled down before, to get past the line added meanwhile
    // and reach the newest end.
    drag(950, 250, 600);
    EXPECT_TRUE(contains(drawn(), "P: line 200")) << drawn();
}

TEST_F(TableChatTest, TheFiltersShowTheDealersLinesThePlayersOrAll) {
    message("pb_sc_chat", chatLine(1));
    message("pb_sc_dealer_chat", R"({"table_id":7,"text":"Flop: Ah Kd 3c"})");
    message("pb_sc_chat", chatLine(2));
    tapChat();
    EXPECT_EQ(drawn(), "P: line 2|Dealer: Flop: Ah Kd 3c|P: line 1");
    // Kept in a global so that the two expressions below can read it.
    runLua("filter__ = require('lua.table_zones').chat()");
    // The middle of the 44-point filter row. The three filters are tapped at 60, 180 and 300 from
    // the left edge: all, players, dealer.
    const float top = std::stof(valueOf("filter__[2] + filter__[4] - 22"));
    const float left = std::stof(valueOf("filter__[1]"));
    tap(left + 300, top);
    // Each filter is checked after another one was set, so the last tap also shows that hidden
    // lines were kept and return in their old order.
    EXPECT_EQ(drawn(), "Dealer: Flop: Ah Kd 3c");
    tap(left + 180, top);
    EXPECT_EQ(drawn(), "P: line 2|P: line 1");
    tap(left + 60, top);
    EXPECT_EQ(drawn(), "P: line 2|Dealer: Flop: Ah Kd 3c|P: line 1");
    runLua("filter__ = nil");
}

TEST_F(TableChatTest, TheOpenFieldSitsInThePanelAndLeavesEveryOtherControlItsTaps) {
    // Opening the chat opens its edit field as well, and the taps below are made with that field
    // open.
    ASSERT_TRUE(contains(tapChat(), "table_chat: chat opened"));
    ASSERT_EQ(valueOf("chat__.panel:isFieldOpen()"), "true");
    // The desktop keyboard covers nothing: it reports its top at the bottom edge.
    engine::IMEKeyboardNotificationInfo info;
    info.end = engine::Rect(0, 0, kWidth, 0);
    engine::IMEDispatcher::getInstance()->dispatchKeyboardWillShow(info);
    // The field's origin is turned into world points; its visible part is taken as 44 points high,
    // starting 4 above that. It has to fit the zone from bottom to top and must not overlap the
    // action bar.
    runLua(
        "local Zones = require('lua.table_zones') local f = chat__.panel.field "
        "local low = f:convertToWorldSpace(Point(0, 0)) local zone = Zones.chat() "
        "local bottom = low.y + 4 placed__ = tostring(bottom >= zone[2] and bottom + 44 <= zone[2] + zone[4] and "
        "not Zones.overlap({ zone[1], bottom, zone[3], 44 }, Zones.bar()))");
    EXPECT_EQ(global("placed__"), "true") << "the field lies inside the chat zone, clear of the action bar";

    // A control of the bottom band, as the action bar's buttons are: its tap reaches it.
    runLua(
        "tapped__ = 0 local item = MenuItemSprite:create(Sprite:create('images/white.png'), "
        "Sprite:create('images/white.png')) item:setScale(4) item:registerScriptTapHandler(function() tapped__ = "
        "tapped__ + 1 end) barMenu__ = Menu:create() barMenu__:addChild(item) barMenu__:setPosition(670, 40) "
        "Director:getInstance():getRunningScene():addChild(barMenu__, 30)");
    // The menu stands in the middle of the scaled sprite, so this point hits it.
    tap(670, 40);
    EXPECT_EQ(global("tapped__"), "1") << "the open field took the button's tap";
    EXPECT_EQ(valueOf("chat__.panel:isFieldOpen()"), "true");
    // The felt under nothing keeps its touch too; the panel keeps its own.
    tap(300, 300);
    // The first touch to reach the layer below: the button's tap before it was taken by the menu.
    EXPECT_EQ(game_->began, 1);
    tap(950, 400);
    EXPECT_EQ(game_->began, 1) << "inside the panel the touch is the panel's";

    // A turn the auto-player plays leaves the line being typed alone; the player's own turn
    // closes the field, and a tap on its place opens it again.
    EXPECT_FALSE(contains(post("turn_started"), "table_chat: chat field closed for the turn"));
    // The auto-player counts as on at this point, as no setting has been changed yet.
    EXPECT_EQ(valueOf("chat__.panel:isFieldOpen()"), "true");
    const std::string savedAutoplay = PokerSettings::sharedManager()->getDebugKey("autoplay");
    PokerSettings::sharedManager()->setDebugKey("autoplay", "off");
    const std::string turnLog = post("turn_started");
    // Put back before the checks, so the setting is off for this one post alone.
    PokerSettings::sharedManager()->setDebugKey("autoplay", savedAutoplay);
    EXPECT_TRUE(contains(turnLog, "table_chat: chat field closed for the turn"));
    EXPECT_EQ(valueOf("chat__.panel:isFieldOpen()"), "false");
    // Lands where the closed field was, which opens it again without the Chat button.
    tap(900, 165);
    EXPECT_EQ(valueOf("chat__.panel:isFieldOpen()"), "true");

    // A cover (the lobby) closes the field and hides the chat; the Chat button closes the panel.
    runLua("require('lua.screen_cover').set('lobby', true)");
    EXPECT_EQ(valueOf("chat__.panel:isFieldOpen()"), "false");
    EXPECT_EQ(valueOf("chat__.layer:isVisible()"), "false");
    runLua("require('lua.screen_cover').set('lobby', false)");
    // The cover closed the field but not the panel, so after it lifts this tap closes the chat
    // instead of opening it.
    EXPECT_TRUE(contains(tapChat(), "table_chat: chat closed"));
    EXPECT_EQ(valueOf("chat__.panel:isShown()"), "false");
    tap(950, 400);
    // The same point was the panel's while it was open; now the touch falls through and the count
    // goes from 1 to 2.
    EXPECT_EQ(game_->began, 2) << "a closed panel takes nothing";
    // The menu and its globals belong to this test alone and the fixture does not know them, so
    // they are removed here.
    runLua("barMenu__:removeFromParentAndCleanup(true) barMenu__, tapped__ = nil, nil");
}

}  // namespace
