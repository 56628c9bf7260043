/*
 * These tests check a sprite that shows a rectangle of an atlas texture, takes its anchor from an
 * origin point inside that rectangle, and reports success to a script handler. Atlases are written
 * to disk first, then loaded through the create functions or loadTexture, and
 * avatartest::finishImageLoads completes the background work before the results are compared.
 * Whether the atlas is already cached, whether the anchor override is set and whether the sprite
 * sits in a menu item decide what gets an anchor and when the handler runs. Failure cases are
 * checked through the captured log and the files left on disk.
 */
#include "mflib/MFAvatarSprite.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "AvatarTestFiles.h"
#include "android_platform/LogCapture.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/MenuItemSprite.h"
#include "support/ScriptCommands.h"

namespace {

using avatartest::fileExists;

// Atlases written into the test's download cache or shipped resources; each test uses its own
// file names, so the texture cache holds none of them yet.
class MFAvatarSpriteTest : public ::testing::Test {
protected:
    // Writes an atlas into the download folder and returns its path. Both directories are created
    // before the file is written. The default bytes are a 64 by 64 image, matching rect_; passing
    // other bytes gives a file that cannot be decoded.
    std::string downloadedAtlas(const std::string& name, const std::string& bytes = avatartest::pngBytes(120, 64, 64)) {
        const std::string folder = dirs_.cacheFolder(5);
        MFFileUtils::createDirectory(engine::FileUtils::getInstance()->getWritablePath() + "Avatars");
        MFFileUtils::createDirectory(folder);
        avatartest::writeFile(folder + "/" + name, bytes);
        return folder + "/" + name;
    }

    avatartest::AvatarDirectories dirs_;
    ScriptCommands scripts_;
    LogCapture log_;
    // With this rect and origin the anchor is (32 / 64, 1 - 48 / 64) = (0.5, 0.25). The y part is
    // flipped because the origin is measured from the top while anchors count from the bottom. The
    // x part equals the default of 0.5, so only y tells the two apart.
    const engine::Rect rect_{0, 0, 64, 64};
    const engine::Point origin_{32, 48};
};

TEST_F(MFAvatarSpriteTest, AnchorFromTheOriginWhenTheAtlasIsCachedOrTheOverrideAsksForIt) {
    const struct {
        bool cachedFirst;
        bool overrideAnchor;
        engine::Point anchor;
    } cases[] = {
        {true, false, {0.5f, 0.25f}},  // cached: always from the origin
        {false, false, {0.5f, 0.5f}},  // loaded later: the engine's default stays
        {false, true, {0.5f, 0.25f}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new name per case keeps the atlas of one case from being already cached in the next,
        // and keeps their recorded calls apart.
        const std::string name = "case" + std::to_string(n++);
        const std::string path = downloadedAtlas(name + ".png");
        if (c.cachedFirst) {
            ASSERT_NE(engine::TextureCache::getInstance()->addImage(path), nullptr);
        }
        const int handler = ScriptCommands::makeCallback(name);
        engine::RefPtr<MFAvatarSprite> sprite(MFAvatarSprite::create(path.c_str(), "Avatar5_head",
                                                                     engine::shareScriptFunction(handler), rect_,
                                                                     origin_, c.overrideAnchor));
        ASSERT_TRUE(sprite);
        // A cached atlas is reported during create, before any pending load is completed; the
        // other cases have reported nothing yet.
        EXPECT_EQ(ScriptCommands::callbackArguments(name).size(), c.cachedFirst ? 1u : 0u) << name;
        avatartest::finishImageLoads();
        EXPECT_EQ(sprite->getAnchorPoint(), c.anchor) << name;
        EXPECT_EQ(sprite->getTexture()->getSourcePath(), path) << name;
        EXPECT_TRUE(sprite->getTexture()->isAliased()) << name;
        // Comparing the whole list also shows that the cached case was not reported a second time
        // by finishImageLoads.
        EXPECT_EQ(ScriptCommands::callbackArguments(name), std::vector<std::string>{"{\"result\":\"success\"}"})
            << name;
        // By now the atlas is cached and loads again successfully, but the handler has already
        // been used for this sprite, so the count stays at 1.
        sprite->loadTexture(path, rect_, origin_);
        avatartest::finishImageLoads();
        EXPECT_EQ(ScriptCommands::callbackArguments(name).size(), 1u) << "a sprite reports once";
    }
}

TEST_F(MFAvatarSpriteTest, InsideASpriteMenuItemTheItemTakesTheSpritesSize) {
    for (bool overrideAnchor : {false, true}) {
        engine::RefPtr<MFAvatarSprite> sprite(MFAvatarSprite::create("Avatar5_head", 0, overrideAnchor));
        ASSERT_TRUE(sprite);
        // The item wraps the sprite while it still shows the placeholder, so its later size can
        // only come from the sprite updating its parent.
        engine::RefPtr<engine::MenuItemSprite> item(engine::MenuItemSprite::create(sprite.get(), nullptr));
        const std::string path = downloadedAtlas(std::string("item") + (overrideAnchor ? "1" : "0") + ".png");
        // Drops earlier lines so that the count of 1 below covers this load alone.
        log_.clear();
        sprite->loadTexture(path, engine::Rect(0, 0, 40, 20), engine::Point(10, 5));
        avatartest::finishImageLoads();
        // Inside an item the sprite itself is anchored at its corner, and the anchor from the
        // origin goes to the item instead. For a 40 by 20 rect and origin (10, 5) that is (10 /
        // 40, 1 - 5 / 20) = (0.25, 0.75), applied only when the override is set.
        EXPECT_EQ(sprite->getAnchorPoint(), engine::Point(0, 0));
        EXPECT_EQ(item->getContentSize(), engine::Size(40, 20));
        EXPECT_EQ(item->getAnchorPoint(), overrideAnchor ? engine::Point(0.25f, 0.75f) : engine::Point(0.5f, 0.5f));
        const std::string line = std::string(
                                     "MFAvatarSprite::updateParent size=[40.000000 20.000000] m_overrideAnchorPoint=") +
                                 (overrideAnchor ? "true" : "false");
        EXPECT_EQ(log_.countEndingWith(line), 1u);
    }
}

TEST_F(MFAvatarSpriteTest, ZeroRectShowsTheWholeTextureAndLeavesTheAnchorAlone) {
    const std::string path = downloadedAtlas("whole.png");
    // The override is on and the origin is not zero, yet the anchor stays at its default: an empty
    // rect has no width or height to divide the origin by.
    engine::RefPtr<MFAvatarSprite> sprite(
        MFAvatarSprite::create(path.c_str(), "s", 0, engine::Rect(), engine::Point(3, 3), true));
    avatartest::finishImageLoads();
    EXPECT_EQ(sprite->getTextureRect(), engine::Rect(0, 0, 64, 64));
    EXPECT_EQ(sprite->getAnchorPoint(), engine::Point(0.5f, 0.5f));
}

TEST_F(MFAvatarSpriteTest, UnloadableDownloadIsRemovedButResourcesAreNot) {
    const int handler = ScriptCommands::makeCallback("broken");
    const std::string broken = downloadedAtlas("broken.png", "not a png");
    engine::RefPtr<MFAvatarSprite> sprite(MFAvatarSprite::create("s", engine::shareScriptFunction(handler), true));
    // Kept to compare by pointer after the failed load, which must not replace the texture on
    // show.
    engine::Texture2D* placeholder = sprite->getTexture();
    sprite->loadTexture(broken, rect_, origin_);
    avatartest::finishImageLoads();
    EXPECT_FALSE(fileExists(broken));
    EXPECT_EQ(sprite->getTexture(), placeholder) << "the sprite keeps what it showed";
    EXPECT_EQ(log_.countEndingWith("NULL texture for filename=" + broken), 1u);
    // The handler is called for success only, so a failed load leaves its list empty.
    EXPECT_TRUE(ScriptCommands::callbackArguments("broken").empty());

    const std::string shipped = dirs_.assets() + "/flump/broken.png";
    avatartest::writeFile(shipped, "not a png either");
    // The relative name is resolved to the file among the assets, which is why the log line below
    // carries the full path. Removal is refused with EPERM and the file stays.
    sprite->loadTexture("flump/broken.png", rect_, origin_);
    avatartest::finishImageLoads();
    EXPECT_TRUE(fileExists(shipped)) << "the app's own resources are never removed";
    EXPECT_EQ(log_.countEndingWith("Could not remove file=" + shipped + ", errno=" + std::to_string(EPERM)), 1u);
}

TEST_F(MFAvatarSpriteTest, PlaceholderFactoryNeedsThePlaceholderImage) {
    // Both the file and its cached texture have to go, since a texture left in the cache would
    // still satisfy the placeholder lookup.
    std::remove((dirs_.assets() + "/images/transparentPixel.png").c_str());
    engine::TextureCache::getInstance()->removeTextureForKey("images/transparentPixel.png");
    EXPECT_EQ(MFAvatarSprite::create("s", 0, false), nullptr);
    EXPECT_EQ(log_.countEndingWith("Could not init with path=images/transparentPixel.png"), 1u);
    // The atlas factory still gives a sprite, which shows the atlas once it arrives.
    const std::string path = downloadedAtlas("later.png");
    // This atlas is not cached, so the sprite starts without a placeholder and gets its texture
    // only when the load completes.
    engine::RefPtr<MFAvatarSprite> sprite(MFAvatarSprite::create(path.c_str(), "s", 0, rect_, origin_, false));
    ASSERT_TRUE(sprite);
    avatartest::finishImageLoads();
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getTexture()->getSourcePath(), path);
}

}  // namespace
