// The script API as the scripts call it: validity rules of the table commands, the texts of
// the native client commands, echoed texts, requests with and without a function, and the
// class tables of the controller, the bet tracker, the notification bus and the alert views.

#include <regex>

#include "engine/base/Array.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "mflib/MFAlertViewManager.h"
#include "net/PokerClient.h"
#include "net/PokerServicesFixture.h"
#include "protobuf/poker.pb.h"

namespace servicestest {
namespace {

lua_State* luaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

// The value of a Lua expression as text ("nil" for nil).
std::string lua(const std::string& expression) {
    // tostring() looks at its first argument, so of a call with several results just the first is
    // seen here. A call without results makes tostring() raise an error, which fails the
    // expectation.
    EXPECT_TRUE(ScriptCommands::run("__probe = tostring(" + expression + ")")) << expression;
    engine::LuaStackGuard guard(luaState());
    lua_getglobal(luaState(), "__probe");
    const char* text = lua_tostring(luaState(), -1);
    return text ? text : "";
}

// The boxed message id a table command returned into the global `name`.
std::uint32_t boxedId(const char* name) {
    engine::LuaStackGuard guard(luaState());
    lua_getglobal(luaState(), name);
    tolua_Error error;
    if (!tolua_isusertype(luaState(), -1, "uint32_t", 0, &error)) {
        ADD_FAILURE() << name << " is not a boxed uint32_t";
        // The failure is already recorded; the value just lets the caller go on without reading a
        // pointer of the wrong type.
        return 0xFFFFFFFFu;
    }
    // The id is copied out of the userdata before the guard takes the value off the stack.
    return *static_cast<std::uint32_t*>(tolua_tousertype(luaState(), -1, nullptr));
}

// The native client commands posted, as "command" or "command|argument".
class NativeCommands : public engine::Ref {
public:
    // Listens for as long as the object lives, so a test puts one in the scope of the calls it
    // wants to watch. Commands without an argument and commands with one arrive under different
    // notification names, which is why there are two handlers.
    NativeCommands() {
        bus()->addObserver(this, notification_selector(NativeCommands::command),
                           "notification.sys.native_client_command");
        bus()->addObserver(this, notification_selector(NativeCommands::commandArgs),
                           "notification.sys.native_client_commandArgs");
    }
    ~NativeCommands() override {
        bus()->removeObserver(this, "notification.sys.native_client_command");
        bus()->removeObserver(this, "notification.sys.native_client_commandArgs");
    }
    void command(MFNotification* notification) {
        auto* text = dynamic_cast<engine::String*>(notification->getUserInfo());
        // User info of another type is recorded as a readable marker, so a wrong post shows up in
        // the comparison instead of crashing the test.
        posted.push_back(text ? text->str() : "(no text)");
    }
    void commandArgs(MFNotification* notification) {
        auto* pair = dynamic_cast<engine::Array*>(notification->getUserInfo());
        std::string entry = "(not a pair)";
        // The size is checked before the elements are read, but their type is not: both must be
        // strings.
        if (pair && pair->count() == 2) {
            entry = static_cast<engine::String*>(pair->objectAtIndex(0))->str() + "|" +
                    static_cast<engine::String*>(pair->objectAtIndex(1))->str();
        }
        posted.push_back(entry);
    }
    std::vector<std::string> posted;

private:
    static MFNotificationCenter* bus() { return MFNotificationCenter::sharedNotificationCenter(); }
};

class LuaBridgeServicesTest : public PokerServicesFixture {
protected:
    void SetUp() override {
        PokerServicesFixture::SetUp();
        // Taken after the base fixture is set up, so TearDown compares just what the test itself
        // left on the stack.
        stackHeight_ = ScriptCommands::stackTop();
        // The Lua state is shared between tests. The function is defined anew and the answer
        // cleared, so a text left by an earlier test cannot pass for this one's.
        ASSERT_TRUE(ScriptCommands::run("f = function(text) __answer = text end __answer = nil"));
    }
    void TearDown() override {
        EXPECT_EQ(ScriptCommands::stackTop(), stackHeight_) << "the Lua stack height changed";
        PokerServicesFixture::TearDown();
    }

    // Signed in as player 5 at table 42, with the socket recorded.
    void sitAtTable(const char* tableId = "42") {
        store()->setStringForKey("pref.player_id", "5");
        services()->setTableInfo(tableId, "1", "game.local", 9000, false);
        ASSERT_TRUE(services()->bindGameConnection("game.local", 9000, false));
        // Drops whatever binding the connection sent, so the tests can count messages from zero.
        socket_.sent.clear();
    }

    int stackHeight_ = 0;
};

// An action goes out when player, table and hand ids are all real. One row is valid; the others
// spoil one id at a time with "0", "-1" or an empty text, which shows that each of the three is
// checked by itself.
TEST_F(LuaBridgeServicesTest, TableCommandsNeedRealIds) {
    struct Case {
        const char* playerId;
        const char* tableId;
        const char* handId;
        bool sent;
    };
    const Case cases[] = {
        {"5", "42", "9", true},  {"5", "42", "0", false}, {"5", "42", "", false}, {"-1", "42", "9", false},
        {"5", "-1", "9", false}, {"0", "42", "9", false}, {"5", "0", "9", false}, {"", "42", "9", false},
    };
    sitAtTable();
    for (const Case& c : cases) {
        store()->setStringForKey("pref.player_id", c.playerId);
        // Replaces the table that sitAtTable() stored but keeps the connection it bound, so a
        // refusal comes from the ids and not from a missing socket.
        services()->setTableInfo(c.tableId, "1", "game.local", 9000, false);
        // Both functions follow the same rules and differ in the type of the fourth argument, a
        // number for one and a boolean for the other.
        for (const char* function : {"sendAction(3, '%s', 16, 0, '')", "sendBettingAction(3, '%s', 16, false, '')"}) {
            char call[80];
            std::snprintf(call, sizeof call, function, c.handId);
            socket_.sent.clear();
            nettest::LogCapture log;
            // The call gives three results: the boxed message id, then the hand id and the last
            // text, which were taken by reference.
            ASSERT_TRUE(ScriptCommands::run(std::string("__id, __hand, __text = LuaBridge:") + call)) << call;
            EXPECT_EQ(lua("__hand"), c.handId) << "the hand id comes back after the result";
            EXPECT_EQ(socket_.sent.size(), c.sent ? 1u : 0u) << call << " " << c.playerId << "/" << c.tableId;
            // A refused action gives the message id 0, so scripts can tell it from one that was
            // sent.
            EXPECT_EQ(boxedId("__id") != 0, c.sent) << call;
            // Both functions log under the name sendAction. The line names player and table but
            // not the hand, so a row refused for its hand id logs "player_id=5 table_id=42", which
            // looks valid.
            const std::string expected = std::string("Invalid input for sendAction. player_id=") + c.playerId +
                                         " table_id=" + c.tableId;
            EXPECT_EQ(log.text().find(expected) != std::string::npos, !c.sent) << call << log.text();
        }
    }
}

// Checks where the arguments land in the message: 3 is the round, '9' the hand, 8 becomes RAISE
// and 40 the amount. Table and player are not passed by the script; they come from the stored
// state.
TEST_F(LuaBridgeServicesTest, ActionsGoOutForTheCurrentTableAndPlayer) {
    sitAtTable();
    ASSERT_TRUE(ScriptCommands::run("__id = LuaBridge:sendAction(3, '9', 8, 40, '')"));
    ASSERT_EQ(socket_.sent.size(), 1u);
    // The recorded message is held by a base type, so the cast also proves that the action was
    // wrapped in the server envelope.
    const auto* envelope = dynamic_cast<const pb_hp_cm_server*>(socket_.sent[0].get());
    ASSERT_NE(envelope, nullptr) << socket_.sentTexts()[0];
    EXPECT_EQ(envelope->to_table_id(), 42u);
    EXPECT_EQ(envelope->from_player_id(), 5u);
    const std::string text = socket_.sentTexts()[0];
    for (const char* part : {"round_id: 3", "action: RAISE", "amount: 40", "hand_id: 9"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    }
    EXPECT_NE(boxedId("__id"), 0u);
}

TEST_F(LuaBridgeServicesTest, ChatRebuyAndShowHandHaveTheirOwnRules) {
    sitAtTable("0");
    // A zero table id is refused for chat and rebuys but sent for showing the hand.
    nettest::LogCapture log;
    ASSERT_TRUE(ScriptCommands::run("__text = LuaBridge:sendChat('hi') LuaBridge:sendSNGRebuyResponse(true, false)"));
    EXPECT_EQ(lua("__text"), "hi");
    EXPECT_TRUE(socket_.sent.empty());
    EXPECT_NE(log.text().find("Invalid input for sendChat. player_id=5 table_id=0"), std::string::npos);
    // The rebuy response logs its refusal under the name sendAction, not under its own.
    EXPECT_NE(log.text().find("Invalid input for sendAction. player_id=5 table_id=0"), std::string::npos);
    ASSERT_TRUE(ScriptCommands::run("LuaBridge:sendShowHand()"));
    EXPECT_EQ(socket_.sent.size(), 1u);

    // Showing the hand accepts table 0 but not -1. The count staying at 1 shows that the second
    // call sent nothing.
    services()->setTableInfo("-1", "1", "game.local", 9000, false);
    ASSERT_TRUE(ScriptCommands::run("LuaBridge:sendShowHand()"));
    EXPECT_EQ(socket_.sent.size(), 1u);
    EXPECT_NE(log.text().find("Invalid input for sendShowHand. player_id=5 table_id=-1"), std::string::npos);

    services()->setTableInfo("42", "1", "game.local", 9000, false);
    ASSERT_TRUE(ScriptCommands::run("LuaBridge:sendChat('hello') LuaBridge:sendSNGRebuyResponse(false, true)"));
    // One message from showing the hand earlier plus the chat and the rebuy response make three,
    // so the chat text is at index 1.
    ASSERT_EQ(socket_.sent.size(), 3u);
    EXPECT_NE(socket_.sentTexts()[1].find("hello"), std::string::npos) << socket_.sentTexts()[1];
}

// A command's arguments are joined with '&', and the id of the stored script function comes first
// where the call takes one. Expected texts with a '|' were posted as a pair, even when the
// argument after it is empty; those without it were posted as a lone text.
TEST_F(LuaBridgeServicesTest, NativeClientCommandsCarryTheirTexts) {
    const struct {
        const char* call;
        const char* posted;  // the handler id is written as H
    } cases[] = {
        {"LuaBridge:openGiftingDialog('a', 'b', 'c', f)", "nativeclient.command.giftingdialog|H&a&b&c"},
        {"LuaBridge:sendEmail('s', 'b', f)", "nativeclient.command.emailapp|H&s&b"},
        {"LuaBridge:sendSMS('t', f)", "nativeclient.command.smsapp|H&t"},
        {"LuaBridge:openWebviewPopup('/help/', f)",
         "nativeclient.command.open_webview_popup|H&http%3a%2f%2f127.0.0.1%3a9%2fhelp%2f"},
        {"LuaBridge:closeWebviewPopup()", "nativeclient.command.close_webview_popup|"},
        {"LuaBridge:openURLInExternalBrowser('http://x/y')", "nativeclient.command.open_external_url|http://x/y"},
        {"LuaBridge:updateLocalNotifications('n')", "nativeclient.command.set_local_notifications|n"},
        {"LuaBridge:sendUserSignificantEvent()", "notification.appirater.significant_event|"},
        {"LuaBridge:enableScreenIdleTimeout(true)", "nativeclient.command.enable_idle_timeout"},
        {"LuaBridge:enableScreenIdleTimeout(false)", "nativeclient.command.disable_idle_timeout"},
        {"LuaBridge:openDebugView()", "nativeclient.command.opendebugwindow"},
        {"LuaBridge:openAppStoreLink()", "nativeclient.command.open_app_store_page"},
        {"LuaBridge:loginFacebook()", "nativeclient.command.login_facebook"},
        {"LuaBridge:nativeCommand('nativeclient.command.x', 'arg')", "nativeclient.command.x|arg"},
        {"LuaBridge:requestNewPermissions('email', f)", "nativeclient.command.request_new_permissions|H&email"},
    };
    // The host is a setting shared with other tests, so it is kept here and put back after the
    // loop.
    const std::string host = DeploymentSettings::sharedManager()->webServiceHost();
    DeploymentSettings::sharedManager()->setWebServiceHost("http://127.0.0.1:9");
    for (const auto& c : cases) {
        NativeCommands commands;
        ASSERT_TRUE(ScriptCommands::run(c.call)) << c.call;
        ASSERT_EQ(commands.posted.size(), 1u) << c.call;
        // Turns the expected text into a pattern in two steps. First the characters '.', '|', '%'
        // and '?' are escaped so they match themselves, then H becomes a number without a leading
        // zero. "smsapp|H&t" thus matches "smsapp|12&t" but not "smsapp|0&t", so the function must
        // really have been stored. This works because the expected texts hold no other capital H.
        const std::string pattern = std::regex_replace(c.posted, std::regex("[.|%?]"), "\\$&");
        EXPECT_TRUE(std::regex_match(commands.posted[0],
                                     std::regex(std::regex_replace(pattern, std::regex("H"), "[1-9][0-9]*"))))
            << c.call << " posted " << commands.posted[0];
    }
    DeploymentSettings::sharedManager()->setWebServiceHost(host);
}

// Scripts written to the script API's conversions run through: booleans by Lua truth, a
// non-function is handler 0, a missing text is empty, an extra argument is ignored.
TEST_F(LuaBridgeServicesTest, ArgumentsAreConvertedAsTheScriptApiSays) {
    const struct {
        const char* call;
        const char* posted;
    } cases[] = {
        {"LuaBridge:enableScreenIdleTimeout(0)", "nativeclient.command.enable_idle_timeout"},
        {"LuaBridge:enableScreenIdleTimeout('no')", "nativeclient.command.enable_idle_timeout"},
        {"LuaBridge:enableScreenIdleTimeout(nil)", "nativeclient.command.disable_idle_timeout"},
        {"LuaBridge:enableScreenIdleTimeout()", "nativeclient.command.disable_idle_timeout"},
        {"LuaBridge:sendSMS('t', 'not a function')", "nativeclient.command.smsapp|0&t"},
        {"LuaBridge:sendSMS('t', {})", "nativeclient.command.smsapp|0&t"},
        {"LuaBridge:sendSMS()", "nativeclient.command.smsapp|0&"},
        {"LuaBridge:sendSMS(12, nil, 'extra')", "nativeclient.command.smsapp|0&12"},
        {"LuaBridge:openURLInExternalBrowser({})", "nativeclient.command.open_external_url|"},
    };
    for (const auto& c : cases) {
        NativeCommands commands;
        ASSERT_TRUE(ScriptCommands::run(c.call)) << c.call;
        // Compared as plain text, since the handler id is a fixed 0 in these rows.
        EXPECT_EQ(commands.posted, std::vector<std::string>{c.posted}) << c.call;
    }
}

// The table number is first held to a signed 32-bit range and then widened to unsigned 64 bits.
// 1e300 stops at 2147483647; -1e300 stops at -2147483648, which widens to 2^64 - 2^31 =
// 18446744071562067968. Not-a-number becomes 0 and 7.9 loses its fraction.
TEST_F(LuaBridgeServicesTest, NumbersBeyondTheParametersRangeAreHeldAtItsEnds) {
    store()->setStringForKey("pref.player_id", "5");
    const struct {
        const char* number;
        const char* table;
    } cases[] = {{"1e300", "2147483647"}, {"-1e300", "18446744071562067968"}, {"0/0", "0"}, {"7.9", "7"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(ScriptCommands::run(std::string("LuaBridge:requestSeatAtTable(") + c.number + ", f)"));
        EXPECT_EQ(paramsOf(http_.last()).at("table"), c.table) << c.number;
        // Each request is answered before the next one is made, so none stays open between the
        // rows.
        answer(0, 200, "{\"result\":\"nope\"}");
    }
}

TEST_F(LuaBridgeServicesTest, PostLogsWithoutALogFilePostsNothing) {
    NativeCommands commands;
    // The call must still run through and give its text back, although there is nothing to post.
    ASSERT_TRUE(ScriptCommands::run("__text = LuaBridge:postLogs('', f)"));
    EXPECT_TRUE(commands.posted.empty());
    EXPECT_EQ(lua("__text"), "");
}

// Results are gathered in a table and joined with spaces, so the expected text shows both their
// number and their order. The raw request gives back four texts, the last of them empty, hence the
// space at the end; its boolean and its function are not given back.
TEST_F(LuaBridgeServicesTest, TextsTakenByReferenceComeBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"LuaBridge:setSeatID('5')", "5"},
        {"LuaBridge:logSplunk('k', 'v', 'm')", "k v m"},
        {"LuaBridge:logSplunkStringDict('log=x')", "log=x"},
        {"LuaBridge:postNotification('notification.test.nothing')", "notification.test.nothing"},
        {"LuaBridge:makePersistRequest('/api/x/', 'a=1', f)", "/api/x/ a=1"},
        {"LuaBridge:makeRawHttpRequest('http://127.0.0.1:9/', 'GET', 'q=1', '', false, f)",
         "http://127.0.0.1:9/ GET q=1 "},
        {"LuaBridge:partnerManagerInit('cfg')", "cfg"},
    };
    for (const auto& [call, expected] : cases) {
        ASSERT_TRUE(ScriptCommands::run(std::string("__r = table.concat({") + call + "}, ' ')")) << call;
        EXPECT_EQ(lua("__r"), expected) << call;
    }
    // The first row set the seat in the running services. That value is separate from the stored
    // one, which must stay empty.
    EXPECT_EQ(services()->getSeatID(), "5");
    EXPECT_EQ(stored("pref.last_seat_id"), "") << "the stored seat is not changed";
}

TEST_F(LuaBridgeServicesTest, RequestsCarryTheScriptsFunctionOrNone) {
    store()->setStringForKey("pref.player_id", "5");
    store()->setStringForKey("pref.persist_auth_token", "tok");
    ASSERT_TRUE(ScriptCommands::run("LuaBridge:requestSeatAtTable(-1, f)"));
    // -1 becomes 2^64 - 1, as the sign is carried along when the number is widened.
    EXPECT_EQ(paramsOf(http_.last()).at("table"), "18446744073709551615") << "widened with its sign";
    answer(0, 200, "{\"result\":\"nope\"}");
    // The script function gets the answer's body as it came, even though the result in it is not a
    // success.
    EXPECT_EQ(lua("__answer"), "{\"result\":\"nope\"}");

    ASSERT_TRUE(ScriptCommands::run("LuaBridge:requestAutoSeat('key', '100', 'chips', f)"));
    // The script passes these by position, so the three values are checked by name to catch
    // swapped arguments.
    const MFParameterMap autoSeat = paramsOf(http_.last());
    EXPECT_EQ(autoSeat.at("game_key"), "key");
    EXPECT_EQ(autoSeat.at("chips"), "100");
    EXPECT_EQ(autoSeat.at("currency"), "chips");
    answer(0, 200, "{\"result\":\"nope\"}");

    ASSERT_TRUE(ScriptCommands::run("LuaBridge:registerSNGConfig('sng-7', f)"));
    EXPECT_EQ(paramsOf(http_.last()).at("sng_config"), "sng-7");
    answer(0, 200, "{\"result\":\"nope\"}");

    // Without a function the request is still made; its answer has nobody to go to.
    const std::size_t before = http_.requests().size();
    // Clears the answer first, because the function called earlier in this test has already filled
    // it.
    ASSERT_TRUE(ScriptCommands::run("__answer = nil LuaBridge:requestPlayNow('x', nil)"));
    ASSERT_EQ(http_.requests().size(), before + 1);
    EXPECT_NE(http_.last().url.find("/api/play_now/"), std::string::npos);
    nettest::LogCapture log;
    answer(0, 200, "{\"result\":\"nope\"}");
    EXPECT_EQ(lua("__answer"), "nil");
    // A missing function becomes handler 0. The answer is still delivered to that id, which is
    // logged and leaves the script's variable at nil.
    EXPECT_NE(log.text().find("function refid '0'"), std::string::npos) << log.text();
}

TEST_F(LuaBridgeServicesTest, GuestSignInSendsTheLoginLineFirst) {
    ASSERT_TRUE(ScriptCommands::run("LuaBridge:requestGuestSession()"));
    // Other requests may have gone out before, so the two of interest are taken from the end: the
    // login line is the last but one, the session request the last.
    ASSERT_GE(http_.requests().size(), 2u);
    const auto& line = http_.requests()[http_.requests().size() - 2];
    EXPECT_EQ(line.url, services()->getCLogHttpServerAddress());
    const MFParameterMap fields = paramsOf(line);
    EXPECT_EQ(fields.at("action"), "login");
    EXPECT_EQ(fields.at("sn_type"), "Guest");
    EXPECT_EQ(http_.last().url, services()->getBaseRequestURL("/api/guest_session/"));
    answer(-3, 0, "");
}

TEST_F(LuaBridgeServicesTest, SmallAnswersOfTheApi) {
    nettest::LogCapture log;
    EXPECT_EQ(lua("LuaBridge:getResourceFileAsString('missing.txt')"), "FILE NOT FOUND");
    EXPECT_NE(log.text().find("LuaBridge::getResourceFileAsString file not found: missing.txt"), std::string::npos);
    // With no table and player stored there is nothing to join: the answer is 0 and the reason is
    // logged.
    EXPECT_EQ(lua("LuaBridge:reconnectTable()"), "0");
    EXPECT_NE(log.text().find("Invalid input for reconnectTable."), std::string::npos);
    EXPECT_EQ(lua("LuaBridge:getTableID()"), "");
    EXPECT_EQ(lua("LuaBridge:getPlayerID()"), "");
    EXPECT_EQ(lua("LuaBridge:isSocialNetworkUser()"), "false");
    EXPECT_EQ(lua("LuaBridge:downloadContentsFrom('http://x/', '/tmp/x')"), "true");
    EXPECT_EQ(lua("type(LuaBridge:time())"), "number");
    // The partner system is the Java side's: the scripts may always ask it.
    EXPECT_EQ(lua("LuaBridge:partnerManagerAvailable()"), "true");
}

// The counterpart to the refusal without a stored table: the answer is 1, the connection goes to
// the stored address, and the connect message is the last thing sent.
TEST_F(LuaBridgeServicesTest, ReconnectTableJoinsTheStoredTable) {
    store()->setStringForKey("pref.player_id", "5");
    services()->setTableInfo("42", "1", "game.local", 9000, false);
    EXPECT_EQ(lua("LuaBridge:reconnectTable()"), "1");
    ASSERT_FALSE(socket_.connects.empty());
    EXPECT_EQ(socket_.connects.back(), "game.local:9000:tcp");
    ASSERT_FALSE(socket_.sent.empty());
    EXPECT_NE(socket_.sentTexts().back().find("pb_cs_connect"), std::string::npos);
}

TEST_F(LuaBridgeServicesTest, ClassTablesOfTheProgramsClasses) {
    EXPECT_EQ(lua("PokerServices:sharedManager():getSocialNetworkType()"), "Unknown");
    // The engine's own Ref methods reach the controller's Ref part.
    EXPECT_EQ(lua("PokerServices:sharedManager():getReferenceCount()"),
              std::to_string(static_cast<engine::Ref*>(services())->getReferenceCount()));
    EXPECT_EQ(lua("BetTracker:create():currentBetAsString()"), "0");
    // Must be listening before the script posts, since it records what arrives during its
    // lifetime.
    PostedNotifications posted({"notification.test.from_script"});
    ASSERT_TRUE(
        ScriptCommands::run("MFNotificationCenter:sharedNotificationCenter():postNotification("
                            "'notification.test.from_script')"));
    EXPECT_EQ(posted.posted, std::vector<std::string>{"notification.test.from_script"});

    // The five-argument form with a function keeps a callback for the answer; the
    // three-argument form does not.
    MFAlertViewManager* alerts = MFAlertViewManager::sharedManager();
    // Alerts of earlier tests may still be pending, so the checks compare with this count and not
    // with zero.
    const std::size_t pending = alerts->pendingCount();
    ASSERT_TRUE(ScriptCommands::run("MFAlertViewManager:alertView('t', 'm', 'OK')"));
    EXPECT_EQ(alerts->pendingCount(), pending);
    ASSERT_TRUE(ScriptCommands::run("MFAlertViewManager:alertView('t', 'm', 'No', 'Yes', f)"));
    EXPECT_EQ(alerts->pendingCount(), pending + 1);

    // Called with a dot and a plain table in place of the object. The error must name the
    // function, and pcall keeps it inside Lua, so the surrounding run still succeeds.
    ASSERT_TRUE(ScriptCommands::run("__ok, __err = pcall(function() return BetTracker.increment({}) end)"));
    EXPECT_NE(lua("__err").find("increment"), std::string::npos) << lua("__err");
}

}  // namespace
}  // namespace servicestest
