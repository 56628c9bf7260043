#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "PlayerStore.h"

namespace localserver {

struct IssuedSession {
    uint64_t playerId = 0;
    std::string authToken;
    std::string name;
};

struct ActiveGame {
    uint64_t tableId = 0;
    int seat = -1;
};

// The players the web service has signed in. Shared by the web service's threads and the game
// server's loop. Tokens are kept only as SHA-256 digests and compared in constant time. With a
// store, every change to a player is on disk before it is answered; the tables a player sits at
// are not kept, since they end with the process.
class PlayerRegistry {
public:
    // Tokens a player keeps: a fresh sign-in does not cut off a request still under way with
    // the previous token.
    static constexpr size_t kTokensPerPlayer = 4;

    PlayerRegistry() = default;
    // Loads the players kept in the directory. False with the reason when the file is there but
    // cannot be read; a corrupt file is set aside (warning says where) and the registry starts empty.
    bool open(const std::string& stateDir, std::string& warning, std::string& error);

    // The guest of that device with a fresh token, or a new guest when the device has none or is
    // not named (empty). Empty with the reason when the change could not be stored.
    std::optional<IssuedSession> signInGuest(const std::string& deviceKey, std::string& error);
    // The player of a social network account ("network=user id", checked by the caller), or a
    // new one named `name`, with a fresh token. Empty with the reason when it could not be stored.
    std::optional<IssuedSession> signInSocial(const std::string& accountKey, const std::string& name,
                                              std::string& error);
    // The session that a token still valid belongs to, for resuming it.
    std::optional<IssuedSession> resume(const std::string& authToken);
    bool verify(uint64_t playerId, const std::string& authToken) const;
    std::optional<std::string> nameOf(uint64_t playerId) const;

    void setActiveGame(uint64_t playerId, ActiveGame game);
    void clearActiveGame(uint64_t playerId, uint64_t tableId);
    std::optional<ActiveGame> activeGame(uint64_t playerId) const;

private:
    struct Player {
        std::string name;
        std::optional<Sha256Digest> device;
        std::vector<Sha256Digest> tokens;  // oldest first
        std::optional<ActiveGame> game;
        std::optional<Sha256Digest> social;
    };

    static Sha256Digest digestOf(const std::string& text);
    static std::string newToken();
    static bool holdsToken(const Player& player, const Sha256Digest& digest);

    std::optional<uint64_t> playerOfDevice(const Sha256Digest& device) const;
    // Each changes one player and stores the change, or undoes it and answers empty; callers
    // hold the mutex.
    std::optional<uint64_t> addToken(uint64_t playerId, const Sha256Digest& token, std::string& error);
    std::optional<uint64_t> addGuest(const std::optional<Sha256Digest>& device, const Sha256Digest& token,
                                     std::string& error);
    // Writes the players out; callers hold the mutex.
    bool persist(std::string& error) const;

    mutable std::mutex mutex_;
    std::map<uint64_t, Player> players_;
    std::map<Sha256Digest, uint64_t> devices_;
    std::map<Sha256Digest, uint64_t> socials_;
    uint64_t nextPlayerId_ = 100001;
    std::optional<PlayerStore> store_;
};

}  // namespace localserver
