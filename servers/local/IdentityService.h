#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <json/json.h>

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

enum class SignInRefusal { BadUserName, TooManyUsers, NotStored };
struct SignInError {
    SignInRefusal refusal = SignInRefusal::NotStored;
    std::string message;
};

enum class TokenCheck { Valid, Forged, Expired, WrongUser, WrongNetwork };
const char* tokenCheckName(TokenCheck check);

// The local stand-in for the social networks: it signs in named test users (no password: it
// serves loopback only) and issues tokens, which the web service's social sign-in endpoints
// verify. A user's id on a network follows from the network and the user name, so it is the same
// on every run; a name whose id another name of that network already holds takes the next one
// derived, and the ids given are kept, so each user keeps its own. Users and tokens (the latter
// only as SHA-256 digests) are kept in "identity.json" of the state directory (readable by its
// owner only, replaced atomically), so they outlive a restart. What a peer can make it keep is
// bounded: kMaxUsers users, each with its newest kTokensPerUser tokens.
class IdentityService {
public:
    static constexpr const char* kFileName = "identity.json";
    static constexpr int64_t kTokenLifetimeSeconds = 30 * 24 * 3600;
    // Tokens a user keeps on one network: an older sign-in still under way is not cut off.
    static constexpr size_t kTokensPerUser = 4;
    // Users it keeps, every network together; a name past them is refused, a known one is not.
    static constexpr size_t kMaxUsers = 1000;

    using Clock = std::function<int64_t()>;  // seconds since 1970

    explicit IdentityService(Clock clock = {});

    // Loads the tokens kept in the directory. False with the reason when the file is there but
    // cannot be read; a corrupt one is set aside (warning says where) and no token is known.
    bool open(const std::string& stateDir, std::string& warning, std::string& error);

    // Letters, digits, "_" and "-", 1 to 32 of them.
    static bool isValidUserName(const std::string& userName);

    // Empty with the reason for a bad user name, a new user past kMaxUsers, or a token that could
    // not be stored.
    std::optional<IssuedIdentity> signIn(SocialNetwork network, const std::string& userName, SignInError& error);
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

    using UserKey = std::pair<SocialNetwork, std::string>;  // the network and a user name, or an id

    struct Users {
        std::map<UserKey, std::string> idOfName;
        std::set<UserKey> idsGiven;
    };

    // The id of a name on the network after `attempt` earlier ones were taken.
    static std::string derivedUserId(SocialNetwork network, const std::string& userName, unsigned attempt);
    static bool isValidUserId(const std::string& userId);
    // The name's id, given now when it has none; empty when no free one was found.
    static std::optional<std::string> giveUserId(Users& users, SocialNetwork network, const std::string& userName);
    static std::string displayNameOf(const std::string& userName);
    static std::string serialize(const Users& users, const std::map<Sha256Digest, IssuedToken>& tokens);
    static bool parseUsers(const Json::Value& list, Users& users);
    static bool parse(const std::string& text, Users& users, std::map<Sha256Digest, IssuedToken>& tokens);
    // Expired tokens go, and a user keeps only its newest ones, `fresh` (just issued) always
    // among them; callers hold the mutex.
    void prune(SocialNetwork network, const std::string& userName, const Sha256Digest& fresh);
    bool persist(std::string& error) const;

    Clock clock_;
    mutable std::mutex mutex_;
    Users users_;
    std::map<Sha256Digest, IssuedToken> tokens_;
    std::string stateDir_;
};

}  // namespace localserver
