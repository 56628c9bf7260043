/*
 * Tests the player registry and its file format inside the test process, with real files in a
 * temporary directory. A test usually plants or produces players.json, opens a registry on the
 * directory, and then compares sign-ins, token checks and name lookups with what the file held.
 * The file has to be in place before the registry is opened, since that is when it is read and, if
 * corrupt, moved aside. The last test leaves the disk out and passes a snapshot through serialize
 * and parse.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "LocalServerHarness.h"
#include "PlayerRegistry.h"
#include "PlayerStore.h"

namespace localserver {
namespace {

namespace fs = std::filesystem;
using testing::readText;

// The temporary stream is closed when the statement ends, so the text is complete on disk before a
// registry opens it.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Directory iteration has no fixed order, so callers must not rely on which file comes first.
std::vector<fs::path> setAsideFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().rfind("players.json.corrupt-", 0) == 0) {
            found.push_back(entry.path());
        }
    }
    return found;
}

class PlayerRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testing::tempDir(); }
    void TearDown() override { fs::remove_all(dir_); }

    // A registry on the test's directory, as a restarted process would have it.
    std::unique_ptr<PlayerRegistry> reopen(std::string* warning = nullptr) {
        // Each call builds a new object, so nothing held in memory carries over from an earlier
        // one. A caller that passes no warning pointer has the warning dropped, while a failed
        // open is still reported as a test failure.
        auto registry = std::make_unique<PlayerRegistry>();
        std::string ignored;
        std::string error;
        EXPECT_TRUE(registry->open(dir_.string(), warning ? *warning : ignored, error)) << error;
        return registry;
    }

    static IssuedSession guest(PlayerRegistry& registry, const std::string& device) {
        std::string error;
        auto session = registry.signInGuest(device, error);
        EXPECT_TRUE(session) << error;
        // A refused sign-in is a non-fatal failure here, so a default session is returned rather
        // than reading an empty optional.
        return session.value_or(IssuedSession{});
    }

    fs::path dir_;
};

TEST_F(PlayerRegistryTest, PlayersAndTheirDevicesSurviveAReopen) {
    IssuedSession first;
    IssuedSession again;
    uint64_t anonymous = 0;
    {
        // This registry is gone before the file is inspected and reopened, so the later checks
        // rest on stored data alone.
        auto registry = reopen();
        first = guest(*registry, "guid=phone-a");
        again = guest(*registry, "guid=phone-a");
        anonymous = guest(*registry, "").playerId;
        EXPECT_EQ(again.playerId, first.playerId) << "the same device is the same guest";
        EXPECT_EQ(again.name, first.name);
        EXPECT_NE(again.authToken, first.authToken) << "every sign-in gets a fresh token";
        EXPECT_NE(guest(*registry, "").playerId, anonymous) << "a sign-in naming no device is always new";
    }

    const fs::path file = dir_ / PlayerStore::kFileName;
    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string text = readText(file);
    EXPECT_EQ(text.find(first.authToken), std::string::npos) << "no token in the clear";
    EXPECT_EQ(text.find(again.authToken), std::string::npos);
    EXPECT_EQ(text.find("phone-a"), std::string::npos) << "no device identifier in the clear";

    auto registry = reopen();
    // The file holds no token text, so these checks must work from the stored digests. Both tokens
    // count, because a later sign-in does not end the earlier session at once.
    EXPECT_TRUE(registry->verify(first.playerId, first.authToken));
    EXPECT_TRUE(registry->verify(first.playerId, again.authToken));
    // A genuine token presented with another player's id must fail, as a token belongs to one
    // player.
    EXPECT_FALSE(registry->verify(anonymous, first.authToken));
    EXPECT_EQ(registry->nameOf(first.playerId), first.name);
    // Fatal when empty, because the next line dereferences the result.
    ASSERT_TRUE(registry->resume(again.authToken));
    EXPECT_EQ(registry->resume(again.authToken)->playerId, first.playerId);

    const IssuedSession back = guest(*registry, "guid=phone-a");
    EXPECT_EQ(back.playerId, first.playerId);
    const IssuedSession other = guest(*registry, "guid=phone-b");
    EXPECT_GT(other.playerId, anonymous) << "ids are never handed out twice";
    EXPECT_FALSE(registry->activeGame(first.playerId)) << "tables end with the process";
}

TEST_F(PlayerRegistryTest, OnlyTheLatestTokensOfAPlayerStayValid) {
    auto registry = reopen();
    std::vector<IssuedSession> sessions;
    // Two sign-ins more than the limit, all from one device and so for one player. With a limit of
    // N the indexes run from 0 to N+1; the oldest two, 0 and 1, drop out and 2 to N+1 remain
    // valid.
    for (size_t i = 0; i < PlayerRegistry::kTokensPerPlayer + 2; ++i) {
        sessions.push_back(guest(*registry, "d_id=tablet"));
    }
    const uint64_t id = sessions.front().playerId;
    EXPECT_FALSE(registry->verify(id, sessions[0].authToken));
    EXPECT_FALSE(registry->verify(id, sessions[1].authToken));
    for (size_t i = 2; i < sessions.size(); ++i) {
        EXPECT_TRUE(registry->verify(id, sessions[i].authToken)) << i;
    }
    EXPECT_FALSE(registry->verify(id, "")) << "an empty token is never valid";
}

TEST_F(PlayerRegistryTest, ACorruptFileIsSetAsideAndTheRegistryStartsEmpty) {
    // 64 hex digits are the 32 bytes of a SHA-256 digest. This one is well formed, so in the case
    // that uses it only the device digest is at fault.
    const std::string digest(64, 'a');
    // One bad entry condemns the whole file: with the id 3 given twice, not even the first of the
    // two players is kept.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"cut short", "{\"format\":1,\"next_player_id\":5,\"players\":["},
        {"not an object", "[]"},
        {"another format", "{\"format\":2,\"next_player_id\":5,\"players\":[]}"},
        {"no players", "{\"format\":1,\"next_player_id\":5}"},
        {"player id 0",
         "{\"format\":1,\"next_player_id\":5,\"players\":[{\"id\":0,\"username\":\"x\",\"token_sha256\":[]}]}"},
        {"twice the same id",
         "{\"format\":1,\"next_player_id\":5,\"players\":[{\"id\":3,\"username\":\"x\",\"token_sha256\":[]},"
         "{\"id\":3,\"username\":\"y\",\"token_sha256\":[]}]}"},
        {"short token digest",
         "{\"format\":1,\"next_player_id\":5,\"players\":[{\"id\":3,\"username\":\"x\",\"token_sha256\":[\"abc\"]}]}"},
        {"device digest not hex",
         "{\"format\":1,\"next_player_id\":5,\"players\":[{\"id\":3,\"username\":\"x\",\"device\":\"" +
             std::string(64, 'z') + "\",\"token_sha256\":[\"" + digest + "\"]}]}"},
        {"trailing garbage", "{\"format\":1,\"next_player_id\":5,\"players\":[]} x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a clean directory, otherwise the files set aside by earlier cases
        // would break the count of one below.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        writeText(dir_ / PlayerStore::kFileName, c.text);

        std::string warning;
        auto registry = reopen(&warning);
        EXPECT_NE(warning.find("players.json is corrupt"), std::string::npos) << warning;
        EXPECT_NE(warning.find("starting with no players"), std::string::npos) << warning;
        // Opening moves the corrupt file away and writes no replacement; a new file appears only
        // once a sign-in is stored.
        EXPECT_FALSE(fs::exists(dir_ / PlayerStore::kFileName));
        const auto aside = setAsideFiles(dir_);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readText(aside[0]), c.text) << "the corrupt file is kept as it was";
        EXPECT_NE(warning.find(aside[0].string()), std::string::npos) << "the line says where it went";
        // Several cases name player 3, and none of them may leave that player behind in memory.
        EXPECT_FALSE(registry->verify(3, digest));
        // The next_player_id of 5 found in most of the cases is discarded with the rest, so
        // numbering begins at 100001.
        EXPECT_EQ(guest(*registry, "guid=x").playerId, 100001u);
    }
}

TEST_F(PlayerRegistryTest, ASecondCorruptFileDoesNotReplaceTheFirstOneSetAside) {
    // Neither text is valid JSON, so both opens set a file aside. They follow each other closely,
    // so the names chosen must differ even then.
    for (const char* text : {"first", "second"}) {
        writeText(dir_ / PlayerStore::kFileName, text);
        std::string warning;
        reopen(&warning);
        EXPECT_FALSE(warning.empty());
    }
    std::vector<std::string> kept;
    for (const auto& path : setAsideFiles(dir_)) {
        kept.push_back(readText(path));
    }
    // Sorted because the files are found in no particular order.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first", "second"}));
}

TEST_F(PlayerRegistryTest, StoredIdsAreNotHandedOutAgainWhateverTheNextIdSays) {
    // The stored next id of 1 lies below the existing id 200000. The highest stored id wins, so
    // the next guest gets 200000 + 1 = 200001. A player with no device and an empty token list is
    // valid, hence no warning.
    writeText(
        dir_ / PlayerStore::kFileName,
        "{\"format\":1,\"next_player_id\":1,\"players\":[{\"id\":200000,\"username\":\"Old\",\"token_sha256\":[]}]}");
    std::string warning;
    auto registry = reopen(&warning);
    EXPECT_TRUE(warning.empty()) << warning;
    EXPECT_EQ(registry->nameOf(200000), "Old");
    EXPECT_EQ(guest(*registry, "guid=new").playerId, 200001u);
}

TEST_F(PlayerRegistryTest, AFileThatCannotBeReadStopsTheStartAndIsLeftAlone) {
    // A directory in place of the file makes reading fail without saying anything about the
    // content, so it must not be treated as corrupt and moved.
    fs::create_directories(dir_ / PlayerStore::kFileName);
    PlayerRegistry registry;
    std::string warning;
    std::string error;
    EXPECT_FALSE(registry.open(dir_.string(), warning, error));
    EXPECT_NE(error.find(PlayerStore::kFileName), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(dir_ / PlayerStore::kFileName));
    EXPECT_TRUE(setAsideFiles(dir_).empty());
}

TEST_F(PlayerRegistryTest, ASignInThatCannotBeStoredIsRefusedAndLeavesNoTrace) {
    const fs::path stateDir = dir_ / "state";
    PlayerRegistry registry;
    std::string warning;
    std::string error;
    ASSERT_TRUE(registry.open(stateDir.string(), warning, error)) << error;
    // Relies on open leaving this path free: a stream cannot open an existing directory for
    // writing, and the obstacle would then be missing.
    writeText(stateDir, "a file where the directory should be");

    EXPECT_FALSE(registry.signInGuest("guid=x", error));
    EXPECT_NE(error.find(stateDir.string()), std::string::npos) << error;
    // 100001 is the id the refused guest would have had. The failed write must leave no player in
    // memory either, or memory and disk would disagree.
    EXPECT_FALSE(registry.nameOf(100001));

    // The same registry must work again once the path is free, which means the directory is
    // created when storing and not only when opening.
    fs::remove(stateDir);
    const IssuedSession session = guest(registry, "guid=x");
    EXPECT_EQ(session.playerId, 100001u) << "the refused sign-in took no id";
    EXPECT_TRUE(registry.verify(session.playerId, session.authToken));
    EXPECT_TRUE(fs::exists(stateDir / PlayerStore::kFileName));
}

TEST(PlayerStoreTest, SerializedPlayersParseBackUnchanged) {
    // The quotes and the accented letter make the name depend on correct JSON escaping. The device
    // starts as an engaged optional, so the fill below has a digest to write to.
    PlayerRecord withDevice{100001, "Guest \"1\" \u00e9", Sha256Digest{}, {}};
    withDevice.device->fill(0xab);
    Sha256Digest token{};
    // Bytes of 0x01 need a leading zero in hex, and the differing last byte would reveal a
    // reversed or shortened digest.
    token.fill(0x01);
    token[31] = 0xff;
    withDevice.tokens = {token, Sha256Digest{}};
    // The next id is 100009 and not 100003, one past the last player, so parsing must take it from
    // the text. The second player has an empty name, no device and no tokens, and must come back
    // with the device absent instead of as a zero digest.
    const PlayerSnapshot snapshot{100009, {withDevice, PlayerRecord{100002, "", std::nullopt, {}}}};

    std::string error;
    const auto parsed = PlayerStore::parse(PlayerStore::serialize(snapshot), error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->nextPlayerId, 100009u);
    ASSERT_EQ(parsed->players.size(), 2u);
    EXPECT_EQ(parsed->players[0].id, 100001u);
    EXPECT_EQ(parsed->players[0].name, withDevice.name);
    EXPECT_EQ(parsed->players[0].device, withDevice.device);
    EXPECT_EQ(parsed->players[0].tokens, withDevice.tokens);
    EXPECT_FALSE(parsed->players[1].device);
    EXPECT_TRUE(parsed->players[1].tokens.empty());
}

}  // namespace
}  // namespace localserver
