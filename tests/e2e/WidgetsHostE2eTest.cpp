// The desktop host as a player meets it, against the local servers: scripted touches and keys
// open the table's chat field, type a line and send it with return, and the welcome banner of
// the sign-in is on the last frame.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Image.h"
#include "servers/LocalServerHarness.h"

namespace {

using localserver::testing::ServerProcess;

constexpr int kFrames = 270;
constexpr int kHostSeconds = 90;
// The table screen's chat button, in frame pixels (origin top left) of the default 1136 x 640.
constexpr int kChatButtonX = 1000;
constexpr int kChatButtonY = 590;
constexpr int kBannerHeight = 76;

struct HostRun {
    int status = -1;
    std::string output;
};

// Runs the host to its frame limit as ./run does, its output kept in a file.
HostRun runHost(const std::vector<std::string>& hostArgs, const std::string& dir) {
    std::vector<std::string> args = {TAMARACK_JAVA, "-cp", TAMARACK_JAR, "com.moorfield.tamarack.DesktopHost",
                                     "--library", TAMARACK_LIB_DIR "/libtamarack.so", "--assets",
                                     TAMARACK_SOURCE_DIR "/assets"};
    args.insert(args.end(), hostArgs.begin(), hostArgs.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = ::environ; *entry; ++entry) {
        if (std::string(*entry).rfind("LD_PRELOAD=", 0) != 0) environment.emplace_back(*entry);
    }
    environment.emplace_back("LD_PRELOAD=" TAMARACK_JSIG);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string outputFile = dir + "/host.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    HostRun run;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHostSeconds);
        pid_t ended = 0;
        while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (ended == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        run.status = ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.output = localserver::testing::readText(outputFile);
    return run;
}

bool isWhite(std::uint32_t rgba) {
    const auto channel = [&](int shift) { return (rgba >> shift) & 0xffu; };
    return channel(24) >= 245 && channel(16) >= 245 && channel(8) >= 245;
}

int brightness(std::uint32_t rgba) {
    return static_cast<int>(((rgba >> 24) & 0xffu) + ((rgba >> 16) & 0xffu) + ((rgba >> 8) & 0xffu));
}

TEST(WidgetsHostE2eTest, AChatLineTypedIntoTheFieldReachesTheTableAndTheWelcomeBannerIsShown) {
    ServerProcess servers({"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2"});
    ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
    const std::string dir = localserver::testing::tempDir();
    const std::string events = dir + "/events.txt";
    const std::string tap = std::to_string(kChatButtonX) + " " + std::to_string(kChatButtonY);
    std::ofstream(events) << "# open the chat, type with one correction, send\n"
                          << "180 touch_began 1 " << tap << "\n180 touch_ended 1 " << tap << "\n"
                          << "190 text good gamx\n192 backspace\n194 text e, all!\n200 return\n"
                          << "# the keyboard is closed again: this goes nowhere\n210 text lost\n";
    const std::string screenshot = dir + "/last-frame.png";
    const HostRun run = runHost({"--data-dir", dir + "/data", "--web-service",
                                 "http://127.0.0.1:" + std::to_string(servers.httpPort()), "--frames",
                                 std::to_string(kFrames), "--events", events, "--screenshot", screenshot},
                                dir);
    ASSERT_EQ(run.status, 0) << run.output;

    const auto logged = [&](const std::string& line) { return run.output.find(line) != std::string::npos; };
    EXPECT_TRUE(logged("DesktopKeyboard: shown")) << run.output;
    EXPECT_TRUE(logged("table_chat: sending chat line: good game, all!")) << run.output;
    EXPECT_TRUE(logged("DesktopKeyboard: hidden"));
    EXPECT_TRUE(logged("DesktopKeyboard: no keyboard is shown; text dropped"));
    // The game server sends the line back to the table as the player's chat.
    EXPECT_TRUE(logged("table_chat: chat from Guest ")) << run.output;
    EXPECT_TRUE(logged(": good game, all!\n")) << run.output;
    EXPECT_FALSE(logged("lost")) << "typed while no field had the keyboard";

    // The banner: a dark bar along the top edge with white text on it.
    engine::Image frame;
    ASSERT_TRUE(frame.initWithFile(screenshot)) << run.output;
    ASSERT_EQ(frame.getWidth(), 1136);
    int whiteInBanner = 0;
    for (int y = 0; y < kBannerHeight; ++y) {
        for (int x = 40; x < 300; ++x) whiteInBanner += isWhite(frame.pixelAt(x, y)) ? 1 : 0;
    }
    EXPECT_GT(whiteInBanner, 200) << "the banner's title and message";
    EXPECT_LT(brightness(frame.pixelAt(1100, 10)), brightness(frame.pixelAt(1100, kBannerHeight + 20)) / 2)
        << "the translucent bar darkens what is below it";
}

}  // namespace
