// A session recorded through the desktop host against the local servers replays with no
// servers at all: the scripts receive the same command texts on the same frames and the last
// frame is the same picture. Damaged recordings are refused before anything runs.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "servers/LocalServerHarness.h"
#include "support/DesktopHostProcess.h"

namespace {

using localserver::testing::ServerProcess;

// Length of the recorded session, counted in frames and passed with --frames. The replays are
// given no frame count of their own.
constexpr int kFrames = 900;
// Wall-clock seconds handed to runDesktopHost for every run in this file, recording and replay
// alike.
constexpr int kHostSeconds = 90;
// Floor for the POKER_MESSAGE commands in the recorded session. Two nearly empty command files
// would also be equal, so the comparison only means something if real play was recorded.
constexpr int kMinimumServerMessages = 200;
// kCommandProbe spells this name out again inside its Lua text, so the two must change together.
// If they differ, the probe stays off and no command file is written.
constexpr const char* kProbeVariable = "TAMARACK_COMMAND_PROBE";

// Appended to the demo's first script: every command text the scripts' handler receives is
// written with the frame it came on, in full.
constexpr const char* kCommandProbe = R"lua(
local probePath = os.getenv("TAMARACK_COMMAND_PROBE")
if probePath then
    local probe = assert(io.open(probePath, "wb"))
    local handle = App.handleCommand
    LuaBridge:registerBridgeMessageHandler(function(text)
        probe:write(tostring(Director:getInstance():getTotalFrames()), " ", #text, " ", text, "\n")
        probe:flush()
        handle(text)
    end)
end
)lua";

using hosttest::HostRun;

// A file that cannot be opened reads as an empty string and not as an error, so callers check the
// content before they compare it.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The temporary stream is destroyed at the end of the statement, which closes the file. The host
// can therefore open it complete right after this returns.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs the host as ./run does, with the probe's file named in its environment.
HostRun runHost(const std::vector<std::string>& hostArgs, const std::string& assets, const std::string& probe,
                const std::string& outputFile) {
    hosttest::HostSetting setting;
    setting.assets = assets;
    // Each run needs a probe file of its own, because the script opens it with "wb" and so empties
    // whatever an earlier run wrote there.
    setting.environment = {std::string(kProbeVariable) + "=" + probe};
    return hosttest::runDesktopHost({}, hostArgs, outputFile, std::chrono::seconds(kHostSeconds), setting);
}

// The demo assets with the command probe at the end of the first script.
std::string probedAssets(const std::string& dir) {
    const std::filesystem::path assets = std::filesystem::path(dir) / "assets";
    // The probe goes into a copy, so the source tree's script stays as it is. This overload throws
    // on an error, including a file that is already there, so dir has to be fresh.
    std::filesystem::copy(TAMARACK_SOURCE_DIR "/assets", assets, std::filesystem::copy_options::recursive);
    // Appended and not put in front, because the probe reads App.handleCommand, which must be set
    // by then. It passes each text on to that handler, so the scripts still act on it.
    std::ofstream(assets / "lua" / "init.lua", std::ios::app) << kCommandProbe;
    return assets.string();
}

// Reads four bytes, highest first: 00 00 01 2C gives 300. The caller makes sure that at + 4 lies
// within the string. The cast matters where char is signed, since a byte from 0x80 up would
// otherwise spread its sign over the bits already collected.
std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The recording with one bit of the first received socket bytes flipped: every header and
// payload still reads, only the content differs.
std::string withSocketByteFlipped(std::string bytes) {
    constexpr std::size_t kHeader = 20;
    constexpr std::size_t kRecordHeader = 9;
    constexpr unsigned char kSocketBytes = 3;
    // Walks the records from the end of the file header. Byte 4 of a record header is the kind and
    // bytes 5 to 8 are the payload length. The condition makes sure a whole record header is there
    // before it is read.
    for (std::size_t at = kHeader; at + kRecordHeader <= bytes.size();) {
        const auto kind = static_cast<unsigned char>(bytes[at + 4]);
        const std::uint32_t length = bigEndian(bytes, at + 5);
        // An empty payload has no byte to flip, so the walk goes on to the next socket record.
        if (kind == kSocketBytes && length > 0) {
            // Half the length always falls inside a payload that is not empty. For a record at 20
            // with length 12 this is byte 20 + 9 + 6 = 35, and the next record would start at 41.
            bytes[at + kRecordHeader + length / 2] ^= 0x01;
            return bytes;
        }
        at += kRecordHeader + length;
    }
    // ADD_FAILURE marks the test as failed without returning, which the ASSERT macros cannot do in
    // a function that returns a value.
    ADD_FAILURE() << "the recording holds no socket bytes";
    return bytes;
}

// Counts without overlap, so "aa" is found once in "aaa". The part must not be empty, because the
// search would then never move forward.
int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// One recording of a session against the local servers, shared by the tests of this file.
class SessionReplayE2eTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new std::string(localserver::testing::tempDir());
        assets_ = new std::string(probedAssets(*dir_));
        // A local of this method, so the servers are gone by the time a test replays the
        // recording.
        ServerProcess servers({"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2"});
        ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
        // The chat field is opened with a touch, a line is typed and sent: scripted input is replayed too.
        const std::string events = *dir_ + "/events.txt";
        std::ofstream(events) << "180 touch_began 1 1050 590\n180 touch_ended 1 1050 590\n"
                              << "190 text good game\n200 return\n";
        // The result is kept whatever the exit status is. Each test therefore asserts
        // recording_->status first, before it relies on the files of this run.
        recording_ = new HostRun(
            runHost({"--data-dir", *dir_ + "/recorded-data", "--web-service",
                     "http://127.0.0.1:" + std::to_string(servers.httpPort()), "--frames", std::to_string(kFrames),
                     "--events", events, "--record", recordingFile(), "--screenshot", *dir_ + "/recorded.png"},
                    *assets_, *dir_ + "/recorded-commands.txt", *dir_ + "/record.log"));
    }

    // Also runs when the set-up stopped at the failed ready check. recording_ is still null then,
    // and deleting a null pointer does nothing.
    static void TearDownTestSuite() {
        delete recording_;
        delete assets_;
        delete dir_;
        recording_ = nullptr;
        assets_ = nullptr;
        dir_ = nullptr;
    }

    static std::string recordingFile() { return *dir_ + "/session.rec"; }

    // Replays `file` with no servers running and no web service named.
    static HostRun replay(const std::string& file, const std::string& name) {
        // The assets are the ones the recording ran with, so the scripts are the same. No event
        // file is passed either, so the touches and the typed line can only come from the
        // recording. The name keeps the picture, commands and log of each replay apart in the
        // shared directory.
        return runHost({"--replay", file, "--screenshot", *dir_ + "/" + name + ".png"}, *assets_,
                       *dir_ + "/" + name + "-commands.txt", *dir_ + "/" + name + ".log");
    }

    // Static because gtest builds a new fixture object for each test, while the recording is made
    // once for the suite.
    static std::string* dir_;
    static std::string* assets_;
    static HostRun* recording_;
};

std::string* SessionReplayE2eTest::dir_ = nullptr;
std::string* SessionReplayE2eTest::assets_ = nullptr;
HostRun* SessionReplayE2eTest::recording_ = nullptr;

TEST_F(SessionReplayE2eTest, ARecordedSessionReplaysOfflineWithTheSameCommandsOnTheSameFramesAndTheSameLastFrame) {
    ASSERT_EQ(recording_->status, 0) << recording_->output;
    const std::string recorded = readBytes(*dir_ + "/recorded-commands.txt");
    ASSERT_GE(countOf(recorded, "\"message\":\"POKER_MESSAGE\""), kMinimumServerMessages) << recorded.substr(0, 2000);
    ASSERT_NE(recorded.find("\"message\":\"SOCKET_CONNECTED\""), std::string::npos);
    ASSERT_NE(recording_->output.find("table_chat: sending chat line: good game"), std::string::npos)
        << "the scripted input reached the scripts";

    const HostRun replayed = replay(recordingFile(), "replayed");
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    // The expected text stops at the colon because the servers' port differs from run to run.
    EXPECT_NE(replayed.output.find("SocketTransport replaying: no connection to 127.0.0.1:"), std::string::npos);
    EXPECT_NE(replayed.output.find("table_chat: sending chat line: good game"), std::string::npos);
    EXPECT_NE(replayed.output.find("SessionReplayer: replayed "), std::string::npos) << replayed.output;
    const std::string again = readBytes(*dir_ + "/replayed-commands.txt");
    // Frame, length and text of every command, in order.
    EXPECT_TRUE(again == recorded) << "the replay's commands differ from the recorded ones";
    if (again != recorded) {
        std::size_t at = 0;
        while (at < again.size() && at < recorded.size() && again[at] == recorded[at]) ++at;
        // Goes back to the start of the line with the difference. In "10 3 abc\n12 1 x\n" a
        // difference at byte 14 finds the line break at 8 and starts at 9. Both texts agree up to
        // the difference, so one offset serves for both.
        const std::size_t from = recorded.rfind('\n', at) == std::string::npos ? 0 : recorded.rfind('\n', at) + 1;
        ADD_FAILURE() << "first difference at byte " << at << "\nrecorded: " << recorded.substr(from, 300)
                      << "\nreplayed: " << again.substr(from, 300);
    }

    engine::Image recordedFrame;
    engine::Image replayedFrame;
    ASSERT_TRUE(recordedFrame.initWithFile(*dir_ + "/recorded.png"));
    ASSERT_TRUE(replayedFrame.initWithFile(*dir_ + "/replayed.png")) << replayed.output;
    // The loop takes its bounds from the recorded picture and reads both, so unequal sizes have to
    // end the test here.
    ASSERT_EQ(recordedFrame.getWidth(), replayedFrame.getWidth());
    ASSERT_EQ(recordedFrame.getHeight(), replayedFrame.getHeight());
    // Counted first and checked once, so that a wrong picture gives one failure and not one for
    // each pixel.
    int differing = 0;
    for (int y = 0; y < recordedFrame.getHeight(); ++y) {
        for (int x = 0; x < recordedFrame.getWidth(); ++x) {
            differing += recordedFrame.pixelAt(x, y) != replayedFrame.pixelAt(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0) << "pixels of the last frame differ";
}

// Each damage is named with where it is, and the host stops before the core starts.
TEST_F(SessionReplayE2eTest, ATruncatedAlteredOrForeignRecordingIsRefusedBeforeAnythingIsPlayed) {
    ASSERT_EQ(recording_->status, 0) << recording_->output;
    const std::string whole = readBytes(recordingFile());
    // Catches a missing recording, which reads as empty, and leaves enough bytes for both cuts to
    // fall inside real content.
    ASSERT_GT(whole.size(), 1000u);
    struct Case {
        const char* name;
        std::function<std::string(std::string)> damage;
        const char* expected;
    };
    // Each function gets its own copy of the whole recording, so the damages do not add up. The
    // version case overwrites byte 19, the last of the 20 header bytes, with 2, and the message
    // names that number.
    const std::vector<Case> cases = {
        {"cut-at-end", [](std::string bytes) { return bytes.substr(0, bytes.size() - 3); }, "truncated inside"},
        {"cut-in-middle", [](std::string bytes) { return bytes.substr(0, bytes.size() / 2); }, "truncated"},
        {"altered", [](std::string bytes) { return withSocketByteFlipped(bytes); },
         "altered: the checksum of the records does not match the end record"},
        {"other-version", [](std::string bytes) { return bytes.replace(19, 1, 1, '\x02'); },
         "recorded in format version 2; this host reads version 1"},
        {"foreign", [](std::string) { return std::string("180 touch_began 1 1000 590\n"); }, "not a session recording"},
    };
    for (const Case& c : cases) {
        const std::string file = *dir_ + "/" + c.name + ".rec";
        writeBytes(file, c.damage(whole));
        const HostRun run = replay(file, c.name);
        // A refusal has its own exit status, 2, which tells it from a replay that ran to its end
        // with 0.
        EXPECT_EQ(run.status, 2) << c.name << ": " << run.output;
        EXPECT_NE(run.output.find("DesktopHost: cannot replay " + file + ": "), std::string::npos)
            << c.name << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.name << ": " << run.output;
        EXPECT_EQ(run.output.find("lua/init.lua has run"), std::string::npos) << c.name << ": the core was started";
    }
}

// A social sign-in's dialog answer and the identity service's answer are part of the recording.
TEST(SessionReplaySignInE2eTest, AFacebookSignInReplaysWithoutTheIdentityService) {
    const std::string dir = localserver::testing::tempDir();
    const std::string assets = probedAssets(dir);
    // Declared outside the block so that the result outlives the servers, which stop at the
    // closing brace before the replay starts.
    HostRun recorded;
    {
        ServerProcess servers({"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2"});
        ASSERT_TRUE(servers.ready()) << servers.readyLine() << servers.log();
        recorded = runHost({"--data-dir", dir + "/data", "--web-service",
                            "http://127.0.0.1:" + std::to_string(servers.httpPort()), "--frames", "400", "--debug-key",
                            "signin=facebook", "--record", dir + "/facebook.rec"},
                           assets, dir + "/recorded-commands.txt", dir + "/record.log");
    }
    ASSERT_EQ(recorded.status, 0) << recorded.output;
    ASSERT_NE(recorded.output.find("Facebook: signed in as "), std::string::npos) << recorded.output;
    const std::string commands = readBytes(dir + "/recorded-commands.txt");
    ASSERT_NE(commands.find("\"message\":\"AUTHENTICATION_COMPLETE\""), std::string::npos) << commands.substr(0, 2000);

    // Neither the sign-in debug key nor a web service is passed, so the sign-in seen below has to
    // come out of the recording.
    const HostRun replayed = runHost({"--replay", dir + "/facebook.rec"}, assets, dir + "/replayed-commands.txt",
                                     dir + "/replay.log");
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    EXPECT_NE(replayed.output.find("Facebook: signed in as "), std::string::npos) << replayed.output;
    EXPECT_TRUE(readBytes(dir + "/replayed-commands.txt") == commands) << "the replay's commands differ";
}

}  // namespace
