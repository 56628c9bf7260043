/*
 * Runs lua/init.lua from a throwaway resource root and checks what it logs, what it leaves in the
 * Lua state and how it passes commands to listeners. A case writes its optional scripts first and
 * calls start() afterwards, because they are loaded while startLua() runs. Later commands go
 * through command(), which answers with the stderr text of that one call, and results that are not
 * logged are read back by evaluating Lua expressions. The Lua state belongs to the shared default
 * engine, so TearDown unloads the scripts, and several cases end by comparing the stack height
 * with the one start() recorded.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "LuaBridge.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/platform/FileUtils.h"
#include "support/DemoScripts.h"
#include "support/LuaProbe.h"

namespace {

lua_State* luaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

// The shipped first script, run from a resource root of its own so each case chooses which of
// the optional script files exist beside it.
class InitScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/initscriptXXXXXX";
        root = mkdtemp(pattern);
        std::filesystem::create_directories(root + "/lua");
        copyDemoAssets(root, {"lua/init.lua"});
        engine::FileUtils::getInstance()->setResourceRoot(root);
    }

    void TearDown() override {
        unloadDemoScripts();
        engine::FileUtils::getInstance()->setResourceRoot("");
        std::filesystem::remove_all(root);
        // Comes last, so that objects autoreleased during the case or by the steps above do not
        // carry over into the next one.
        engine::AutoreleasePool::shared().drain();
    }

    // The stream is a temporary, so the file is flushed and closed when the statement ends and is
    // complete before start() reads it. A file of the same name is truncated, which lets a case
    // rewrite a script.
    void writeScript(const std::string& name, const std::string& code) { std::ofstream(root + "/lua/" + name) << code; }

    // Starts the scripts as the app does and answers what was logged meanwhile.
    std::string start() {
        LuaBridge::initializeLua();
        // Taken before startLua(), so a value that the start or a later command leaves on the
        // stack shows up as a difference.
        height = lua_gettop(luaState());
        testing::internal::CaptureStderr();
        LuaBridge::sharedManager()->startLua();
        return testing::internal::GetCapturedStderr();
    }

    // Google Test allows one stderr capture at a time, so this must not be called while another
    // capture is open.
    std::string command(const std::string& name, const std::string& data) {
        testing::internal::CaptureStderr();
        LuaBridge::sharedManager()->callLuaHandleCommand(name, data);
        return testing::internal::GetCapturedStderr();
    }

    static std::string evaluate(const std::string& expression) { return luaprobe::valueOf(expression); }

    std::string root;
    int height = 0;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(InitScriptTest, RunsRegistersTheHandlerAndLogsTheAppContext) {
    const std::string log = start();
    EXPECT_TRUE(contains(log, "I/tamarack: lua/init.lua has run")) << log;
    // The expected text stops at the opening brace of data; single fields of the context are
    // checked below, independent of their order.
    EXPECT_TRUE(contains(log,
                         "I/tamarack: Lua command received: APP_CONTEXT_READY "
                         "{\"message\":\"APP_CONTEXT_READY\", \"data\":{"))
        << log;
    EXPECT_TRUE(contains(log, "\"adhoc\":\"1\"")) << log;
    EXPECT_TRUE(contains(log, "\"os\":\"android\"")) << log;
    // Absent optional files are no error (the device lookups fail here: there is no Java side).
    EXPECT_FALSE(contains(log, "E/tamarack: init.lua")) << log;
    EXPECT_FALSE(contains(log, "[LUA ERROR]")) << log;
    EXPECT_NE(LuaBridge::sharedManager()->getCommandHandler(), 0);
    EXPECT_EQ(evaluate("App.context.os"), "android");
    EXPECT_EQ(evaluate("App.lastCommand"), "APP_CONTEXT_READY");
    EXPECT_EQ(lua_gettop(luaState()), height);
}

TEST_F(InitScriptTest, AnswersConstants) {
    start();
    LuaBridge* bridge = LuaBridge::sharedManager();
    EXPECT_EQ(bridge->getLuaConstantValue("platform"), "android");
    EXPECT_EQ(bridge->getLuaConstantValue("no such constant"), "");
    // A null key has to answer like an unknown one, with the empty string.
    EXPECT_EQ(bridge->getLuaConstantValue(nullptr), "");
    EXPECT_EQ(lua_gettop(luaState()), height);
}

TEST_F(InitScriptTest, EveryListenerGetsEveryCommandAndAFailingOneStopsNoOther) {
    // The failing listener is registered between two that record, so an entry from the one in
    // first_screen.lua proves that the error did not end the round. The list is a global so that
    // the case can read it afterwards.
    writeScript("session_flow.lua",
                "seen = {} "
                "App.addListener(function(command, data) seen[#seen + 1] = 'flow ' .. command end) "
                "App.addListener(function(command, data) error('listener broke') end)");
    // For a table the second element is recorded, otherwise the value itself: [1,2] gives "screen
    // X 2", while the context object has no element 2 and gives nil.
    writeScript("first_screen.lua",
                "App.addListener(function(command, data) "
                "  seen[#seen + 1] = 'screen ' .. command .. ' ' .. (type(data) == 'table' and "
                "    tostring(data[2]) or tostring(data)) end)");
    const std::string startLog = start();
    EXPECT_TRUE(contains(startLog, "init.lua: loaded lua.session_flow")) << startLog;
    EXPECT_TRUE(contains(startLog, "init.lua: loaded lua.first_screen")) << startLog;
    EXPECT_TRUE(contains(startLog, "listener failed on APP_CONTEXT_READY: ")) << startLog;
    EXPECT_TRUE(contains(startLog, "listener broke")) << startLog;
    // The line carries the stack the error was raised on, down to the listener.
    EXPECT_TRUE(contains(startLog, "stack traceback:")) << startLog;
    EXPECT_TRUE(contains(startLog, "session_flow.lua:1")) << startLog;

    const std::string log = command("X", "[1,2]");
    EXPECT_TRUE(contains(log, "Lua command received: X {\"message\":\"X\", \"data\":[1,2]}")) << log;
    command("PLAIN", "");
    // Three commands reach two recording listeners, which makes six entries, and their order shows
    // that listeners run in the order they were added.
    EXPECT_EQ(evaluate("table.concat(seen, ';')"),
              "flow APP_CONTEXT_READY;screen APP_CONTEXT_READY nil;flow X;screen X 2;flow PLAIN;screen PLAIN nil");
    EXPECT_EQ(lua_gettop(luaState()), height);
}

TEST_F(InitScriptTest, AScriptFileThatFailsIsLoggedAndTheNextStillLoads) {
    // The first script compiles and raises when run, the second does not compile at all; each kind
    // has a log line of its own.
    const struct {
        const char* sessionFlow;
        const char* logged;
    } cases[] = {
        {"error('no session today')", "init.lua: lua.session_flow failed: "},
        {"this is not Lua", "init.lua: lua.session_flow does not compile: "},
    };
    for (const auto& c : cases) {
        writeScript("session_flow.lua", c.sessionFlow);
        // Counts its runs in a global that outlives the round: nil becomes 1, then 2, which the
        // check after the loop reads.
        writeScript("first_screen.lua", "screenLoaded = (screenLoaded or 0) + 1");
        // require does not run a module again while package.loaded holds it, so both entries are
        // cleared to make the second round read the rewritten files.
        engine::LuaEngine::defaultEngine()->executeString(
            "package.loaded['lua.session_flow'] = nil package.loaded['lua.first_screen'] = nil");
        const std::string log = start();
        EXPECT_TRUE(contains(log, c.logged)) << log;
        EXPECT_TRUE(contains(log, "init.lua: loaded lua.first_screen")) << log;
        EXPECT_TRUE(contains(log, "lua/init.lua has run")) << log;
        EXPECT_TRUE(contains(log, "Lua command received: APP_CONTEXT_READY")) << log;
    }
    EXPECT_EQ(evaluate("screenLoaded"), "2");
}

TEST_F(InitScriptTest, CredentialsNeverReachTheLogButListenersGetThem) {
    writeScript("session_flow.lua", "App.addListener(function(command, data) token = data.profile.auth_token end)");
    start();
    // The auth_token value holds an escaped quote, so a redaction that stopped at the first quote
    // would leave "cret" in the log. The other two keys vary the letter case and the spaces around
    // the colon.
    const std::string answer =
        "{\"profile\":{\"auth_token\":\"se\\\"cret\",\"uid\":5,\"name\":\"Ann\"},"
        "\"Persist_Token\":\"t2\", \"password\" : \"pw\",\"result\":\"success\"}";
    const std::string log = command("AUTHENTICATION_COMPLETE", answer);
    EXPECT_TRUE(contains(log,
                         "{\"profile\":{\"auth_token\":\"***\",\"uid\":5,\"name\":\"Ann\"},"
                         "\"Persist_Token\":\"***\", \"password\" : \"***\",\"result\":\"success\"}"))
        << log;
    EXPECT_FALSE(contains(log, "cret")) << log;
    EXPECT_FALSE(contains(log, "t2")) << log;
    EXPECT_EQ(evaluate("token"), "se\"cret");
    // The quotes in the command name break the JSON, so the token can only be masked if redaction
    // works on the raw text and does not need it decoded.
    const std::string broken = command("say \"hi\"", "{\"token\":\"abc\"}");
    EXPECT_TRUE(contains(broken, "command text is not JSON")) << broken;
    EXPECT_FALSE(contains(broken, "abc")) << broken;
}

// Long texts are logged as their first 2000 bytes after redaction, wherever the cut falls
// on or near a secret.
TEST_F(InitScriptTest, LongTextsAreRedactedThenCut) {
    start();
    const std::string head = "{\"message\":\"LONG\", \"data\":{\"pad\":\"";
    const std::string before = "\",\"token\":\"";
    const std::string after = "\",\"more\":\"" + std::string(300, 'y') + "\",\"password\":\"";
    // head has 34 bytes and before has 11, so pad has 1955 bytes for 0 and 1951 for 4. With 0 the
    // cut falls right before the stars, with 3 right after them, and with 4 behind the closing
    // quote.
    for (std::size_t cutInSecret : {0u, 1u, 2u, 3u, 4u}) {
        // The cut falls `cutInSecret` bytes into the "***" that stands for the token.
        const std::string pad(2000 - head.size() - before.size() - cutInSecret, 'x');
        const std::string data = "{\"pad\":\"" + pad + before + "abcdef" + after + "zz\"}";
        const std::string redacted = head + pad + before + "***" + after + "***\"}}";
        const std::string log = command("LONG", data);
        EXPECT_TRUE(contains(log, "Lua command received: LONG " + redacted.substr(0, 2000) + "...")) << cutInSecret;
        // Cutting the raw text first would fail here: with 4 its first 2000 bytes end in "abcd", a
        // token without a closing quote.
        EXPECT_FALSE(contains(log, "abc")) << cutInSecret;
    }
}

TEST_F(InitScriptTest, BadCommandTextsAndBadListenersAreLoggedNotRaised) {
    start();
    EXPECT_EQ(evaluate("App.addListener('not a function')"), "false");
    // Command texts are not escaped: one holding a quote is no JSON the handler can read.
    const std::string log = command("say \"hi\"", "");
    EXPECT_TRUE(contains(log, "E/tamarack: init.lua: command text is not JSON: {\"message\":\"say \"hi\"\"}")) << log;
    EXPECT_FALSE(contains(log, "[LUA ERROR]")) << log;
    // The unreadable command must not count as the last one, so the value from the start is still
    // there.
    EXPECT_EQ(evaluate("App.lastCommand"), "APP_CONTEXT_READY");
    EXPECT_EQ(lua_gettop(luaState()), height);
}

}  // namespace
