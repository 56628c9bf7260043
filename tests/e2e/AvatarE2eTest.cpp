// The players' avatars over loopback: the demo scripts sign in against the local web service,
// take a seat, and the table screen shows the avatars of the players at the table, downloaded
// by the real Java HttpManager from the local avatar asset service into the data directory.

#include <gtest/gtest.h>

#include <tolua++.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AvatarManager.h"
#include "DeploymentSettings.h"
#include "LuaBridge.h"
#include "engine/core/Director.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefaults.h"
#include "jvm/EmbeddedJvm.h"
#include "mflib/MFAvatarSprite.h"
#include "mflib/MFFileUtils.h"
#include "net/PokerServices.h"
#include "servers/LocalServerHarness.h"
#include "support/EngineScripts.h"

namespace {

using localserver::testing::ServerProcess;
using scripttest::luaState;
using scripttest::runFramesUntil;
using scripttest::runInitScript;
using scripttest::useDataDir;

class AvatarE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(EmbeddedJvm::start(), nullptr);
        dataDir_ = localserver::testing::tempDir();
        useDataDir(dataDir_);
        servers_ = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--think-ms", "10", "--hand-pause-ms", "50", "--bots", "2"});
        ASSERT_TRUE(servers_->ready()) << servers_->readyLine() << servers_->log();
        DeploymentSettings::sharedManager()->setWebServiceHost("http://127.0.0.1:" +
                                                               std::to_string(servers_->httpPort()));
    }

    void switchAvatars(const std::string& form) {
        ASSERT_EQ(localserver::testing::post(servers_->httpPort(), "/control/avatars", form).status, 200) << form;
    }

    // The start-up's script part: the bridge, "lua/init.lua" (the session flow, the table screen
    // and its avatars), then "APP_CONTEXT_READY".
    static void startScripts() {
        runInitScript();
        engine::LuaStackGuard guard(luaState());
        scripttest::pushDemoModule(luaState(), "lua.screens.table");
        ASSERT_TRUE(lua_istable(luaState(), -1)) << "lua/screens/table.lua was not loaded";
        LuaBridge::sharedManager()->fireAppReady();
    }

    // The avatar sprites the table screen shows, by avatar id.
    static std::map<int, MFAvatarSprite*> shownAvatars() {
        std::map<int, MFAvatarSprite*> shown;
        lua_State* L = luaState();
        engine::LuaStackGuard guard(L);
        scripttest::pushDemoModule(L, "lua.screens.table");
        if (!lua_istable(L, -1)) return shown;
        lua_getfield(L, -1, "seats");
        if (!lua_istable(L, -1)) return shown;
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            lua_getfield(L, -1, "avatarId");
            const int id = static_cast<int>(lua_tointeger(L, -1));
            lua_getfield(L, -2, "avatar");
            auto* sprite = dynamic_cast<MFAvatarSprite*>(static_cast<MFSprite*>(tolua_tousertype(L, -1, nullptr)));
            if (sprite) shown[id] = sprite;
            lua_pop(L, 3);
        }
        return shown;
    }

    std::string cachedHead(int id) const {
        return dataDir_ + "/Avatars/Avatar" + std::to_string(id) + "/Avatar" + std::to_string(id) + "_head.png";
    }

    // Whether the sprite shows the image at `path` (a resource name or a full path).
    static bool shows(const MFAvatarSprite* sprite, const std::string& path) {
        return sprite->getPath() == path && sprite->getTexture() &&
               sprite->getTexture()->getSourcePath() == engine::FileUtils::getInstance()->fullPathForFilename(path);
    }

    // The avatar manager's records in the collector, as "status avatar_id httpStatus err".
    std::vector<std::string> avatarRecords() const {
        std::vector<std::string> found;
        for (const Json::Value& record : servers_->events()) {
            if (record["log"].asString() != "avatar_manager") continue;
            found.push_back(record["status"].asString() + " " + record["avatar_id"].asString() + " " +
                            record["httpStatus"].asString() + " " + record["err"].asString());
        }
        return found;
    }

    std::string dataDir_;
    std::unique_ptr<ServerProcess> servers_;
};

TEST_F(AvatarE2eTest, AvatarsAtTheTableAreDownloadedCachedAndShown) {
    // The first two answers are empty: a failed attempt each, which the third attempt survives.
    switchAvatars("avatar=all&empty_next=2");
    startScripts();
    const bool allShown = runFramesUntil(
        [this] {
            const auto shown = shownAvatars();
            if (shown.size() < 3) return false;
            for (const auto& [id, sprite] : shown) {
                if (!shows(sprite, cachedHead(id))) return false;
            }
            return true;
        },
        60);
    ASSERT_TRUE(allShown) << "the downloaded avatars were not all shown; server log:\n" << servers_->log();
    for (const auto& [id, sprite] : shownAvatars()) {
        EXPECT_GE(id, 20) << "the players' avatars are not shipped";
        EXPECT_TRUE(MFFileUtils::fileExistsAtPath(dataDir_ + "/Avatars/Avatar" + std::to_string(id) + "/library.json"));
        EXPECT_EQ(AvatarManager::sharedManager()->statusForAvatar(id)->state, FETCH_STATUS_COMPLETE);
        EXPECT_EQ(sprite->getTextureRect(), engine::Rect(0, 0, 64, 64));
    }
    // The two empty answers reached the collector as failed attempts, nothing more.
    ASSERT_TRUE(runFramesUntil([this] { return avatarRecords().size() >= 2; }, 10)) << servers_->log();
    const auto records = avatarRecords();
    ASSERT_EQ(records.size(), 2u);
    for (const std::string& record : records) {
        EXPECT_EQ(record.rfind("PART_FETCH_FAILED ", 0), 0u) << record;
        EXPECT_NE(record.find(" 200 failed_to_fetch_library.json"), std::string::npos) << record;
    }
}

TEST_F(AvatarE2eTest, WhenTheAssetServiceFailsTheFallbacksStayAndTheFailuresAreLogged) {
    switchAvatars("avatar=all&fail_next=100000");
    startScripts();
    std::set<int> failed;
    const bool allFailed = runFramesUntil(
        [&] {
            const auto shown = shownAvatars();
            if (shown.size() < 3) return false;
            for (const auto& [id, sprite] : shown) {
                const AvatarManager::Status* status = AvatarManager::sharedManager()->statusForAvatar(id);
                if (!status || status->state != FETCH_STATUS_FAILED) return false;
            }
            return true;
        },
        60);
    ASSERT_TRUE(allFailed) << servers_->log();
    for (const auto& [id, sprite] : shownAvatars()) {
        failed.insert(id);
        const std::string path = sprite->getPath();
        EXPECT_EQ(path.rfind("flump/Avatar", 0), 0u) << "a shipped fallback for " << id << ": " << path;
        EXPECT_TRUE(runFramesUntil([sprite = sprite, path] { return shows(sprite, path); }, 5)) << path;
        EXPECT_FALSE(MFFileUtils::fileExistsAtPath(dataDir_ + "/Avatars/Avatar" + std::to_string(id) + "/library.json"))
            << "no error page is kept as a library";
    }
    // Three failed attempts and the failure of each avatar reach the collector.
    const auto complete = [&] {
        const auto records = avatarRecords();
        for (int id : failed) {
            const std::string tag = " " + std::to_string(id) + " 503 ";
            int attempts = 0;
            bool gaveUp = false;
            for (const std::string& record : records) {
                if (record == "PART_FETCH_FAILED" + tag + "failed_to_fetch_library.json") ++attempts;
                if (record == "FETCH_STATUS_FAILED" + tag + "failed_to_fetch_avatar") gaveUp = true;
            }
            if (attempts != 3 || !gaveUp) return false;
        }
        return true;
    };
    EXPECT_TRUE(runFramesUntil(complete, 10)) << ::testing::PrintToString(avatarRecords());
}

}  // namespace
