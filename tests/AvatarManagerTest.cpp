/*
 * Exercises an AvatarManager without a network: requests are recorded where they would cross to
 * the Java side, and the tests play the server. A typical test asks for an avatar, takes a
 * recorded request, hands a status and body to the shared HTTP client manager and runs the frames
 * so that the completion reaches the avatar manager. It then checks the avatar's state, the
 * sprites, the script callbacks and the event-log posts. Downloads and event-log posts share one
 * recorded list, which the fixture's helpers separate by URL. Textures load in the background
 * after an avatar completes, so tests that look at them finish the image loads as a separate step.
 */
#include "AvatarManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AvatarTestFiles.h"
#include "android_platform/LogCapture.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaFunctionRegistry.h"
#include "engine/lua/LuaStackGuard.h"
#include "mflib/MFAvatarSprite.h"
#include "mflib/MFHttpClient.h"
#include "mflib/MFHttpClientManager.h"
#include "mflib/MFNotificationCenter.h"
#include "net/PokerServicesFixture.h"
#include "support/RecordedHttpRequests.h"
#include "support/ScriptCommands.h"

namespace {

using avatartest::fileExists;
using avatartest::symbolFor;

// Doubles as the prefix that tells avatar downloads from event-log posts in the recorded list. It
// has no trailing slash because the manager's URLs continue with "/Mobile_Avatars_v2/...".
constexpr const char* kBase = "http://assets.test/base";

// A manager of the test's own over its own directories, with the downloads and the event log
// recorded at the Java side's edge. Avatars 1 (male), 2 and 8 (female) ship.
class AvatarManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        PokerServices::sharedManager()->setDeviceInfo(&device_);
        for (int id : {1, 2, 8}) avatartest::writeAvatar(dirs_.shippedFolder(id), id);
        // adopt takes over the reference that new hands out instead of adding one, so resetting
        // manager_ can really destroy the manager.
        manager_ = engine::RefPtr<AvatarManager>::adopt(new AvatarManager());
        manager_->updateBaseURL(kBase);
        // The genders steer the choice of a fallback: 45 is female and ends at the shipped avatar
        // 8, 46 is male and ends at 1.
        manager_->updateStoreData(R"({"avatars":{"1":{"gender":"M"},"2":{"gender":"F"},"8":{"gender":"F"},
            "45":{"gender":"F"},"46":{"gender":"M"}},"environments":{"1":{}}})");
        // Setting the base URL writes a log line of its own; it is dropped here because some tests
        // count lines.
        log_.clear();
    }

    void TearDown() override {
        // The manager goes first and the frames run afterwards, so that work still queued is
        // delivered while the recorder, the scripts and the device info exist.
        manager_.reset();
        RecordedHttpRequests::runFrames();
        // device_ dies with the fixture while the shared services live on, so they must not keep
        // its address.
        PokerServices::sharedManager()->setDeviceInfo(nullptr);
    }

    // The avatar downloads started so far (event-log posts left out).
    std::vector<RecordedHttpRequests::Request> downloads() const {
        // Collects copies, so a result stays valid while later answers make the recorder's list
        // grow.
        std::vector<RecordedHttpRequests::Request> found;
        for (const auto& request : http_.requests()) {
            // rfind with position 0 can match only at the start of the string, which makes this a
            // prefix test.
            if (request.url.rfind(kBase, 0) == 0) found.push_back(request);
        }
        return found;
    }
    // The newest avatar download, as a reference into the recorder's list: copy it if it is needed
    // after another request may have been recorded. With no download the test is marked as failed
    // and gets a static empty request, so it can go on to its other checks.
    const RecordedHttpRequests::Request& lastDownload() const {
        static RecordedHttpRequests::Request none{};
        for (auto it = http_.requests().rbegin(); it != http_.requests().rend(); ++it) {
            if (it->url.rfind(kBase, 0) == 0) return *it;
        }
        ADD_FAILURE() << "no download";
        return none;
    }
    // The newest request for exactly this URL. A retry uses the same URL as the attempt before it,
    // and another avatar's request may be the newest overall, so neither the first match nor
    // lastDownload() would do when two avatars download side by side.
    RecordedHttpRequests::Request lastDownloadFor(const std::string& url) const {
        for (auto it = http_.requests().rbegin(); it != http_.requests().rend(); ++it) {
            if (it->url == url) return *it;
        }
        ADD_FAILURE() << "no download of " << url;
        return {};
    }
    // The text after the last slash: ".../Avatar45/library.json" gives "library.json". Without a
    // slash rfind yields npos, npos + 1 wraps to 0 and the whole URL is returned.
    static std::string fileOf(const RecordedHttpRequests::Request& request) {
        return request.url.substr(request.url.rfind('/') + 1);
    }

    // Answers a download as the Java side does: a 200 lands in the file, its text comes back
    // only when the body was to be kept.
    void answer(const RecordedHttpRequests::Request& request, int status, const std::string& body, int err = 0) {
        // The file has to be in place before the completion is reported, the order the Java side
        // keeps. An empty body with status 200 still creates a file, an empty one.
        if (err == 0 && status == 200) avatartest::writeFile(request.path, body);
        // A library request asks for its body to be preserved and gets the text back; an atlas
        // answered with 200 gets an empty string and exists only as a file. The size passed is
        // that of the real body in both cases.
        MFHttpClientManager::sharedManager()->onCompleteAndroidRequest(
            request.requestID, err, status, static_cast<int>(body.size()),
            request.preserveBody || status != 200 ? body : std::string(), MFHttpClientManager::HeaderList{});
        // The call above only queues the completion. Running the frames lets the manager handle
        // it, and by the time this returns it may have recorded the next request or a retry.
        RecordedHttpRequests::runFrames();
    }
    // Serves the newest download with the avatar's real files.
    void serveNext(int id, int atlases = 1) {
        // A copy, because answering makes the manager record further requests.
        const RecordedHttpRequests::Request request = lastDownload();
        const std::string file = fileOf(request);
        // The library decides how many atlas requests follow, so atlases must stay the same
        // through all the calls that serve one avatar.
        answer(request, 200, file == "library.json" ? avatartest::libraryJson(id, atlases) : avatartest::pngBytes(90));
    }
    void serveWholeAvatar(int id, int atlases = 1) {
        // One answer for the library and one for each atlas, hence <=: two atlases take three
        // rounds.
        for (int i = 0; i <= atlases; ++i) serveNext(id, atlases);
    }

    std::vector<MFParameterMap> avatarEvents() const {
        std::vector<MFParameterMap> records;
        const std::string collector = PokerServices::sharedManager()->getCLogHttpServerAddress();
        for (const auto& request : http_.requests()) {
            // A fresh map for each request, so fields of an earlier record cannot show up in a
            // later one.
            MFParameterMap params;
            // The order of the conditions matters: the log field can be looked up only after the
            // query string has been parsed into params.
            if (request.url == collector && fromQueryString(params, request.params) &&
                params["log"] == "avatar_manager") {
                records.push_back(params);
            }
        }
        return records;
    }
    // "status httpStatus err" of each avatar record.
    std::vector<std::string> eventSummaries() const {
        std::vector<std::string> out;
        for (auto& record : avatarEvents()) {
            // The avatar's id stands between the status and the HTTP status, as in
            // "parse_json_error 60 200 library_too_large".
            out.push_back(record["status"] + " " + record["avatar_id"] + " " + record["httpStatus"] + " " +
                          record["err"]);
        }
        return out;
    }

    // An avatar the manager has no status for yields -1, which equals none of the named states, so
    // a comparison fails with a message instead of following a null pointer.
    FetchState stateOf(int id) {
        AvatarManager::Status* status = manager_->statusForAvatar(id);
        return status ? status->state : static_cast<FetchState>(-1);
    }

    // Members are destroyed in reverse order, so the directories, declared first, outlast
    // everything that works on them, and manager_, declared last, would go before the others.
    avatartest::AvatarDirectories dirs_;
    servicestest::FakeDeviceInfo device_;
    RecordedHttpRequests http_;
    ScriptCommands scripts_;
    LogCapture log_;
    engine::RefPtr<AvatarManager> manager_;
};

TEST_F(AvatarManagerTest, StateNames) {
    // Indexed by the numeric value of the state, 0 to 5. Adding or reordering states means
    // changing this table, the loop's limit and the out-of-range value 6 below.
    const char* names[] = {"FETCH_UNKNOWN", "FETCH_QUEUED",          "FETCH_LIBRARY_JSON",
                           "FETCH_TEXTURE", "FETCH_STATUS_COMPLETE", "FETCH_STATUS_FAILED"};
    for (int state = 0; state < 6; ++state) EXPECT_STREQ(fetchStateName(state), names[state]);
    EXPECT_STREQ(fetchStateName(6), "UNKNOWN");
    EXPECT_STREQ(fetchStateName(-1), "UNKNOWN");
}

TEST_F(AvatarManagerTest, PathsAndURLs) {
    EXPECT_EQ(manager_->urlForFile(45, "library.json"),
              std::string(kBase) + "/Mobile_Avatars_v2/Avatar45/library.json");
    // The last argument picks the root: false gives the writable cache, true the relative folder
    // of the shipped avatars.
    EXPECT_EQ(manager_->filenameForPart(45, "a.png", false),
              engine::FileUtils::getInstance()->getWritablePath() + "Avatars/Avatar45/a.png");
    EXPECT_EQ(manager_->filenameForPart(45, "a.png", true), "flump/Avatar45/a.png");
    // Being listed in the store data is not enough to count as included: 45 is listed there too
    // but has no shipped files.
    EXPECT_TRUE(manager_->avatarIncluded(2));
    EXPECT_FALSE(manager_->avatarIncluded(45));
}

TEST_F(AvatarManagerTest, ShippedAvatarIsShownAtOnceWithoutDownload) {
    const int handler = ScriptCommands::makeCallback("shipped");
    // The third argument asks for a fallback, and the last is the script function to call with the
    // result, 0 for none.
    MFAvatarSprite* sprite = manager_->loadAvatar(2, symbolFor(2), true, false, handler);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getPath(), "flump/Avatar2/atlas0.png");
    EXPECT_EQ(sprite->getSymbolName(), symbolFor(2));
    EXPECT_TRUE(downloads().empty());
    // Only sprites still waiting for their avatar are tracked; this one got its file at once.
    EXPECT_EQ(manager_->trackedCount(2), 0u);
    EXPECT_EQ(stateOf(2), FETCH_STATUS_COMPLETE);
    EXPECT_TRUE(manager_->avatarReady(2));
    // The success is reported through the texture load, which runs in the background, so the load
    // is finished before the script's calls are compared.
    avatartest::finishImageLoads();
    EXPECT_EQ(ScriptCommands::callbackArguments("shipped"), std::vector<std::string>{"{\"result\":\"success\"}"});
}

// A request's function is shared by its sprite and the avatar's download status: once the
// manager and the sprite are gone, a weak table of the scripts sees it and its upvalue collected.
TEST_F(AvatarManagerTest, ARequestsFunctionIsLetGoWithItsSpriteAndTheManager) {
    lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    // Compared again at the end: the test works directly on the stack of a shared Lua state and
    // must leave it as high as it was.
    const int height = lua_gettop(L);
    // held is an upvalue of probed, and probe has weak values. Once the function is gone, nothing
    // else refers to held, and a collection turns probe[1] into nil.
    ASSERT_TRUE(
        ScriptCommands::run("probe = setmetatable({}, {__mode = 'v'}) local held = {} probe[1] = held "
                            "probed = function() return held end"));
    lua_getglobal(L, "probed");
    const int handler = engine::LuaFunctionRegistry::store(L, -1);
    lua_pop(L, 1);
    // With the global name removed and the stack popped, the stored handler is what keeps the
    // function alive.
    ASSERT_TRUE(ScriptCommands::run("probed = nil"));
    auto collected = [L] {
        // The autorelease pool can still hold a sprite that loadAvatar returned, and through it
        // the function, so the pool is emptied before the collection.
        engine::AutoreleasePool::shared().drain();
        // A weak entry is cleared only when the collector runs, so a full cycle is forced before
        // probe[1] is read.
        ScriptCommands::run("collectgarbage('collect') collected = probe[1] == nil");
        // Takes the value pushed below off the stack again when the lambda returns, after the
        // result has been read.
        engine::LuaStackGuard guard(L);
        lua_getglobal(L, "collected");
        return lua_toboolean(L, -1) != 0;
    };
    // 45 does not ship and no fallback is wanted, so the request stays open as a download with the
    // function attached.
    engine::RefPtr<MFAvatarSprite> sprite(manager_->loadAvatar(45, symbolFor(45), false, false, handler));
    ASSERT_EQ(downloads().size(), 1u);
    EXPECT_FALSE(collected()) << "held while the avatar downloads";
    sprite.reset();
    manager_.reset();
    RecordedHttpRequests::runFrames();
    EXPECT_TRUE(collected());
    // The Lua state is the default engine's and outlives this test, so the globals are cleared.
    ASSERT_TRUE(ScriptCommands::run("probe, collected = nil, nil"));
    EXPECT_EQ(lua_gettop(L), height);
}

TEST_F(AvatarManagerTest, DownloadFetchesTheLibraryThenEachAtlasAndCompletesTheSprites) {
    const int handler = ScriptCommands::makeCallback("download");
    engine::RefPtr<MFAvatarSprite> first(manager_->loadAvatar(45, symbolFor(45), false, true, handler));
    // This symbol lies in the second atlas, so the two sprites must end with different files
    // although they share one download.
    engine::RefPtr<MFAvatarSprite> second(manager_->loadAvatar(45, "Avatar45_part1", false, false, 0));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getPath(), "") << "a placeholder until the avatar is here";
    ASSERT_EQ(downloads().size(), 1u) << "the same avatar is fetched once";
    const auto library = downloads()[0];
    EXPECT_EQ(library.url, std::string(kBase) + "/Mobile_Avatars_v2/Avatar45/library.json");
    EXPECT_EQ(library.path, dirs_.cacheFolder(45) + "/library.json");
    // The library's text is needed for parsing, so it is both written to the file and kept; the
    // atlases below go to the file only.
    EXPECT_TRUE(library.useGet && library.toFile && library.preserveBody);
    EXPECT_EQ(stateOf(45), FETCH_LIBRARY_JSON);
    EXPECT_EQ(manager_->trackedCount(45), 2u);

    // The library names two atlases, which are requested one after the other, each after the
    // answer to the one before. That makes 1 + 2 = 3 downloads in all.
    serveNext(45, 2);
    EXPECT_EQ(stateOf(45), FETCH_TEXTURE);
    EXPECT_EQ(fileOf(lastDownload()), "atlas0.png");
    EXPECT_FALSE(lastDownload().preserveBody);
    serveNext(45, 2);
    EXPECT_EQ(fileOf(lastDownload()), "atlas1.png");
    serveNext(45, 2);
    EXPECT_EQ(downloads().size(), 3u);
    EXPECT_EQ(stateOf(45), FETCH_STATUS_COMPLETE);
    EXPECT_EQ(manager_->inFlightCount(), 0u);
    EXPECT_EQ(manager_->trackedCount(45), 0u);
    EXPECT_EQ(first->getPath(), dirs_.cacheFolder(45) + "/atlas0.png");
    EXPECT_EQ(second->getPath(), dirs_.cacheFolder(45) + "/atlas1.png");
    // The paths are set as soon as the avatar completes, but the texture rectangle and the anchor
    // are checked after the images have loaded.
    avatartest::finishImageLoads();
    EXPECT_EQ(first->getTextureRect(), engine::Rect(2, 0, 4, 4));
    EXPECT_EQ(first->getAnchorPoint(), engine::Point(0.5f, 0.75f));
    EXPECT_EQ(ScriptCommands::callbackArguments("download"), std::vector<std::string>{"{\"result\":\"success\"}"});
    EXPECT_TRUE(eventSummaries().empty());
}

// The Java side renames the last atlas into place before its completion reaches the engine
// thread; a request in between must not take the avatar from the download that finishes it.
TEST_F(AvatarManagerTest, AvatarAskedForWhileItsLastAtlasIsDeliveredIsFinishedByTheCompletion) {
    engine::RefPtr<MFAvatarSprite> early(manager_->loadAvatar(45, symbolFor(45), true, false, 0));
    serveNext(45);
    const RecordedHttpRequests::Request atlas = lastDownload();
    ASSERT_EQ(fileOf(atlas), "atlas0.png");
    const std::string png = avatartest::pngBytes(90);
    // Done by hand instead of through answer(), which would run the frames and close the gap this
    // test needs between the file's arrival and its completion.
    avatartest::writeFile(atlas.path, png);
    MFHttpClientManager::sharedManager()->onCompleteAndroidRequest(atlas.requestID, 0, 200,
                                                                   static_cast<int>(png.size()), "",
                                                                   MFHttpClientManager::HeaderList{});
    // All files are on disk now, yet the completion is still queued. If this request marked the
    // avatar complete from the files alone, the completion would meet a state it does not expect
    // and log the "Unknown Download State" line checked below.
    engine::RefPtr<MFAvatarSprite> late(manager_->loadAvatar(45, symbolFor(45), true, false, 0));
    ASSERT_TRUE(early && late);
    RecordedHttpRequests::runFrames();

    EXPECT_EQ(stateOf(45), FETCH_STATUS_COMPLETE);
    EXPECT_EQ(manager_->inFlightCount(), 0u);
    EXPECT_EQ(manager_->trackedCount(45), 0u);
    EXPECT_EQ(early->getPath(), dirs_.cacheFolder(45) + "/atlas0.png");
    EXPECT_EQ(late->getPath(), dirs_.cacheFolder(45) + "/atlas0.png");
    // The library and one atlas; the late request adds no download.
    EXPECT_EQ(downloads().size(), 2u);
    EXPECT_TRUE(eventSummaries().empty());
    EXPECT_EQ(log_.countEndingWith("Unknown Download State avatarId=45"), 0u);
    avatartest::finishImageLoads();
}

TEST_F(AvatarManagerTest, AtMostTwoAvatarsDownloadAndTheThirdWaits) {
    // 40 and 41 take the two download slots, and 42 finds none free.
    for (int id : {40, 41, 42}) manager_->loadAvatar(id, symbolFor(id), false, false, 0);
    ASSERT_EQ(downloads().size(), 2u);
    EXPECT_EQ(stateOf(42), FETCH_QUEUED);
    EXPECT_EQ(manager_->queueLength(), 1u);
    EXPECT_FALSE(manager_->canDownloadAvatar());
    manager_->loadAvatar(42, symbolFor(42), false, false, 0);
    EXPECT_EQ(manager_->queueLength(), 1u) << "a queued avatar is not queued again";

    // An avatar dropped from the queue goes back to FETCH_UNKNOWN. Left as FETCH_QUEUED it would
    // count as waiting already, and the request below would not queue it again.
    manager_->clearQueue();
    EXPECT_EQ(stateOf(42), FETCH_UNKNOWN);
    EXPECT_EQ(manager_->inFlightCount(), 2u) << "clearing the queue leaves downloads running";
    manager_->loadAvatar(42, symbolFor(42), false, false, 0);
    EXPECT_EQ(stateOf(42), FETCH_QUEUED);

    const auto first = downloads()[0];
    // Three failures use up the attempts for 40's library. Each is looked up by URL because at
    // first the newest request is 41's, and afterwards it is 40's own retry.
    for (int attempt = 0; attempt < 3; ++attempt) answer(lastDownloadFor(first.url), 503, "busy");
    EXPECT_EQ(stateOf(40), FETCH_STATUS_FAILED);
    EXPECT_EQ(stateOf(42), FETCH_LIBRARY_JSON) << "the failure made room";
    // The two are now 41, which was never answered, and 42.
    EXPECT_EQ(manager_->inFlightCount(), 2u);
}

TEST_F(AvatarManagerTest, EachFileGetsThreeAttempts) {
    // An HTTP error, an empty file delivered with status 200 and a transport error without any
    // HTTP status all count as a failed attempt.
    const struct {
        int status;
        std::string body;
        int err;
    } failures[] = {{404, "not here", 0}, {200, "", 0}, {0, "", -3}};
    for (const auto& failure : failures) {
        // Zero to two failures are made up for by a good answer; the third ends the avatar.
        for (int failed = 0; failed <= 3; ++failed) {
            SCOPED_TRACE("status " + std::to_string(failure.status) + ", failed attempts " + std::to_string(failed));
            // A different id in each round, so no state or cached file carries over: status 404
            // after two failures gives 100 + 404 + 2000 = 2504, error -3 without a failure gives
            // 100 + 3 = 103.
            const int id = 100 + failure.status + failed * 1000 - failure.err;
            const std::string name = "avatar" + std::to_string(id);
            // Downloads and event records are counted per round.
            http_.clear();
            manager_->loadAvatar(id, symbolFor(id), false, false, ScriptCommands::makeCallback(name));
            for (int i = 0; i < failed; ++i) answer(lastDownload(), failure.status, failure.body, failure.err);
            // For the empty 200 a file was really written by answer(), so the manager has to
            // delete it.
            EXPECT_FALSE(fileExists(dirs_.cacheFolder(id) + "/library.json")) << "no error body is kept";
            if (failed == 3) {
                EXPECT_EQ(stateOf(id), FETCH_STATUS_FAILED);
                EXPECT_EQ(downloads().size(), 3u);
                EXPECT_EQ(ScriptCommands::callbackArguments(name), std::vector<std::string>{"{\"result\":\"failed\"}"});
                const std::string code = std::to_string(failure.status);
                const std::string tag = " " + std::to_string(id) + " " + code + " ";
                // One record for each failed attempt and a last one for the avatar as a whole, all
                // with the HTTP status of the answer, which is 0 for the transport error.
                EXPECT_EQ(eventSummaries(),
                          (std::vector<std::string>{"PART_FETCH_FAILED" + tag + "failed_to_fetch_library.json",
                                                    "PART_FETCH_FAILED" + tag + "failed_to_fetch_library.json",
                                                    "PART_FETCH_FAILED" + tag + "failed_to_fetch_library.json",
                                                    "FETCH_STATUS_FAILED" + tag + "failed_to_fetch_avatar"}));
                continue;
            }
            serveNext(id);  // the library at last; the atlas gets three attempts of its own
            answer(lastDownload(), failure.status, failure.body, failure.err);
            answer(lastDownload(), failure.status, failure.body, failure.err);
            EXPECT_EQ(stateOf(id), FETCH_TEXTURE);
            serveNext(id);
            EXPECT_EQ(stateOf(id), FETCH_STATUS_COMPLETE);
            // The failed library attempts, one good library, two failed atlas attempts and one
            // good atlas: with failed = 2 that is 2 + 1 + 2 + 1 = 6.
            EXPECT_EQ(downloads().size(), static_cast<std::size_t>(failed + 4));
            // The script hears once, of success, when the texture has been loaded in the
            // background (which may already have happened by now).
            avatartest::finishImageLoads();
            EXPECT_EQ(ScriptCommands::callbackArguments(name), std::vector<std::string>{"{\"result\":\"success\"}"});
        }
    }
}

TEST_F(AvatarManagerTest, FallbackCandidatesForAnId) {
    // This adds 99 to the avatars from SetUp and does not replace them; the cases below need the
    // genders of 45 and 46 from there.
    manager_->updateStoreData(R"({"avatars":{"99":{"gender":"X"}}})");
    // Candidates are (id mod 19)+1, (id mod 18)+1, ..., (id mod 1)+1 = 1; the first of the
    // avatar's gender wins. In the manifest: 1 M, 2 F, 8 F, 45 F, 46 M, 99 X; others "U".
    const struct {
        int id;
        int expected;
        const char* line;
    } cases[] = {
        {45, 8, nullptr},   // 45 mod 19 + 1 = 8, female at once
        {46, 1, nullptr},   // 9, 11, 13, 15, 2 (F), ... the male 1 comes from 46 mod 2
        {50, 13, nullptr},  // unknown gender "U": 13 is not in the manifest either
        {7, 3, nullptr},    // 8 (F) twelve times, then 1 (M), 2 (F), 3
        {99, 1, "Could not find matching gender=X for avatar_id=99"},
        {-5, 1, "No fallback for avatar_id=-5"},
    };
    for (const auto& c : cases) {
        log_.clear();
        // 99 and -5 both end at avatar 1, but by different ways, which the log line tells apart.
        // For 99 even the last candidate, 1, is male and not "X".
        EXPECT_EQ(manager_->randomAvailableAvatarId(c.id, 1), c.expected) << c.id;
        EXPECT_EQ(log_.lines().size(), c.line ? 1u : 0u) << c.id;
        if (c.line) {
            EXPECT_EQ(log_.countEndingWith(c.line), 1u) << c.id;
        }
    }
    // The fallback's symbol comes from putting its id in place of the avatar's id in the text. A
    // symbol that does not contain the id, such as "head", is returned unchanged.
    const struct {
        const char* symbol;
        int id;
        int fallback;
        const char* expected;
    } names[] = {
        {"Avatar45_head", 45, 8, "Avatar8_head"},
        {"a45b45", 45, 8, "a8b45"},  // the first occurrence only
        {"head", 45, 8, "head"},
        {"Avatar7_head", 7, 3, "Avatar3_head"},
    };
    for (const auto& n : names) {
        EXPECT_EQ(AvatarManager::fallbackSymbolName(n.symbol, n.id, n.fallback), n.expected) << n.symbol;
    }
}

TEST_F(AvatarManagerTest, FallbackSpriteShowsTheShippedAvatarUntilTheRealOneArrives) {
    engine::RefPtr<MFAvatarSprite> sprite(manager_->loadAvatar(45, symbolFor(45), true, false, 0));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getPath(), "flump/Avatar8/atlas0.png");
    EXPECT_EQ(sprite->getSymbolName(), symbolFor(45)) << "the requested symbol, so the real one replaces it";
    EXPECT_EQ(manager_->trackedCount(45), 1u);
    // Showing the fallback gives avatar 8 a status of its own, complete without a download because
    // it ships.
    EXPECT_EQ(stateOf(8), FETCH_STATUS_COMPLETE);
    // The sprite was tracked under 45 while it showed avatar 8, and that is how the completion
    // finds it and moves it to the cached file.
    serveWholeAvatar(45);
    EXPECT_EQ(sprite->getPath(), dirs_.cacheFolder(45) + "/atlas0.png");
    avatartest::finishImageLoads();
}

TEST_F(AvatarManagerTest, PlaceholderWhenNoFallbackIsWantedOrReady) {
    // No avatar in the store data but 47 itself has gender X, so the search for its fallback ends
    // at avatar 1. "Avatar47_missing" then becomes "Avatar1_missing", which avatar 1 does not
    // have.
    manager_->updateStoreData(R"({"avatars":{"47":{"gender":"X"}}})");
    const struct {
        int id;
        bool useFallback;
    } cases[] = {{46, false}, {47, true}};  // 47's fallback, avatar 1, lacks the symbol derived for it
    for (const auto& c : cases) {
        MFAvatarSprite* sprite = manager_->loadAvatar(c.id, "Avatar" + std::to_string(c.id) + "_missing", c.useFallback,
                                                      false, 0);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getPath(), "") << c.id;
        // A placeholder with a download behind it stays tracked, so the real avatar can still
        // reach it.
        EXPECT_EQ(manager_->trackedCount(c.id), 1u) << c.id;
    }
    // A complete avatar without the symbol asked for shows the placeholder, untracked.
    MFAvatarSprite* sprite = manager_->loadAvatar(2, "Avatar2_missing", true, false, 0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getPath(), "");
    EXPECT_EQ(manager_->trackedCount(2), 0u);
}

TEST_F(AvatarManagerTest, CongestionPausesNewAvatarsUntilTheSocketRecovers) {
    MFNotificationCenter* center = MFNotificationCenter::sharedNotificationCenter();
    // Started before the congestion, so it holds one of the two slots throughout the pause.
    manager_->loadAvatar(40, symbolFor(40), false, false, 0);
    center->postNotification("SOCKET_SPEED_SLOW");
    EXPECT_TRUE(manager_->isPaused());
    // A second slot is free, so it is the pause alone that keeps these two in the queue.
    for (int id : {41, 42}) manager_->loadAvatar(id, symbolFor(id), false, false, 0);
    EXPECT_EQ(downloads().size(), 1u);
    EXPECT_EQ(manager_->queueLength(), 2u);
    serveNext(40);  // a running download goes on while paused
    EXPECT_EQ(fileOf(lastDownload()), "atlas0.png");
    // (The shared manager, when a test before made it, hears the notifications as well.)
    EXPECT_GE(log_.countEndingWith("socket congested. pausing new avatar fetching. count=0"), 1u);

    center->postNotification("SOCKET_SPEED_OK");
    EXPECT_FALSE(manager_->isPaused());
    EXPECT_EQ(log_.countEndingWith("socket uncongested. resuming new avatar fetching. count=2"), 1u);
    // 40 still has its atlas to come and keeps its slot, which leaves room for one of the two.
    EXPECT_EQ(stateOf(41), FETCH_LIBRARY_JSON) << "one queued avatar starts";
    EXPECT_EQ(stateOf(42), FETCH_QUEUED);
    // Looked up by URL because the newest download is now 41's library.
    answer(lastDownloadFor(manager_->urlForFile(40, "atlas0.png")), 200, avatartest::pngBytes(90));
    EXPECT_EQ(stateOf(40), FETCH_STATUS_COMPLETE);
    EXPECT_EQ(stateOf(42), FETCH_LIBRARY_JSON) << "each completion starts the next";
}

TEST_F(AvatarManagerTest, CacheSurvivesARestart) {
    manager_->loadAvatar(45, symbolFor(45), false, false, 0);
    serveWholeAvatar(45, 2);
    ASSERT_EQ(stateOf(45), FETCH_STATUS_COMPLETE);
    http_.clear();

    // A second manager over the same directories, given neither a base URL nor store data: the
    // cached files alone have to be enough to show the avatar.
    engine::RefPtr<AvatarManager> restarted = engine::RefPtr<AvatarManager>::adopt(new AvatarManager());
    MFAvatarSprite* sprite = restarted->loadAvatar(45, symbolFor(45), true, false, 0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getPath(), dirs_.cacheFolder(45) + "/atlas0.png");
    EXPECT_TRUE(downloads().empty());
    EXPECT_EQ(restarted->statusForAvatar(45)->state, FETCH_STATUS_COMPLETE);
    EXPECT_EQ(restarted->trackedCount(45), 0u);
    avatartest::finishImageLoads();
}

TEST_F(AvatarManagerTest, DamagedCachedFileIsRemovedAndFetchedAgain) {
    // The avatar is put into the cache without a download, then one image is spoiled while its
    // library stays intact.
    avatartest::writeAvatar(dirs_.cacheFolder(45), 45);
    avatartest::writeFile(dirs_.cacheFolder(45) + "/atlas0.png", "not an image");
    engine::RefPtr<MFAvatarSprite> sprite(manager_->loadAvatar(45, symbolFor(45), true, false, 0));
    // Whether an avatar is complete is judged without decoding its images, so the damage comes to
    // light only when the texture is loaded.
    EXPECT_TRUE(downloads().empty()) << "the files look complete";
    avatartest::finishImageLoads();
    EXPECT_FALSE(fileExists(dirs_.cacheFolder(45) + "/atlas0.png"));
    EXPECT_EQ(log_.countEndingWith("NULL texture for filename=" + dirs_.cacheFolder(45) + "/atlas0.png"), 1u);

    // The avatar had counted as complete, but with the atlas removed it no longer does. The whole
    // avatar is fetched again, starting with the library and not just the missing file.
    manager_->loadAvatar(45, symbolFor(45), true, false, 0);
    ASSERT_EQ(downloads().size(), 1u);
    EXPECT_EQ(fileOf(lastDownload()), "library.json");
    serveWholeAvatar(45);
    EXPECT_EQ(stateOf(45), FETCH_STATUS_COMPLETE);
    EXPECT_TRUE(fileExists(dirs_.cacheFolder(45) + "/atlas0.png"));
    avatartest::finishImageLoads();
}

// What each kind of unusable library leads to, record by record.
TEST_F(AvatarManagerTest, UnusableLibrariesFailTheAvatarWithTheirRecords) {
    const std::string noAtlases = "parse_json_error 60 200 no_atlases_or_textureGroups_specified_for_avatar";
    const std::string unsafe = "parse_json_error 60 200 unsafe_atlas_file_name";
    const std::string failed = "FETCH_STATUS_FAILED 60 200 failed_to_parse_json";
    // The million or so spaces (1 << 20 = 1,048,576) are legal JSON whitespace and the file name
    // is acceptable, so the size is what gets this library refused.
    const std::string huge = R"({"atlases":[{"file":"a.png","textures":[)" + std::string(1 << 20, ' ') + "]}]}";
    const struct {
        std::string library;
        std::string firstRecord;
    } cases[] = {
        {huge, "parse_json_error 60 200 library_too_large"},
        {R"({"atlases":[]})", noAtlases},
        {R"({"textureGroups":[{"atlases":[]},{}],"atlases":[]})", noAtlases},
        {R"([1,2])", noAtlases},
        {R"({"atlases":{"file":"a.png"}})", noAtlases},
        {R"({"atlases":[{"file":"../../evil.png"}]})", unsafe},
        {R"({"atlases":[{"file":"/etc/passwd"}]})", unsafe},
        {R"({"atlases":[{"file":"sub\\a.png"}]})", unsafe},
        {R"({"atlases":[{"file":".."}]})", unsafe},
        {R"({"atlases":[{"file":""}]})", unsafe},
        {R"({"atlases":[{"file":"a\u0000b"}]})", unsafe},
        {R"({"atlases":[{"file":7}]})", unsafe},
        {R"({"atlases":[{"file":"ok.png"},{"textures":[]}]})", unsafe},
        // An atlas must never be written over the library or over another atlas.
        {R"({"atlases":[{"file":"library.json"}]})", unsafe},
        {R"({"atlases":[{"file":"a.png"},{"file":"b.png"},{"file":"a.png"}]})", unsafe},
        {R"({"textureGroups":[{"atlases":[{"file":"library.json"}]},{"atlases":[{"file":"b.png"}]}]})", unsafe},
        {R"({"textureGroups":[{"atlases":[{"file":"a.png"}]},{"atlases":[{"file":"a.png"}]}]})", unsafe},
    };
    for (const auto& c : cases) {
        // Cut to 80 characters to keep the huge library out of a failure message.
        SCOPED_TRACE(c.library.substr(0, 80));
        http_.clear();
        // The same id is used for all cases, which works because an avatar that failed is fetched
        // again when it is next asked for.
        manager_->loadAvatar(60, symbolFor(60), false, false, 0);
        // A single answer is enough: an unusable library that arrived with status 200 fails the
        // avatar at once and is not retried like a failed download.
        answer(lastDownload(), 200, c.library);
        EXPECT_EQ(eventSummaries(), (std::vector<std::string>{c.firstRecord, failed}));
        EXPECT_EQ(stateOf(60), FETCH_STATUS_FAILED);
        EXPECT_EQ(manager_->inFlightCount(), 0u);
        EXPECT_FALSE(fileExists(dirs_.cacheFolder(60) + "/library.json")) << "an unreadable library is removed";
        EXPECT_EQ(downloads().size(), 1u) << "nothing more is fetched";
    }
    // "../../evil.png" climbs two levels out of the avatar's folder, so the check looks outside
    // that folder.
    EXPECT_FALSE(fileExists(dirs_.root() + "/evil.png"));
}

// A second try of an avatar fetches every atlas again, from the first.
TEST_F(AvatarManagerTest, AvatarTriedAgainAfterALaterAtlasFailedFetchesEveryAtlas) {
    manager_->loadAvatar(45, symbolFor(45), false, false, 0);
    // The library and atlas0 arrive; the second atlas then uses up its three attempts, which
    // leaves atlas0 in the cache.
    serveNext(45, 2);
    serveNext(45, 2);
    for (int attempt = 0; attempt < 3; ++attempt) answer(lastDownload(), 503, "busy");
    ASSERT_EQ(stateOf(45), FETCH_STATUS_FAILED);
    http_.clear();

    manager_->loadAvatar(45, symbolFor(45), false, false, 0);
    serveNext(45, 2);
    serveNext(45, 2);
    // Progress starts from nothing on the second try. Had atlas0 of the first try been counted,
    // the avatar would be complete here with atlas1 missing.
    EXPECT_EQ(stateOf(45), FETCH_TEXTURE) << "the atlas that failed is still to come";
    EXPECT_EQ(fileOf(lastDownload()), "atlas1.png");
    serveNext(45, 2);
    EXPECT_EQ(stateOf(45), FETCH_STATUS_COMPLETE);
    std::vector<std::string> files;
    for (const auto& request : downloads()) files.push_back(fileOf(request));
    EXPECT_EQ(files, (std::vector<std::string>{"library.json", "atlas0.png", "atlas1.png"}));
    avatartest::finishImageLoads();
}

// The first symbol asked for is missing from the library that arrived: the sprites waiting for
// the avatar keep what they show and stay tracked.
TEST_F(AvatarManagerTest, LibraryWithoutTheFirstRequestedSymbolLeavesTheSpritesAsTheyAre) {
    // The order of these two requests matters: the missing symbol has to be the first one tracked
    // for the avatar.
    engine::RefPtr<MFAvatarSprite> missing(manager_->loadAvatar(45, "Avatar45_missing", true, false, 0));
    engine::RefPtr<MFAvatarSprite> head(manager_->loadAvatar(45, symbolFor(45), true, false, 0));
    ASSERT_TRUE(missing && head);
    ASSERT_EQ(head->getPath(), "flump/Avatar8/atlas0.png");
    serveWholeAvatar(45);
    EXPECT_EQ(stateOf(45), FETCH_STATUS_COMPLETE);
    EXPECT_EQ(manager_->inFlightCount(), 0u);
    EXPECT_EQ(log_.countEndingWith("Unknown asset for symbol=Avatar45_missing"), 1u);
    // The download itself succeeded, but the lookup of the first symbol did not, so neither sprite
    // is switched or released, not even the one whose symbol the library has.
    EXPECT_EQ(manager_->trackedCount(45), 2u);
    EXPECT_EQ(head->getPath(), "flump/Avatar8/atlas0.png");
    // The fallback could not help this sprite either: "Avatar8_missing" is not a symbol of avatar
    // 8.
    EXPECT_EQ(missing->getPath(), "");
    avatartest::finishImageLoads();
}

// Each event-log record of the avatars is written to the log as a warning as well.
TEST_F(AvatarManagerTest, EventRecordsAreCopiedToTheLogAsWarnings) {
    manager_->loadAvatar(61, symbolFor(61), false, false, 0);
    answer(lastDownload(), 200, R"({"atlases":[]})");
    manager_->loadAvatar(62, symbolFor(62), false, false, 0);
    for (int attempt = 0; attempt < 3; ++attempt) answer(lastDownload(), 404, "gone");
    std::vector<std::string> warnings;
    for (const LogCapture::Line& line : log_.lines()) {
        const std::size_t at = line.text.find("log=avatar_manager");
        // Keeps the text from "log=" on, so whatever the logger puts in front of the record does
        // not matter to the comparison.
        if (line.priority == ANDROID_LOG_WARN && at != std::string::npos) warnings.push_back(line.text.substr(at));
    }
    const std::string part =
        "log=avatar_manager&status=PART_FETCH_FAILED&avatar_id=62&httpStatus=404&err=failed_to_fetch_library.json";
    // The order is part of the check: two records for 61's library, then three failed attempts and
    // the final failure for 62.
    EXPECT_EQ(
        warnings,
        (std::vector<std::string>{
            "log=avatar_manager&status=parse_json_error&avatar_id=61&httpStatus=200&err=no_atlases_or_textureGroups_"
            "specified_for_avatar",
            "log=avatar_manager&status=FETCH_STATUS_FAILED&avatar_id=61&httpStatus=200&err=failed_to_parse_json", part,
            part, part,
            "log=avatar_manager&status=FETCH_STATUS_FAILED&avatar_id=62&httpStatus=404&err=failed_to_fetch_avatar"}));
    EXPECT_EQ(eventSummaries().size(), warnings.size());
}

TEST_F(AvatarManagerTest, LibraryThatIsNotJsonSendsTheReadersMessages) {
    manager_->loadAvatar(61, symbolFor(61), false, false, 0);
    answer(lastDownload(), 200, "{\"atlases\": [");
    const auto records = avatarEvents();
    // Stops the test here if a record is missing, since the lines below index into the list.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].at("status"), "parse_json_error");
    EXPECT_EQ(records[0].at("httpStatus"), "200");
    EXPECT_NE(records[0].at("err").find("Line 1"), std::string::npos) << records[0].at("err");
    EXPECT_EQ(records[1].at("status"), "FETCH_STATUS_FAILED");
    EXPECT_EQ(records[1].at("err"), "failed_to_parse_json");
    // Every record carries the common fields of the event log too.
    EXPECT_EQ(records[0].at("client"), "mobile");
    EXPECT_EQ(records[0].at("avatar_id"), "61");
}

TEST_F(AvatarManagerTest, LibraryWithGroupsUsesTheLastGroupsAtlasesAndEveryGroupsSymbols) {
    manager_->loadAvatar(62, "g2", false, false, 0);
    // With texture groups present the atlases at the top level are ignored, and the empty group in
    // the middle does no harm. Only the last group's b.png and c.png are to be downloaded.
    answer(lastDownload(), 200, R"({"atlases":[{"file":"top.png","textures":[{"symbol":"top"}]}],
        "textureGroups":[{"atlases":[{"file":"a.png","textures":[{"symbol":"g1"}]}]},{"atlases":[]},
                         {"atlases":[{"file":"b.png","textures":[{"symbol":"g2"}]},{"file":"c.png"}]}]})");
    const AvatarManager::Status* status = manager_->statusForAvatar(62);
    EXPECT_EQ(status->atlasFiles, (std::vector<std::string>{"b.png", "c.png"}));
    EXPECT_EQ(status->partCount, 2);
    // g1 can be looked up although its a.png is not among the files to fetch: symbols are gathered
    // from the groups, atlas files from the last one only.
    EXPECT_NE(manager_->getFlumpData().getAtlasData("g1"), nullptr);
    EXPECT_EQ(manager_->getFlumpData().getAtlasData("top"), nullptr);
    EXPECT_EQ(fileOf(lastDownload()), "b.png");
}

// Requests that never start and completions in states nobody expects give their slot back.
TEST_F(AvatarManagerTest, SlotsAreFreedByUnstartedRequestsAndStrayCompletions) {
    // A request id of 0 means that the request was not started, so no completion will ever come.
    // The manager has to fail the avatar and free the slot by itself.
    MFHttpClient::setRequestSender(
        [](int, const std::string&, const std::string&, const std::string&, bool, bool, bool) { return 0; });
    const int handler = ScriptCommands::makeCallback("unstarted");
    manager_->loadAvatar(40, symbolFor(40), false, false, handler);
    manager_->loadAvatar(41, symbolFor(41), false, false, 0);
    EXPECT_EQ(stateOf(40), FETCH_STATUS_FAILED);
    EXPECT_EQ(stateOf(41), FETCH_STATUS_FAILED);
    EXPECT_EQ(manager_->inFlightCount(), 0u);
    EXPECT_EQ(ScriptCommands::callbackArguments("unstarted"), std::vector<std::string>{"{\"result\":\"failed\"}"});
    // From here on requests go to this recorder and not to the fixture's, so http_ and its helpers
    // do not see them.
    RecordedHttpRequests recorder;  // the Java side is back
    for (int id : {42, 43, 44}) manager_->loadAvatar(id, symbolFor(id), false, false, 0);
    // 42 and 43 are downloading and 44 waits for a slot.
    ASSERT_EQ(manager_->inFlightCount(), 2u);

    // The first request this recorder saw is the one for 42's library.
    const auto request42 = recorder.requests()[0];
    // Forces a state in which no completion is expected while the request is still open.
    manager_->statusForAvatar(42)->state = FETCH_STATUS_COMPLETE;
    MFHttpClientManager::sharedManager()->onCompleteAndroidRequest(request42.requestID, 0, 200, 2, "{}", {});
    RecordedHttpRequests::runFrames();
    EXPECT_EQ(stateOf(44), FETCH_LIBRARY_JSON) << "the stray completion gave its slot back";
    // The record is searched by its status, because the recorder also holds the downloads and may
    // hold other posts.
    MFParameterMap record;
    for (const auto& request : recorder.requests()) {
        MFParameterMap params;
        if (fromQueryString(params, request.params) && params["status"] == "unknown_state") record = params;
    }
    EXPECT_EQ(record["err"], "FETCH_STATUS_COMPLETE");
    EXPECT_EQ(record["avatar_id"], "42");
    EXPECT_EQ(log_.countEndingWith("Unknown Download State avatarId=42"), 1u);
}

TEST_F(AvatarManagerTest, CompletionForAnUnknownAvatarIsLoggedAndIgnored) {
    engine::RefPtr<MFHttpClient> client(MFHttpClient::create(999));
    // Calls the completion handler directly with a client made for id 999, which was never asked
    // for and so has no status to update.
    manager_->mfHttpClientDidFinish(client.get(), 0);
    EXPECT_EQ(log_.countEndingWith("Status not found for 999"), 1u);
    EXPECT_TRUE(eventSummaries().empty());
}

TEST_F(AvatarManagerTest, BaseURLTakesWebAddressesOnly) {
    const struct {
        const char* url;
        const char* expected;
    } cases[] = {
        {"https://cdn.test/avatars/", "https://cdn.test/avatars"},
        {"http://cdn.test//", "http://cdn.test/"},
        {"http://cdn.test", "http://cdn.test"},
        {"ftp://cdn.test", nullptr},
        {"httpx://cdn.test", nullptr},
        {"http:", nullptr},
        {"http://", nullptr},
        {"/relative/path", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // Each case starts from kBase, so a refused address cannot pass because of what the case
        // before it left. This call logs a line too, which is why the log is cleared after it.
        manager_->updateBaseURL(kBase);
        log_.clear();
        manager_->updateBaseURL(c.url);
        EXPECT_EQ(manager_->getBaseURL(), c.expected ? c.expected : kBase) << c.url;
        const std::string line = c.expected ? std::string("Setting base asset URL to ") + c.expected
                                            : std::string("url not an FQ URL. Not updating. in_url=") + c.url;
        EXPECT_EQ(log_.countEndingWith(line), 1u) << c.url;
    }
}

TEST_F(AvatarManagerTest, ThemeIdsComeFromTheStoreDocument) {
    // 70 gets the theme it lists. 71 lists 7 and still comes out as 1, the value that 72, absent
    // from the document, gets as well.
    manager_->updateStoreData(R"({"avatars":{"70":{"themes":[3]},"71":{"themes":[7]}},"environments":{"1":{}}})");
    EXPECT_EQ(manager_->themeIdForAvatar(70), 3);
    EXPECT_EQ(manager_->themeIdForAvatar(71), 1);
    EXPECT_EQ(manager_->themeIdForAvatar(72), 1);
}

}  // namespace
