/*
 * Turns the player list into JSON text and back, and keeps it in one file. save serializes a whole
 * snapshot and replaces the file; load reads it, parses it and, when the text does not hold up,
 * renames the file out of the way before reporting an empty start. Parsing is all or nothing: one
 * malformed player rejects the whole text, so a partly read list never becomes the base of the
 * next save.
 */
#include "PlayerStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <sstream>

#include <json/json.h>

#include "HexText.h"
#include "PrivateStateFile.h"

namespace localserver {

namespace {

// Written by serialize and demanded by parse. Raising it without teaching parse the earlier number
// makes load set existing files aside as corrupt.
constexpr int kFormat = 1;

// The type is tested first because asString throws on an array or object; a wrong type is thus an
// ordinary malformed value.
std::optional<Sha256Digest> digestFromHex(const Json::Value& value) {
    Sha256Digest digest{};
    if (!value.isString() || !bytesFromHex(value.asString(), digest.data(), digest.size())) {
        return std::nullopt;
    }
    return digest;
}

// Reads errno, so it has to be called before another system call can replace the reason.
std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// A name beside the file that no earlier corrupt copy holds, so none of them is overwritten.
std::string asideName(const std::string& path) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    tm utc;
    ::gmtime_r(&now, &utc);
    // The stamp is UTC and counts whole seconds, so two copies within one second would share a
    // name; the loop below then tries "-1", "-2" and so on.
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = path + ".corrupt-" + stamp;
    std::string candidate = base;
    struct stat info;
    // lstat does not follow links, so even a dangling symbolic link counts as a taken name.
    for (int n = 1; ::lstat(candidate.c_str(), &info) == 0; ++n) {
        candidate = base + "-" + std::to_string(n);
    }
    return candidate;
}

std::optional<PlayerRecord> recordFrom(const Json::Value& value, std::string& error) {
    // Looking up an absent member of a const value yields null, which fails these type tests, so
    // missing and mistyped fields are refused alike. Id 0 is refused too.
    if (!value.isObject() || !value["id"].isUInt64() || value["id"].asUInt64() == 0 || !value["username"].isString() ||
        !value["token_sha256"].isArray()) {
        error = "a player lacks a valid id, username or token_sha256";
        return std::nullopt;
    }
    PlayerRecord record;
    record.id = value["id"].asUInt64();
    record.name = value["username"].asString();
    // device and social may be absent, but once present they must be valid; dropping a bad one
    // silently would cut the player off from that way of signing in.
    if (value.isMember("device")) {
        record.device = digestFromHex(value["device"]);
        if (!record.device) {
            error = "player " + std::to_string(record.id) + " has a malformed device digest";
            return std::nullopt;
        }
    }
    if (value.isMember("social")) {
        record.social = digestFromHex(value["social"]);
        if (!record.social) {
            error = "player " + std::to_string(record.id) + " has a malformed social account digest";
            return std::nullopt;
        }
    }
    // The order in the array is kept, since the registry drops tokens from the front as the
    // oldest.
    for (const Json::Value& token : value["token_sha256"]) {
        const auto digest = digestFromHex(token);
        if (!digest) {
            error = "player " + std::to_string(record.id) + " has a malformed token digest";
            return std::nullopt;
        }
        record.tokens.push_back(*digest);
    }
    return record;
}

}  // namespace

// path_ is built from the member, as the parameter has already been moved from. This relies on
// directory_ being declared before path_.
PlayerStore::PlayerStore(std::string directory)
    : directory_(std::move(directory)), path_(directory_ + "/" + kFileName) {}

std::string PlayerStore::serialize(const PlayerSnapshot& snapshot) {
    Json::Value root(Json::objectValue);
    root["format"] = kFormat;
    root["next_player_id"] = Json::UInt64(snapshot.nextPlayerId);
    // The assignment yields a reference to the member inside root, so what is appended below lands
    // there. Creating the array explicitly also makes an empty list "[]" instead of null, which
    // parse would refuse.
    Json::Value& players = root["players"] = Json::Value(Json::arrayValue);
    for (const PlayerRecord& record : snapshot.players) {
        Json::Value player(Json::objectValue);
        player["id"] = Json::UInt64(record.id);
        player["username"] = record.name;
        if (record.device) {
            player["device"] = hexOf(record.device->data(), record.device->size());
        }
        if (record.social) {
            player["social"] = hexOf(record.social->data(), record.social->size());
        }
        Json::Value& tokens = player["token_sha256"] = Json::Value(Json::arrayValue);
        for (const Sha256Digest& token : record.tokens) {
            tokens.append(hexOf(token.data(), token.size()));
        }
        players.append(player);
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    return Json::writeString(builder, root) + "\n";
}

std::optional<PlayerSnapshot> PlayerStore::parse(const std::string& text, std::string& error) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    // Strict mode refuses comments, repeated keys and text after the root value, which the
    // reader's defaults would let through in part.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    std::istringstream in(text);
    std::string errors;
    if (!Json::parseFromStream(builder, in, &root, &errors)) {
        error = "not JSON";
        return std::nullopt;
    }
    if (!root.isObject() || root["format"] != kFormat) {
        error = "not a players file of format " + std::to_string(kFormat);
        return std::nullopt;
    }
    if (!root["next_player_id"].isUInt64() || !root["players"].isArray()) {
        error = "next_player_id or players is missing";
        return std::nullopt;
    }
    PlayerSnapshot snapshot;
    snapshot.nextPlayerId = root["next_player_id"].asUInt64();
    std::set<uint64_t> ids;
    for (const Json::Value& value : root["players"]) {
        auto record = recordFrom(value, error);
        if (!record) {
            return std::nullopt;
        }
        if (!ids.insert(record->id).second) {
            error = "player " + std::to_string(record->id) + " appears twice";
            return std::nullopt;
        }
        // An id handed out again would give one player another's seat and chips.
        if (record->id >= snapshot.nextPlayerId) {
            // With a stored counter of 100001 and a player 100007, the counter becomes 100008.
            snapshot.nextPlayerId = record->id + 1;
        }
        snapshot.players.push_back(std::move(*record));
    }
    return snapshot;
}

PlayerStore::LoadResult PlayerStore::load() const {
    LoadResult result;
    std::string text;
    // Only a successful read goes on to parsing. A file that cannot be read is not renamed, since
    // its content may be fine.
    switch (PrivateStateFile::read(path_, text, result.message)) {
        case PrivateStateFile::ReadStatus::Missing: result.status = LoadStatus::Missing; return result;
        case PrivateStateFile::ReadStatus::Failed: result.status = LoadStatus::Failed; return result;
        case PrivateStateFile::ReadStatus::Read: break;
    }
    std::string reason;
    if (auto snapshot = parse(text, reason)) {
        result.status = LoadStatus::Loaded;
        result.snapshot = std::move(*snapshot);
        return result;
    }
    const std::string aside = asideName(path_);
    // rename replaces an existing target without asking, which is why asideName looks for a free
    // name first.
    if (::rename(path_.c_str(), aside.c_str()) != 0) {
        // Left in place it would be overwritten by the next save: refuse to start instead.
        result.status = LoadStatus::Failed;
        result.message = path_ + " is corrupt (" + reason + ") and " + systemError("cannot be renamed to", aside);
        return result;
    }
    result.status = LoadStatus::SetAside;
    result.message = path_ + " is corrupt (" + reason + "): kept as " + aside + "; starting with no players";
    return result;
}

bool PlayerStore::save(const PlayerSnapshot& snapshot, std::string& error) const {
    return PrivateStateFile::writeAtomically(directory_, path_, serialize(snapshot), error);
}

}  // namespace localserver
