/*
 * Checks the tokens that IdentityService issues at sign-in and judges in verify(). A token is tied
 * to a user, a network and a lifetime, and each kind of mismatch has its own result. The time
 * comes from a clock function that a test can replace, so expiry is tested without waiting. The
 * later tests work on a temporary directory: open() loads what an earlier service stored there,
 * and a file it cannot read is moved out of the way.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "IdentityService.h"
#include "LocalServerHarness.h"

namespace localserver {
namespace {

namespace fs = std::filesystem;

// A clock the test moves by hand.
struct SteppedClock {
    int64_t now = 1'700'000'000;
    IdentityService::Clock clock() {
        // The function reads this object's field on every call, so changing now takes effect at
        // once. The object must outlive the service that uses the function.
        return [this] { return now; };
    }
};

TEST(IdentityServiceTest, OnlyTheTokenIssuedForThatUserOnThatNetworkInItsLifetimeIsValid) {
    SteppedClock time;
    IdentityService identity(time.clock());
    std::string error;
    const auto pat = identity.signIn(SocialNetwork::Facebook, "pat", error);
    ASSERT_TRUE(pat) << error;
    const auto sam = identity.signIn(SocialNetwork::Facebook, "sam", error);
    const auto patOnYahoo = identity.signIn(SocialNetwork::Yahoo, "pat", error);
    ASSERT_TRUE(sam && patOnYahoo);
    // The id can be computed from network and name alone, without a service instance or anything
    // stored.
    EXPECT_EQ(pat->userId, IdentityService::userIdOf(SocialNetwork::Facebook, "pat")) << "the same on every run";
    EXPECT_NE(pat->userId, sam->userId);

    struct Case {
        const char* name;
        SocialNetwork network;
        std::string userId;
        std::string token;
        TokenCheck expected;
    };
    std::string forged = pat->token;
    // Picks a character that is sure to differ from the last one, so the token changes but keeps
    // its length.
    forged.back() = forged.back() == '0' ? '1' : '0';
    const Case cases[] = {
        {"valid", SocialNetwork::Facebook, pat->userId, pat->token, TokenCheck::Valid},
        {"forged", SocialNetwork::Facebook, pat->userId, forged, TokenCheck::Forged},
        {"empty", SocialNetwork::Facebook, pat->userId, "", TokenCheck::Forged},
        {"another user's", SocialNetwork::Facebook, pat->userId, sam->token, TokenCheck::WrongUser},
        {"another network's", SocialNetwork::Facebook, pat->userId, patOnYahoo->token, TokenCheck::WrongNetwork},
        {"for another network", SocialNetwork::Google, pat->userId, pat->token, TokenCheck::WrongNetwork},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(identity.verify(c.network, c.userId, c.token), c.expected) << c.name;
    }
    std::string displayName;
    EXPECT_EQ(identity.verify(SocialNetwork::Facebook, pat->userId, pat->token, &displayName), TokenCheck::Valid);
    EXPECT_EQ(displayName, pat->displayName);

    // The end of the lifetime is exclusive: the token still holds one second before expiresAt and
    // has expired at expiresAt itself.
    time.now = pat->expiresAt - 1;
    EXPECT_EQ(identity.verify(SocialNetwork::Facebook, pat->userId, pat->token), TokenCheck::Valid);
    time.now = pat->expiresAt;
    EXPECT_EQ(identity.verify(SocialNetwork::Facebook, pat->userId, pat->token), TokenCheck::Expired);
}

TEST(IdentityServiceTest, BadUserNamesGetNoToken) {
    IdentityService identity;
    // An empty name, a space, path characters, URL query characters, and 33 plain letters, which
    // can only fail for their length.
    for (const std::string& name : std::vector<std::string>{"", "a b", "../x", "pat&x=1", std::string(33, 'a')}) {
        std::string error;
        EXPECT_FALSE(identity.signIn(SocialNetwork::Google, name, error)) << name;
        EXPECT_FALSE(error.empty());
    }
}

TEST(IdentityServiceTest, TokensOutliveARestartAsDigestsOnlyAndAUserKeepsItsNewestFour) {
    const fs::path dir = testing::tempDir();
    std::string warning;
    std::string error;
    std::vector<IssuedIdentity> issued;
    {
        // The inner scope ends this service before the file is examined, so the one opened later
        // knows only what was written to disk.
        IdentityService identity;
        ASSERT_TRUE(identity.open(dir, warning, error)) << error;
        // Five sign-ins, one more than a user may keep.
        for (int i = 0; i < 5; ++i) {
            auto one = identity.signIn(SocialNetwork::Google, "pat", error);
            ASSERT_TRUE(one) << error;
            issued.push_back(*one);
        }
    }
    const std::string file = testing::readText(dir / IdentityService::kFileName);
    for (const IssuedIdentity& one : issued) EXPECT_EQ(file.find(one.token), std::string::npos) << "no token in the clear";
    // Exactly read and write for the owner, mode 0600; any right for group or others fails the
    // test.
    EXPECT_EQ(fs::status(dir / IdentityService::kFileName).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    IdentityService reopened;
    ASSERT_TRUE(reopened.open(dir, warning, error)) << error;
    EXPECT_TRUE(warning.empty());
    // Issued within one second, so which older one goes is not certain; four stay, the newest among them.
    int valid = 0;
    for (const IssuedIdentity& one : issued) {
        valid += reopened.verify(SocialNetwork::Google, one.userId, one.token) == TokenCheck::Valid ? 1 : 0;
    }
    EXPECT_EQ(valid, 4);
    EXPECT_EQ(reopened.verify(SocialNetwork::Google, issued.back().userId, issued.back().token), TokenCheck::Valid);
    fs::remove_all(dir);
}

TEST(IdentityServiceTest, ACorruptFileIsSetAsideAndNoTokenIsKnown) {
    const fs::path dir = testing::tempDir();
    {
        // The temporary stream is closed at the end of the statement, so the text is on file
        // before open() reads it.
        std::ofstream(dir / IdentityService::kFileName) << "{not json";
    }
    IdentityService identity;
    std::string warning;
    std::string error;
    // A corrupt file does not stop the service from opening: it is reported through the warning
    // and not as an error.
    ASSERT_TRUE(identity.open(dir, warning, error)) << error;
    EXPECT_NE(warning.find("corrupt"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / IdentityService::kFileName));
    int asideFiles = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // rfind with position 0 tests for a prefix, so whatever follows "corrupt-" in the name
        // does not matter.
        asideFiles += entry.path().filename().string().rfind("identity.json.corrupt-", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(asideFiles, 1);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace localserver
