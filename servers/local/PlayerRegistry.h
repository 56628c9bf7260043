#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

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
// server's loop. Tokens are kept only as SHA-256 digests and compared in constant time.
class PlayerRegistry {
public:
    IssuedSession createGuest();
    // The session that a token still valid belongs to, for resuming it.
    std::optional<IssuedSession> resume(const std::string& authToken);
    bool verify(uint64_t playerId, const std::string& authToken) const;
    std::optional<std::string> nameOf(uint64_t playerId) const;

    void setActiveGame(uint64_t playerId, ActiveGame game);
    void clearActiveGame(uint64_t playerId, uint64_t tableId);
    std::optional<ActiveGame> activeGame(uint64_t playerId) const;

private:
    using Digest = std::array<unsigned char, 32>;
    struct Player {
        std::string name;
        Digest tokenDigest{};
        std::optional<ActiveGame> game;
    };

    static Digest digestOf(const std::string& token);
    static std::string newToken();

    mutable std::mutex mutex_;
    std::map<uint64_t, Player> players_;
    uint64_t nextPlayerId_ = 100001;
};

}  // namespace localserver
