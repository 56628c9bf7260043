// The host's script console over standard input, as a script author uses it against the
// running demo and the local servers: expressions answer with their values, statements and
// multi-line chunks run, errors are shown, and :p, :r and :q still reach the host.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "servers/LocalServerHarness.h"
#include "support/DesktopHostProcess.h"

namespace {

using localserver::testing::ServerProcess;
using Clock = std::chrono::steady_clock;

// Drives a host process through a pipe on its standard input and checks what it prints by reading
// its output file. A test types a line, then polls the file until a pattern turns up, so the two
// sides need no other signal. Each search covers the whole file from its start, so an expected
// text has to be one that no earlier step printed. The refusal test types nothing: it runs the
// host to its end and checks status and message.
constexpr auto kHostLimit = std::chrono::seconds(90);

// A host started with --console whose standard input the test writes.
class ConsoleHost {
public:
    ConsoleHost(const std::string& dir, int httpPort) : outputFile_(dir + "/host.log") {
        // When pipe fails, pid_ and input_ keep their -1, so started() answers false and the
        // destructor has nothing to close or wait for.
        int fds[2] = {-1, -1};
        if (::pipe(fds) != 0) return;
        pid_ = hosttest::spawnDesktopHost({},
                                          {"--console", "--data-dir", dir + "/data", "--web-service",
                                           "http://127.0.0.1:" + std::to_string(httpPort)},
                                          outputFile_, hosttest::HostSetting(), fds[0]);
        ::close(fds[0]);
        // The parent keeps only the write end; the host's input stays open until the destructor
        // closes it.
        input_ = fds[1];
    }
    // Closes the input first, then waits with a deadline that is already reached, so a host still
    // running gets no further time. After exitCode() pid_ is -1 and the wait is skipped.
    ~ConsoleHost() {
        if (input_ >= 0) ::close(input_);
        if (pid_ > 0) hosttest::waitForDesktopHost(pid_, Clock::now());
    }

    bool started() const { return pid_ > 0 && input_ >= 0; }

    // The newline completes the line for the console. ASSERT_EQ needs a void function, and on
    // failure it leaves only type(), not the calling test.
    void type(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // The output once `pattern` matches it, or empty after the limit.
    std::string waitFor(const std::string& pattern, std::chrono::seconds limit = std::chrono::seconds(30)) {
        const std::regex expected(pattern);
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            const std::string output = this->output();
            if (std::regex_search(output, expected)) return output;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::string();
    }

    std::string output() const { return hosttest::readWholeFile(outputFile_); }

    int exitCode() {
        const int code = hosttest::waitForDesktopHost(pid_, Clock::now() + kHostLimit);
        // The wait for this process is done, so the destructor must not wait for the same pid
        // again.
        pid_ = -1;
        return code;
    }

private:
    std::string outputFile_;
    pid_t pid_ = -1;
    int input_ = -1;
};

TEST(ScriptConsoleE2eTest, LinesTypedOnStandardInputRunAsLuaInTheRunningGame) {
    ServerProcess servers({"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2"});
    ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
    ConsoleHost host(localserver::testing::tempDir(), servers.httpPort());
    ASSERT_TRUE(host.started());
    ASSERT_FALSE(host.waitFor("lua/init.lua has run").empty()) << host.output();

    host.type("return 1 + 2");
    // The newlines on both sides tie the match to a whole line: "= 3" alone would also be found in
    // "= 30".
    EXPECT_FALSE(host.waitFor("\n= 3\n").empty()) << host.output();
    host.type("Director:getInstance():getTotalFrames()");
    EXPECT_FALSE(host.waitFor("\n= [1-9][0-9]*\n").empty()) << host.output();

    // A chunk over three lines waits for its end, then runs; its global is there afterwards.
    host.type("function consoleTwice(n)");
    host.type("  return n * 2");
    host.type("end");
    // 21 * 2 gives 42 and App is a table; the two values are expected on one line with a tab
    // between them.
    host.type("consoleTwice(21), type(App)");
    EXPECT_FALSE(host.waitFor("\n= 42\ttable\n").empty()) << host.output();

    host.type("error('from the console')");
    EXPECT_FALSE(host.waitFor("\nerror: console:1: from the console\n").empty()) << host.output();
    host.type(":x");
    EXPECT_FALSE(host.waitFor("error: unknown command :x").empty()) << host.output();

    // The host's own keys, as commands.
    host.type(":p");
    EXPECT_FALSE(host.waitFor("DesktopHost pauses at frame").empty()) << host.output();
    host.type(":r");
    EXPECT_FALSE(host.waitFor("DesktopHost resumes at frame").empty()) << host.output();
    host.type(":q");
    EXPECT_EQ(host.exitCode(), 0) << host.output();
    EXPECT_EQ(host.output().find("[LUA ERROR]"), std::string::npos) << "console errors are the console's";
}

TEST(ScriptConsoleE2eTest, TheConsoleIsRefusedForAReplayAndARecording) {
    const std::string dir = localserver::testing::tempDir();
    struct Case {
        std::string option;
        std::string message;
    };
    // The test never creates session.rec, so the replay case expects the refusal itself and not a
    // complaint about a missing file.
    for (const Case& c : {Case{"--replay", "--console is unavailable during a replay"},
                          Case{"--record", "--record and --console cannot be combined"}}) {
        const hosttest::HostRun run = hosttest::runDesktopHost({},
                                                               {"--console", c.option, dir + "/session.rec",
                                                                "--data-dir", dir + "/data"},
                                                               dir + "/host.log", std::chrono::seconds(60));
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

}  // namespace
