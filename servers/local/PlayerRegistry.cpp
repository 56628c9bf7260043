/*
 * Signs players in, hands out tokens and remembers the table each player sits at. Both sign-in
 * paths make a token before taking the lock, find the player by digest or create one, and write
 * the whole registry out through persist; a failed write undoes the change, so memory and disk
 * stay in step. players_ owns the records, while devices_ and socials_ only map digests to its
 * ids. open comes before the first sign-in, because until a store is set changes live in memory
 * alone.
 */
#include "PlayerRegistry.h"

#include <algorithm>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "HexText.h"

namespace localserver {

// Tokens, device keys and account keys all become digests here. Another hash would leave the
// digests already on disk without a match, so returning players would no longer be recognised.
Sha256Digest PlayerRegistry::digestOf(const std::string& text) {
    Sha256Digest digest{};
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

std::string PlayerRegistry::newToken() {
    unsigned char bytes[24];
    // RAND_bytes answers 1 only on success. The throw comes before a sign-in has taken the lock or
    // touched a map, so there is nothing to undo.
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        throw std::runtime_error("no random bytes for a token");
    }
    return hexOf(bytes, sizeof bytes);
}

bool PlayerRegistry::holdsToken(const Player& player, const Sha256Digest& digest) {
    bool found = false;
    // Every digest is compared, so the time taken tells nothing about which one matched.
    for (const Sha256Digest& token : player.tokens) {
        found |= CRYPTO_memcmp(token.data(), digest.data(), digest.size()) == 0;
    }
    return found;
}

bool PlayerRegistry::open(const std::string& stateDir, std::string& warning, std::string& error) {
    PlayerStore store(stateDir);
    PlayerStore::LoadResult loaded = store.load();
    if (loaded.status == PlayerStore::LoadStatus::Failed) {
        // Nothing has been changed yet: the registry keeps its players and has no store.
        error = loaded.message;
        return false;
    }
    if (loaded.status == PlayerStore::LoadStatus::SetAside) {
        warning = loaded.message;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // A missing or set-aside file gives an empty snapshot, so this loop does nothing then. The two
    // digest indexes are not stored themselves and are rebuilt from the records.
    for (PlayerRecord& record : loaded.snapshot.players) {
        Player& player = players_[record.id];
        player.name = std::move(record.name);
        player.device = record.device;
        player.tokens = std::move(record.tokens);
        if (player.device) {
            devices_[*player.device] = record.id;
        }
        player.social = record.social;
        if (player.social) {
            socials_[*player.social] = record.id;
        }
    }
    // The larger value wins: an empty snapshot carries 0 and leaves the starting 100001, while a
    // stored 100050 moves the counter on so that no id is issued twice.
    nextPlayerId_ = std::max(nextPlayerId_, loaded.snapshot.nextPlayerId);
    store_.emplace(std::move(store));
    return true;
}

// Rewrites every player on each change, in id order as the map yields them. Without a store it
// reports success, which is what lets a registry that was never opened work in memory. The active
// game is left out of the record.
bool PlayerRegistry::persist(std::string& error) const {
    if (!store_) {
        return true;
    }
    PlayerSnapshot snapshot;
    snapshot.nextPlayerId = nextPlayerId_;
    for (const auto& [id, player] : players_) {
        snapshot.players.push_back(PlayerRecord{id, player.name, player.device, player.tokens, player.social});
    }
    return store_->save(snapshot, error);
}

std::optional<uint64_t> PlayerRegistry::playerOfDevice(const Sha256Digest& device) const {
    auto it = devices_.find(device);
    if (it == devices_.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<IssuedSession> PlayerRegistry::signInGuest(const std::string& deviceKey, std::string& error) {
    const std::string token = newToken();
    std::optional<Sha256Digest> device;
    if (!deviceKey.empty()) {
        device = digestOf(deviceKey);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty device key never reaches the index, so such a sign-in makes a new guest each time;
    // that guest can come back only with its token.
    const auto known = device ? playerOfDevice(*device) : std::nullopt;
    const auto playerId = known ? addToken(*known, digestOf(token), error) : addGuest(device, digestOf(token), error);
    if (!playerId) {
        return std::nullopt;
    }
    // The name is read under the same lock that covered the change, so the player is certain to
    // exist for at().
    return IssuedSession{*playerId, token, players_.at(*playerId).name};
}

std::optional<IssuedSession> PlayerRegistry::signInSocial(const std::string& accountKey, const std::string& name,
                                                          std::string& error) {
    const std::string token = newToken();
    const Sha256Digest account = digestOf(accountKey);
    std::lock_guard<std::mutex> lock(mutex_);
    const auto known = socials_.find(account);
    if (known != socials_.end()) {
        const auto playerId = addToken(known->second, digestOf(token), error);
        if (!playerId) {
            return std::nullopt;
        }
        return IssuedSession{*playerId, token, players_.at(*playerId).name};
    }
    // The id is taken and the record filled before the write, because persist saves whatever the
    // maps hold.
    const uint64_t playerId = nextPlayerId_++;
    Player& player = players_[playerId];
    player.name = name;
    player.social = account;
    player.tokens = {digestOf(token)};
    socials_[account] = playerId;
    if (!persist(error)) {
        players_.erase(playerId);
        socials_.erase(account);
        // Giving the id back is sound only because the mutex has been held since it was taken: no
        // other sign-in can have drawn a later one.
        --nextPlayerId_;
        return std::nullopt;
    }
    return IssuedSession{playerId, token, name};
}

std::optional<uint64_t> PlayerRegistry::addToken(uint64_t playerId, const Sha256Digest& token, std::string& error) {
    Player& player = players_.at(playerId);
    // A full copy, since the trimming below may drop tokens that a failed write has to bring back.
    const std::vector<Sha256Digest> before = player.tokens;
    player.tokens.push_back(token);
    if (player.tokens.size() > kTokensPerPlayer) {
        // Drops from the front, where the oldest are: with four tokens held, a fifth pushes out
        // the first. A stored list that was longer is cut to four as well.
        player.tokens.erase(player.tokens.begin(), player.tokens.end() - kTokensPerPlayer);
    }
    if (!persist(error)) {
        player.tokens = before;
        return std::nullopt;
    }
    return playerId;
}

std::optional<uint64_t> PlayerRegistry::addGuest(const std::optional<Sha256Digest>& device, const Sha256Digest& token,
                                                 std::string& error) {
    const uint64_t playerId = nextPlayerId_++;
    Player& player = players_[playerId];
    // The name comes from the id, so the first guest of a fresh registry is "Guest 100001".
    player.name = "Guest " + std::to_string(playerId);
    player.device = device;
    player.tokens = {token};
    if (device) {
        devices_[*device] = playerId;
    }
    if (!persist(error)) {
        players_.erase(playerId);
        if (device) {
            devices_.erase(*device);
        }
        --nextPlayerId_;
        return std::nullopt;
    }
    return playerId;
}

std::optional<IssuedSession> PlayerRegistry::resume(const std::string& authToken) {
    if (authToken.empty()) {
        return std::nullopt;
    }
    const Sha256Digest digest = digestOf(authToken);
    std::lock_guard<std::mutex> lock(mutex_);
    // Tokens have no index, so this walks the players until one matches. The caller gets the same
    // token back; resuming neither issues a new one nor writes to disk.
    for (const auto& [id, player] : players_) {
        if (holdsToken(player, digest)) {
            return IssuedSession{id, authToken, player.name};
        }
    }
    return std::nullopt;
}

bool PlayerRegistry::verify(uint64_t playerId, const std::string& authToken) const {
    if (authToken.empty()) {
        return false;
    }
    const Sha256Digest digest = digestOf(authToken);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = players_.find(playerId);
    // The token must belong to this very player; one that is valid for somebody else fails here,
    // as does an unknown id.
    return it != players_.end() && holdsToken(it->second, digest);
}

std::optional<std::string> PlayerRegistry::nameOf(uint64_t playerId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = players_.find(playerId);
    if (it == players_.end()) {
        return std::nullopt;
    }
    return it->second.name;
}

// Replaces an earlier game, so a player has at most one. An unknown id is ignored rather than
// created.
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
    // The table must match: if a player has moved from table 3 to table 5, a late clear for table
    // 3 leaves the newer seat alone.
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
