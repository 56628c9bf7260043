#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace localserver {

using Sha256Digest = std::array<unsigned char, 32>;

// One player as kept on disk: never a token or a device identifier in the clear, only their
// SHA-256 digests.
struct PlayerRecord {
    uint64_t id = 0;
    std::string name;
    std::optional<Sha256Digest> device;
    std::vector<Sha256Digest> tokens;  // oldest first
    // The social network account ("network=user id") the player signs in with, if any.
    std::optional<Sha256Digest> social = std::nullopt;
};

struct PlayerSnapshot {
    uint64_t nextPlayerId = 0;
    std::vector<PlayerRecord> players;
};

// The web service's players in one JSON file of the state directory ("players.json"), readable
// by its owner only and replaced atomically, so a crash mid-write leaves the previous file.
class PlayerStore {
public:
    static constexpr const char* kFileName = "players.json";

    enum class LoadStatus {
        Loaded,
        Missing,   // no file yet: a first start
        SetAside,  // the file was corrupt and has been renamed; message says where
        Failed,    // the file could not be read or set aside; message says why
    };
    struct LoadResult {
        LoadStatus status = LoadStatus::Missing;
        PlayerSnapshot snapshot;
        std::string message;
    };

    explicit PlayerStore(std::string directory);

    const std::string& path() const { return path_; }
    LoadResult load() const;
    bool save(const PlayerSnapshot& snapshot, std::string& error) const;

    static std::string serialize(const PlayerSnapshot& snapshot);
    // Empty with the reason when the text is not a well-formed players file.
    static std::optional<PlayerSnapshot> parse(const std::string& text, std::string& error);

private:
    std::string directory_;
    std::string path_;
};

}  // namespace localserver
