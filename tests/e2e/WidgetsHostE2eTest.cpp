// The desktop host as a player meets it, against the local servers: scripted touches and keys
// open the table's chat field, type a line and send it with return, and the welcome banner of
// the sign-in is on the last frame.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "engine/render/Image.h"
#include "servers/LocalServerHarness.h"
#include "support/DesktopHostProcess.h"

namespace {

using hosttest::HostRun;
using hosttest::runDesktopHost;
using localserver::testing::ServerProcess;

constexpr int kFrames = 270;
constexpr int kHostSeconds = 90;
// The table screen's chat button, in frame pixels (origin top left) of the default 1136 x 640.
constexpr int kChatButtonX = 1050;
constexpr int kChatButtonY = 590;
constexpr int kBannerHeight = 76;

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
    const HostRun run = runDesktopHost({},
                                       {"--data-dir", dir + "/data", "--web-service",
                                        "http://127.0.0.1:" + std::to_string(servers.httpPort()), "--frames",
                                        std::to_string(kFrames), "--events", events, "--screenshot", screenshot},
                                       dir + "/host.log", std::chrono::seconds(kHostSeconds));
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
