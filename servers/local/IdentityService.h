#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "PlayerStore.h"

namespace localserver {

enum class SocialNetwork { Facebook, Google, Yahoo };

// "facebook", "google", "yahoo".
const char* socialNetworkName(SocialNetwork network);
std::optional<SocialNetwork> socialNetworkNamed(const std::string& name);

// What the network's sign-in gives a named test user.
struct IssuedIdentity {
    SocialNetwork network = SocialNetwork::Facebook;
    std::string userId;
    std::string displayName;
    std::string token;
    int64_t expiresAt = 0;  // seconds since 1970
};

enum class TokenCheck { Valid, Forged, Expired, WrongUser, WrongNetwork };
const char* tokenCheckName(TokenCheck check);

// The local stand-in for the social networks: it signs in named test users (no password: it
// serves loopback only) and issues tokens, which the web service's social sign-in endpoints
// verify. A user's id on a network follows from the network and the user name, so it is the same
// on every run. Tokens are kept only as SHA-256 digests, in "identity.json" of the state
// directory (readable by its owner only, replaced atomically), so they outlive a restart.
class IdentityService {
public:
    static constexpr const char* kFileName = "identity.json";
    static constexpr int64_t kTokenLifetimeSeconds = 30 * 24 * 3600;
    // Tokens a user keeps on one network: an older sign-in still under way is not cut off.
    static constexpr size_t kTokensPerUser = 4;

    using Clock = std::function<int64_t()>;  // seconds since 1970

    explicit IdentityService(Clock clock = {});

    // Loads the tokens kept in the directory. False with the reason when the file is there but
    // cannot be read; a corrupt one is set aside (warning says where) and no token is known.
    bool open(const std::string& stateDir, std::string& warning, std::string& error);

    // Letters, digits, "_" and "-", 1 to 32 of them.
    static bool isValidUserName(const std::string& userName);
    static std::string userIdOf(SocialNetwork network, const std::string& userName);

    // Empty with the reason for a bad user name or a token that could not be stored.
    std::optional<IssuedIdentity> signIn(SocialNetwork network, const std::string& userName, std::string& error);
    // Valid only for a token this service issued, still in its lifetime, for that user on that
    // network; displayName is then the user's.
    TokenCheck verify(SocialNetwork network, const std::string& userId, const std::string& token,
                      std::string* displayName = nullptr) const;

private:
    struct IssuedToken {
        SocialNetwork network;
        std::string userName;
        int64_t issuedAt;
        int64_t expiresAt;
    };

    static std::string displayNameOf(const std::string& userName);
    static std::string serialize(const std::map<Sha256Digest, IssuedToken>& tokens);
    static bool parse(const std::string& text, std::map<Sha256Digest, IssuedToken>& tokens);
    // Expired tokens go, and a user keeps only its newest ones, `fresh` (just issued) always
    // among them; callers hold the mutex.
    void prune(SocialNetwork network, const std::string& userName, const Sha256Digest& fresh);
    bool persist(std::string& error) const;

    Clock clock_;
    mutable std::mutex mutex_;
    std::map<Sha256Digest, IssuedToken> tokens_;
    std::string stateDir_;
};

}  // namespace localserver
