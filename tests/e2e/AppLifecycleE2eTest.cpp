// The app's start-up and its trips to the background, as the scripts hear them in the desktop
// host against the local servers: each event reaches the scripts once, counted in the host's log.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "servers/LocalServerHarness.h"
#include "support/DesktopHostProcess.h"

namespace {

using localserver::testing::ServerProcess;

// Every command the bridge hands to the scripts is logged with this prefix.
std::string delivered(const std::string& command) {
    return "Lua command received: " + command + " ";
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + part.size())) ++n;
    return n;
}

class AppLifecycleE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        workDir_ = localserver::testing::tempDir();
        servers_ = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2"});
        ASSERT_TRUE(servers_->ready()) << servers_->readyLine() << servers_->log();
    }

    // One run of the host on the data directory `data` of the test; its output, or "" when it failed.
    std::string runHost(const std::string& name, int frames, const std::string& events,
                        const std::vector<std::string>& extraArgs = {}, const std::string& data = "data") {
        const std::string eventFile = workDir_ + "/" + name + "-events.txt";
        std::ofstream(eventFile) << events;
        std::vector<std::string> args = {"--data-dir",    workDir_ + "/" + data,
                                         "--web-service", servers_->webServiceUrl(),
                                         "--frames",      std::to_string(frames),
                                         "--events",      eventFile};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        const hosttest::HostRun run = hosttest::runDesktopHost({"-Dtamarack.truststore=" + servers_->certFile()}, args,
                                                               workDir_ + "/" + name + ".log",
                                                               std::chrono::seconds(120));
        EXPECT_EQ(run.status, 0) << run.output;
        return run.status == 0 ? run.output : "";
    }

    std::string workDir_;
    std::unique_ptr<ServerProcess> servers_;
};

TEST_F(AppLifecycleE2eTest, ASecondStartSignsInOnceAndAResumeIsAnnouncedOnce) {
    const std::string first = runHost("first", 300, "");
    ASSERT_NE(first.find("session_flow: guest sign-in (no stored session)"), std::string::npos) << first;
    EXPECT_EQ(count(first, delivered("AUTHENTICATION_COMPLETE")), 1u) << first;
    EXPECT_EQ(count(first, delivered("GO_LOBBY")), 1u) << first;

    // The same data directory: the stored session signs in by itself, and the app is sent to
    // the background at the table and brought back.
    const std::string second = runHost("second", 600, "360 pause\n420 resume\n");
    ASSERT_NE(second.find("session_flow: stored session for player"), std::string::npos) << second;
    EXPECT_EQ(count(second, delivered("AUTHENTICATION_COMPLETE")), 1u) << second;
    // The player still sits at the first run's table, so the answer may lead back to it instead.
    EXPECT_EQ(count(second, delivered("GO_LOBBY")) + count(second, delivered("GO_COLD_RECONNECT")), 1u) << second;

    ASSERT_NE(second.find("nativeInit: the drawing view exists; surface made again"), std::string::npos)
        << "the resume brought no new surface\n"
        << second;
    EXPECT_EQ(count(second, delivered("APP_DID_ENTER_BACKGROUND")), 1u) << second;
    EXPECT_EQ(count(second, delivered("APP_WILL_ENTER_FOREGROUND")), 1u) << second;
    EXPECT_EQ(count(second, "pause_resume: resumed: rejoining table"), 1u) << second;
    const std::size_t resumed = second.find("pause_resume: resumed: rejoining table");
    ASSERT_NE(resumed, std::string::npos);
    EXPECT_NE(second.find("POKER_MESSAGE pb_table_state", resumed), std::string::npos) << "no table after the resume";
}

// The window turns autoplay off (it passes this debug key), so only a tap signs in; a "signin"
// key given as well is the player's choice made in advance.
TEST_F(AppLifecycleE2eTest, ASignInKeySignsInWithAutoplayOff) {
    const std::string out = runHost("signin", 300, "",
                                    {"--debug-key", "autoplay=off", "--debug-key", "signin=facebook",
                                     "--sign-in-answer", "accept"});
    EXPECT_EQ(out.find("waiting for the player to choose a sign-in"), std::string::npos) << out;
    EXPECT_NE(out.find("session_flow: facebook sign-in (no stored session)"), std::string::npos) << out;
    EXPECT_NE(out.find("session_flow: AUTHENTICATION_COMPLETE result=success"), std::string::npos) << out;
    EXPECT_EQ(count(out, delivered("GO_LOBBY")), 1u) << out;
    EXPECT_EQ(out.find("session_flow: acting hand="), std::string::npos) << "autoplay off: no turn is played\n" << out;

    // A key that names no sign-in leaves the choice to the player, and says why.
    const std::string unknown = runHost("unknown", 120, "",
                                        {"--debug-key", "autoplay=off", "--debug-key", "signin=carrier-pigeon"},
                                        "fresh");
    EXPECT_NE(unknown.find("the debug key signin names no sign-in: carrier-pigeon"), std::string::npos) << unknown;
    EXPECT_NE(unknown.find("waiting for the player to choose a sign-in"), std::string::npos) << unknown;
}

}  // namespace
