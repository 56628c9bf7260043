/*
 * Supplies avatar sprites from shipped files, from files downloaded earlier, or as fallbacks and
 * placeholders while a download runs. A download is a chain driven by HTTP completions:
 * library.json first, then its atlases one after another, with a limit on how many avatars
 * download at once and a queue for the rest. Each avatar has one Status, to which the queue and
 * the in-flight set keep raw pointers. Sprites waiting for a download are tracked by avatar id and
 * get their textures when the last atlas arrives. Nothing here locks, so calls and completions
 * must come on one thread.
 */
#include "AvatarManager.h"

#include <cerrno>
#include <cstdio>

#include <json/value.h>

#include "AvatarJson.h"
#include "DeploymentSettings.h"
#include "engine/platform/FileUtils.h"
#include "mflib/MFAvatarSprite.h"
#include "mflib/MFFileUtils.h"
#include "mflib/MFHttpClient.h"
#include "mflib/MFHttpClientManager.h"
#include "mflib/MFLog.h"
#include "mflib/MFNotificationCenter.h"
#include "net/PokerServices.h"

const char* const AvatarManager::LIBRARY_JSON = "library.json";
const char* const AvatarManager::FAILURE_RESULT_RESPONSE = "{\"result\":\"failed\"}";

namespace {

AvatarManager* gSharedAvatarManagerInstance = nullptr;

constexpr const char* kSpeedSlow = "SOCKET_SPEED_SLOW";
constexpr const char* kSpeedOK = "SOCKET_SPEED_OK";
constexpr const char* kNoAtlases = "no_atlases_or_textureGroups_specified_for_avatar";
constexpr std::size_t kMaxFileNameLength = 255;
// A library names a few atlases and symbols; anything far larger is not one.
constexpr std::size_t kMaxLibraryBytes = 1 << 20;

// urlForFile() puts its own slash after the base, so a base ending in one would give a double
// slash.
std::string withoutOneTrailingSlash(std::string url) {
    if (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The atlas lists of a library: those of the texture groups that have any, or else the
// top-level "atlases".
std::vector<const Json::Value*> atlasListsOf(const Json::Value& root) {
    // The pointers lead into root, which must outlive the result. Each list returned has at least
    // one element, so an accepted library has a first atlas to fetch.
    std::vector<const Json::Value*> lists;
    const Json::Value& groups = AvatarJson::member(root, "textureGroups");
    if (AvatarJson::arraySize(groups) == 0) {
        const Json::Value& atlases = AvatarJson::member(root, "atlases");
        if (AvatarJson::arraySize(atlases) > 0) lists.push_back(&atlases);
        return lists;
    }
    // Once there is a group, the top-level list is not consulted, even if no group has atlases;
    // the result is then empty.
    for (unsigned i = 0; i < groups.size(); ++i) {
        const Json::Value& atlases = AvatarJson::member(groups[i], "atlases");
        if (AvatarJson::arraySize(atlases) > 0) lists.push_back(&atlases);
    }
    return lists;
}

}  // namespace

const char* fetchStateName(int state) {
    switch (state) {
        case FETCH_UNKNOWN: return "FETCH_UNKNOWN";
        case FETCH_QUEUED: return "FETCH_QUEUED";
        case FETCH_LIBRARY_JSON: return "FETCH_LIBRARY_JSON";
        case FETCH_TEXTURE: return "FETCH_TEXTURE";
        case FETCH_STATUS_COMPLETE: return "FETCH_STATUS_COMPLETE";
        case FETCH_STATUS_FAILED: return "FETCH_STATUS_FAILED";
        default: return "UNKNOWN";
    }
}

AvatarManager* AvatarManager::sharedManager() {
    if (!gSharedAvatarManagerInstance) gSharedAvatarManagerInstance = new AvatarManager();
    return gSharedAvatarManagerInstance;
}

AvatarManager::AvatarManager()
    : flumpData(std::make_unique<FlumpData>()),
      manifest(std::make_unique<AvatarManifest>()),
      baseURL(withoutOneTrailingSlash(DeploymentSettings::sharedManager()->avatarAssetUrl())) {
    registerObservers();
    MFFileUtils::createDirectory(MFFileUtils::getAppWriteablePath() + "Avatars/");
}

AvatarManager::~AvatarManager() {
    MFNotificationCenter* center = MFNotificationCenter::sharedNotificationCenter();
    center->removeObserver(this, kSpeedSlow);
    center->removeObserver(this, kSpeedOK);
    // The clients are reference counted and may outlive the manager, so they must not keep a
    // pointer to it.
    for (auto& entry : clients) entry.first->delegate = nullptr;
}

void AvatarManager::registerObservers() {
    MFNotificationCenter* center = MFNotificationCenter::sharedNotificationCenter();
    center->addObserver(this, notification_selector(AvatarManager::onSocketSpeedSlow), kSpeedSlow);
    center->addObserver(this, notification_selector(AvatarManager::onSocketSpeedOK), kSpeedOK);
}

// ---- Paths ----

std::string AvatarManager::urlForFile(int avatarId, const std::string& file) const {
    // For avatar 7 and library.json the part after the base is
    // /Mobile_Avatars_v2/Avatar7/library.json.
    return baseURL + "/Mobile_Avatars_v2/Avatar" + std::to_string(avatarId) + "/" + file;
}

// An empty file name gives the avatar's folder with a trailing slash, which fetchFlumpData() uses
// to create it.
std::string AvatarManager::filenameForPart(int avatarId, const std::string& file, bool shipped) const {
    const std::string folder = "Avatar" + std::to_string(avatarId) + "/" + file;
    if (shipped) return "flump/" + folder;
    return MFFileUtils::getAppWriteablePath() + "Avatars/" + folder;
}

bool AvatarManager::partExists(int avatarId, const std::string& file, bool shipped) const {
    return engine::FileUtils::getInstance()->isFileExist(filenameForPart(avatarId, file, shipped));
}

// The library alone decides whether an avatar counts as shipped; whether its atlases are there too
// is for avatarComplete() to find out.
bool AvatarManager::avatarIncluded(int avatarId) const {
    return partExists(avatarId, LIBRARY_JSON, true);
}

// The explicit length 3 keeps the NUL character in the set of refused characters; without it the
// string would end before the NUL. Two dots are refused anywhere in the name, so "a..b.png" fails
// as well as "..".
bool AvatarManager::isSafeFileName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxFileNameLength && name != "." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos && name.find("..") == std::string::npos;
}

// retryState() may pass an empty name, which stops at this check rather than naming the avatar's
// folder.
void AvatarManager::removeDownloadedPart(int avatarId, const std::string& file) const {
    if (!isSafeFileName(file)) return;
    std::remove(filenameForPart(avatarId, file, false).c_str());
}

// ---- Statuses and sprites ----

AvatarManager::Status* AvatarManager::statusForAvatar(int avatarId) {
    const auto found = statuses.find(avatarId);
    return found == statuses.end() ? nullptr : found->second.get();
}

// Leaves an existing status as it is: the symbol and function given here are used only when the
// status is new. The map owns the status through a unique_ptr, so its address stays the same as
// the map grows, which the raw pointers in queue and inFlight depend on.
AvatarManager::Status* AvatarManager::createStatus(int avatarId, const std::string& symbolName,
                                                   const engine::SharedScriptFunction& luaHandler) {
    std::unique_ptr<Status>& status = statuses[avatarId];
    if (!status) {
        status = std::make_unique<Status>();
        status->avatarId = avatarId;
        status->symbolName = symbolName;
        status->luaHandler = luaHandler;
    }
    return status.get();
}

std::size_t AvatarManager::trackedCount(int avatarId) const {
    const auto found = trackedSprites.find(avatarId);
    return found == trackedSprites.end() ? 0 : found->second.size();
}

// The set holds a reference, so a sprite lives on until completeAvatar() takes it out. A failed
// download leaves the set alone, and a later successful one still gives those sprites their
// textures.
void AvatarManager::trackSpritesForAvatar(int avatarId, MFAvatarSprite* sprite) {
    if (sprite) trackedSprites[avatarId].insert(engine::RefPtr<MFAvatarSprite>(sprite));
}

// The limit counts avatars, not requests: an avatar keeps its slot from its library through its
// last atlas, retries included.
bool AvatarManager::canDownloadAvatar() const {
    return !paused && inFlight.size() < static_cast<std::size_t>(MAX_IN_FLIGHT);
}

// Gives a finished sprite when the files are all there and no download is running. Otherwise it
// starts or queues a download where one is allowed, and returns a sprite showing a shipped
// fallback or a plain placeholder. Both of these are tracked under the requested id so that
// completeAvatar() can find them.
MFAvatarSprite* AvatarManager::loadAvatar(int avatarId, const std::string& symbolName, bool useFallback,
                                          bool overrideAnchorPoint, int handler) {
    // The request's sprites and its download share the function.
    const engine::SharedScriptFunction luaHandler = engine::shareScriptFunction(handler);
    Status* status = createStatus(avatarId, symbolName, luaHandler);
    // avatarReady() may have created the status with no symbol and no function, so the first real
    // request fills them in.
    if (status->symbolName.empty()) status->symbolName = symbolName;
    if (!status->luaHandler || !*status->luaHandler) status->luaHandler = luaHandler;

    const bool shipped = avatarIncluded(avatarId);
    // Files found whole while the avatar is still downloading are its last atlas on its way to
    // the engine thread: that completion finishes the avatar and the sprites waiting for it.
    const bool downloading = inFlight.count(status) != 0;
    if (!downloading && avatarComplete(avatarId, shipped)) {
        // avatarComplete() sets this state itself for shipped avatars only. Here it is known that
        // no download is running, so files left on disk from an earlier download can be taken as
        // complete.
        if (!shipped) status->state = FETCH_STATUS_COMPLETE;
        return realAvatarSprite(avatarId, symbolName, shipped, overrideAnchorPoint, luaHandler);
    }
    // A shipped avatar whose files are incomplete is never downloaded.
    if (!shipped && (status->state == FETCH_UNKNOWN || status->state == FETCH_STATUS_FAILED)) {
        // An avatar already queued or downloading is not asked for twice; this request's sprite
        // just joins the tracked ones.
        queueAvatar(avatarId, status);
    }
    if (useFallback && !shipped) {
        const int fallbackId = randomAvailableAvatarId(avatarId, 1);
        const std::string fallbackSymbol = fallbackSymbolName(symbolName, avatarId, fallbackId);
        // avatarComplete() answers false for an avatar without a status, so the fallback needs one
        // before it is checked.
        createStatus(fallbackId, fallbackSymbol, luaHandler);
        if (avatarComplete(fallbackId, true)) {
            if (const FlumpData::Atlas* record = flumpData->getAtlasData(fallbackSymbol)) {
                // The picture is the fallback's, but the sprite carries the requested symbol:
                // completeAvatar() looks up the real atlas record by the sprite's own symbol name.
                MFAvatarSprite* sprite = MFAvatarSprite::create(filenameForPart(fallbackId, record->file, true).c_str(),
                                                                symbolName.c_str(), luaHandler, record->rect,
                                                                record->origin, overrideAnchorPoint);
                trackSpritesForAvatar(avatarId, sprite);
                return sprite;
            }
            MFLog(kLogWarning, __FILE__, __LINE__, "flump data not found? avatarId=%d symbolName=%s", fallbackId,
                  fallbackSymbol.c_str());
        }
    }
    return trackedPlaceholder(avatarId, symbolName, overrideAnchorPoint, luaHandler);
}

// Expects avatarComplete() to have succeeded, since reading the library is what fills flumpData.
// The sprite is not tracked, as there is no later texture to wait for.
MFAvatarSprite* AvatarManager::realAvatarSprite(int avatarId, const std::string& symbolName, bool shipped,
                                                bool overrideAnchorPoint,
                                                const engine::SharedScriptFunction& luaHandler) {
    const FlumpData::Atlas* record = flumpData->getAtlasData(symbolName);
    if (!record) {
        // The library has no such symbol: nothing will ever arrive for it.
        MFLog(kLogWarning, __FILE__, __LINE__, "flump data not found? avatarId=%d symbolName=%s", avatarId,
              symbolName.c_str());
        return MFAvatarSprite::create(symbolName.c_str(), luaHandler, overrideAnchorPoint);
    }
    return MFAvatarSprite::create(filenameForPart(avatarId, record->file, shipped).c_str(), symbolName.c_str(),
                                  luaHandler, record->rect, record->origin, overrideAnchorPoint);
}

MFAvatarSprite* AvatarManager::trackedPlaceholder(int avatarId, const std::string& symbolName, bool overrideAnchorPoint,
                                                  const engine::SharedScriptFunction& luaHandler) {
    MFAvatarSprite* sprite = MFAvatarSprite::create(symbolName.c_str(), luaHandler, overrideAnchorPoint);
    trackSpritesForAvatar(avatarId, sprite);
    return sprite;
}

// Replaces the first occurrence of the id's digits: with id 12 and fallback 3, "avatar_12_idle"
// becomes "avatar_3_idle". A symbol without the id in it is returned unchanged.
std::string AvatarManager::fallbackSymbolName(const std::string& symbolName, int avatarId, int fallbackId) {
    const std::string idText = std::to_string(avatarId);
    const std::size_t at = symbolName.find(idText);
    if (at == std::string::npos) return symbolName;
    std::string name = symbolName;
    name.replace(at, idText.size(), std::to_string(fallbackId));
    return name;
}

// The choice is fixed, not random: it takes the id modulo a divisor that shrinks by one each round
// until a candidate has the same gender. With divisor 20, avatar 47 leaves 7 and tries avatar 8;
// with 19 it leaves 9 and tries avatar 10. Avatar 1 is the answer when no round matches.
int AvatarManager::randomAvailableAvatarId(int avatarId, int depth) const {
    const std::string gender = manifest->genderForAvatar(avatarId);
    for (; depth < FALLBACK_SEARCH_DEPTH; ++depth) {
        // The loop condition keeps the divisor at 1 or more. A negative id can give a negative
        // remainder, which the next check turns into avatar 1.
        const int remainder = avatarId % (FALLBACK_SEARCH_DEPTH - depth);
        if (remainder < 0 || remainder > 19) {
            MFLog(kLogError, __FILE__, __LINE__, "No fallback for avatar_id=%d", avatarId);
            return 1;
        }
        const int candidate = remainder + 1;
        if (manifest->genderForAvatar(candidate) == gender) return candidate;
    }
    MFLog(kLogWarning, __FILE__, __LINE__, "Could not find matching gender=%s for avatar_id=%d", gender.c_str(),
          avatarId);
    return 1;
}

// Starts no download, but is not a pure query: it creates a status if there is none, and the check
// may read the library from disk and fill in its atlas list.
bool AvatarManager::avatarReady(int avatarId) {
    const bool shipped = avatarIncluded(avatarId);
    createStatus(avatarId, "", 0);
    return avatarComplete(avatarId, shipped);
}

bool AvatarManager::atlasFilesPresent(int avatarId, const Status& status, bool shipped) const {
    // An empty list means that no library has been read yet, and must not pass as having every
    // file.
    if (status.atlasFiles.empty() || !partExists(avatarId, LIBRARY_JSON, shipped)) return false;
    for (const std::string& file : status.atlasFiles) {
        if (!partExists(avatarId, file, shipped)) return false;
    }
    return true;
}

// A status marked complete needs only its files checked. Otherwise the library is read from disk
// and parsed again, which refreshes the atlas list and the flump records, and then each listed
// atlas must exist. Only existence is tested, not content.
bool AvatarManager::avatarComplete(int avatarId, bool shipped) {
    Status* status = statusForAvatar(avatarId);
    if (!status) return false;
    if (status->state == FETCH_STATUS_COMPLETE) {
        if (atlasFilesPresent(avatarId, *status, shipped)) return true;
        // A cached file has gone (a damaged one is removed when it fails to load): fetch again.
        if (!shipped) status->state = FETCH_UNKNOWN;
    }
    if (!partExists(avatarId, LIBRARY_JSON, shipped)) return false;
    std::string text;
    if (!engine::FileUtils::getInstance()->getFileData(filenameForPart(avatarId, LIBRARY_JSON, shipped), text)) {
        return false;
    }
    if (!parseJSON(avatarId, text, status)) {
        MFLog(kLogWarning, __FILE__, __LINE__, "failure parsing JSON contents=%s", text.c_str());
        return false;
    }
    for (const std::string& file : status->atlasFiles) {
        if (!partExists(avatarId, file, shipped)) {
            MFLog(kLogWarning, __FILE__, __LINE__, "Missing file for %d", avatarId);
            return false;
        }
    }
    // For a downloaded avatar the state is left to the caller. avatarReady() can get here while
    // the last atlas's completion is still pending; marking the avatar complete then would make
    // mfHttpClientDidFinish() treat that completion as a stray one and leave the waiting sprites
    // without textures.
    if (shipped) status->state = FETCH_STATUS_COMPLETE;
    return true;
}

// Works in two passes, checking every atlas name before storing anything, so a refused library
// leaves the status and the flump records untouched. With a null status it only checks.
bool AvatarManager::parseJSON(int avatarId, const std::string& text, Status* status) {
    // The limit is 1,048,576 bytes, and a text of exactly that size is still accepted.
    if (text.size() > kMaxLibraryBytes) {
        MFLog(kLogWarning, __FILE__, __LINE__, "Library too large for avatarId=%d size=%zu", avatarId, text.size());
        // The 200 is a fixed value in these events; it is also sent when the text came from disk
        // rather than from a response.
        logAvatarEvent(avatarId, "parse_json_error", 200, "library_too_large");
        return false;
    }
    Json::Value root;
    std::string errors;
    if (!AvatarJson::parse(text, root, errors)) {
        MFLog(kLogWarning, __FILE__, __LINE__, "Could not parse JSON for avatarId=%d err=%s body=%s", avatarId,
              errors.c_str(), text.c_str());
        logAvatarEvent(avatarId, "parse_json_error", 200, errors);
        return false;
    }
    // Groups that all lack atlases leave nothing to fetch: that library is as unusable as one
    // without any atlas list.
    const std::vector<const Json::Value*> lists = atlasListsOf(root);
    if (lists.empty()) {
        logAvatarEvent(avatarId, "parse_json_error", 200, kNoAtlases);
        return false;
    }
    // The file names become paths: every one is checked before anything of the library is kept.
    // Each is downloaded over whatever file has its name, so none may be the library or repeat.
    std::set<std::string> seen{LIBRARY_JSON};
    for (const Json::Value* atlases : lists) {
        for (unsigned i = 0; i < atlases->size(); ++i) {
            const std::string file = AvatarJson::stringOr(AvatarJson::member((*atlases)[i], "file"), "");
            // insert() reports false for a name already seen, so a repeat in another group, or an
            // atlas called library.json, refuses the whole library.
            if (!isSafeFileName(file) || !seen.insert(file).second) {
                MFLog(kLogError, __FILE__, __LINE__, "Unsafe atlas file name for avatarId=%d: %.64s", avatarId,
                      file.c_str());
                logAvatarEvent(avatarId, "parse_json_error", 200, "unsafe_atlas_file_name");
                return false;
            }
        }
    }
    if (!status) return true;
    for (const Json::Value* atlases : lists) {
        // Each list replaces the one before. With groups of 2 and 3 atlases, partCount ends as 3
        // and atlasFiles holds the second group's three names, while addAtlasDataFromJson() has
        // been called for all five.
        status->partCount = static_cast<int>(atlases->size());
        status->atlasFiles.clear();
        for (unsigned i = 0; i < atlases->size(); ++i) {
            const Json::Value& atlas = (*atlases)[i];
            // asString() throws on an object or array; the first pass has already established that
            // this member is a string.
            const std::string file = AvatarJson::member(atlas, "file").asString();
            status->atlasFiles.push_back(file);
            flumpData->addAtlasDataFromJson(atlas, file);
        }
    }
    return true;
}

// Gives the tracked sprites their downloaded textures and stops tracking them. Each is looked up
// by its own symbol, since sprites of one avatar may show different symbols.
void AvatarManager::completeAvatar(int avatarId) {
    const auto found = trackedSprites.find(avatarId);
    if (found == trackedSprites.end()) {
        MFLog(kLogInfo, __FILE__, __LINE__, "No sprites for avatarId=%d", avatarId);
        return;
    }
    // Taken out first: loading a texture may call scripts that ask for this avatar again.
    SpriteSet sprites;
    // The swap leaves an empty set in the map, so sprites tracked during the loop go there and do
    // not disturb the iteration. The local set keeps its sprites alive until the loop is over.
    sprites.swap(found->second);
    for (const engine::RefPtr<MFAvatarSprite>& sprite : sprites) {
        const FlumpData::Atlas* record = flumpData->getAtlasData(sprite->getSymbolName());
        if (record) {
            sprite->loadTexture(filenameForPart(avatarId, record->file, false), record->rect, record->origin);
        } else {
            MFLog(kLogWarning, __FILE__, __LINE__, "flump data not found? avatarId=%d symbolName=%s", avatarId,
                  sprite->getSymbolName().c_str());
        }
    }
}

// ---- Store data and settings ----

void AvatarManager::updateStoreData(const std::string& json) {
    manifest->update(json);
}

int AvatarManager::themeIdForAvatar(int avatarId) const {
    return manifest->themeIdForAvatar(avatarId);
}

// Affects waiting avatars only; those in flight carry on. The state goes back to FETCH_UNKNOWN
// because loadAvatar() would take FETCH_QUEUED to mean that a download is still coming.
void AvatarManager::clearQueue() {
    MFLog(kLogInfo, __FILE__, __LINE__, "Clearing avatar queue size=%d", static_cast<int>(queue.size()));
    for (Status* status : queue) status->state = FETCH_UNKNOWN;
    queue.clear();
}

void AvatarManager::updateBaseURL(const std::string& url) {
    // Only a web address: the base is put in front of every avatar file's name.
    const bool web = (startsWith(url, "http://") && url.size() > 7) || (startsWith(url, "https://") && url.size() > 8);
    if (!web) {
        MFLog(kLogError, __FILE__, __LINE__, "url not an FQ URL. Not updating. in_url=%s", url.c_str());
        return;
    }
    // URLs are built file by file, so an avatar in the middle of its download takes its next file
    // from the new base.
    baseURL = withoutOneTrailingSlash(url);
    MFLog(kLogInfo, __FILE__, __LINE__, "Setting base asset URL to %s", baseURL.c_str());
}

// Holds back new avatars only. Those in flight go on to their remaining atlases and retries,
// because fetchFile() does not look at the flag.
void AvatarManager::onSocketSpeedSlow(MFNotification*) {
    paused = true;
    MFLog(kLogWarning, __FILE__, __LINE__, "socket congested. pausing new avatar fetching. count=%d",
          static_cast<int>(queue.size()));
}

void AvatarManager::onSocketSpeedOK(MFNotification*) {
    MFLog(kLogWarning, __FILE__, __LINE__, "socket uncongested. resuming new avatar fetching. count=%d",
          static_cast<int>(queue.size()));
    // Must be cleared before the call below, which does nothing while paused is set.
    paused = false;
    fetchNextAvatar();
}

// ---- Downloads ----

void AvatarManager::queueAvatar(int avatarId, Status* status) {
    if (canDownloadAvatar()) {
        // State and slot are set before the fetch because a request that cannot start fails within
        // the call: failAvatar() then sets the failed state and frees the slot, and setting them
        // afterwards would undo that.
        status->state = FETCH_LIBRARY_JSON;
        inFlight.insert(status);
        fetchFlumpData(avatarId);
        return;
    }
    status->state = FETCH_QUEUED;
    queue.push_back(status);
}

// Starts at most one avatar, the one that has waited longest. It is called whenever a slot is
// given back, which keeps the queue moving.
void AvatarManager::fetchNextAvatar() {
    if (queue.empty() || !canDownloadAvatar()) return;
    Status* status = queue.front();
    queue.pop_front();
    status->state = FETCH_LIBRARY_JSON;
    status->retries = 0;
    inFlight.insert(status);
    fetchFlumpData(status->avatarId);
}

void AvatarManager::fetchFlumpData(int avatarId) {
    // The request writes straight into this folder, so it has to exist first.
    MFFileUtils::createDirectory(filenameForPart(avatarId, "", false));
    fetchFile(avatarId, LIBRARY_JSON, true);
}

// The avatar id travels as the client's tag, which is how the completion finds its status. The
// body is kept in memory only for the library, whose text libraryArrived() parses; an atlas is
// needed only as a file on disk.
void AvatarManager::fetchFile(int avatarId, const std::string& file, bool preserveBody) {
    const std::string url = urlForFile(avatarId, file);
    MFHttpClient* client = MFHttpClient::create(avatarId);
    if (client) {
        // This reference keeps the client alive until releaseClient() removes it.
        clients.emplace(client, engine::RefPtr<MFHttpClient>(client));
        client->delegate = this;
        client->setPreserveBody(preserveBody);
        MFLog(kLogInfo, __FILE__, __LINE__, "fetchFile url=%s", url.c_str());
        if (client->requestURL(url, "", filenameForPart(avatarId, file, false), true, true) != 0) return;
        // No completion will ever come for a request that was not started.
        MFHttpClientManager::sharedManager()->removeClient(client->getRequestID());
        releaseClient(client);
    }
    MFLog(kLogError, __FILE__, __LINE__, "Could not start the download of %s", url.c_str());
    // Reported with status 0, as there was no response. failAvatar() goes on to start the next
    // queued avatar, so this can lead back into fetchFile() before it returns.
    if (Status* status = statusForAvatar(avatarId)) failAvatar(status, 0, "failed_to_start_request");
}

// Sends each completion to the step that fits the avatar's state. The client is released last
// because the steps still read its status code and body.
void AvatarManager::mfHttpClientDidFinish(MFHttpClient* client, int) {
    const int avatarId = client->getTag();
    Status* status = statusForAvatar(avatarId);
    if (!status) {
        MFLog(kLogError, __FILE__, __LINE__, "Status not found for %d", avatarId);
        releaseClient(client);
        return;
    }
    const int httpStatus = client->getStatusCode();
    // Both must hold: a state left from a finished or cleared download does not count without a
    // slot, nor a slot without a downloading state.
    const bool downloading = inFlight.count(status) != 0 &&
                             (status->state == FETCH_LIBRARY_JSON || status->state == FETCH_TEXTURE);
    if (!downloading) {
        logAvatarEvent(avatarId, "unknown_state", httpStatus, fetchStateName(status->state));
        MFLog(kLogWarning, __FILE__, __LINE__, "Unknown Download State avatarId=%d", avatarId);
        // Its slot is given back, so stray completions can never hold up the queue.
        leaveInFlight(status);
    } else if (httpStatus != 200 || client->getResponseLength() == 0) {
        retryState(client, status);
    } else if (status->state == FETCH_LIBRARY_JSON) {
        libraryArrived(client, status);
    } else {
        atlasArrived(status);
    }
    releaseClient(client);
}

void AvatarManager::libraryArrived(MFHttpClient* client, Status* status) {
    const int avatarId = status->avatarId;
    if (!parseJSON(avatarId, client->getResponseData(), status)) {
        // Left on disk, the refused library would be read and parsed again by each
        // avatarComplete() check.
        removeDownloadedPart(avatarId, LIBRARY_JSON);
        failAvatar(status, client->getStatusCode(), "failed_to_parse_json");
        return;
    }
    // Set before fetchFile(), which may fail at once and change the state to failed. Index 0
    // exists because parseJSON() accepts no library without atlases.
    status->state = FETCH_TEXTURE;
    status->retries = 0;
    status->textureIndex = 0;
    fetchFile(avatarId, status->atlasFiles[0], false);
}

// Steps through the atlas list one file at a time. With three files the index goes from 0 to 1 and
// then 2, each starting a fetch; at 3 it equals the size and the avatar is complete. Retries start
// from zero for each file.
void AvatarManager::atlasArrived(Status* status) {
    const int avatarId = status->avatarId;
    status->retries = 0;
    status->textureIndex += 1;
    if (status->textureIndex < static_cast<int>(status->atlasFiles.size())) {
        fetchFile(avatarId, status->atlasFiles[static_cast<std::size_t>(status->textureIndex)], false);
        return;
    }
    status->state = FETCH_STATUS_COMPLETE;
    if (!flumpData->getAtlasData(status->symbolName)) {
        MFLog(kLogError, __FILE__, __LINE__, "Unknown asset for symbol=%s", status->symbolName.c_str());
    } else {
        completeAvatar(avatarId);
    }
    leaveInFlight(status);
}

// Fetches the part that failed again, or gives the avatar up. MAX_ATTEMPTS includes the first try:
// if it were 3, the first and second failures would fetch again and the third would end in
// failAvatar().
void AvatarManager::retryState(MFHttpClient* client, Status* status) {
    const int avatarId = status->avatarId;
    const bool library = status->state == FETCH_LIBRARY_JSON;
    const std::size_t index = static_cast<std::size_t>(status->textureIndex);
    // The index is checked against the list; outside it the name is empty, and the avatar fails
    // without another fetch.
    const std::string part = library ? LIBRARY_JSON
                                     : (index < status->atlasFiles.size() ? status->atlasFiles[index] : std::string());
    const int httpStatus = client->getStatusCode();
    status->retries += 1;
    logAvatarEvent(avatarId, "PART_FETCH_FAILED", httpStatus, "failed_to_fetch_" + part);
    // An error page or a partial body must never be taken for the file later.
    removeDownloadedPart(avatarId, part);
    if (status->retries < MAX_ATTEMPTS && !part.empty()) {
        fetchFile(avatarId, part, library);
        return;
    }
    failAvatar(status, httpStatus, "failed_to_fetch_avatar");
}

// Ends a download for good: marks the avatar failed, tells the script and passes the slot on.
// FETCH_STATUS_FAILED is a state from which loadAvatar() may start again, so the retry count is
// cleared to give that attempt its full number of tries.
void AvatarManager::failAvatar(Status* status, int httpStatus, const char* err) {
    logAvatarEvent(status->avatarId, "FETCH_STATUS_FAILED", httpStatus, err);
    status->state = FETCH_STATUS_FAILED;
    status->retries = 0;
    // Out of the slot before the script hears of it: the script may ask for the avatar again.
    inFlight.erase(status);
    // Held here: the script may ask for the avatar again and so replace the status's function.
    const engine::SharedScriptFunction handler = status->luaHandler;
    if (handler) handler->call(FAILURE_RESULT_RESPONSE);
    // Comes after the script's call, so a new request made by the script sees the free slot before
    // the queue does.
    fetchNextAvatar();
}

// The slot is freed first because fetchNextAvatar() counts the slots in use. Erasing a status that
// is not in the set does nothing.
void AvatarManager::leaveInFlight(Status* status) {
    inFlight.erase(status);
    fetchNextAvatar();
}

void AvatarManager::releaseClient(MFHttpClient* client) {
    const auto found = clients.find(client);
    if (found == clients.end()) return;
    // The delegate is cleared while the map still holds its reference; erasing the entry may
    // destroy the client, so callers must not use it afterwards. A second release finds no entry
    // and returns without touching the pointer.
    client->delegate = nullptr;
    clients.erase(found);
}

// Builds one line of key and value pairs, such as
// log=avatar_manager&status=parse_json_error&avatar_id=12&httpStatus=200&err=library_too_large. An
// empty err skips the local log, but the line is still passed to PokerServices.
void AvatarManager::logAvatarEvent(int avatarId, const char* status, int httpStatus, const std::string& err) const {
    const std::string line = std::string("log") + "=avatar_manager" + "&status=" + status +
                             "&avatar_id=" + std::to_string(avatarId) + "&httpStatus=" + std::to_string(httpStatus) +
                             "&err=" + err;
    if (!err.empty()) MFLog(kLogWarning, __FILE__, __LINE__, "%s", line.c_str());
    PokerServices::sharedManager()->logSplunkStringDict(line);
}
