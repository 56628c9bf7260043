// The widgets as a script of the app meets them in the real desktop host: scenarios of
// tests/e2e/widget_scripts (in place of the demo's scripts, with the demo's images) keep a scroll
// layer made with new() without a parent, show two banners in a row, and reopen an edit field
// from its return function while lines are typed through scripted events.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "servers/LocalServerHarness.h"
#include "support/DesktopHostProcess.h"

namespace {

using hosttest::HostRun;
using hosttest::HostSetting;
using hosttest::runDesktopHost;

constexpr int kHostSeconds = 90;
constexpr const char* kNoService = "http://127.0.0.1:1";
// The banner's icon, in frame pixels (origin top left): 32 x 32 centred at (26, 38) of the bar
// along the top edge, 76 high.
constexpr int kIconLeft = 12, kIconRight = 40, kIconTop = 24, kIconBottom = 52;

// The demo's assets with the scenarios' scripts in place of the demo's.
std::string scenarioAssets(const std::string& dir) {
    namespace fs = std::filesystem;
    const fs::path assets = fs::path(dir) / "assets";
    fs::copy(TAMARACK_SOURCE_DIR "/assets", assets, fs::copy_options::recursive);
    fs::remove_all(assets / "lua");
    fs::copy(TAMARACK_SOURCE_DIR "/tests/e2e/widget_scripts/lua", assets / "lua", fs::copy_options::recursive);
    return assets.string();
}

HostRun runScenario(const std::string& dir, const std::string& scenario, int frames, const std::string& events,
                    const std::string& screenshot = "") {
    HostSetting setting;
    setting.assets = scenarioAssets(dir);
    // The scenarios ask no service; what the core sends by itself (the event log) goes to a
    // loopback port where nothing listens.
    std::vector<std::string> args = {"--data-dir",    dir + "/data", "--frames",    std::to_string(frames),
                                     "--web-service", kNoService,    "--debug-key", "widget_scenario=" + scenario};
    if (!events.empty()) {
        std::ofstream(dir + "/events.txt") << events;
        args.insert(args.end(), {"--events", dir + "/events.txt"});
    }
    if (!screenshot.empty()) args.insert(args.end(), {"--screenshot", screenshot});
    return runDesktopHost({}, args, dir + "/host.log", std::chrono::seconds(kHostSeconds), setting);
}

bool logged(const HostRun& run, const std::string& line) {
    return run.output.find(line) != std::string::npos;
}

int whitePixelsOfTheIcon(const std::string& file) {
    engine::Image frame;
    if (!frame.initWithFile(file)) return -1;
    int white = 0;
    for (int y = kIconTop; y < kIconBottom; ++y) {
        for (int x = kIconLeft; x < kIconRight; ++x) {
            const std::uint32_t rgba = frame.pixelAt(x, y);
            const bool isWhite = (rgba >> 24) >= 245 && ((rgba >> 16) & 0xffu) >= 245 && ((rgba >> 8) & 0xffu) >= 245;
            white += isWhite ? 1 : 0;
        }
    }
    return white;
}

TEST(WidgetScriptsE2eTest, AScrollLayerMadeWithNewAndKeptWithoutAParentIsStillThereThirtyFramesLater) {
    const std::string dir = localserver::testing::tempDir();
    const HostRun run = runScenario(dir, "kept_scroll_layer", 60, "");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(logged(run, "widget_scripts: scenario kept_scroll_layer started")) << run.output;
    EXPECT_TRUE(logged(run, "widget_scripts: kept scroll layer has 2 pages")) << run.output;
    EXPECT_TRUE(logged(run, "widget_scripts: kept scroll layer deleted")) << run.output;
}

TEST(WidgetScriptsE2eTest, TheSecondOfTwoBannersWhoseIconCannotLoadShowsNoIcon) {
    const std::string dir = localserver::testing::tempDir();
    const std::string first = dir + "/first-banner.png";
    const std::string second = dir + "/second-banner.png";
    const HostRun run = runScenario(dir, "missing_icon_banners", 90, "50 screenshot " + first + "\n", second);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(logged(run, "widget_scripts: second banner")) << run.output;
    constexpr int kIconPixels = (kIconRight - kIconLeft) * (kIconBottom - kIconTop);
    EXPECT_EQ(whitePixelsOfTheIcon(first), kIconPixels) << "the first banner's white icon";
    EXPECT_EQ(whitePixelsOfTheIcon(second), 0) << "no icon, not the first banner's";
}

TEST(WidgetScriptsE2eTest, AnEditFieldReopenedFromItsReturnFunctionTakesTheNextLine) {
    const std::string dir = localserver::testing::tempDir();
    const HostRun run = runScenario(dir, "reopened_edit_field", 70, "30 text ab\n32 return\n40 text cd\n42 return\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(logged(run, "widget_scripts: field open")) << run.output;
    EXPECT_TRUE(logged(run, "widget_scripts: line: ab\n")) << run.output;
    EXPECT_TRUE(logged(run, "widget_scripts: line: cd\n")) << run.output;
    EXPECT_FALSE(logged(run, "no keyboard is shown")) << run.output;
}

}  // namespace
