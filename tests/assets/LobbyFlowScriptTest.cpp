// The demo's way between the table and the lobby as the shipped scripts run it, with the native
// calls they make (the stand-up, the disconnect, the seat and lobby requests) caught in the
// script state: leaving gives the seat up and waits for the server's answer or 2 s; the lobby
// asks for the tables each time it opens, marks the table the player sits at and the stake
// chosen, leads back to a table only while there is one, and the player's turn reaches the
// player through it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "LuaBridge.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefaults.h"
#include "engine/scene/Scene.h"
#include "mflib/MFAnnouncementDesign.h"
#include "mflib/MFAnnouncementManager.h"
#include "support/DemoScripts.h"
#include "support/LuaProbe.h"
#include "support/ScopedScreenSize.h"

namespace {

using luaprobe::luaState;
using luaprobe::runLua;
using luaprobe::valueOf;

constexpr float kWidth = 1136.0f;
constexpr float kHeight = 640.0f;

// Tables 13 and 14 share the stake 5/10 and table 12 alone has 1/2, so choosing 5/10 leaves two of
// the three. Table 13 is the one seatAtTable13() takes, and it is the second entry of the list.
const char* const kTables = R"({"result":"success","tables":[)"
                            R"({"table_id":12,"name":"Table 12","small":1,"big":2,"seated":2,"max_players":9},)"
                            R"({"table_id":13,"name":"Table 13","small":5,"big":10,"seated":3,"max_players":9},)"
                            R"({"table_id":14,"name":"Table 14","small":5,"big":10,"seated":0,"max_players":9}]})";

// The native calls the flow makes, caught and counted in the script state; the stand-up is
// message 901, a seat request is answered at once, a lobby request with kTables.
const char* const kFakeBridge = R"(
calls__ = { standUps = {}, disconnects = 0, seats = {}, lobbyRequests = 0 }
saved__ = {}
for _, name in ipairs({ "getTableID", "sendAction", "explicitDisconnectSocket", "requestSeatAtTable",
                        "makePersistRequest" }) do saved__[name] = LuaBridge[name] end
tableId__ = ""
LuaBridge.getTableID = function() return tableId__ end
LuaBridge.sendAction = function(_, round, hand, action, amount)
    calls__.standUps[#calls__.standUps + 1] = round .. "/" .. hand .. "/" .. action .. "/" .. amount
    return { value = function() return 901 end }
end
LuaBridge.explicitDisconnectSocket = function() calls__.disconnects = calls__.disconnects + 1 end
LuaBridge.requestSeatAtTable = function(_, id, answer)
    calls__.seats[#calls__.seats + 1] = id
    tableId__ = tostring(id)
    answer('{"result":"success"}')
end
LuaBridge.makePersistRequest = function(_, path, form, answer)
    calls__.lobbyRequests = calls__.lobbyRequests + 1
    answer(tablesAnswer__)
end
)";

// Each case begins signed in as player 7, with no table, after GO_LOBBY, and with the native calls
// replaced by kFakeBridge. The helpers append everything logged to one string, so logged() counts
// over the whole case including the start. The singletons changed here outlive the case, so SetUp
// saves their values and TearDown puts them back.
class LobbyFlowScriptTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LuaBridge::initializeLua(); }

    void SetUp() override {
        // The process id keeps test processes that run side by side apart. Cases within one
        // process share the path, which works because TearDown removes the directory.
        root = std::filesystem::temp_directory_path() / ("lobbyflow" + std::to_string(::getpid()));
        copyDemoAssets(root, {"lua/init.lua",
                              "lua/session_flow.lua",
                              "lua/turn_actions.lua",
                              "lua/retry_schedule.lua",
                              "lua/screens/connection_notice.lua",
                              "lua/table_model.lua",
                              "lua/lobby_flow.lua",
                              "lua/screens/lobby.lua",
                              "lua/lobby_tables.lua",
                              "lua/screen_cover.lua",
                              "lua/banners.lua",
                              "lua/back_key.lua",
                              "lua/screens/landing.lua",
                              "lua/widgets/nine_slice_button.lua",
                              "lua/screens/hand_history.lua",
                              "lua/hand_history.lua",
                              "lua/chat_log.lua",
                              "images/button.png",
                              "images/white.png",
                              "images/chip.png"});
        savedRoot = engine::FileUtils::getInstance()->getResourceRoot();
        engine::FileUtils::getInstance()->setResourceRoot(root.string());
        savedSettings = engine::UserDefaults::getInstance()->getFilePath();
        // The settings file moves into the temporary root before the player id is written, so the
        // write goes there and not to the file in use before.
        engine::UserDefaults::getInstance()->setFilePath((root / "settings").string());
        engine::UserDefaults::getInstance()->reload();
        // The same id as the uid in the sign-in answer sent below.
        engine::UserDefaults::getInstance()->setStringForKey("pref.player_id", "7");
        // The reference held here keeps the old template alive while another one is in its place.
        previousTemplate = banners()->getTemplate();
        banners()->setTemplate(MFAnnouncementDesign::create());

        scene = engine::Scene::create();
        engine::Director::getInstance()->replaceScene(scene.get());
        step(0.02f);
        // With an entry in package.loaded, require answers this empty table and does not look for
        // lua/first_screen.lua, which is not among the copied assets.
        runLua("package.loaded['lua.first_screen'] = {}");
        testing::internal::CaptureStderr();
        LuaBridge::sharedManager()->startLua();
        log = testing::internal::GetCapturedStderr();
        // A fatal failure in SetUp makes Google Test skip the case body, so no case runs on
        // scripts that are only half loaded. TearDown still runs.
        ASSERT_NE(log.find("init.lua: loaded lua.back_key"), std::string::npos) << log;
        // The fakes replace fields of the LuaBridge table once the scripts have started but before
        // the first command, so they are in place for the sign-in and everything after it.
        runLua(kFakeBridge);
        // The long bracket takes the JSON as it is, with its quotes and single closing brackets.
        runLua(std::string("tablesAnswer__ = [==[") + kTables + "]==]");
        // require answers the module tables the running scripts already use, so these globals let
        // the cases see and drive the live state and not a second copy.
        runLua(
            "Session__ = require('lua.session_flow') LobbyFlow__ = require('lua.lobby_flow') "
            "Lobby__ = require('lua.screens.lobby')");
        command("AUTHENTICATION_COMPLETE", R"({"result":"success","profile":{"uid":7,"auth_token":"t"}})");
        command("GO_LOBBY");
        // The reference for the check in TearDown, taken after the last set-up command.
        luaHeight = lua_gettop(luaState());
    }

    void TearDown() override {
        // Checked before any clean-up, so the comparison covers the case alone.
        EXPECT_EQ(lua_gettop(luaState()), luaHeight) << "the Lua stack height changed";
        // The natives go back before saved__ is cleared. A single nil on the right of the
        // assignment is enough, as Lua fills the remaining names with nil.
        runLua(
            "for name, f in pairs(saved__) do LuaBridge[name] = f end "
            "calls__, saved__, tableId__, tablesAnswer__, Session__, LobbyFlow__, Lobby__ = nil");
        // Needs the lobby module that was in use, so it has to come before the scripts are
        // unloaded.
        runLua("require('lua.screens.lobby').hide()");
        unloadDemoScripts();
        MFAnnouncementManager* manager = banners();
        // The banner manager is shared by all cases. Its queue, its scheduled calls and its
        // current banner are cleared, so that no banner of this case turns up in the next.
        manager->getAnnouncements()->removeAllObjects();
        manager->hideNotificationScheduler(0);
        engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(manager);
        manager->setCurrentNotification(nullptr);
        manager->setTemplate(previousTemplate.get());
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        step(0.02f);
        scene.reset();
        // The settings path and the resource root point away from the temporary directory before
        // it is removed.
        engine::UserDefaults::getInstance()->setFilePath(savedSettings);
        engine::UserDefaults::getInstance()->reload();
        engine::FileUtils::getInstance()->setResourceRoot(savedRoot);
        engine::AutoreleasePool::shared().drain();
        std::filesystem::remove_all(root);
    }

    static MFAnnouncementManager* banners() { return MFAnnouncementManager::sharedManager(); }

    // Runs whole frames of 0.02 s. The small tolerance keeps the rounding error of the summed
    // floats from adding a frame: 0.4 s makes 20 frames, and 0.02 s makes exactly one.
    static void step(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.02f) engine::Director::getInstance()->mainLoop(0.02f);
    }

    // Runs script code, or lets the frames of these seconds pass, keeping what was logged.
    void run(const std::string& code) {
        testing::internal::CaptureStderr();
        runLua(code);
        log += testing::internal::GetCapturedStderr();
    }

    void advance(float seconds) {
        testing::internal::CaptureStderr();
        step(seconds);
        log += testing::internal::GetCapturedStderr();
    }

    void command(const std::string& name, const std::string& data = "") {
        testing::internal::CaptureStderr();
        LuaBridge::sharedManager()->callLuaHandleCommand(name, data);
        log += testing::internal::GetCapturedStderr();
    }

    // The body is inserted unquoted, so it has to be JSON text itself.
    void message(const std::string& name, const std::string& body) {
        command("POKER_MESSAGE", R"({"name":")" + name + R"(","pending_actions":0,"message":)" + body + "}");
    }

    // Seated at table 13, which has dealt hand 1234567890123 and is in its third betting round.
    void seatAtTable13() {
        // The faked seat request answers before it returns and sets tableId__ to "13"; the two
        // messages then give the table its name and the hand and round that a stand-up has to
        // carry.
        run("Session__.requestSeatAtTable(13)");
        message("pb_table_desc", R"({"table_id":13,"name":"Table 13"})");
        // The hand id does not fit into 32 bits, so finding it unchanged in the stand-up also
        // shows that no digit was lost on the way through JSON and Lua.
        message("pb_table_state", R"({"table_id":13,"hand_id":1234567890123,"round_id":3,"state_id":1,"state":5})");
        ASSERT_EQ(valueOf("Session__.isAtTable()"), "true") << log;
    }

    // Counts occurrences; the search goes on one character after the start of each match, so
    // overlapping ones count too.
    std::size_t logged(const std::string& part) const {
        std::size_t n = 0;
        for (std::size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
        return n;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the screen size holds
    // during both.
    ScopedScreenSize screen{kWidth, kHeight};
    std::filesystem::path root;
    std::string savedRoot, savedSettings, log;
    engine::RefPtr<engine::Scene> scene;
    engine::RefPtr<MFAnnouncementNode> previousTemplate;
    int luaHeight = 0;
};

TEST_F(LobbyFlowScriptTest, LeavingGivesTheSeatUpAndWaitsForItsOwnAnswerBeforeItDisconnects) {
    seatAtTable13();
    command("KEYCODE_BACK_PRESSED");
    // Joined by the fake as round, hand, action and amount.
    EXPECT_EQ(valueOf("table.concat(calls__.standUps, ',')"), "3/1234567890123/4096/0");
    EXPECT_EQ(valueOf("calls__.disconnects"), "0") << "the connection stays for the answer";
    command("KEYCODE_BACK_PRESSED");
    EXPECT_EQ(valueOf("#calls__.standUps"), "1") << "a second press waits for the same leave";
    // The faked stand-up has message id 901, so an answer to 900 must not end the wait, although
    // its response code is the same.
    message("pb_sc_response", R"({"message_id":900,"response_code":0})");
    EXPECT_EQ(valueOf("calls__.disconnects"), "0") << "another request's answer";
    EXPECT_EQ(valueOf("Lobby__.isShown()"), "false");

    message("pb_sc_response", R"({"message_id":901,"response_code":0})");
    EXPECT_EQ(valueOf("calls__.disconnects"), "1");
    EXPECT_EQ(logged("back key: left table 13"), 1u) << log;
    EXPECT_EQ(valueOf("Session__.isAtTable()"), "false");
    // The lobby opens at once, without a way back to the table left and without its mark.
    EXPECT_EQ(valueOf("Lobby__.isShown()"), "true");
    EXPECT_EQ(valueOf("Lobby__.close:isVisible()"), "false");
    EXPECT_EQ(valueOf("LobbyFlow__.flow.leaveButton:isVisible()"), "false");
    EXPECT_EQ(logged("marked: you sit here"), 0u) << log;
    // Goes past the 2 s limit: a timer that was still running would disconnect a second time.
    advance(2.5f);
    EXPECT_EQ(valueOf("calls__.disconnects"), "1") << "the wait ended with the answer";

    // Back in the lobby with no table behind it asks whether to leave the app.
    command("KEYCODE_BACK_PRESSED");
    EXPECT_EQ(logged("back key: asking whether to leave the app"), 1u) << log;
    EXPECT_EQ(valueOf("Lobby__.isShown()"), "true");
}

TEST_F(LobbyFlowScriptTest, AStandUpNobodyAnswersEndsAfterTwoSecondsAndNoHandMeansNoStandUp) {
    seatAtTable13();
    // The callback stores the id of the table left in a global, so the case can see both whether
    // it ran and with which table.
    run("left__ = nil Session__.leaveTable(function(id) left__ = id end)");
    // 1.8 s is still inside the limit of 2 s, and the 0.4 s that follow bring the total to 2.2 s.
    advance(1.8f);
    EXPECT_EQ(valueOf("calls__.disconnects"), "0");
    advance(0.4f);
    EXPECT_EQ(valueOf("calls__.disconnects"), "1");
    EXPECT_EQ(valueOf("left__"), "13");
    EXPECT_EQ(logged("the stand-up was not answered within 2 s"), 1u) << log;

    // At a new table before its first state there is no hand to name: the connection just closes.
    run("left__ = nil Session__.requestSeatAtTable(12)");
    ASSERT_EQ(valueOf("Session__.isAtTable()"), "true");
    run("Session__.leaveTable(function(id) left__ = id end)");
    // Still the one stand-up from the first table. No frame has run since leaveTable, so the
    // callback and the second disconnect must have come within the call itself.
    EXPECT_EQ(valueOf("#calls__.standUps"), "1");
    EXPECT_EQ(valueOf("left__"), "12");
    EXPECT_EQ(valueOf("calls__.disconnects"), "2");
    run("left__ = nil");
}

TEST_F(LobbyFlowScriptTest, TheLobbyAsksEachTimeMarksThePlayersTableAndTheStakeChosen) {
    seatAtTable13();
    run("LobbyFlow__.showLobby()");
    EXPECT_EQ(logged("lobby: table 13 marked: you sit here"), 1u) << log;
    EXPECT_EQ(valueOf("Lobby__.close:isVisible()"), "true") << "a table to go back to";
    // Calls the lobby's own callback, the way a tap on the stake would report its choice. The
    // chosen stake is told from the others by its green value, 200 in place of 255.
    run("Lobby__.options.onStakesChosen('5/10')");
    EXPECT_EQ(valueOf("(function() local c = Lobby__.stakeItems['5/10']:getColor() return c.r .. ',' .. c.g end)()"),
              "255,200");
    EXPECT_EQ(valueOf("(function() local c = Lobby__.stakeItems['1/2']:getColor() return c.r .. ',' .. c.g end)()"),
              "255,255");
    EXPECT_NE(log.find("lobby: shown with 2 tables"), std::string::npos) << log;
    run("Lobby__.options.onStakesChosen('5/10')");
    EXPECT_EQ(valueOf("(function() local c = Lobby__.stakeItems['5/10']:getColor() return c.g end)()"), "255")
        << "chosen again, every stake shows and none is marked";

    // Closed and opened again: a new request, the new counts.
    run("LobbyFlow__.closeLobby()");
    // Only table 13 has three players seated, so just that entry changes. gsub also returns the
    // number of replacements, which the assignment to one name drops.
    run("tablesAnswer__ = tablesAnswer__:gsub('\"seated\":3', '\"seated\":2')");
    run("LobbyFlow__.showLobby()");
    EXPECT_EQ(valueOf("calls__.lobbyRequests"), "2");
    EXPECT_EQ(valueOf("LobbyFlow__.flow.tables[2].id .. ' ' .. LobbyFlow__.flow.tables[2].seated"), "13 2");

    // The table the player sits at, tapped, just leads back to it.
    run("Lobby__.options.onTableChosen({ id = 13 })");
    // The one request is the one seatAtTable13() made.
    EXPECT_EQ(valueOf("#calls__.seats"), "1") << "no new seat at the same table";
    EXPECT_EQ(valueOf("#calls__.standUps"), "0");
    EXPECT_EQ(valueOf("Lobby__.isShown()"), "false");
}

TEST_F(LobbyFlowScriptTest, ThePlayersTurnWhileTheLobbyIsOpenIsABannerThatLeadsBack) {
    seatAtTable13();
    run("LobbyFlow__.showLobby()");
    // Posts the event directly, so no turn has to be dealt through table messages.
    run("App.post('turn_started', { state = {} })");
    MFAnnouncementData* shown = banners()->getCurrentNotification();
    ASSERT_NE(shown, nullptr) << log;
    EXPECT_EQ(shown->getTitle(), "Your turn at Table 13");
    advance(0.4f);
    // A tap on the banner, at the top of the window.
    const int ids[] = {1};
    const float xs[] = {kWidth / 2}, ys[] = {20.0f};
    // Captured by hand, because the touches enter through the native dispatcher and not through
    // one of the helpers that keep the log.
    testing::internal::CaptureStderr();
    engine::TouchDispatcher::getInstance()->handleTouchesBegin(1, ids, xs, ys);
    engine::TouchDispatcher::getInstance()->handleTouchesEnd(1, ids, xs, ys);
    log += testing::internal::GetCapturedStderr();
    EXPECT_EQ(valueOf("Lobby__.isShown()"), "false") << log;
    EXPECT_EQ(logged("lobby_flow: turn banner tapped: back to the table"), 1u);

    // No lobby, no banner: the table itself shows the turn.
    advance(0.5f);
    run("App.post('turn_started', { state = {} })");
    EXPECT_EQ(banners()->countAnnouncementsWithTag(14), 0u);
}

TEST_F(LobbyFlowScriptTest, WithoutATableTheLobbyHasNoWayBackAndTheLeaveButtonIsGone) {
    run("LobbyFlow__.showLobby()");
    EXPECT_EQ(valueOf("Lobby__.close:isVisible()"), "false");
    // The mark depends on a seat: table 13 is in the answer here as well, but nobody has sat down.
    EXPECT_EQ(logged("lobby: table 13 marked"), 0u);
    run("LobbyFlow__.closeLobby()");
    EXPECT_EQ(valueOf("LobbyFlow__.flow.leaveButton:isVisible()"), "false");
    EXPECT_EQ(valueOf("LobbyFlow__.flow.button:isVisible()"), "true");
    seatAtTable13();
    // Taking the seat alone has to bring the button back; the lobby is not opened in between.
    EXPECT_EQ(valueOf("LobbyFlow__.flow.leaveButton:isVisible()"), "true");
}

}  // namespace
