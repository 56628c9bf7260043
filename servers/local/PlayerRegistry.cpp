#include "PlayerRegistry.h"

#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace localserver {

PlayerRegistry::Digest PlayerRegistry::digestOf(const std::string& token) {
    Digest digest{};
    unsigned int length = 0;
    EVP_Digest(token.data(), token.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

std::string PlayerRegistry::newToken() {
    unsigned char bytes[24];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        throw std::runtime_error("no random bytes for a token");
    }
    static const char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        token.push_back(kHex[byte >> 4]);
        token.push_back(kHex[byte & 0xf]);
    }
    return token;
}

IssuedSession PlayerRegistry::createGuest() {
    IssuedSession session;
    session.authToken = newToken();
    std::lock_guard<std::mutex> lock(mutex_);
    session.playerId = nextPlayerId_++;
    session.name = "Guest " + std::to_string(session.playerId);
    Player& player = players_[session.playerId];
    player.name = session.name;
    player.tokenDigest = digestOf(session.authToken);
    return session;
}

std::optional<IssuedSession> PlayerRegistry::resume(const std::string& authToken) {
    if (authToken.empty()) {
        return std::nullopt;
    }
    const Digest digest = digestOf(authToken);
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [id, player] : players_) {
        if (CRYPTO_memcmp(player.tokenDigest.data(), digest.data(), digest.size()) == 0) {
            return IssuedSession{id, authToken, player.name};
        }
    }
    return std::nullopt;
}

bool PlayerRegistry::verify(uint64_t playerId, const std::string& authToken) const {
    if (authToken.empty()) {
        return false;
    }
    const Digest digest = digestOf(authToken);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = players_.find(playerId);
    return it != players_.end() &&
           CRYPTO_memcmp(it->second.tokenDigest.data(), digest.data(), digest.size()) == 0;
}

std::optional<std::string> PlayerRegistry::nameOf(uint64_t playerId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = players_.find(playerId);
    if (it == players_.end()) {
        return std::nullopt;
    }
    return it->second.name;
}

void PlayerRegistry::setActiveGame(uint64_t playerId, ActiveGame game) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = players_.find(playerId);
    if (it != players_.end()) {
        it->second.game = game;
    }
}

void PlayerRegistry::clearActiveGame(uint64_t playerId, uint64_t tableId) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = players_.find(playerId);
    if (it != players_.end() && it->second.game && it->second.game->tableId == tableId) {
        it->second.game.reset();
    }
}

std::optional<ActiveGame> PlayerRegistry::activeGame(uint64_t playerId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = players_.find(playerId);
    if (it == players_.end()) {
        return std::nullopt;
    }
    return it->second.game;
}

}  // namespace localserver
