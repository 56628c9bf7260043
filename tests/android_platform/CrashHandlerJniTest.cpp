// The crash handlers with the real Java side, in a child process that starts its own VM: the
// crash line reaches the Java logger, the Java side records the crash, and the handler that
// was there before is called.
#include "android_platform/CrashHandler.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "jvm/EmbeddedJvm.h"

namespace {

constexpr int kChainedExit = 42;
constexpr int kNoVmExit = 3;

// What the crash record holds by the time the saved handler runs, written for the parent.
void previousHandlerReportsTheCrashRecord(int) {
    const std::string record = "record<" + androidGetCrashInformationAndClear() + ">\n";
    ssize_t ignored = ::write(STDOUT_FILENO, record.data(), record.size());
    (void)ignored;
    ::_exit(kChainedExit);
}

TEST(CrashHandlerJniTest, ACrashIsLoggedThroughJavaRecordedByJavaAndChained) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        if (!EmbeddedJvm::start(EmbeddedJvm::Flavor::Full)) ::_exit(kNoVmExit);
        struct sigaction previous {};
        sigemptyset(&previous.sa_mask);
        previous.sa_handler = previousHandlerReportsTheCrashRecord;
        ::sigaction(SIGABRT, &previous, nullptr);
        installCrashHandlers();
        ::raise(SIGABRT);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    ASSERT_TRUE(WIFEXITED(status)) << output;
    ASSERT_EQ(WEXITSTATUS(status), kChainedExit) << output;
    const std::string crashLine = "void android_sigaction(int, siginfo_t*, void*) signal=6 pid=" + std::to_string(child) +
                                  " tid=" + std::to_string(child);
    EXPECT_NE(output.find(crashLine), std::string::npos) << output;
    const auto record = output.find("record<");
    ASSERT_NE(record, std::string::npos) << output;
    EXPECT_NE(output.find("crash at ", record), std::string::npos) << "the Java side recorded nothing: " << output;
    EXPECT_NE(output.find(crashLine, record), std::string::npos) << "the record holds the last log lines: " << output;
    // The JVM keeps its own handlers (it takes SIGSEGV in normal running); ours are chained behind.
    EXPECT_EQ(output.find("handler modified"), std::string::npos) << output;
}

}  // namespace
