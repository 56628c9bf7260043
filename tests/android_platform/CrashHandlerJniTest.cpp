// The crash handlers with the real Java side, in a child process that starts its own VM: the
// crash line reaches the Java logger, the Java side records the crash, and the handler that
// was there before is called.
#include "android_platform/CrashHandler.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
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

// Runs `body` in a child with its own VM; returns what the child wrote and its wait status.
template <typename Body>
std::string runInChildWithVm(Body body, int& status) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        if (!EmbeddedJvm::start(EmbeddedJvm::Flavor::Full)) ::_exit(kNoVmExit);
        body();
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    ::waitpid(child, &status, 0);
    return output;
}

// Writes to a loopback connection whose peer has reset it, until the write fails.
void writeToAResetConnection() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int peer = ::accept(listener, nullptr, nullptr);
    const linger reset{1, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(peer);
    // The first write after the reset may fail with ECONNRESET; the broken pipe comes next.
    const char frame[64] = {};
    for (int i = 0; i < 100; ++i) {
        if (::write(client, frame, sizeof frame) < 0 && errno == EPIPE) break;
        ::usleep(1000);
    }
    ::close(client);
    ::close(listener);
}

TEST(CrashHandlerJniTest, APeerThatResetsTheConnectionLeavesNoCrashRecord) {
    int status = 0;
    const std::string output = runInChildWithVm(
        [] {
            installCrashHandlers();
            writeToAResetConnection();
            const std::string record = "record<" + androidGetCrashInformationAndClear() + ">\n";
            ssize_t ignored = ::write(STDOUT_FILENO, record.data(), record.size());
            (void)ignored;
        },
        status);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    ASSERT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("record<>"), std::string::npos) << output;
    EXPECT_EQ(output.find("android_sigaction"), std::string::npos) << output;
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
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    ASSERT_TRUE(WIFEXITED(status)) << output;
    ASSERT_EQ(WEXITSTATUS(status), kChainedExit) << output;
    const std::string crashLine = "void android_sigaction(int, siginfo_t*, void*) signal=6 pid=" +
                                  std::to_string(child) + " tid=" + std::to_string(child);
    EXPECT_NE(output.find(crashLine), std::string::npos) << output;
    const auto record = output.find("record<");
    ASSERT_NE(record, std::string::npos) << output;
    EXPECT_NE(output.find("crash at ", record), std::string::npos) << "the Java side recorded nothing: " << output;
    EXPECT_NE(output.find(crashLine, record), std::string::npos) << "the record holds the last log lines: " << output;
    // The JVM keeps its own handlers (it takes SIGSEGV in normal running); ours are chained behind.
    EXPECT_EQ(output.find("handler modified"), std::string::npos) << output;
}

}  // namespace
