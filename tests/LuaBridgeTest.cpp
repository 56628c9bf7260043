/*
 * Runs the script bridge against a real Lua state in both directions: native commands, errors,
 * notifications and answers go to Lua functions, and scripts call back into the bridge's table.
 * The usual path is that a test triggers something natively, a Lua handler appends the text to the
 * global table `received`, and the test reads that table back and compares it literally. Engine,
 * bridge and notification bus are shared by the tests, so globals and the handler outlive a test
 * and are set again in SetUp. A second fixture runs start-up scripts from a temporary resource
 * directory. Failures inside scripts are seen through captured logs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LuaBridge.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Dictionary.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaFunctionRegistry.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefaults.h"
#include "mflib/MFInvocation.h"
#include "mflib/MFNotificationCenter.h"
#include "mflib/MFString.h"

namespace {

lua_State* luaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

class LuaBridgeTest : public ::testing::Test {
protected:
    // The class tables must be in the Lua state before SetUp can run script code that names
    // LuaBridge. The derived start fixture inherits both suite functions, so the bridge has to
    // bear being set up again after it stopped observing.
    static void SetUpTestSuite() {
        LuaBridge::initializeLua();
        LuaBridge::sharedManager()->initLuaBridge();
    }
    // The bridge would otherwise go on turning later tests' notifications into script commands.
    static void TearDownTestSuite() {
        LuaBridge::sharedManager()->stopObservingNotifications();
        // Handler 0 stands for no function, so later commands are dropped rather than sent to a
        // function of this suite.
        LuaBridge::registerBridgeMessageHandler(0);
    }

    void SetUp() override {
        // The handler looks up the global `received` when it is called. A test can therefore put
        // an empty table there at any moment and the handler fills the new one, without being
        // registered again.
        run("received = {} "
            "LuaBridge:registerBridgeMessageHandler(function(text) received[#received + 1] = text end)");
        // Measured after registering, so a slot lost by the test itself is what TearDown reports.
        height = lua_gettop(luaState());
    }

    void TearDown() override {
        EXPECT_EQ(lua_gettop(luaState()), height) << "the Lua stack height changed";
        engine::AutoreleasePool::shared().drain();
    }

    // The assertion ends this helper but not the test that called it; a script that fails is
    // reported and the test goes on.
    static void run(const std::string& code) {
        ASSERT_EQ(engine::LuaEngine::defaultEngine()->executeString(code.c_str()), 0) << code;
    }

    // Numbers are read as text, but booleans and tables have no text in Lua's C interface and give
    // "<nil>" like a missing value. Scripts below therefore turn such values into strings before
    // they are read.
    static std::string global(const char* name) {
        engine::LuaStackGuard guard(luaState());
        lua_getglobal(luaState(), name);
        const char* text = lua_tostring(luaState(), -1);
        return text ? text : "<nil>";
    }

    static std::vector<std::string> received() {
        engine::LuaStackGuard guard(luaState());
        std::vector<std::string> texts;
        lua_getglobal(luaState(), "received");
        for (int i = 1; i <= static_cast<int>(lua_objlen(luaState(), -1)); ++i) {
            lua_rawgeti(luaState(), -1, i);
            // The entry was pushed as a copy, so the conversion cannot disturb the table. It has
            // to be a string or a number, because a null text may not be put into a std::string.
            texts.push_back(lua_tostring(luaState(), -1));
            lua_pop(luaState(), 1);
        }
        return texts;
    }

    // Stores the global function `name` the way a binding does and answers its handler id.
    static int handlerFor(const char* name) {
        engine::LuaStackGuard guard(luaState());
        lua_getglobal(luaState(), name);
        // The function is read from the top of the stack, and the guard removes it afterwards;
        // from then on the id is what names it.
        return engine::LuaFunctionRegistry::store(luaState(), -1);
    }

    static LuaBridge* bridge() { return LuaBridge::sharedManager(); }

    int height = 0;
};

// The message is put together as text, without escaping. Empty data leaves the member out
// altogether, and data is inserted as it stands, so it must already be JSON. A quote in the
// command, as in the fourth row, gives text that is no longer valid JSON; callers have to pass
// names without quotes.
TEST_F(LuaBridgeTest, CommandTextsAreConcatenatedUnescaped) {
    const struct {
        std::string command, data, expected;
    } cases[] = {
        {"SOCKET_CONNECTED", "", "{\"message\":\"SOCKET_CONNECTED\"}"},
        {"X", "[1,2]", "{\"message\":\"X\", \"data\":[1,2]}"},
        {"CMD", "{}", "{\"message\":\"CMD\", \"data\":{}}"},
        {"say \"hi\"", "\"q\"", "{\"message\":\"say \"hi\"\", \"data\":\"q\"}"},
        {"", "", "{\"message\":\"\"}"},
    };
    for (const auto& c : cases) {
        run("received = {}");
        EXPECT_EQ(bridge()->callLuaHandleCommand(c.command, c.data), 0);
        EXPECT_EQ(received(), std::vector<std::string>{c.expected});
    }
    run("received = {}");
    // Leaving out the data has the same effect as passing an empty text.
    bridge()->callLuaHandleCommand("ONLY");
    EXPECT_EQ(received(), std::vector<std::string>{"{\"message\":\"ONLY\"}"});
}

// Three codes have names of their own. Everything else tried here, 0 included, is reported as
// ERR_UNKNOWN with the number kept, so scripts can still tell such codes apart.
TEST_F(LuaBridgeTest, ErrorCodesBecomeConnectionErrors) {
    const struct {
        int code;
        const char* expected;
    } cases[] = {
        {-1, "{\"message\":\"POKER_CONNECTION_ERROR\", \"data\":{\"error\":-1,\"error_str\":\"ERR_NO_INTERNET\"}}"},
        {-2, "{\"message\":\"POKER_CONNECTION_ERROR\", \"data\":{\"error\":-2,\"error_str\":\"ERR_NO_FACEBOOK\"}}"},
        {-3,
         "{\"message\":\"POKER_CONNECTION_ERROR\", \"data\":{\"error\":-3,\"error_str\":\"ERR_CONNECTING_SERVER\"}}"},
        {-999, "{\"message\":\"POKER_CONNECTION_ERROR\", \"data\":{\"error\":-999,\"error_str\":\"ERR_UNKNOWN\"}}"},
        {0, "{\"message\":\"POKER_CONNECTION_ERROR\", \"data\":{\"error\":0,\"error_str\":\"ERR_UNKNOWN\"}}"},
    };
    for (const auto& c : cases) {
        run("received = {}");
        bridge()->sendErrorToLua(c.code);
        EXPECT_EQ(received(), std::vector<std::string>{c.expected});
    }
}

// The user info has to be a string naming a dialog. A known key sends the dialog's texts; an
// unknown one is logged with its name. No user info and user info of another type, here a
// dictionary, are both treated as a missing key.
TEST_F(LuaBridgeTest, ModalDialogNotifications) {
    const struct {
        engine::Ref* userInfo;
        std::vector<std::string> sent;
        const char* logged;
    } cases[] = {
        {MFString::stringWithCString("notification.modal_dialog.no_offers"),
         {"{\"message\":\"MODAL_DIALOG\", \"data\":{\"body\":\"Sorry, there are no offers available at this time.\","
          "\"title\":\"No Offers Available\"}}"},
         nullptr},
        {MFString::stringWithCString("notification.modal_dialog.other"),
         {},
         "No modal dialog key: notification.modal_dialog.other"},
        {nullptr, {}, "missing modalDialogKey"},
        {engine::Dictionary::create(), {}, "missing modalDialogKey"},
    };
    for (const auto& c : cases) {
        run("received = {}");
        // Just one capture of stderr can be open at a time, so it is closed again before the
        // checks and before the next row starts.
        testing::internal::CaptureStderr();
        MFNotificationCenter::sharedNotificationCenter()->postNotification("notification.modal_dialog", c.userInfo);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(received(), c.sent);
        if (c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        }
    }
}

TEST_F(LuaBridgeTest, BusEventsBecomeCommands) {
    const struct {
        const char* notification;
        const char* command;
    } cases[] = {
        {"notification.sys.did_enter_background", "APP_DID_ENTER_BACKGROUND"},
        {"notification.sys.will_enter_foreground", "APP_WILL_ENTER_FOREGROUND"},
        {"notification.comm.socket_disconnected", "SOCKET_DISCONNECTED"},
        {"notification.comm.socket_connected", "SOCKET_CONNECTED"},
        {"SOCKET_SPEED_SLOW", "SOCKET_SPEED_SLOW"},
        {"SOCKET_SPEED_OK", "SOCKET_SPEED_OK"},
        {"notification.navigatescene.landing", "GO_LANDING"},
        {"notification.navigatescene.landing.needsLogin", "LANDING_NEED_LOGIN"},
        {"notification.navigatescene.lobby", "GO_LOBBY"},
        {"notification.navigatescene.table", "GO_TABLE"},
        {"notification.navigatescene.coldreconnect", "GO_COLD_RECONNECT"},
        {"notification.keycodeback.pressed", "KEYCODE_BACK_PRESSED"},
    };
    for (const auto& c : cases) {
        run("received = {}");
        MFNotificationCenter::sharedNotificationCenter()->postNotification(c.notification);
        EXPECT_EQ(received(), std::vector<std::string>{std::string("{\"message\":\"") + c.command + "\"}"})
            << c.notification;
    }
    run("received = {}");
    // Handed straight to the handler instead of the bus, to show that the handler itself ignores a
    // scene name it does not know.
    bridge()->handleSceneNavigation(MFNotification::notification("notification.navigatescene.other", nullptr));
    EXPECT_TRUE(received().empty());
}

// The new drawing surface and the resume both announce a return, in either order.
TEST_F(LuaBridgeTest, TheScriptsHearOneReturnToTheForegroundForEachBackground) {
    const std::string background = "{\"message\":\"APP_DID_ENTER_BACKGROUND\"}";
    const std::string foreground = "{\"message\":\"APP_WILL_ENTER_FOREGROUND\"}";
    auto* bus = MFNotificationCenter::sharedNotificationCenter();
    // A background and a return bring the bridge to a known state, whatever an earlier test left.
    // The extra return that follows must then be silent.
    bus->postNotification("notification.sys.did_enter_background");
    bus->postNotification("notification.sys.will_enter_foreground");
    run("received = {}");
    bus->postNotification("notification.sys.will_enter_foreground");
    EXPECT_TRUE(received().empty()) << "no background to come back from";
    // The second round shows that a new background makes the next return count again. In each
    // round the doubled return yields one command.
    for (int round = 0; round < 2; ++round) {
        run("received = {}");
        bus->postNotification("notification.sys.did_enter_background");
        bus->postNotification("notification.sys.will_enter_foreground");
        bus->postNotification("notification.sys.will_enter_foreground");
        EXPECT_EQ(received(), (std::vector<std::string>{background, foreground})) << "round " << round;
    }
}

TEST_F(LuaBridgeTest, ReconnectWithoutAStoredTableOnlyLogs) {
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char pattern[] = "/tmp/luabridgeXXXXXX";
    const std::string dir = mkdtemp(pattern);
    engine::UserDefaults::getInstance()->setFilePath(dir + "/settings");
    // Values read from the former settings file are dropped, so a table stored by another test is
    // not found; the player id is then set in the new file.
    engine::UserDefaults::getInstance()->reload();
    engine::UserDefaults::getInstance()->setStringForKey("pref.player_id", "77");
    testing::internal::CaptureStderr();
    MFNotificationCenter::sharedNotificationCenter()->postNotification("notification.comm.socket_reconnect");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Reconnect signal with player_id=77 table_id="), std::string::npos) << log;
    // A reconnect that cannot be carried out must not reach the scripts as a command either.
    EXPECT_TRUE(received().empty());
    std::filesystem::remove_all(dir);
}

// Follows an answer the way a request delivers it: the invocation calls the bridge's handler with
// a dictionary, whose "user_info" holds the handler id as text and whose "data" holds the body.
// The bridge finds the function by the id and passes the body on unparsed.
TEST_F(LuaBridgeTest, RequestCompletionReachesTheScriptFunction) {
    run("function onAnswer(text) answer = text end");
    const int handler = handlerFor("onAnswer");
    ASSERT_GT(handler, 0);
    auto* invocation = MFInvocation::createInvocation(bridge(), callfuncO_selector(LuaBridge::genericRequestHandler),
                                                      MFString::stringWithSInt32(handler));
    engine::Dictionary* answer = engine::Dictionary::create();
    answer->setObject(MFString::stringWithCString(std::to_string(handler)), "user_info");
    answer->setObject(MFString::stringWithCString("{\"result\":\"ok\"}"), "data");
    invocation->performSelector(answer);
    EXPECT_EQ(global("answer"), "{\"result\":\"ok\"}");
}

// An unusable id ends in a log line instead of a call. 0 is the id for no function, and 987654 is
// a number under which no function was stored.
TEST_F(LuaBridgeTest, HandlersThatNameNoFunctionAreLoggedAndSkipped) {
    run("notAFunction = 5");
    const struct {
        std::string userInfo;
        const char* logged;
    } cases[] = {
        {"0", "[LUA ERROR] function refid '0' does not reference a Lua function"},
        {"", "[LUA ERROR] function refid '0' does not reference a Lua function"},
        {"987654", "[LUA ERROR] function refid '987654' does not reference a Lua function"},
    };
    for (const auto& c : cases) {
        engine::Dictionary* answer = engine::Dictionary::create();
        // For the empty row the key is left out entirely, which must be read as handler 0.
        if (!c.userInfo.empty()) answer->setObject(MFString::stringWithCString(c.userInfo), "user_info");
        testing::internal::CaptureStderr();
        bridge()->genericRequestHandler(answer);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(lua_gettop(luaState()), height);
    }
    testing::internal::CaptureStderr();
    // A missing answer is handled like one without an id.
    bridge()->genericRequestHandler(nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("refid '0'"), std::string::npos);
}

TEST_F(LuaBridgeTest, ScriptErrorsGoNoFurther) {
    // The handler raises a text, the second function a table. An error value that is not a string
    // cannot be printed, so it is logged with a fixed wording.
    run("LuaBridge:registerBridgeMessageHandler(function(text) error('handler failed: ' .. text) end) "
        "function raises(text) error({}) end");
    testing::internal::CaptureStderr();
    // These calls must return normally although the script fails in each of them; an error passing
    // through native frames would end the test here. TearDown also checks that no error value
    // stays on the stack.
    bridge()->callLuaHandleCommand("BOOM");
    bridge()->sendErrorToLua(-1);
    bridge()->callLuaFunctionWithString(handlerFor("raises"), "x");
    const std::string log = testing::internal::GetCapturedStderr();
    // Lua puts the chunk name and the line before the text, as in [string "..."]:1:, so the search
    // starts at the end of the chunk name.
    EXPECT_NE(log.find("\"]:1: handler failed: {\"message\":\"BOOM\"}"), std::string::npos) << log;
    EXPECT_NE(log.find("ERR_NO_INTERNET"), std::string::npos) << log;
    EXPECT_NE(log.find("[LUA ERROR] (error object is not a string)"), std::string::npos) << log;
}

// Dropped commands are not kept for a later handler; they leave a log line that names them. The
// line for an ordinary command includes its data, while the one for a connection error ends right
// after the name, which the newline in the expected text checks.
TEST_F(LuaBridgeTest, WithoutAHandlerCommandsAreDropped) {
    run("LuaBridge:registerBridgeMessageHandler(nil)");
    EXPECT_EQ(bridge()->getCommandHandler(), 0);
    testing::internal::CaptureStderr();
    bridge()->callLuaHandleCommand("PLAIN", "[1]");
    bridge()->sendErrorToLua(-3);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("W/tamarack: LuaBridge.cpp:"), std::string::npos) << log;
    EXPECT_NE(log.find("No Lua handler registered. command=PLAIN data=[1]"), std::string::npos) << log;
    EXPECT_NE(log.find("E/tamarack: LuaBridge.cpp:"), std::string::npos) << log;
    EXPECT_NE(log.find("No Lua handler registered. command=POKER_CONNECTION_ERROR\n"), std::string::npos) << log;
}

// Constants come from a global Lua function. Strings and numbers arrive as text, so 42 gives "42",
// while tables and nil give an empty text. An error also gives an empty text, so callers cannot
// tell it from a missing constant except by the log. The last row removes the function, which
// keeps it from staying in the shared state.
TEST_F(LuaBridgeTest, ConstantLookup) {
    const struct {
        const char* script;
        const char* expected;
        const char* logged;
    } cases[] = {
        {"function getConstantValue(key) return 'value of ' .. key end", "value of KEY", nullptr},
        {"function getConstantValue(key) return 42 end", "42", nullptr},
        {"function getConstantValue(key) return 0.5 end", "0.5", nullptr},
        {"function getConstantValue(key) return {} end", "", nullptr},
        {"function getConstantValue(key) return nil end", "", nullptr},
        {"function getConstantValue(key) error('no constant') end", "", "]:1: no constant"},
        {"getConstantValue = nil", "", "[LUA ERROR] attempt to call a nil value"},
    };
    for (const auto& c : cases) {
        run(c.script);
        testing::internal::CaptureStderr();
        EXPECT_EQ(bridge()->getLuaConstantValue("KEY"), c.expected) << c.script;
        const std::string log = testing::internal::GetCapturedStderr();
        if (c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        }
        // Checked per row as well, because results and errors take different ways off the stack.
        EXPECT_EQ(lua_gettop(luaState()), height);
    }
}

TEST_F(LuaBridgeTest, AppContextCarriesTheFixedValues) {
    bridge()->fireAppReady();
    const std::vector<std::string> texts = received();
    ASSERT_EQ(texts.size(), 1u);
    // The decoded values are put into globals since that is what global() can read. An undefined
    // field would show as "<nil>".
    run("local context = cjson.decode(received[1]) "
        "message, adhoc, debugFlag, developer = context.message, context.data.adhoc, context.data.debug, "
        "context.data.developer_debug");
    EXPECT_EQ(global("message"), "APP_CONTEXT_READY");
    EXPECT_EQ(global("adhoc"), "1");
    EXPECT_EQ(global("debugFlag"), "0");
    EXPECT_EQ(global("developer"), "0");
    // The standard sign-in parameters travel with it, every member a string, in key order.
    run("local data = cjson.decode(received[1]).data "
        "osName, protocol = data.os, data.protocol "
        "allStrings = 'true' for k, v in pairs(data) do if type(v) ~= 'string' then allStrings = k end end");
    EXPECT_EQ(global("osName"), "android");
    EXPECT_NE(global("protocol"), "<nil>");
    EXPECT_EQ(global("allStrings"), "true");
    std::vector<std::string> keys;
    // Walks through the data object by its quotes. In "os":"android" the key's quotes are at 0 and
    // 3, close + 2 is the value's opening quote at 5, its end is at 13, and the search goes on at
    // 14. This relies on a flat object with string values, no spaces after the colon and no
    // escaped quotes. The 8 is the length of "data":{ with its quotes.
    for (std::size_t at = texts[0].find("\"data\":{") + 8; at < texts[0].size();) {
        const std::size_t open = texts[0].find('"', at);
        if (open == std::string::npos) break;
        const std::size_t close = texts[0].find('"', open + 1);
        keys.push_back(texts[0].substr(open + 1, close - open - 1));
        at = texts[0].find('"', texts[0].find('"', close + 2) + 1) + 1;  // past the value
    }
    // Decoding would lose the order of the keys, which is why the raw text is searched.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << texts[0];
    EXPECT_GT(keys.size(), 8u) << texts[0];
}

// Gives the bridge an empty resource directory of its own, into which a test writes the start-up
// script it wants to run. It comes on top of the base fixture, so a handler is already registered
// when a test begins.
class LuaBridgeStartTest : public LuaBridgeTest {
protected:
    void SetUp() override {
        LuaBridgeTest::SetUp();
        char pattern[] = "/tmp/luabridgeXXXXXX";
        root = mkdtemp(pattern);
        std::filesystem::create_directories(root + "/lua");
        engine::FileUtils::getInstance()->setResourceRoot(root);
    }
    void TearDown() override {
        // Undone in reverse order: the resource root stops pointing at the directory before that
        // is deleted.
        engine::FileUtils::getInstance()->setResourceRoot("");
        std::filesystem::remove_all(root);
        LuaBridgeTest::TearDown();
    }
    // The stream is a temporary and closes at the end of the statement, so the script is complete
    // on disk before anything runs it. A second call replaces the first script.
    void writeInit(const std::string& code) { std::ofstream(root + "/lua/init.lua") << code; }

    std::string root;
};

TEST_F(LuaBridgeStartTest, InitScriptRegistersTheHandlerThatGetsTheAppContext) {
    // The assertion shows that PLATFORM is set before the script runs. The script's own handler
    // takes the place of the one from SetUp, so the context ends up in `started`.
    writeInit(
        "started = {} assert(PLATFORM == 'android') "
        "LuaBridge:registerBridgeMessageHandler(function(text) started[#started + 1] = text end)");
    bridge()->startLua();
    run("count = tostring(#started) first = started[1]");
    EXPECT_EQ(global("count"), "1");
    // rfind with position 0 matches just at the beginning, which makes this a test for the start
    // of the text.
    EXPECT_EQ(global("first").rfind("{\"message\":\"APP_CONTEXT_READY\", \"data\":{", 0), 0u) << global("first");
}

TEST_F(LuaBridgeStartTest, AHandlerRegisteredAfterTheInitScriptMissesTheAppContext) {
    writeInit("function later(text) late = text end");
    // Without this the handler from SetUp would take the context, and the missing-handler line
    // would not appear.
    run("LuaBridge:registerBridgeMessageHandler(nil)");
    testing::internal::CaptureStderr();
    bridge()->startLua();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("No Lua handler registered. command=APP_CONTEXT_READY"), std::string::npos) << log;
    run("LuaBridge:registerBridgeMessageHandler(later)");
    // The context is sent once, right after the script, and is not repeated for a handler that
    // comes later.
    EXPECT_EQ(global("late"), "<nil>");
}

TEST_F(LuaBridgeStartTest, MissingOrFailingScriptFilesAreReported) {
    testing::internal::CaptureStderr();
    // A script is run here by its full path, not by a name under the resource root. The missing
    // file gives a result other than 0 and a line naming the path.
    EXPECT_NE(bridge()->executeScriptFile((root + "/lua/absent.lua").c_str()), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to load lua file=" + root + "/lua/absent.lua"),
              std::string::npos);
    writeInit("error('init failed')");
    std::string engineLog;
    // The error of a failing script goes to the engine's log, so a sink collects it. The sink
    // refers to a local variable and has to be removed before that goes out of scope.
    engine::setLogSink([&](engine::LogSeverity, const std::string& line) { engineLog += line; });
    EXPECT_NE(bridge()->runScript("lua/init.lua"), 0);
    engine::setLogSink(nullptr);
    EXPECT_NE(engineLog.find("lua/init.lua:1: init failed"), std::string::npos) << engineLog;
    // The same name now succeeds, so the file is read anew and the earlier failure leaves nothing
    // behind.
    writeInit("ran = true");
    EXPECT_EQ(bridge()->runScript("lua/init.lua"), 0);
}

// Arguments are converted by position: a missing number is 0, a missing or non-text text is
// empty, a non-function is no handler, an extra argument is ignored. Only the class table a
// function is called on is checked.
TEST_F(LuaBridgeTest, ArgumentsFromScriptsAreConvertedByPosition) {
    const struct {
        const char* call;
        const char* error;  // substring of the script error, or null when the call succeeds
    } cases[] = {
        {"LuaBridge:log()", nullptr},
        {"LuaBridge:log(3)", nullptr},
        {"LuaBridge:log(7, nil)", nullptr},
        {"LuaBridge:log('x', 'y')", nullptr},
        {"LuaBridge:log(3, {})", nullptr},
        {"LuaBridge:log(7, 'text', 'extra')", nullptr},
        {"LuaBridge:log(7, 12)", nullptr},
        {"LuaBridge.log(3, 'x')", "argument #1 is 'number'; 'LuaBridge' expected"},
        {"LuaBridge.registerBridgeMessageHandler(function() end)", "argument #1 is 'function'; 'LuaBridge' expected"},
        {"assert(LB_LOCALSTR() == '')", nullptr},
        {"assert(LB_LOCALSTR(nil) == '')", nullptr},
        {"assert(LB_LOCALSTR({}) == '')", nullptr},
        {"assert(LB_LOCALSTR(5) == '5')", nullptr},
        {"assert(LB_LOCALSTR('plain', 'extra') == 'plain')", nullptr},
    };
    testing::internal::CaptureStderr();  // the log calls write their (empty) lines
    for (const auto& c : cases) {
        // pcall turns a script error into a global, so the surrounding run succeeds. On success
        // `err` is nil, which tostring makes the text "nil".
        run(std::string("ok, err = pcall(function() ") + c.call + " end) err = tostring(err)");
        if (c.error) {
            EXPECT_NE(global("err").find(c.error), std::string::npos) << c.call << ": " << global("err");
        } else {
            EXPECT_EQ(global("err"), "nil") << c.call;
        }
    }
    testing::internal::GetCapturedStderr();
    EXPECT_GT(bridge()->getCommandHandler(), 0) << "a rejected registration leaves the handler as it was";
    run("LuaBridge:registerBridgeMessageHandler('not a function')");
    EXPECT_EQ(bridge()->getCommandHandler(), 0) << "a non-function is no handler";
}

// The text is written as it stands: %s and %d are not taken as format instructions, so script
// texts may contain them. Level 3 is written as E and level 7 is dropped. The comparison covers
// the whole log, so a file name in front would fail it.
TEST_F(LuaBridgeTest, ScriptLogIsFilteredAndUnprefixed) {
    testing::internal::CaptureStderr();
    run("LuaBridge:log(3, 'hello %s %d') LuaBridge:log(7, 'hidden at level 6')");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "E/tamarack: hello %s %d\n");
}

// The handler calls back into the bridge while the bridge is still calling it. A hundred rounds
// turn even one lost stack slot per call into a clear difference in TearDown.
TEST_F(LuaBridgeTest, NestedCallsIntoTheScriptApiKeepTheStack) {
    run("LuaBridge:registerBridgeMessageHandler(function(text) "
        "  LuaBridge:log(7, text) received[#received + 1] = LB_LOCALSTR('plain') end)");
    for (int i = 0; i < 100; ++i) bridge()->callLuaHandleCommand("LOOP", "[" + std::to_string(i) + "]");
    EXPECT_EQ(received().size(), 100u);
}

}  // namespace
