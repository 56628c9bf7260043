// A script author's session: the desktop host runs with --watch on a copy of the demo's assets,
// seated at a table of the local game server. The test rewrites the "Lobby" button's text in
// the copy's lua/lobby_flow.lua: the next frames show the new text, and the game connection the
// table runs on stays the one it was. Then it writes the module with a syntax error: the text
// of the last good version stays, the error panel is drawn over the game, and the log names
// the file and line.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "engine/render/Image.h"
#include "servers/LocalServerHarness.h"
#include "support/DesktopHostProcess.h"

namespace {

namespace fs = std::filesystem;
using localserver::testing::ServerProcess;

constexpr int kFrames = 1800;
constexpr int kShotEvery = 15;
constexpr int kHostSeconds = 150;
constexpr auto kStepLimit = std::chrono::seconds(60);
// Frame pixels (origin top left) right of the "Lobby" button (bottom left, 150 x 56 at 12, 12):
// the longer text reaches there, the short one does not.
constexpr int kStripLeft = 175, kStripRight = 330, kStripTop = 588, kStripBottom = 612;
// Inside the error panel's left margin, at the top of the window.
constexpr int kPanelX = 20, kPanelY = 100;

const char kShortText[] = "\"Lobby\", BUTTON_LABEL_SIZE";
const char kLongText[] = "\"Lobby (reloaded at once)\", BUTTON_LABEL_SIZE";

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    // Written beside and renamed, as editors save: the watcher never reads half a file.
    const fs::path part = path.string() + ".part";
    std::ofstream(part) << text;
    fs::rename(part, path);
}

// Waits until the log has `pattern` after `from`; answers the position after the match, or npos.
std::size_t waitForLog(const std::string& file, const std::regex& pattern, std::size_t from,
                       std::string* match = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + kStepLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string log = readFile(file);
        std::smatch found;
        if (from <= log.size() &&
            std::regex_search(log.cbegin() + static_cast<std::ptrdiff_t>(from), log.cend(), found, pattern)) {
            if (match) *match = found.size() > 1 ? found[1].str() : found[0].str();
            return from + static_cast<std::size_t>(found.position(0) + found.length(0));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::string::npos;
}

// The next screenshot written after `from`, drawn after whatever the log said up to there.
std::string nextShot(const std::string& file, std::size_t& from) {
    std::string shot;
    from = waitForLog(file, std::regex("Screenshot written to ([^\n]+)\n"), from, &shot);
    return from == std::string::npos ? std::string() : shot;
}

bool differ(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift = 8; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xffu) - static_cast<int>((b >> shift) & 0xffu);
        most = std::max(most, std::abs(d));
    }
    return most > 40;
}

int changedInStrip(const engine::Image& a, const engine::Image& b) {
    int changed = 0;
    for (int y = kStripTop; y <= kStripBottom; ++y) {
        for (int x = kStripLeft; x <= kStripRight; ++x) changed += differ(a.pixelAt(x, y), b.pixelAt(x, y)) ? 1 : 0;
    }
    return changed;
}

bool isPanelRed(std::uint32_t p) {
    const int r = static_cast<int>((p >> 24) & 0xffu), g = static_cast<int>((p >> 16) & 0xffu),
              b = static_cast<int>((p >> 8) & 0xffu);
    return r > 70 && r > g + 50 && r > b + 45;
}

engine::Image load(const std::string& file) {
    engine::Image image;
    EXPECT_TRUE(image.initWithFile(file)) << file;
    return image;
}

int connectionsOpened(const std::string& serverLog) {
    const std::regex opened("game: connection [0-9]+ opened");
    return static_cast<int>(
        std::distance(std::sregex_iterator(serverLog.begin(), serverLog.end(), opened), std::sregex_iterator()));
}

TEST(ScriptReloadE2eTest, AChangedScreenModuleShowsAtOnceAndABrokenOneShowsItsErrorOverTheGame) {
    // Bots that think for minutes: the table holds still while the screen is compared.
    ServerProcess servers({"--bots", "2", "--think-ms", "600000", "--seed", "3"});
    ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
    const std::string dir = localserver::testing::tempDir();
    const fs::path assets = fs::path(dir) / "assets";
    fs::copy(TAMARACK_SOURCE_DIR "/assets", assets, fs::copy_options::recursive);
    const fs::path module = assets / "lua" / "lobby_flow.lua";
    const std::string original = readFile(module);
    ASSERT_NE(original.find(kShortText), std::string::npos);

    {
        std::ofstream events(dir + "/shots.events");
        for (int frame = kShotEvery; frame < kFrames; frame += kShotEvery) {
            events << frame << " screenshot " << dir << "/shot-" << frame << ".png\n";
        }
    }
    const std::string hostLog = dir + "/host.log";
    hosttest::HostSetting setting;
    setting.assets = assets.string();
    hosttest::HostRun run;
    std::thread host([&] {
        run = hosttest::runDesktopHost({"-Dtamarack.truststore=" + servers.certFile()},
                                       {"--data-dir", dir + "/data", "--web-service", servers.webServiceUrl(),
                                        "--frames", std::to_string(kFrames), "--watch", "--events",
                                        dir + "/shots.events"},
                                       hostLog, std::chrono::seconds(kHostSeconds), setting);
    });
    struct Join {
        std::thread& thread;
        ~Join() {
            if (thread.joinable()) thread.join();
        }
    } join{host};

    // Seated and drawn: two shots in a row of the table as it stands.
    std::size_t at = waitForLog(hostLog, std::regex("table: shown\n"), 0);
    ASSERT_NE(at, std::string::npos) << readFile(hostLog);
    at = waitForLog(hostLog, std::regex("Watching lua/ for changed scripts"), 0);
    ASSERT_NE(at, std::string::npos) << readFile(hostLog);
    nextShot(hostLog, at);
    const std::string steady = nextShot(hostLog, at);
    const std::string before = nextShot(hostLog, at);
    ASSERT_FALSE(before.empty()) << readFile(hostLog);
    const int connectionsBefore = connectionsOpened(servers.log());
    ASSERT_EQ(connectionsBefore, 1) << servers.log();

    std::string text = original;
    text.replace(text.find(kShortText), sizeof kShortText - 1, kLongText);
    writeFile(module, text);
    at = waitForLog(hostLog, std::regex("Reloaded lua/lobby_flow\\.lua in [0-9]+ ms\n"), at);
    ASSERT_NE(at, std::string::npos) << readFile(hostLog);
    const std::string reloaded = nextShot(hostLog, at);
    ASSERT_FALSE(reloaded.empty()) << readFile(hostLog);

    // A module that does not compile: the log names the file and line, the panel shows.
    writeFile(module, text + "\nlocal broken = = 1\n");
    std::string error;
    at = waitForLog(hostLog, std::regex("\\[LUA ERROR\\] ([^\n]*lobby_flow\\.lua:[0-9]+:[^\n]*)\n"), at, &error);
    ASSERT_NE(at, std::string::npos) << readFile(hostLog);
    const std::string broken = nextShot(hostLog, at);
    ASSERT_FALSE(broken.empty()) << readFile(hostLog);

    const engine::Image steadyFrame = load(steady), beforeFrame = load(before), reloadedFrame = load(reloaded),
                        brokenFrame = load(broken);
    EXPECT_LT(changedInStrip(steadyFrame, beforeFrame), 10) << "the table held still before the change";
    EXPECT_GT(changedInStrip(beforeFrame, reloadedFrame), 60) << "the longer text is drawn: " << reloaded;
    EXPECT_LT(changedInStrip(reloadedFrame, brokenFrame), 10) << "the last good version stays: " << broken;
    EXPECT_FALSE(isPanelRed(reloadedFrame.pixelAt(kPanelX, kPanelY))) << "no panel without an error";
    EXPECT_TRUE(isPanelRed(brokenFrame.pixelAt(kPanelX, kPanelY))) << "the error panel is drawn: " << broken;

    EXPECT_NE(error.find("lobby_flow.lua:" + std::to_string(std::count(text.begin(), text.end(), '\n') + 2) + ":"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("(lua/lobby_flow.lua not reloaded: the running version stays)"), std::string::npos) << error;
    EXPECT_EQ(connectionsOpened(servers.log()), connectionsBefore)
        << "the table kept its connection: " << servers.log();

    host.join();
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string log = readFile(hostLog);
    EXPECT_EQ(log.find("Reloaded lua/lobby_flow.lua", log.find("Reloaded lua/lobby_flow.lua") + 1), std::string::npos)
        << "the broken version was not taken: " << log;
    EXPECT_EQ(connectionsOpened(servers.log()), connectionsBefore) << servers.log();
}

}  // namespace
