#include <gtest/gtest.h>

#include <set>
#include <string>

#include "AvatarManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "mflib/MFLog.h"

namespace {

// The avatars the app ships: every one is complete, both genders are among them, and for any id
// the fallback search, with the shipped store document, lands on a shipped avatar that holds
// the symbol derived for it.
class ShippedAvatarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        files_ = engine::FileUtils::getInstance();
        savedRoot_ = files_->getResourceRoot();
        savedLevel_ = gMobileLogLevel;
        gMobileLogLevel = 3;  // the searches that find no gender match say so at level 4
        files_->setResourceRoot(std::string(TAMARACK_SOURCE_DIR) + "/assets");
        manager_ = engine::RefPtr<AvatarManager>::adopt(new AvatarManager());
        std::string store;
        ASSERT_TRUE(files_->getFileData("flump/avatar_store.json", store));
        manager_->updateStoreData(store);
    }
    void TearDown() override {
        manager_.reset();
        engine::AutoreleasePool::shared().drain();
        gMobileLogLevel = savedLevel_;
        files_->setResourceRoot(savedRoot_);
    }

    engine::FileUtils* files_ = nullptr;
    std::string savedRoot_;
    int savedLevel_ = 6;
    engine::RefPtr<AvatarManager> manager_;
};

TEST_F(ShippedAvatarsTest, EveryShippedAvatarIsCompleteAndBothGendersShip) {
    std::set<std::string> genders;
    for (int id = 1; id <= 19; ++id) {
        EXPECT_TRUE(manager_->avatarIncluded(id)) << id;
        EXPECT_TRUE(manager_->avatarReady(id)) << id;
        genders.insert(manager_->getManifest().genderForAvatar(id));
    }
    EXPECT_EQ(genders, (std::set<std::string>{"F", "M"}));
}

TEST_F(ShippedAvatarsTest, TheFallbackOfAnyIdIsAShippedAvatarWithTheSymbol) {
    for (int id = -3; id <= 600; ++id) {
        const int fallback = manager_->randomAvailableAvatarId(id, 1);
        ASSERT_TRUE(manager_->avatarReady(fallback)) << id << " -> " << fallback;
        const std::string symbol = AvatarManager::fallbackSymbolName("Avatar" + std::to_string(id) + "_head", id,
                                                                     fallback);
        EXPECT_NE(manager_->getFlumpData().getAtlasData(symbol), nullptr) << id << " -> " << symbol;
        if (id >= 20 && id <= 59) {  // the downloadable ids the store document names
            EXPECT_EQ(manager_->getManifest().genderForAvatar(fallback), manager_->getManifest().genderForAvatar(id))
                << id << " -> " << fallback;
        }
    }
}

}  // namespace
