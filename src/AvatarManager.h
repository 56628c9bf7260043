#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AvatarManifest.h"
#include "FlumpData.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/lua/ScriptFunction.h"
#include "mflib/MFHttpClientDelegate.h"

class MFAvatarSprite;
class MFHttpClient;
class MFNotification;

// The download state of one avatar.
enum FetchState : int {
    FETCH_UNKNOWN = 0,
    FETCH_QUEUED = 1,
    FETCH_LIBRARY_JSON = 2,
    FETCH_TEXTURE = 3,
    FETCH_STATUS_COMPLETE = 4,
    FETCH_STATUS_FAILED = 5,
};

// "FETCH_..." for the states above, "UNKNOWN" for any other value.
const char* fetchStateName(int state);

// Turns an avatar id and a symbol name into a sprite on screen. Shipped avatars come from the
// app's resources; the others are downloaded on demand (the library first, then its atlas
// images one after the other; at most two avatars at a time, three attempts per file) into the
// writable directory, where they survive restarts. Until an avatar is there its sprites show a
// shipped fallback of the same gender or a transparent placeholder, and take the real texture
// when it arrives. Engine thread only.
class AvatarManager : public engine::Ref, public MFHttpClientDelegate {
public:
    struct Status {
        int avatarId = 0;
        int partCount = 0;
        // The function of the request that made the status, told when the download fails.
        engine::SharedScriptFunction luaHandler;
        int retries = 0;
        int textureIndex = 0;
        FetchState state = FETCH_UNKNOWN;
        std::string symbolName;
        std::vector<std::string> atlasFiles;
    };

    static const char* const LIBRARY_JSON;
    static const char* const FAILURE_RESULT_RESPONSE;
    static constexpr int MAX_IN_FLIGHT = 2;
    static constexpr int MAX_ATTEMPTS = 3;
    static constexpr int FALLBACK_SEARCH_DEPTH = 20;

    static AvatarManager* sharedManager();

    // A manager of its own (the process uses the shared one; tests make their own).
    AvatarManager();
    ~AvatarManager() override;

    MFAvatarSprite* loadAvatar(int avatarId, const std::string& symbolName, bool useFallback, bool overrideAnchorPoint,
                               int luaHandler);
    bool avatarReady(int avatarId);
    void updateStoreData(const std::string& json);
    int themeIdForAvatar(int avatarId) const;
    void clearQueue();
    void updateBaseURL(const std::string& url);
    void mfHttpClientDidFinish(MFHttpClient* client, int code) override;

    Status* statusForAvatar(int avatarId);
    bool canDownloadAvatar() const;
    bool avatarIncluded(int avatarId) const;
    bool avatarComplete(int avatarId, bool shipped);
    bool partExists(int avatarId, const std::string& file, bool shipped) const;
    std::string urlForFile(int avatarId, const std::string& file) const;
    std::string filenameForPart(int avatarId, const std::string& file, bool shipped) const;
    int randomAvailableAvatarId(int avatarId, int depth) const;
    static std::string fallbackSymbolName(const std::string& symbolName, int avatarId, int fallbackId);
    void trackSpritesForAvatar(int avatarId, MFAvatarSprite* sprite);
    void completeAvatar(int avatarId);
    bool parseJSON(int avatarId, const std::string& text, Status* status);
    void onSocketSpeedSlow(MFNotification* notification);
    void onSocketSpeedOK(MFNotification* notification);

    const std::string& getBaseURL() const { return baseURL; }
    bool isPaused() const { return paused; }
    std::size_t queueLength() const { return queue.size(); }
    std::size_t inFlightCount() const { return inFlight.size(); }
    std::size_t trackedCount(int avatarId) const;
    const FlumpData& getFlumpData() const { return *flumpData; }
    const AvatarManifest& getManifest() const { return *manifest; }
    // Safe atlas file names stay inside the avatar's own folder: a plain name, no separators,
    // no "..", no NUL.
    static bool isSafeFileName(const std::string& name);

private:
    struct BySpritePointer {
        bool operator()(const engine::RefPtr<MFAvatarSprite>& a, const engine::RefPtr<MFAvatarSprite>& b) const {
            return a.get() < b.get();
        }
    };
    using SpriteSet = std::set<engine::RefPtr<MFAvatarSprite>, BySpritePointer>;

    Status* createStatus(int avatarId, const std::string& symbolName, const engine::SharedScriptFunction& luaHandler);
    MFAvatarSprite* realAvatarSprite(int avatarId, const std::string& symbolName, bool shipped,
                                     bool overrideAnchorPoint, const engine::SharedScriptFunction& luaHandler);
    MFAvatarSprite* trackedPlaceholder(int avatarId, const std::string& symbolName, bool overrideAnchorPoint,
                                       const engine::SharedScriptFunction& luaHandler);
    bool atlasFilesPresent(int avatarId, const Status& status, bool shipped) const;
    void queueAvatar(int avatarId, Status* status);
    void fetchNextAvatar();
    void fetchFlumpData(int avatarId);
    void fetchFile(int avatarId, const std::string& file, bool preserveBody);
    void retryState(MFHttpClient* client, Status* status);
    void libraryArrived(MFHttpClient* client, Status* status);
    void atlasArrived(Status* status);
    void failAvatar(Status* status, int httpStatus, const char* err);
    void leaveInFlight(Status* status);
    void releaseClient(MFHttpClient* client);
    void removeDownloadedPart(int avatarId, const std::string& file) const;
    void logAvatarEvent(int avatarId, const char* status, int httpStatus, const std::string& err) const;
    void registerObservers();

    std::map<int, std::unique_ptr<Status>> statuses;
    std::map<int, SpriteSet> trackedSprites;
    std::deque<Status*> queue;
    std::set<Status*> inFlight;
    std::unique_ptr<FlumpData> flumpData;
    std::unique_ptr<AvatarManifest> manifest;
    std::map<MFHttpClient*, engine::RefPtr<MFHttpClient>> clients;
    std::string baseURL;
    bool paused = false;
};
