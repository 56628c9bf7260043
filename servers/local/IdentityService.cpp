#include "IdentityService.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <tuple>
#include <vector>

#include <json/json.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "HexText.h"
#include "PrivateStateFile.h"

namespace localserver {

namespace {

// Format 1 kept tokens only, every id derived from its name; format 2 keeps the ids given.
constexpr int kFormat = 2;
constexpr int kFormatWithoutUsers = 1;
// Ids tried for one name before giving up: with at most kMaxUsers users among 10^11 ids or
// more, a second attempt is already rare.
constexpr unsigned kIdAttempts = 64;

Sha256Digest digestOf(const std::string& text) {
    Sha256Digest digest{};
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

std::optional<Sha256Digest> digestFromHex(const std::string& text) {
    Sha256Digest digest{};
    if (!bytesFromHex(text, digest.data(), digest.size())) {
        return std::nullopt;
    }
    return digest;
}

int64_t systemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A prefix per network, as the networks' own tokens differ at a glance; the check never trusts it.
const char* tokenPrefix(SocialNetwork network) {
    switch (network) {
        case SocialNetwork::Facebook: return "fb.";
        case SocialNetwork::Google: return "gp.";
        case SocialNetwork::Yahoo: return "yh.";
    }
    return "";
}

// 24 bytes give 192 random bits, far too many to guess. RAND_bytes returns 1 only on success, so
// with any other result the buffer is not used.
std::optional<std::string> newToken(SocialNetwork network) {
    unsigned char bytes[24];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        return std::nullopt;
    }
    return tokenPrefix(network) + hexOf(bytes, sizeof bytes);
}

// Reads the first eight digest bytes as a big-endian number: six zero bytes followed by 1 and 2
// give 258. The order is fixed here, so user ids do not depend on the machine.
uint64_t numberOf(const Sha256Digest& digest) {
    uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i) {
        value = value << 8 | digest[i];
    }
    return value;
}

}  // namespace

// These names are hashed into user ids and saved in the token file. Changing one gives its users
// new ids and makes parse() reject files that hold the old name.
const char* socialNetworkName(SocialNetwork network) {
    switch (network) {
        case SocialNetwork::Facebook: return "facebook";
        case SocialNetwork::Google: return "google";
        case SocialNetwork::Yahoo: return "yahoo";
    }
    return "";
}

// Case-sensitive inverse of socialNetworkName(). A new network must join this list as well as the
// switch, or parse() would reject a file that contains it.
std::optional<SocialNetwork> socialNetworkNamed(const std::string& name) {
    for (SocialNetwork network : {SocialNetwork::Facebook, SocialNetwork::Google, SocialNetwork::Yahoo}) {
        if (name == socialNetworkName(network)) {
            return network;
        }
    }
    return std::nullopt;
}

const char* tokenCheckName(TokenCheck check) {
    switch (check) {
        case TokenCheck::Valid: return "valid";
        case TokenCheck::Forged: return "forged";
        case TokenCheck::Expired: return "expired";
        case TokenCheck::WrongUser: return "wrong_user";
        case TokenCheck::WrongNetwork: return "wrong_network";
    }
    return "";
}

// An empty std::function tests as false, so a service built without a clock gets the system's.
IdentityService::IdentityService(Clock clock) : clock_(clock ? std::move(clock) : Clock(systemSeconds)) {}

// Besides limiting signIn(), this guards what parse() loads. It keeps names non-empty, which
// displayNameOf() relies on, and free of ':', which separates the parts hashed in userIdOf().
bool IdentityService::isValidUserName(const std::string& userName) {
    if (userName.empty() || userName.size() > 32) {
        return false;
    }
    for (const char c : userName) {
        // The cast matters: isalnum() is undefined for negative values, which a plain char can
        // hold for bytes above 127.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') {
            return false;
        }
    }
    return true;
}

std::string IdentityService::derivedUserId(SocialNetwork network, const std::string& userName, unsigned attempt) {
    // A name's first id is what it always was; "#" is no name's letter, so later seeds are no
    // other name's first.
    std::string seed = std::string("local-identity:") + socialNetworkName(network) + ":" + userName;
    if (attempt > 0) {
        seed += "#" + std::to_string(attempt);
    }
    const uint64_t number = numberOf(digestOf(seed));
    char text[40];
    switch (network) {
        case SocialNetwork::Facebook:
            // Numeric ids of 15 digits.
            std::snprintf(text, sizeof text, "1000%011llu", static_cast<unsigned long long>(number % 100000000000ULL));
            return text;
        case SocialNetwork::Google:
            std::snprintf(text, sizeof text, "1%020llu", static_cast<unsigned long long>(number));
            return text;
        case SocialNetwork::Yahoo: {
            // Upper-case letters and digits, as the network's guids.
            static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
            std::string id;
            uint64_t rest = number;
            for (int i = 0; i < 12; ++i) {
                id.push_back(kAlphabet[rest % 32]);
                rest /= 32;
            }
            return id;
        }
    }
    return "";
}

bool IdentityService::isValidUserId(const std::string& userId) {
    return !userId.empty() && userId.size() <= 32 &&
           std::all_of(userId.begin(), userId.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

std::optional<std::string> IdentityService::giveUserId(Users& users, SocialNetwork network,
                                                       const std::string& userName) {
    const auto known = users.idOfName.find({network, userName});
    if (known != users.idOfName.end()) {
        return known->second;
    }
    for (unsigned attempt = 0; attempt < kIdAttempts; ++attempt) {
        std::string id = derivedUserId(network, userName, attempt);
        if (users.idsGiven.insert({network, id}).second) {
            users.idOfName[{network, userName}] = id;
            return id;
        }
    }
    return std::nullopt;
}

// "ann" becomes "Ann Tester". The name must not be empty, as its first character is overwritten.
std::string IdentityService::displayNameOf(const std::string& userName) {
    std::string name = userName;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name + " Tester";
}

bool IdentityService::open(const std::string& stateDir, std::string& warning, std::string& error) {
    const std::string path = stateDir + "/" + kFileName;
    std::string text;
    const auto status = PrivateStateFile::read(path, text, error);
    if (status == PrivateStateFile::ReadStatus::Failed) {
        return false;
    }
    Users users;
    std::map<Sha256Digest, IssuedToken> loaded;
    if (status == PrivateStateFile::ReadStatus::Read && !parse(text, users, loaded)) {
        const std::string aside = path + ".corrupt-" + std::to_string(clock_());
        if (std::rename(path.c_str(), aside.c_str()) != 0) {
            error = path + " is corrupt and cannot be set aside";
            return false;
        }
        warning = path + " is corrupt: kept as " + aside + "; no social token is known";
        users = Users();
        loaded.clear();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    users_ = std::move(users);
    tokens_ = std::move(loaded);
    stateDir_ = stateDir;
    return true;
}

std::optional<IssuedIdentity> IdentityService::signIn(SocialNetwork network, const std::string& userName,
                                                      SignInError& error) {
    if (!isValidUserName(userName)) {
        error = {SignInRefusal::BadUserName, "a user name is 1 to 32 letters, digits, '_' or '-'"};
        return std::nullopt;
    }
    const auto token = newToken(network);
    if (!token) {
        error = {SignInRefusal::NotStored, "no random bytes for a token"};
        return std::nullopt;
    }
    const int64_t now = clock_();
    const Sha256Digest digest = digestOf(*token);
    std::lock_guard<std::mutex> lock(mutex_);
    const bool known = users_.idOfName.count({network, userName}) > 0;
    if (!known && users_.idOfName.size() >= kMaxUsers) {
        error = {SignInRefusal::TooManyUsers, "the identity service keeps at most " + std::to_string(kMaxUsers) +
                                                  " test users; sign in one of those it knows"};
        return std::nullopt;
    }
    const auto userId = giveUserId(users_, network, userName);
    if (!userId) {
        error = {SignInRefusal::NotStored, "no free id for this user"};
        return std::nullopt;
    }
    tokens_[digest] = IssuedToken{network, userName, now, now + kTokenLifetimeSeconds};
    const auto before = tokens_;
    prune(network, userName, digest);
    if (!persist(error.message)) {
        error.refusal = SignInRefusal::NotStored;
        tokens_ = before;
        tokens_.erase(digest);
        if (!known) {
            users_.idOfName.erase({network, userName});
            users_.idsGiven.erase({network, *userId});
        }
        return std::nullopt;
    }
    return IssuedIdentity{network, *userId, displayNameOf(userName), *token, now + kTokenLifetimeSeconds};
}

TokenCheck IdentityService::verify(SocialNetwork network, const std::string& userId, const std::string& token,
                                   std::string* displayName) const {
    if (token.empty()) {
        return TokenCheck::Forged;
    }
    const Sha256Digest digest = digestOf(token);
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = tokens_.find(digest);
    if (it == tokens_.end()) {
        return TokenCheck::Forged;
    }
    const IssuedToken& issued = it->second;
    if (issued.network != network) {
        return TokenCheck::WrongNetwork;
    }
    const auto id = users_.idOfName.find({network, issued.userName});
    if (id == users_.idOfName.end() || id->second != userId) {
        return TokenCheck::WrongUser;
    }
    if (clock_() >= issued.expiresAt) {
        return TokenCheck::Expired;
    }
    if (displayName) {
        *displayName = displayNameOf(issued.userName);
    }
    return TokenCheck::Valid;
}

void IdentityService::prune(SocialNetwork network, const std::string& userName, const Sha256Digest& fresh) {
    const int64_t now = clock_();
    // Holding iterators is sound because erasing from a std::map invalidates only those to the
    // erased element.
    std::vector<std::map<Sha256Digest, IssuedToken>::iterator> ofUser;
    for (auto it = tokens_.begin(); it != tokens_.end();) {
        if (it->second.expiresAt <= now) {
            it = tokens_.erase(it);
            continue;
        }
        if (it->second.network == network && it->second.userName == userName && it->first != fresh) {
            ofUser.push_back(it);
        }
        ++it;
    }
    // The fresh token is one of the user's kTokensPerUser.
    if (ofUser.size() < kTokensPerUser) {
        return;
    }
    // Tokens issued in the same second compare equal and keep the map's order, which is that of
    // their digests.
    std::stable_sort(ofUser.begin(), ofUser.end(),
                     [](const auto& a, const auto& b) { return a->second.issuedAt < b->second.issuedAt; });
    // Removes the oldest until three remain beside the fresh one. With six older tokens and a
    // limit of four, i runs over 0, 1 and 2. Adding on the left avoids an unsigned subtraction.
    for (size_t i = 0; i + kTokensPerUser <= ofUser.size(); ++i) {
        tokens_.erase(ofUser[i]);
    }
}

bool IdentityService::persist(std::string& error) const {
    if (stateDir_.empty()) {
        return true;
    }
    return PrivateStateFile::writeAtomically(stateDir_, stateDir_ + "/" + kFileName, serialize(users_, tokens_), error);
}

std::string IdentityService::serialize(const Users& users, const std::map<Sha256Digest, IssuedToken>& tokens) {
    Json::Value root(Json::objectValue);
    root["format"] = kFormat;
    Json::Value& userList = root["users"] = Json::Value(Json::arrayValue);
    for (const auto& [name, id] : users.idOfName) {
        Json::Value entry(Json::objectValue);
        entry["network"] = socialNetworkName(name.first);
        entry["user"] = name.second;
        entry["user_id"] = id;
        userList.append(entry);
    }
    Json::Value& list = root["tokens"] = Json::Value(Json::arrayValue);
    for (const auto& [digest, issued] : tokens) {
        Json::Value entry(Json::objectValue);
        entry["token_sha256"] = hexOf(digest.data(), digest.size());
        entry["network"] = socialNetworkName(issued.network);
        entry["user"] = issued.userName;
        entry["issued_at"] = Json::Int64(issued.issuedAt);
        entry["expires_at"] = Json::Int64(issued.expiresAt);
        list.append(entry);
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    return Json::writeString(builder, root) + "\n";
}

bool IdentityService::parseUsers(const Json::Value& list, Users& users) {
    for (const Json::Value& entry : list) {
        if (!entry.isObject() || !entry["network"].isString() || !entry["user"].isString() ||
            !entry["user_id"].isString()) {
            return false;
        }
        const auto network = socialNetworkNamed(entry["network"].asString());
        const std::string user = entry["user"].asString();
        const std::string id = entry["user_id"].asString();
        // Two names with one id would be the fault the kept ids are there to prevent.
        if (!network || !isValidUserName(user) || !isValidUserId(id) || !users.idsGiven.insert({*network, id}).second ||
            !users.idOfName.emplace(UserKey{*network, user}, id).second) {
            return false;
        }
    }
    return true;
}

bool IdentityService::parse(const std::string& text, Users& users, std::map<Sha256Digest, IssuedToken>& tokens) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    std::istringstream in(text);
    std::string errors;
    if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isObject() || !root["tokens"].isArray()) {
        return false;
    }
    const bool withUsers = root["format"] == kFormat;
    if (!(withUsers && root["users"].isArray()) && root["format"] != kFormatWithoutUsers) {
        return false;
    }
    if (withUsers && !parseUsers(root["users"], users)) {
        return false;
    }
    for (const Json::Value& entry : root["tokens"]) {
        if (!entry.isObject() || !entry["token_sha256"].isString() || !entry["network"].isString() ||
            !entry["user"].isString() || !entry["issued_at"].isInt64() || !entry["expires_at"].isInt64()) {
            return false;
        }
        const auto digest = digestFromHex(entry["token_sha256"].asString());
        const auto network = socialNetworkNamed(entry["network"].asString());
        const std::string user = entry["user"].asString();
        if (!digest || !network || !isValidUserName(user)) {
            return false;
        }
        tokens[*digest] = IssuedToken{*network, user, entry["issued_at"].asInt64(), entry["expires_at"].asInt64()};
    }
    // Users known by their tokens alone (a file of format 1) get their ids in the order they
    // first signed in, so the first of two names that shared an id keeps it.
    std::vector<const IssuedToken*> byAge;
    for (const auto& [digest, issued] : tokens) {
        byAge.push_back(&issued);
    }
    std::stable_sort(byAge.begin(), byAge.end(), [](const IssuedToken* a, const IssuedToken* b) {
        return std::tie(a->issuedAt, a->userName) < std::tie(b->issuedAt, b->userName);
    });
    for (const IssuedToken* issued : byAge) {
        if (!giveUserId(users, issued->network, issued->userName)) {
            return false;
        }
    }
    return true;
}

}  // namespace localserver
