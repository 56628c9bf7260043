// The desktop host in a real window, played by a person at a real X server (Xvfb): xdotool
// moves the mouse, clicks and types into the window as a person would. Text typed before any
// edit field is open is dropped; a click on "Chat" opens the field, the typed line and the
// return key send it to the table, which sends it back; a drag through the lobby is one touch
// that turns its page without pressing the table it began on; Escape is the back key; and
// closing the window ends the app with status 0. With a display and no option the host opens
// its window, and a social sign-in's dialog is drawn in it over the game, answered there by a
// key or a click, while nothing below it hears a tap.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "servers/LocalServerHarness.h"
#include "support/DesktopHostProcess.h"
#include "support/XvfbDisplay.h"

namespace {

using localserver::testing::ServerProcess;

// Frame pixels of the 1136 x 640 window, origin top-left: the table screen's "Chat" and
// "Lobby" buttons, the lobby's "Table 8" (page 1, row 2, column 4) and "Table 13" (page 2,
// row 1, column 1).
constexpr const char* kChat = "1050 590";
constexpr const char* kLobby = "87 600";
constexpr const char* kTable8 = "1000 340";
constexpr const char* kTable13 = "175 220";
constexpr const char* kMiddle = "568 320";
// The landing's "Play as guest" and "Facebook" buttons, and the first button of a two-button
// dialog drawn in the window ("Sign in" of a social sign-in).
constexpr const char* kGuest = "568 300";
constexpr const char* kFacebook = "298 410";
constexpr const char* kDialogFirst = "448 392";

class WindowHostE2eTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (host_.joinable()) host_.join();
    }

    // Starts the host on the display in the background; it runs until its window is closed.
    void startHost(const hosttest::XvfbDisplay& display, const ServerProcess& servers,
                   const std::vector<std::string>& options) {
        workDir_ = localserver::testing::tempDir();
        outputFile_ = workDir_ + "/host.log";
        hosttest::HostSetting setting;
        setting.environment = {"DISPLAY=" + display.name()};
        setting.headless = false;
        std::vector<std::string> args = {"--data-dir",    workDir_ + "/data",
                                         "--web-service", servers.webServiceUrl(),
                                         "--frames",      "5400"};
        args.insert(args.end(), options.begin(), options.end());
        const std::string cert = servers.certFile();
        host_ = std::thread([this, args, cert, setting] {
            run_ = hosttest::runDesktopHost({"-Dtamarack.truststore=" + cert}, args, outputFile_,
                                            std::chrono::seconds(120), setting);
        });
    }

    std::string output() const { return localserver::testing::readText(outputFile_); }

    // Waits for the host to log the text (after the part already read); false after the timeout.
    bool waitForLog(const std::string& text, int seconds = 30) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            const size_t found = output().find(text, readUpTo_);
            if (found != std::string::npos) {
                readUpTo_ = found + text.size();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    bool findWindow(const hosttest::XvfbDisplay& display) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string found;
        while (std::chrono::steady_clock::now() < deadline) {
            if (display.xdotool("search --name '^tamarack$'", &found) && !found.empty()) {
                window_ = std::stoul(found);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    bool moveTo(const hosttest::XvfbDisplay& display, const std::string& point) {
        return display.xdotool("mousemove --window " + std::to_string(window_) + " " + point);
    }

    bool clickAt(const hosttest::XvfbDisplay& display, const std::string& point) {
        return moveTo(display, point) && display.xdotool("click 1");
    }

    // Press, a drag in small steps over a few frames, release.
    bool swipeLeft(const hosttest::XvfbDisplay& display, const std::string& from, int distance) {
        if (!moveTo(display, from) || !display.xdotool("mousedown 1")) return false;
        for (int moved = 50; moved <= distance; moved += 50) {
            if (!display.xdotool("mousemove_relative -- -50 0")) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return display.xdotool("mouseup 1");
    }

    std::thread host_;
    hosttest::HostRun run_;
    std::string workDir_;
    std::string outputFile_;
    size_t readUpTo_ = 0;
    unsigned long window_ = 0;
};

TEST_F(WindowHostE2eTest, APersonClicksTypesSwipesGoesBackAndClosesTheWindow) {
    hosttest::XvfbDisplay display;
    if (!display.ready()) GTEST_SKIP() << "no X server for the window: " << display.failure();
    ServerProcess servers({"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2"});
    ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
    // The session signs in and sits down by itself (autoplay on), so the test reaches the
    // table whatever the sign-in screen looks like; the window leaves it off by default.
    startHost(display, servers, {"--window", "--debug-key", "autoplay=on"});
    ASSERT_TRUE(findWindow(display)) << output();

    std::string geometry;
    ASSERT_TRUE(display.xdotool("getwindowgeometry " + std::to_string(window_), &geometry));
    EXPECT_NE(geometry.find("Geometry: 1136x640"), std::string::npos) << "the window is the surface: " << geometry;

    ASSERT_TRUE(waitForLog("table_chat: chat button shown", 60)) << output();
    ASSERT_TRUE(moveTo(display, kMiddle));
    ASSERT_TRUE(display.xdotool("type x"));
    EXPECT_TRUE(waitForLog("DesktopKeyboard: no keyboard is shown; text dropped")) << output();

    ASSERT_TRUE(clickAt(display, kChat));
    ASSERT_TRUE(waitForLog("table_chat: chat opened")) << "the click reached the button\n" << output();
    ASSERT_TRUE(waitForLog("DesktopKeyboard: shown")) << output();
    ASSERT_TRUE(display.xdotool("type --delay 20 'good game'"));
    ASSERT_TRUE(display.xdotool("key Return"));
    EXPECT_TRUE(waitForLog("table_chat: sending chat line: good game")) << output();
    EXPECT_TRUE(waitForLog(": good game")) << "the table sent the line back\n" << output();

    ASSERT_TRUE(clickAt(display, kLobby));
    ASSERT_TRUE(waitForLog("lobby: shown with 36 tables on 3 pages")) << output();
    ASSERT_TRUE(swipeLeft(display, kTable8, 500));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_TRUE(clickAt(display, kTable13));
    EXPECT_TRUE(waitForLog("lobby: table 13 chosen")) << output();
    EXPECT_TRUE(waitForLog("session_flow: seat answer: table=13")) << output();

    ASSERT_TRUE(display.xdotool("key Escape"));
    EXPECT_TRUE(waitForLog("DesktopKeyboard: Escape is the back key")) << output();
    EXPECT_TRUE(waitForLog("Lua command received: KEYCODE_BACK_PRESSED")) << output();

    ASSERT_TRUE(display.askToClose(window_));
    host_.join();
    EXPECT_EQ(run_.status, 0) << run_.output;
    const std::string out = output();
    EXPECT_NE(out.find("The window was closed: the app finishes"), std::string::npos) << out;
    EXPECT_EQ(out.find("lobby: table 8 chosen"), std::string::npos) << "the drag pressed the table it began on";
    EXPECT_TRUE(servers.stop()) << servers.log();
}

TEST_F(WindowHostE2eTest, ADialogInTheWindowIsAnsweredByAKeyAndByAClick) {
    hosttest::XvfbDisplay display;
    if (!display.ready()) GTEST_SKIP() << "no X server for the window: " << display.failure();
    ServerProcess servers({"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2"});
    ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
    // No --window: a display that answers is enough, and the player signs in by themselves.
    startHost(display, servers, {});
    ASSERT_TRUE(findWindow(display)) << output();
    ASSERT_TRUE(waitForLog("DesktopHost: the display " + display.name() + " answers: opening a window")) << output();
    ASSERT_TRUE(waitForLog("landing: shown", 60)) << output();

    ASSERT_TRUE(clickAt(display, kFacebook));
    ASSERT_TRUE(waitForLog("Dialog shown in the window: Facebook")) << output();
    ASSERT_TRUE(moveTo(display, kMiddle));
    ASSERT_TRUE(display.xdotool("key Escape"));
    ASSERT_TRUE(waitForLog("[alert] answered with button 2")) << "Escape cancels\n" << output();
    EXPECT_TRUE(waitForLog("Facebook: sign-in cancelled")) << output();

    ASSERT_TRUE(waitForLog("landing: status:")) << output();
    ASSERT_TRUE(clickAt(display, kFacebook));
    ASSERT_TRUE(waitForLog("Dialog shown in the window: Facebook")) << output();
    // Under the dialog, the guest button hears nothing.
    ASSERT_TRUE(clickAt(display, kGuest));
    ASSERT_TRUE(clickAt(display, kDialogFirst));
    ASSERT_TRUE(waitForLog("[alert] answered with button 1")) << output();
    EXPECT_TRUE(waitForLog("Facebook: signed in as")) << output();
    EXPECT_TRUE(waitForLog("landing: hidden", 60)) << "the player is signed in\n" << output();

    ASSERT_TRUE(display.askToClose(window_));
    host_.join();
    EXPECT_EQ(run_.status, 0) << run_.output;
    const std::string out = output();
    EXPECT_EQ(out.find("Play as guest tapped"), std::string::npos) << "a tap under the dialog reached the game\n"
                                                                   << out;
    EXPECT_EQ(out.find("[alert] answered with button", out.find("[alert] answered with button 1") + 1),
              std::string::npos)
        << "each dialog answered once\n"
        << out;
    EXPECT_TRUE(servers.stop()) << servers.log();
}

// No X server is needed here: without a display the host runs headless by itself, and says why.
TEST(WindowModeE2eTest, WithoutADisplayThatAnswersTheHostRunsHeadlessAndSaysWhy) {
    const struct {
        const char* display;
        const char* line;
    } cases[] = {
        {"DISPLAY=", "DesktopHost: no display: running headless"},
        {"DISPLAY=:997", "DesktopHost: the display :997 does not answer: running headless"},
    };
    for (const auto& c : cases) {
        const std::string dir = localserver::testing::tempDir();
        hosttest::HostSetting setting;
        setting.environment = {c.display};
        setting.headless = false;
        // No servers: the run ends long before the closed port's refusal matters.
        const hosttest::HostRun run = hosttest::runDesktopHost({},
                                                               {"--data-dir", dir + "/data", "--web-service",
                                                                "http://127.0.0.1:9", "--frames", "30"},
                                                               dir + "/host.log", std::chrono::seconds(60), setting);
        EXPECT_EQ(run.status, 0) << c.display << "\n" << run.output;
        EXPECT_NE(run.output.find(c.line), std::string::npos) << c.display << "\n" << run.output;
    }
}

}  // namespace
