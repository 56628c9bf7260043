// The lobby's list of tables as the demo scripts read it from the web service's answer: what
// they show, and every way the answer can be wrong, each turned into a message for the player.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LuaBridge.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/platform/FileUtils.h"
#include "support/DemoScripts.h"

namespace {

lua_State* luaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

// Loads lobby_tables.lua next to init.lua and calls the module directly, without screens or faked
// native calls. The module sits in the global LobbyTablesUnderTest, where the code passed to run()
// finds it.
class LobbyTablesScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lobbytablesXXXXXX";
        root_ = mkdtemp(pattern);
        std::filesystem::create_directories(root_ + "/lua");
        copyDemoAssets(root_, {"lua/init.lua", "lua/lobby_tables.lua"});
        // Has to be set before startLua(), which loads init.lua from this root.
        engine::FileUtils::getInstance()->setResourceRoot(root_);
        LuaBridge::initializeLua();
        testing::internal::CaptureStderr();
        LuaBridge::sharedManager()->startLua();
        // The text is dropped; the capture just keeps the start's log out of the test output.
        testing::internal::GetCapturedStderr();
        // The assignment leaves result__ at nil, which run() reports as "ok"; a module that fails
        // to load gives the error text here.
        ASSERT_EQ(run("LobbyTablesUnderTest = require('lua.lobby_tables')"), "ok");
    }

    void TearDown() override {
        run("LobbyTablesUnderTest = nil");
        unloadDemoScripts();
        engine::FileUtils::getInstance()->setResourceRoot("");
        std::filesystem::remove_all(root_);
        engine::AutoreleasePool::shared().drain();
    }

    // Runs code that leaves its answer in result__; "ok" without one, or the script error.
    static std::string run(const std::string& code) {
        engine::LuaStackGuard guard(luaState());
        // result__ is cleared first, so an answer from an earlier call cannot be taken for this
        // one. pcall turns an error raised by the code into text, whereas a syntax error keeps the
        // whole chunk from running and shows as a non-zero result below.
        const std::string wrapped = "result__ = nil local ok, err = pcall(function() " + code +
                                    " end) if not ok then result__ = 'error: ' .. tostring(err) end";
        if (engine::LuaEngine::defaultEngine()->executeString(wrapped.c_str()) != 0) return "does not compile";
        lua_getglobal(luaState(), "result__");
        // Numbers are converted to text, but nil, booleans and tables give null and so read as
        // "ok". Code that wants such a value checked has to turn it into a string itself.
        const char* text = lua_tostring(luaState(), -1);
        return text ? text : "ok";
    }

    // What the player reads for an answer that is refused, or "tables" when it is shown.
    static std::string failureOf(const std::string& answer) {
        // parse answers the tables, or nothing and a message. The long bracket needs no escaping,
        // as long as the answer does not contain its closing sequence.
        return run("local tables, failure = LobbyTablesUnderTest.parse([==[" + answer +
                   "]==]) result__ = tables and 'tables' or failure");
    }

    std::string root_;
};

// The second table has blinds large enough to show where amounts are shortened: 1000 stays as it
// is and 20000 becomes 20K.
const char* const kTwoTables =
    R"({"result":"success","tables":[)"
    R"({"table_id":13,"name":"Table 13","small":5,"big":10,"seated":3,"max_players":9},)"
    R"({"table_id":10,"name":"Table 10","small":1000,"big":20000,"seated":0,"max_players":9}]})";

TEST_F(LobbyTablesScriptTest, AWellFormedAnswerBecomesTheTablesTheLobbyShows) {
    EXPECT_EQ(run("local t = LobbyTablesUnderTest.parse([==[" + std::string(kTwoTables) +
                  "]==]) "
                  "result__ = #t .. ' ' .. t[1].id .. ' ' .. t[1].name .. ' ' .. t[1].stakes .. ' ' .. "
                  "t[1].seated .. '/' .. t[1].seats .. ' ' .. t[2].stakes"),
              "2 13 Table 13 5/10 3/9 1000/20K");
    EXPECT_EQ(run("local t = LobbyTablesUnderTest.parse([==[" + std::string(kTwoTables) +
                  "]==]) "
                  "result__ = table.concat(LobbyTablesUnderTest.stakesOf(t), ',')"),
              "5/10,1000/20K");
    // An empty list is a valid answer, unlike a missing one, which is refused in the next case.
    EXPECT_EQ(failureOf(R"({"result":"success","tables":[]})"), "tables") << "no open table is no failure";
}

TEST_F(LobbyTablesScriptTest, EveryWrongAnswerIsRefusedWithWhatIsWrong) {
    // Valid on its own. It is used twice in one answer below, where the repeated id makes the
    // second table the wrong one.
    const std::string good = R"("table_id":1,"name":"Table 1","small":1,"big":2,"seated":0,"max_players":9)";
    const auto answerWith = [](const std::string& table) {
        return R"({"result":"success","tables":[{)" + table + "}]}";
    };
    struct Case {
        std::string answer;
        std::string failure;
    };
    // Most entries break one field of an otherwise valid table, often just past a limit:
    // 2147483648 is one more than a signed 32-bit integer holds, the name has 41 characters, and
    // 10 players sit at a table for 9. An answer without a result field, such as [1,2], shows up
    // as nil in the message.
    const std::vector<Case> cases = {
        {"not json", "The lobby sent an answer that is not JSON."},
        {"[1,2]", "The lobby is not available (nil)."},
        {R"({"err_code":0,"result":"err","status_code":401})", "The lobby is not available (HTTP 401)."},
        {R"({"err_code":7,"result":"err","status_code":0})", "The lobby is not available (no connection)."},
        {R"({"result":"err","error":"invalid_token"})", "The lobby is not available (invalid_token)."},
        {R"({"result":"success"})", "The lobby sent no list of tables."},
        {R"({"result":"success","tables":{"a":1}})", "The lobby sent no list of tables."},
        {R"({"result":"success","tables":[7]})", "(table 1: not an object)"},
        {answerWith(R"("table_id":"1","name":"x","small":1,"big":2,"seated":0,"max_players":9)"),
         "(table 1: table_id)"},
        {answerWith(R"("table_id":0,"name":"x","small":1,"big":2,"seated":0,"max_players":9)"), "(table 1: table_id)"},
        {answerWith(R"("table_id":1.5,"name":"x","small":1,"big":2,"seated":0,"max_players":9)"),
         "(table 1: table_id)"},
        {answerWith(R"("table_id":2147483648,"name":"x","small":1,"big":2,"seated":0,"max_players":9)"),
         "(table 1: table_id)"},
        {answerWith(R"("table_id":1,"name":"","small":1,"big":2,"seated":0,"max_players":9)"), "(table 1: name)"},
        {answerWith(R"("table_id":1,"name":7,"small":1,"big":2,"seated":0,"max_players":9)"), "(table 1: name)"},
        {answerWith(R"("table_id":1,"name":")" + std::string(41, 'n') +
                    R"(","small":1,"big":2,"seated":0,"max_players":9)"),
         "(table 1: name)"},
        {answerWith(R"("table_id":1,"name":"x","small":0,"big":2,"seated":0,"max_players":9)"), "(table 1: small)"},
        {answerWith(R"("table_id":1,"name":"x","small":4,"big":2,"seated":0,"max_players":9)"), "(table 1: big)"},
        {answerWith(R"("table_id":1,"name":"x","small":1,"big":null,"seated":0,"max_players":9)"), "(table 1: big)"},
        {answerWith(R"("table_id":1,"name":"x","small":1,"big":2,"seated":0,"max_players":11)"),
         "(table 1: max_players)"},
        {answerWith(R"("table_id":1,"name":"x","small":1,"big":2,"seated":10,"max_players":9)"), "(table 1: seated)"},
        {answerWith(R"("table_id":1,"name":"x","small":1,"big":2,"seated":-1,"max_players":9)"), "(table 1: seated)"},
        {R"({"result":"success","tables":[{)" + good + "},{" + good + "}]}", "(table 2: table_id)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string failure = failureOf(c.answer);
        // Looks for a part of the message, since the table failures are listed only by their
        // ending. An answer wrongly accepted reads "tables", which contains none of the expected
        // texts.
        EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
    }
    std::string many = R"({"result":"success","tables":[)";
    // The ids run from 1 to 501 without a repeat and each table is well formed, so the number of
    // tables is the only reason left to refuse the answer.
    for (int i = 1; i <= 501; ++i) {
        many += (i > 1 ? ",{" : "{") + std::string(R"("table_id":)") + std::to_string(i) +
                R"(,"name":"x","small":1,"big":2,"seated":0,"max_players":9})";
    }
    EXPECT_EQ(failureOf(many + "]}"), "The lobby sent no list of tables.") << "more tables than a lobby shows";
}

TEST_F(LobbyTablesScriptTest, AskingBeforeASignInSaysSoWithoutARequest) {
    // SetUp sends no sign-in. run() reads result__ as soon as the code returns, so the message has
    // to come from within fetch() and not from a later answer.
    EXPECT_EQ(run("LobbyTablesUnderTest.fetch(function() result__ = 'tables' end, "
                  "function(message) result__ = message end)"),
              "Sign in to see the tables.");
}

}  // namespace
