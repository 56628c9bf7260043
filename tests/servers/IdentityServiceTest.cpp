#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <openssl/evp.h>

#include "HexText.h"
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
    SignInError error;
    const auto pat = identity.signIn(SocialNetwork::Facebook, "pat", error);
    ASSERT_TRUE(pat) << error.message;
    const auto sam = identity.signIn(SocialNetwork::Facebook, "sam", error);
    const auto patOnYahoo = identity.signIn(SocialNetwork::Yahoo, "pat", error);
    ASSERT_TRUE(sam && patOnYahoo);
    EXPECT_EQ(pat->userId, IdentityService().signIn(SocialNetwork::Facebook, "pat", error)->userId)
        << "the same on every run";
    EXPECT_NE(pat->userId, sam->userId);

    struct Case {
        const char* name;
        SocialNetwork network;
        std::string userId;
        std::string token;
        TokenCheck expected;
    };
    std::string forged = pat->token;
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

    time.now = pat->expiresAt - 1;
    EXPECT_EQ(identity.verify(SocialNetwork::Facebook, pat->userId, pat->token), TokenCheck::Valid);
    time.now = pat->expiresAt;
    EXPECT_EQ(identity.verify(SocialNetwork::Facebook, pat->userId, pat->token), TokenCheck::Expired);
}

TEST(IdentityServiceTest, BadUserNamesGetNoToken) {
    IdentityService identity;
    for (const std::string& name : std::vector<std::string>{"", "a b", "../x", "pat&x=1", std::string(33, 'a')}) {
        SignInError error;
        EXPECT_FALSE(identity.signIn(SocialNetwork::Google, name, error)) << name;
        EXPECT_EQ(error.refusal, SignInRefusal::BadUserName);
        EXPECT_FALSE(error.message.empty());
    }
}

TEST(IdentityServiceTest, TokensOutliveARestartAsDigestsOnlyAndAUserKeepsItsNewestFour) {
    const fs::path dir = testing::tempDir();
    std::string warning;
    std::string error;
    std::vector<IssuedIdentity> issued;
    {
        IdentityService identity;
        ASSERT_TRUE(identity.open(dir, warning, error)) << error;
        for (int i = 0; i < 5; ++i) {
            SignInError refusal;
            auto one = identity.signIn(SocialNetwork::Google, "pat", refusal);
            ASSERT_TRUE(one) << refusal.message;
            issued.push_back(*one);
        }
    }
    const std::string file = testing::readText(dir / IdentityService::kFileName);
    for (const IssuedIdentity& one : issued)
        EXPECT_EQ(file.find(one.token), std::string::npos) << "no token in the clear";
    EXPECT_EQ(fs::status(dir / IdentityService::kFileName).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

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

// Two names whose first derived Facebook ids are the same number (the digest's value modulo 10^11).
constexpr const char* kFirstOfAPair = "pat11939";
constexpr const char* kSecondOfAPair = "pat235079";
constexpr const char* kIdOfThePair = "100072973945485";

std::string sha256Hex(const std::string& text) {
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    return hexOf(digest, sizeof digest);
}

TEST(IdentityServiceTest, TwoNamesWhoseIdsWouldMeetEachKeepTheirOwnAcrossARestart) {
    const fs::path dir = testing::tempDir();
    std::string warning;
    std::string error;
    SignInError refusal;
    std::optional<IssuedIdentity> first;
    std::optional<IssuedIdentity> second;
    {
        IdentityService identity;
        ASSERT_TRUE(identity.open(dir, warning, error)) << error;
        first = identity.signIn(SocialNetwork::Facebook, kFirstOfAPair, refusal);
        second = identity.signIn(SocialNetwork::Facebook, kSecondOfAPair, refusal);
        ASSERT_TRUE(first && second) << refusal.message;
    }
    EXPECT_EQ(first->userId, kIdOfThePair) << "the first keeps the id it always had";
    EXPECT_NE(second->userId, first->userId);
    EXPECT_EQ(second->userId.size(), 15u);

    IdentityService reopened;
    ASSERT_TRUE(reopened.open(dir, warning, error)) << error;
    EXPECT_EQ(reopened.verify(SocialNetwork::Facebook, first->userId, first->token), TokenCheck::Valid);
    EXPECT_EQ(reopened.verify(SocialNetwork::Facebook, second->userId, second->token), TokenCheck::Valid);
    EXPECT_EQ(reopened.verify(SocialNetwork::Facebook, first->userId, second->token), TokenCheck::WrongUser);
    // Signed in again after the restart and in the other order, each keeps its id.
    EXPECT_EQ(reopened.signIn(SocialNetwork::Facebook, kSecondOfAPair, refusal)->userId, second->userId);
    EXPECT_EQ(reopened.signIn(SocialNetwork::Facebook, kFirstOfAPair, refusal)->userId, first->userId);
    fs::remove_all(dir);
}

TEST(IdentityServiceTest, AFileOfTokensOnlyGivesTheIdsInTheOrderTheUsersFirstSignedIn) {
    const fs::path dir = testing::tempDir();
    const int64_t now = 1'700'000'000;
    {
        std::ofstream(dir / IdentityService::kFileName)
            << "{\"format\":1,\"tokens\":["
            << "{\"token_sha256\":\"" << sha256Hex("fb.first") << "\",\"network\":\"facebook\",\"user\":\""
            << kFirstOfAPair << "\",\"issued_at\":" << now - 10 << ",\"expires_at\":" << now + 1000 << "},"
            << "{\"token_sha256\":\"" << sha256Hex("fb.second") << "\",\"network\":\"facebook\",\"user\":\""
            << kSecondOfAPair << "\",\"issued_at\":" << now - 20 << ",\"expires_at\":" << now + 1000 << "}]}";
    }
    SteppedClock time;
    time.now = now;
    IdentityService identity(time.clock());
    std::string warning;
    std::string error;
    ASSERT_TRUE(identity.open(dir, warning, error)) << error;
    EXPECT_TRUE(warning.empty()) << warning;
    EXPECT_EQ(identity.verify(SocialNetwork::Facebook, kIdOfThePair, "fb.second"), TokenCheck::Valid);
    EXPECT_EQ(identity.verify(SocialNetwork::Facebook, kIdOfThePair, "fb.first"), TokenCheck::WrongUser);
    SignInError refusal;
    const auto first = identity.signIn(SocialNetwork::Facebook, kFirstOfAPair, refusal);
    ASSERT_TRUE(first) << refusal.message;
    EXPECT_NE(first->userId, kIdOfThePair);
    EXPECT_EQ(identity.verify(SocialNetwork::Facebook, first->userId, "fb.first"), TokenCheck::Valid);
    fs::remove_all(dir);
}

TEST(IdentityServiceTest, PastItsMostUsersANewNameIsRefusedAndKnownOnesStillSignIn) {
    SteppedClock time;
    IdentityService identity(time.clock());
    SignInError refusal;
    const SocialNetwork networks[] = {SocialNetwork::Facebook, SocialNetwork::Google, SocialNetwork::Yahoo};
    for (size_t i = 0; i < IdentityService::kMaxUsers; ++i) {
        ASSERT_TRUE(identity.signIn(networks[i % 3], "user" + std::to_string(i), refusal)) << i << refusal.message;
    }
    for (const SocialNetwork network : networks) {
        EXPECT_FALSE(identity.signIn(network, "newcomer", refusal));
        EXPECT_EQ(refusal.refusal, SignInRefusal::TooManyUsers);
        EXPECT_NE(refusal.message.find(std::to_string(IdentityService::kMaxUsers)), std::string::npos)
            << refusal.message;
    }
    // A known user signs in as often as it likes; its older tokens make room for the new.
    std::vector<IssuedIdentity> tokens;
    for (int i = 0; i < 10; ++i) {
        ++time.now;
        const auto again = identity.signIn(SocialNetwork::Facebook, "user0", refusal);
        ASSERT_TRUE(again) << refusal.message;
        tokens.push_back(*again);
    }
    for (size_t i = 0; i < tokens.size(); ++i) {
        const bool newest = i + IdentityService::kTokensPerUser >= tokens.size();
        EXPECT_EQ(identity.verify(SocialNetwork::Facebook, tokens[i].userId, tokens[i].token) == TokenCheck::Valid,
                  newest)
            << i;
    }
}

TEST(IdentityServiceTest, ACorruptFileIsSetAsideAndNoTokenIsKnown) {
    const fs::path dir = testing::tempDir();
    { std::ofstream(dir / IdentityService::kFileName) << "{not json"; }
    IdentityService identity;
    std::string warning;
    std::string error;
    ASSERT_TRUE(identity.open(dir, warning, error)) << error;
    EXPECT_NE(warning.find("corrupt"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / IdentityService::kFileName));
    int asideFiles = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        asideFiles += entry.path().filename().string().rfind("identity.json.corrupt-", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(asideFiles, 1);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace localserver
