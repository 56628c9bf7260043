/*
 * Checks the crash handlers in forked children, because a fatal signal would otherwise end the
 * test process. runChild puts an earlier disposition in place, runs a body that installs the crash
 * handlers and raises the signal, and returns the child's output, wait status and pid. The earlier
 * handlers announce themselves through the pipe and end the child with a special exit code. The
 * tests then read the status to see how the child ended, and the output to see what was logged and
 * in which order.
 */
#include "android_platform/CrashHandler.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

namespace {

// Both codes differ from 0, which is what a child returns when its body runs to the end.
constexpr int kChainedExit = 42;
constexpr int kChainedWithDefaultRestored = 43;

// Write end of the child's pipe. It is global because a signal handler cannot be passed extra
// arguments; it is set after the fork, so the parent's copy stays -1.
int gPipe = -1;

// Uses write, which may be called inside a signal handler, unlike the stdio functions.
void say(const char* text) {
    ssize_t ignored = ::write(gPipe, text, std::strlen(text));
    (void)ignored;
}

// The handler that was there before the crash handlers; it ends the child with a code that
// tells whether the one-shot flag had restored the default disposition.
void exitWithDisposition(int signal) {
    // With null as the new action, sigaction only reads the current disposition. The child then
    // leaves through _exit, which skips the exit handlers and stream buffers copied from the
    // parent.
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    ::_exit(current.sa_handler == SIG_DFL ? kChainedWithDefaultRestored : kChainedExit);
}

void previousPlainHandler(int signal) {
    say("previous plain handler\n");
    exitWithDisposition(signal);
}

void previousInfoHandler(int signal, siginfo_t* info, void*) {
    // The longer text needs a non-null info whose signal number matches, so it proves that the
    // real signal information was passed along.
    say(info && info->si_signo == signal ? "previous info handler with info\n" : "previous info handler\n");
    exitWithDisposition(signal);
}

enum class Previous { Plain, WithInfo, Default, Ignore };

// The pid is kept because the expected crash line contains it.
struct ChildResult {
    int status;
    std::string output;
    pid_t pid;
};

// Runs `body` in a child whose standard error (where the log falls back without a Java side)
// goes to a pipe, with `previous` installed for `signal` before the crash handlers.
template <typename Body>
ChildResult runChild(int signal, Previous previous, Body body) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        gPipe = fds[1];
        ::dup2(fds[1], STDERR_FILENO);
        // Zero-initialised, so sa_flags is 0 and the one-argument handler form applies unless a
        // case below sets SA_SIGINFO.
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        switch (previous) {
            case Previous::Plain: action.sa_handler = previousPlainHandler; break;
            case Previous::WithInfo:
                action.sa_sigaction = previousInfoHandler;
                action.sa_flags = SA_SIGINFO;
                break;
            case Previous::Default: action.sa_handler = SIG_DFL; break;
            case Previous::Ignore: action.sa_handler = SIG_IGN; break;
        }
        ::sigaction(signal, &action, nullptr);
        // The body comes after sigaction because installCrashHandlers can only chain to a
        // disposition that is already in place.
        body();
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent has closed its own write end, so read reports the end of the pipe once the child
    // is gone. Reading before waitpid also keeps a child with a lot of output from blocking on a
    // full pipe.
    std::string output;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return ChildResult{status, output, child};
}

// The source line number is left open so that edits to the handler's file do not break the match.
// The pid and tid are the same number because a forked child starts with a single thread, whose id
// is the process id.
std::regex crashLine(int signal, pid_t pid) {
    const std::string id = std::to_string(pid);
    return std::regex(
        "W/tamarack: CrashHandler\\.cpp:[0-9]+: void android_sigaction\\(int, siginfo_t\\*, void\\*\\) "
        "signal=" +
        std::to_string(signal) + " pid=" + id + " tid=" + id + "\n");
}

TEST(CrashHandlerTest, EachFatalSignalIsLoggedAndChainedToTheSavedHandler) {
    for (int signal : {SIGILL, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSTKFLT}) {
        const ChildResult result = runChild(signal, Previous::Plain, [signal] {
            installCrashHandlers();
            ::raise(signal);
        });
        ASSERT_TRUE(WIFEXITED(result.status)) << signal << ": " << result.output;
        // Code 43 means that the default disposition was already back when the earlier handler
        // ran, so the same signal raised again would end the process and not re-enter the crash
        // handler.
        EXPECT_EQ(WEXITSTATUS(result.status), kChainedWithDefaultRestored) << signal;
        std::smatch match;
        EXPECT_TRUE(std::regex_search(result.output, match, crashLine(signal, result.pid))) << result.output;
        // Position 0 means that the crash line is the very first output, ahead of the text from
        // the earlier handler.
        EXPECT_EQ(match.position(0), 0) << "logged before the previous handler ran: " << result.output;
        EXPECT_NE(result.output.find("previous plain handler"), std::string::npos) << result.output;
    }
}

TEST(CrashHandlerTest, AHandlerThatWantsSignalInformationGetsIt) {
    const ChildResult result = runChild(SIGSEGV, Previous::WithInfo, [] {
        installCrashHandlers();
        ::raise(SIGSEGV);
    });
    ASSERT_TRUE(WIFEXITED(result.status)) << result.output;
    EXPECT_NE(result.output.find("previous info handler with info"), std::string::npos) << result.output;
}

TEST(CrashHandlerTest, WithTheDefaultDispositionBeforeTheProcessStillDiesOfTheSignal) {
    const ChildResult result = runChild(SIGABRT, Previous::Default, [] {
        installCrashHandlers();
        ::raise(SIGABRT);
        // Reached only if raise returns, so its absence from the output shows that the signal
        // ended the child.
        say("survived\n");
    });
    // The child must be reported as killed by the signal; an exit with some code would hide the
    // cause from its parent.
    ASSERT_TRUE(WIFSIGNALED(result.status)) << result.output;
    EXPECT_EQ(WTERMSIG(result.status), SIGABRT);
    EXPECT_TRUE(std::regex_search(result.output, crashLine(SIGABRT, result.pid))) << result.output;
    EXPECT_EQ(result.output.find("survived"), std::string::npos);
}

TEST(CrashHandlerTest, AnIgnoredSignalStaysIgnored) {
    // The signal is raised twice because a one-shot handler could swallow the first and leave the
    // default, which ends the process, for the second.
    const ChildResult result = runChild(SIGPIPE, Previous::Ignore, [] {
        installCrashHandlers();
        ::raise(SIGPIPE);
        ::raise(SIGPIPE);
        say("survived\n");
    });
    ASSERT_TRUE(WIFEXITED(result.status)) << result.output;
    EXPECT_EQ(WEXITSTATUS(result.status), 0);
    EXPECT_NE(result.output.find("survived"), std::string::npos);
}

// A broken pipe is the peer's doing, not a fault of the process: no crash line, no death by
// the signal, and a handler from before still hears of it.
TEST(CrashHandlerTest, ABrokenPipeIsNoCrash) {
    // With the default before, the child outlives both signals and exits with 0. With a plain
    // handler before, the first signal ends it with 42, not 43: for a broken pipe the disposition
    // has not gone back to the default.
    struct Case {
        Previous previous;
        int exitCode;
    };
    for (const Case& c : {Case{Previous::Default, 0}, Case{Previous::Plain, kChainedExit}}) {
        const ChildResult result = runChild(SIGPIPE, c.previous, [] {
            installCrashHandlers();
            ::raise(SIGPIPE);
            ::raise(SIGPIPE);
            say("survived\n");
        });
        ASSERT_TRUE(WIFEXITED(result.status)) << result.output;
        EXPECT_EQ(WEXITSTATUS(result.status), c.exitCode) << result.output;
        EXPECT_FALSE(std::regex_search(result.output, crashLine(SIGPIPE, result.pid))) << result.output;
        // The plain handler exits during the first raise, so "survived" can be expected only in
        // the other case.
        if (c.previous == Previous::Plain) {
            EXPECT_NE(result.output.find("previous plain handler"), std::string::npos) << result.output;
        } else {
            EXPECT_NE(result.output.find("survived"), std::string::npos) << result.output;
        }
    }
}

TEST(CrashHandlerTest, InstallingTwiceStillChainsOnceToTheHandlerFromBefore) {
    const ChildResult result = runChild(SIGFPE, Previous::Plain, [] {
        installCrashHandlers();
        // The second call finds the crash handlers themselves installed. If it saved them as the
        // earlier ones, the chain would lead back to itself and never reach the plain handler.
        installCrashHandlers();
        ::raise(SIGFPE);
    });
    ASSERT_TRUE(WIFEXITED(result.status)) << result.output;
    EXPECT_EQ(WEXITSTATUS(result.status), kChainedWithDefaultRestored);
    std::smatch match;
    // The match holds iterators into the searched string, so that string must outlive it. The
    // suffix is everything after the first crash line, and a second one there would mean double
    // logging.
    const std::string output = result.output;
    EXPECT_TRUE(std::regex_search(output, match, crashLine(SIGFPE, result.pid)));
    const std::string rest = match.suffix();
    EXPECT_FALSE(std::regex_search(rest, crashLine(SIGFPE, result.pid))) << "logged once: " << output;
}

}  // namespace
