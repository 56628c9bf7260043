/*
 * These tests check a sprite that shows a placeholder texture while its image file loads in the
 * background and then switches to that image. A test writes a file, creates sprites for its path,
 * checks the state before loading, then calls avatartest::finishImageLoads to let pending loads
 * complete and checks again. Script handlers record what the sprites report, so both the number
 * and the order of calls can be compared. The texture cache is shared through a singleton, which
 * is why the tests use different file names.
 */
#include "mflib/MFAsyncLoadSprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AvatarTestFiles.h"
#include "engine/base/RefPtr.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaFunctionRegistry.h"
#include "engine/scene/MenuItemSprite.h"
#include "support/ScriptCommands.h"

namespace {

// A script function that notes "<tag><text>" in the global list asyncOrder.
int noteInOrder(const std::string& tag) {
    // The tag is pasted into the function's source, so a handler stored earlier keeps its own tag
    // even though the global asyncNote is overwritten on the next call.
    ScriptCommands::run(
        "asyncOrder = asyncOrder or {}\n"
        "asyncNote = function(text) table.insert(asyncOrder, '" +
        tag + "' .. text) end");
    lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    // lua_getglobal pushes the function, store reads it from the top of the stack, and the pop
    // leaves the stack as it was found.
    lua_getglobal(L, "asyncNote");
    const int handler = engine::LuaFunctionRegistry::store(L, -1);
    lua_pop(L, 1);
    return handler;
}

class MFAsyncLoadSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        placeholder_ = engine::TextureCache::getInstance()->addImage("images/transparentPixel.png");
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // placeholder without checking it.
        ASSERT_NE(placeholder_, nullptr);
    }
    // Returns the full path, which also serves as the key for waitingCount and as the texture's
    // source path.
    std::string image(const std::string& name, int width = 16, int height = 8) {
        const std::string path = dirs_.root() + "/" + name;
        avatartest::writeFile(path, avatartest::pngBytes(200, width, height));
        return path;
    }

    avatartest::AvatarDirectories dirs_;
    ScriptCommands scripts_;
    engine::Texture2D* placeholder_ = nullptr;
};

TEST_F(MFAsyncLoadSpriteTest, SpritesForOneFileShareOneLoadAndAreToldInCreationOrder) {
    const std::string path = image("shared.png");
    // noteInOrder keeps an existing asyncOrder table, so it has to be emptied here for the joined
    // result to hold only this test's entries.
    ScriptCommands::run("asyncOrder = {}");
    std::vector<engine::RefPtr<MFAsyncLoadSprite>> sprites;
    for (int i = 0; i < 3; ++i) {
        const int ordered = noteInOrder(std::to_string(i));
        sprites.emplace_back(MFAsyncLoadSprite::initAsyncWithFile(path.c_str(), placeholder_, ordered));
        EXPECT_TRUE(sprites.back()->isLoadedAsync());
        EXPECT_EQ(sprites.back()->getTexture(), placeholder_);
    }
    // Three sprites wait for the path, yet the cache has a single pending load that serves them
    // all.
    EXPECT_EQ(MFAsyncLoadSprite::waitingCount(path), 3u);
    EXPECT_EQ(engine::TextureCache::getInstance()->pendingAsyncCount(), 1u) << "one background load";
    avatartest::finishImageLoads();
    EXPECT_EQ(MFAsyncLoadSprite::waitingCount(path), 0u);
    for (const auto& sprite : sprites) {
        EXPECT_EQ(sprite->getTexture()->getSourcePath(), path);
        EXPECT_EQ(sprite->getTextureRect(), engine::Rect(0, 0, 16, 8));
    }
    // callbackArguments reads from __callbacks, so the order is joined into one string and stored
    // there as a one-element list. Each entry is the tag followed by the argument "async", for
    // example "0async".
    ScriptCommands::run("__callbacks = __callbacks or {}; __callbacks.order = {table.concat(asyncOrder, ',')}");
    EXPECT_EQ(ScriptCommands::callbackArguments("order"), std::vector<std::string>{"0async,1async,2async"});
}

TEST_F(MFAsyncLoadSpriteTest, CachedFileIsShownAtOnceWithoutACall) {
    const std::string path = image("cached.png", 10, 6);
    // Loading the file synchronously first puts it in the cache, so the sprite has nothing to wait
    // for.
    ASSERT_NE(engine::TextureCache::getInstance()->addImage(path), nullptr);
    const int handler = ScriptCommands::makeCallback("cached");
    engine::RefPtr<MFAsyncLoadSprite> sprite(MFAsyncLoadSprite::initAsyncWithFile(path.c_str(), placeholder_, handler));
    EXPECT_FALSE(sprite->isLoadedAsync());
    EXPECT_EQ(sprite->getTextureRect(), engine::Rect(0, 0, 10, 6));
    // Run even though nothing should be pending, so that a late call to the handler would show up
    // in the next check.
    avatartest::finishImageLoads();
    EXPECT_TRUE(ScriptCommands::callbackArguments("cached").empty());
}

TEST_F(MFAsyncLoadSpriteTest, RectsOfTheFormsAndTheMenuItemSize) {
    const std::string path = image("forms.png", 32, 32);
    const engine::Rect local(4, 4, 8, 12);
    // The first rect selects part of the loaded image, the last one the part of the placeholder
    // shown until then.
    engine::RefPtr<MFAsyncLoadSprite> withRects(
        MFAsyncLoadSprite::initAsyncWithFileAndRect(path.c_str(), local, placeholder_, engine::Rect(0, 0, 1, 1)));
    engine::RefPtr<MFAsyncLoadSprite> wholeLater(
        MFAsyncLoadSprite::initAsyncWithFileAndRect(path.c_str(), engine::Rect(), placeholder_));
    EXPECT_EQ(withRects->getTextureRect(), engine::Rect(0, 0, 1, 1));
    EXPECT_EQ(wholeLater->getTextureRect(), engine::Rect(0, 0, 1, 1)) << "the whole placeholder";
    // The item is built while the sprite is still 1 by 1, so the 8 by 12 size expected later
    // proves that it follows the sprite when the image arrives.
    engine::RefPtr<engine::MenuItemSprite> item(engine::MenuItemSprite::create(withRects.get(), nullptr));
    avatartest::finishImageLoads();
    EXPECT_EQ(withRects->getTextureRect(), local);
    EXPECT_EQ(item->getContentSize(), engine::Size(8, 12));
    EXPECT_EQ(wholeLater->getTextureRect(), engine::Rect(0, 0, 32, 32));
    EXPECT_EQ(withRects->description(), "<MFAsyncLoadSprite | Tag = " + std::to_string(withRects->getTag()) + ">");
}

TEST_F(MFAsyncLoadSpriteTest, FailedLoadForgetsItsSpritesSoTheFileCanBeLoadedLater) {
    const std::string path = dirs_.root() + "/later.png";
    avatartest::writeFile(path, "not yet an image");
    const int handler = ScriptCommands::makeCallback("later");
    engine::RefPtr<MFAsyncLoadSprite> first(MFAsyncLoadSprite::initAsyncWithFile(path.c_str(), placeholder_, handler));
    avatartest::finishImageLoads();
    EXPECT_EQ(MFAsyncLoadSprite::waitingCount(path), 0u);
    EXPECT_EQ(first->getTexture(), placeholder_);
    EXPECT_TRUE(ScriptCommands::callbackArguments("later").empty());

    // The same path now holds a valid image. Both sprites use one handler, so a single "async" at
    // the end shows that the first sprite was dropped after the failure and not told about this
    // load.
    avatartest::writeFile(path, avatartest::pngBytes(7, 4, 4));
    engine::RefPtr<MFAsyncLoadSprite> second(MFAsyncLoadSprite::initAsyncWithFile(path.c_str(), placeholder_, handler));
    avatartest::finishImageLoads();
    EXPECT_EQ(second->getTexture()->getSourcePath(), path);
    EXPECT_EQ(ScriptCommands::callbackArguments("later"), std::vector<std::string>{"async"});
}

}  // namespace
