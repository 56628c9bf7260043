// ./run as a person starts it, from a directory of their own: a fatal error of the host's JVM
// (a SIGSEGV, as a crash in the core raises one) leaves its report in the data directory's
// logs, and nothing in the directory ./run was started from.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "servers/LocalServerHarness.h"

extern char** environ;

namespace {

constexpr auto kStartLimit = std::chrono::seconds(240);  // ./run configures and builds first
constexpr auto kCrashLimit = std::chrono::seconds(60);

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The java process that ./run started, found among the processes whose parent it is.
pid_t javaChildOf(pid_t parent) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::istringstream stat(readFile(entry.path() / "stat"));
        std::string pid, command, state;
        pid_t ppid = 0;
        stat >> pid >> command >> state >> ppid;
        if (ppid == parent && command == "(java)") return static_cast<pid_t>(std::stoi(pid));
    }
    return -1;
}

// Runs ./run in its own process group from `startDir`, its output in `outputFile`.
pid_t startRun(const std::vector<std::string>& options, const std::string& startDir, const std::string& outputFile) {
    std::vector<std::string> args = {"/bin/bash", TAMARACK_SOURCE_DIR "/run"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, startDir.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), ::environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// True once `pid` has exited (and was reaped) within the limit.
bool exitsWithin(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::vector<std::string> crashReportsIn(const std::string& dir) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename();
        if (name.rfind("hs_err_pid", 0) == 0) found.push_back(name);
    }
    return found;
}

TEST(RunCommandE2eTest, AJvmCrashReportLandsInTheDataDirectorysLogs) {
    const std::string dir = localserver::testing::tempDir();
    const std::string startDir = dir + "/started-here";
    const std::string dataDir = dir + "/data";
    const std::string output = dir + "/run.log";
    std::filesystem::create_directories(startDir);
    // No servers: nothing is asked of the web service before the crash, and its address is a
    // closed loopback port.
    const pid_t run = startRun({"--headless", "--data-dir", dataDir, "--web-service", "http://127.0.0.1:9", "--frames",
                                "100000000"},
                               startDir, output);
    ASSERT_GT(run, 0);

    pid_t java = -1;
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < deadline && java < 0) {
        if (readFile(output).find("lua/init.lua has run") != std::string::npos) java = javaChildOf(run);
        int status = 0;
        if (java < 0 && ::waitpid(run, &status, WNOHANG) == run) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (java > 0) ::kill(java, SIGSEGV);
    const bool ended = java > 0 && exitsWithin(run, kCrashLimit);
    if (!ended) {
        ::kill(-run, SIGKILL);
        ::waitpid(run, nullptr, 0);
    }
    ASSERT_GT(java, 0) << "the host did not come up:\n" << readFile(output);
    ASSERT_TRUE(ended) << readFile(output);

    EXPECT_EQ(crashReportsIn(dataDir + "/logs"), std::vector<std::string>{"hs_err_pid" + std::to_string(java) + ".log"})
        << readFile(output);
    EXPECT_TRUE(crashReportsIn(startDir).empty()) << "a report in the directory ./run was started from";
}

}  // namespace
