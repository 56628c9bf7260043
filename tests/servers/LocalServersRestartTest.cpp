/*
 * Checks what a guest keeps across server runs by starting servers on a temporary state directory
 * and talking to them over HTTP. A test may first put a file or directory in the way, then starts
 * the server, signs in with a device form and uses the returned uid and token to ask for a seat.
 * Two runs share nothing but the state directory, so whatever the second one still knows was read
 * from disk. Logs and stored files are then searched for what the answers do not show.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "LocalServerHarness.h"

namespace localserver {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::ServerProcess;

// A part of the standard parameters the app sends with a guest sign-in.
std::string deviceForm(const std::string& guid, const std::string& deviceId) {
    // The guid goes out a second time as d_sig. Values are joined without percent-encoding, so
    // pass only plain text such as "sig-1".
    return "os=android&client_app_id=2&guid=" + guid + "&d_id=" + deviceId + "&d_sig=" + guid;
}

// The checks are EXPECT because gtest's ASSERT macros need a void function. After a failed sign-in
// the test therefore goes on with whatever profile the answer held.
Json::Value signIn(const ServerProcess& server, const std::string& form) {
    const auto answer = testing::post(server.httpPort(), "/api/guest_session/", form);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body["result"].asString(), "success");
    return answer.body["profile"];
}

// Checks nothing itself and returns the whole answer, so the caller decides whether status or
// result matters.
testing::HttpAnswer playNow(const ServerProcess& server, const Json::Value& profile) {
    return testing::post(server.httpPort(), "/api/play_now/",
                         "uid=" + profile["uid"].asString() + "&token=" + profile["auth_token"].asString());
}

std::vector<std::string> quietTable() {
    return {"--seed", "5", "--bots", "1", "--think-ms", "20"};
}

class LocalServersRestartTest : public ::testing::Test {
protected:
    void SetUp() override { root_ = testing::tempDir(); }
    void TearDown() override { fs::remove_all(root_); }

    // SetUp makes only the parent, which leaves this path free for a test to occupy.
    fs::path stateDir() const { return root_ / "local-servers"; }

    fs::path root_;
};

TEST_F(LocalServersRestartTest, TheSameDeviceIsTheSameGuestAfterARestart) {
    Json::Value first;
    uint64_t tableId = 0;
    std::string certificate;
    {
        // The block ends this server before the next one starts on the same directory. Values
        // compared across the runs are declared outside it.
        ServerProcess server(quietTable(), stateDir().string());
        ASSERT_TRUE(server.ready()) << server.log();
        first = signIn(server, deviceForm("sig-1", "device-1"));
        const auto seat = playNow(server, first);
        ASSERT_EQ(seat.body["result"].asString(), "success");
        tableId = seat.body["table_id"].asUInt64();

        const Json::Value again = signIn(server, deviceForm("sig-1", "device-1"));
        EXPECT_EQ(again["uid"], first["uid"]);
        EXPECT_EQ(again["player_username"], first["player_username"]);
        // Fatal on a mismatch, because the next lines index entry 0.
        ASSERT_EQ(again["player_active_games"].size(), 1u) << "the unfinished table is named";
        EXPECT_EQ(again["player_active_games"][0]["table_id"].asUInt64(), tableId);
        EXPECT_EQ(again["player_active_games"][0]["port"].asInt(), server.gamePort());
        certificate = readText(server.certFile());
        EXPECT_TRUE(server.stop());
        // Searched after the stop, so that output written while shutting down counts too.
        EXPECT_EQ(server.log().find(first["auth_token"].asString()), std::string::npos);
    }

    ServerProcess server(quietTable(), stateDir().string());
    ASSERT_TRUE(server.ready()) << server.log();
    EXPECT_EQ(readText(server.certFile()), certificate) << "the certificate the app trusts is kept";
    // A second sign-in followed this token in the last run, so a newer token must not have
    // displaced it.
    EXPECT_EQ(playNow(server, first).status, 200) << "a token of the last run is still good";

    const Json::Value back = signIn(server, deviceForm("sig-1", "device-1"));
    EXPECT_EQ(back["uid"], first["uid"]);
    EXPECT_EQ(back["player_username"], first["player_username"]);
    EXPECT_NE(back["auth_token"], first["auth_token"]);
    EXPECT_EQ(playNow(server, back).status, 200);

    const Json::Value otherDevice = signIn(server, deviceForm("sig-2", "device-2"));
    EXPECT_NE(otherDevice["uid"], first["uid"]);
    // With no guid in the form, d_id alone has to identify the device, and the repeat below must
    // find the same guest.
    const Json::Value byDeviceIdOnly = signIn(server, "os=android&d_id=device-3");
    EXPECT_NE(byDeviceIdOnly["uid"], first["uid"]);
    EXPECT_NE(byDeviceIdOnly["uid"], otherDevice["uid"]);
    EXPECT_EQ(signIn(server, "os=android&d_id=device-3")["uid"], byDeviceIdOnly["uid"]);
    EXPECT_TRUE(server.stop());
}

TEST_F(LocalServersRestartTest, ACorruptPlayersFileIsReportedKeptAsideAndReplaced) {
    fs::create_directories(stateDir());
    // The text breaks off inside the array, so it is not valid JSON. The temporary stream closes
    // at the end of the statement, before the server starts.
    std::ofstream(stateDir() / "players.json") << "{\"format\":1,\"players\":[";

    ServerProcess server(quietTable(), stateDir().string());
    ASSERT_TRUE(server.ready()) << server.log();
    const Json::Value guest = signIn(server, deviceForm("sig-1", "device-1"));
    // 100001 is the first id of an empty registry.
    EXPECT_EQ(guest["uid"].asUInt64(), 100001u);
    EXPECT_TRUE(server.stop());

    const std::string log = server.log();
    EXPECT_NE(log.find("error: " + (stateDir() / "players.json").string() + " is corrupt"), std::string::npos) << log;
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(stateDir())) {
        // rfind with position 0 can match only at the start of the name, which makes this a prefix
        // test.
        if (entry.path().filename().string().rfind("players.json.corrupt-", 0) == 0) {
            keptAside = readText(entry.path()) == "{\"format\":1,\"players\":[";
        }
    }
    EXPECT_TRUE(keptAside);
    // The spaces around the colon are part of the match, so a change in how the JSON is laid out
    // fails here.
    EXPECT_NE(readText(stateDir() / "players.json").find("\"id\" : 100001"), std::string::npos);
}

TEST_F(LocalServersRestartTest, ASignInThatCannotBeStoredIsAnsweredWithAnError) {
    ServerProcess server(quietTable(), stateDir().string());
    ASSERT_TRUE(server.ready()) << server.log();
    // Done once the server is ready, so the start succeeds and only the later write meets a plain
    // file where it needs a directory.
    fs::remove_all(stateDir());
    std::ofstream(stateDir()) << "a file where the directory was";

    const auto refused = testing::post(server.httpPort(), "/api/guest_session/", deviceForm("sig-1", "device-1"));
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body["result"].asString(), "err");
    EXPECT_EQ(refused.body["error"].asString(), "unavailable");

    fs::remove(stateDir());
    // The same process must recover without a restart, and the id shows that the refused sign-in
    // used none up.
    const Json::Value guest = signIn(server, deviceForm("sig-1", "device-1"));
    EXPECT_EQ(guest["uid"].asUInt64(), 100001u);
    EXPECT_TRUE(server.stop());
    EXPECT_NE(server.log().find("error: the guest could not be stored"), std::string::npos) << server.log();
}

TEST_F(LocalServersRestartTest, PlayersThatCannotBeReadKeepTheServersFromStarting) {
    // A directory under the file's name exists but cannot be read as a file. Unlike corrupt text,
    // this must stop the start.
    fs::create_directories(stateDir() / "players.json");
    ServerProcess server(quietTable(), stateDir().string());
    EXPECT_FALSE(server.ready());
    EXPECT_NE(server.log().find("the players cannot be loaded"), std::string::npos) << server.log();
}

}  // namespace
}  // namespace localserver
