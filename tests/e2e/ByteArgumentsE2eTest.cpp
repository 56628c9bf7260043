// The app run by the desktop host with a first script of its own (tests/e2e/scripts/
// byte_arguments.lua): opacities and colour channels beyond a byte's range, given through the
// engine's bindings and the program's, are held at the range's ends on the drawn frame.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/render/Image.h"
#include "servers/LocalServerHarness.h"
#include "support/DesktopHostProcess.h"

namespace {

constexpr int kFrames = 30;
constexpr int kHostSeconds = 60;
constexpr int kFrameHeight = 640;
// The centres of the script's squares, in frame pixels from the top left.
constexpr int kColumnCentres[] = {200, 500, 800};
constexpr int kEngineRowCentre = kFrameHeight - (380 + 100);
constexpr int kProgramRowCentre = kFrameHeight - (80 + 100);
constexpr int kTintCentreX = 950;

struct Rgb {
    unsigned r, g, b;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
};

void PrintTo(const Rgb& rgb, std::ostream* out) {
    *out << "(" << rgb.r << ", " << rgb.g << ", " << rgb.b << ")";
}

Rgb rgbAt(const engine::Image& frame, int x, int y) {
    const std::uint32_t rgba = frame.pixelAt(x, y);
    return Rgb{(rgba >> 24) & 0xffu, (rgba >> 16) & 0xffu, (rgba >> 8) & 0xffu};
}

// The demo's resources with the test's script as the first one.
std::string assetsWithTheScript(const std::string& dir) {
    const std::filesystem::path assets = std::filesystem::path(dir) / "assets";
    std::filesystem::copy(TAMARACK_SOURCE_DIR "/assets", assets, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(assets / "lua");
    std::filesystem::create_directories(assets / "lua");
    std::filesystem::copy_file(TAMARACK_SOURCE_DIR "/tests/e2e/scripts/byte_arguments.lua",
                               assets / "lua" / "init.lua");
    return assets.string();
}

TEST(ByteArgumentsE2eTest, OpacitiesAndColoursBeyondAByteAreHeldAtItsEnds) {
    const std::string dir = localserver::testing::tempDir();
    const std::string screenshot = dir + "/frame.png";
    hosttest::HostSetting setting;
    setting.assets = assetsWithTheScript(dir);
    // Nothing here asks the web service; the address is a closed loopback port all the same.
    const hosttest::HostRun run = hosttest::runDesktopHost({},
                                                           {"--data-dir", dir + "/data", "--web-service",
                                                            "http://127.0.0.1:9", "--frames", std::to_string(kFrames),
                                                            "--screenshot", screenshot},
                                                           dir + "/host.log", std::chrono::seconds(kHostSeconds),
                                                           setting);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_NE(run.output.find("byte_arguments: drawn"), std::string::npos) << run.output;

    const auto logged = [&](const std::string& line) { return run.output.find(line + "\n") != std::string::npos; };
    for (const char* kind : {"layer", "nine-slice"}) {
        EXPECT_TRUE(logged(std::string("byte_arguments: ") + kind + " opacity 256 is 255")) << run.output;
        EXPECT_TRUE(logged(std::string("byte_arguments: ") + kind + " opacity 300 is 255")) << run.output;
        EXPECT_TRUE(logged(std::string("byte_arguments: ") + kind + " opacity -1 is 0")) << run.output;
    }
    EXPECT_TRUE(logged("byte_arguments: colour (300, -1, 256) is 255 0 255")) << run.output;

    engine::Image frame;
    ASSERT_TRUE(frame.initWithFile(screenshot)) << run.output;
    ASSERT_EQ(frame.getHeight(), kFrameHeight);
    const Rgb white{255, 255, 255}, black{0, 0, 0};
    const Rgb expected[] = {white, white, black};  // opacity 256, 300 and -1 on black
    for (int row : {kEngineRowCentre, kProgramRowCentre}) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_EQ(rgbAt(frame, kColumnCentres[column], row), expected[column])
                << "square " << column << " of the row at " << row;
        }
    }
    EXPECT_EQ(rgbAt(frame, kTintCentreX, kEngineRowCentre), (Rgb{255, 0, 255}));
}

}  // namespace
