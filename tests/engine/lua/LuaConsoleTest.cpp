/*
 * Feeds lines to a Lua console that works on a live Lua stack and compares the text of each answer
 * with what is expected. One stack and one console serve a whole test, so globals and half-typed
 * chunks carry over from line to line. The log sink gathers whatever the engine logs meanwhile,
 * which lets a test show that an error reached the answer and not the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/lua/LuaConsole.h"
#include "engine/lua/LuaStack.h"

namespace {

class LuaConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        engine::setLogSink([this](engine::LogSeverity, const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override { engine::setLogSink(nullptr); }

    // Feeds every line and keeps what each gave, checking the stack after each one.
    std::vector<std::string> feed(const std::vector<std::string>& lines) {
        std::vector<std::string> answers;
        for (const std::string& line : lines) {
            const int height = stack.getTop();
            answers.push_back(console.feedLine(stack, line).text);
            EXPECT_EQ(stack.getTop(), height) << "after " << line;
        }
        return answers;
    }

    engine::LuaStack stack{{}};
    engine::LuaConsole console;
    std::vector<std::string> logged;
};

TEST_F(LuaConsoleTest, AnswersLinesAsLuasOwnInterpreterDoes) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> answers;
    };
    // Lines of a case are joined until they form a whole chunk: "function twice(n)" and its body
    // answer with nothing, "end" runs the definition, and twice(21) then gives "= 42".
    const std::vector<Case> cases = {
        {{"return 1 + 2"}, {"= 3"}},
        {{"1 + 2"}, {"= 3"}},
        {{"x = 5", "x * 2"}, {"", "= 10"}},
        {{"return 1, 'a', nil"}, {"= 1\ta\tnil"}},
        {{"nil"}, {"= nil"}},
        {{"print"}, {"= " + std::string("function: builtin")}},
        {{"local t = setmetatable({}, {__tostring = function() return 'T' end}) return t"}, {"= T"}},
        {{"local t = setmetatable({}, {__tostring = function() error('no') end}) return t"}, {"= (no text)"}},
        {{"function twice(n)", "  return n * 2", "end", "twice(21)"}, {"", "", "", "= 42"}},
        {{"for i = 1,", "2 do end"}, {"", ""}},
        {{"foo bar"}, {"error: console:1: '=' expected near 'bar'"}},
        {{"return }"}, {"error: console:1: unexpected symbol near '}'"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> answers = feed(c.lines);
        // A function's address differs from run to run.
        for (std::string& answer : answers) {
            if (answer.rfind("= function: ", 0) == 0) answer = "= function: builtin";
        }
        EXPECT_EQ(answers, c.answers) << c.lines.front();
        // A chunk left open here would swallow the first line of the next case, since the console
        // is shared.
        EXPECT_FALSE(console.isWaitingForMore());
    }
}

TEST_F(LuaConsoleTest, ARuntimeErrorComesWithItsTracebackAndIsNotLogged) {
    const std::vector<std::string> answers = feed({"error('boom')"});
    EXPECT_EQ(answers[0].rfind("error: console:1: boom\nstack traceback:", 0), 0u) << answers[0];
    EXPECT_TRUE(logged.empty());
}

TEST_F(LuaConsoleTest, AnIncompleteChunkWaitsAndAnErrorLaterDropsIt) {
    EXPECT_TRUE(console.feedLine(stack, "if true then").waitingForMore);
    const engine::LuaConsole::Answer answer = console.feedLine(stack, "x = = 1");
    EXPECT_FALSE(answer.waitingForMore);
    EXPECT_EQ(answer.text.rfind("error: console:2:", 0), 0u) << answer.text;
    EXPECT_EQ(feed({"return 7"}), std::vector<std::string>{"= 7"});
}

}  // namespace
