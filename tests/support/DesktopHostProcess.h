#pragma once

// Starts the desktop host as ./run does (its JVM with signal chaining, the built library and the
// demo assets) and waits for it to exit by itself. Used by the tests that drive the host as a
// player would.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace hosttest {

struct HostRun {
    int status = -1;     // the exit code; -1 when it could not start, was killed or ran out of time
    std::string output;  // standard output and error together
};

// The host's surroundings beyond its arguments: the assets it runs (the demo's unless given)
// and variables for its environment ("NAME=value", each replacing one of the test's own).
struct HostSetting {
    std::string assets = TAMARACK_SOURCE_DIR "/assets";
    std::vector<std::string> environment;
    // Off screen whatever display the machine has, unless the arguments ask for the window;
    // false leaves the choice to the host, as a person's run does.
    bool headless = true;
};

// Starts the host with jvmOptions before the class path and hostArgs after the host's own
// --library and --assets; standard output and error go to outputFile, standard input comes
// from inputFd (/dev/null when it is -1). The process id, or -1 when it could not start.
inline pid_t spawnDesktopHost(const std::vector<std::string>& jvmOptions, const std::vector<std::string>& hostArgs,
                              const std::string& outputFile, const HostSetting& setting, int inputFd = -1) {
    // A fatal error report of the host's JVM goes to the build tree's test logs, as ./run puts
    // it into the data directory's, never into the directory the test was started from.
    std::error_code ignored;
    std::filesystem::create_directories(TAMARACK_BINARY_DIR "/tests/logs", ignored);
    std::vector<std::string> args = {TAMARACK_JAVA,
                                     "-XX:ErrorFile=" TAMARACK_BINARY_DIR "/tests/logs/hs_err_pid%p.log"};
    args.insert(args.end(), jvmOptions.begin(), jvmOptions.end());
    args.insert(args.end(), {"-cp", TAMARACK_JAR, "com.moorfield.tamarack.DesktopHost", "--library",
                             TAMARACK_LIB_DIR "/libtamarack.so", "--assets", setting.assets});
    const bool wantsWindow = std::find(hostArgs.begin(), hostArgs.end(), "--window") != hostArgs.end();
    if (setting.headless && !wantsWindow) args.emplace_back("--headless");
    args.insert(args.end(), hostArgs.begin(), hostArgs.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> given = setting.environment;
    given.emplace_back("LD_PRELOAD=" TAMARACK_JSIG);
    const auto replaced = [&given](const std::string& entry) {
        for (const std::string& mine : given) {
            if (entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0) return true;
        }
        return false;
    };
    std::vector<std::string> environment;
    for (char** entry = ::environ; *entry; ++entry) {
        if (!replaced(*entry)) environment.emplace_back(*entry);
    }
    environment.insert(environment.end(), given.begin(), given.end());
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits up to `limit` for the host to exit by itself (killed after that); its exit code, or
// -1 when it was killed or ended by a signal.
inline int waitForDesktopHost(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    return ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// jvmOptions go before the class path, hostArgs after the host's own --library and --assets.
// The output is kept in outputFile as well.
inline HostRun runDesktopHost(const std::vector<std::string>& jvmOptions, const std::vector<std::string>& hostArgs,
                              const std::string& outputFile, std::chrono::seconds limit,
                              const HostSetting& setting = HostSetting()) {
    HostRun run;
    const pid_t pid = spawnDesktopHost(jvmOptions, hostArgs, outputFile, setting);
    if (pid > 0) run.status = waitForDesktopHost(pid, std::chrono::steady_clock::now() + limit);
    run.output = readWholeFile(outputFile);
    return run;
}

}  // namespace hosttest
