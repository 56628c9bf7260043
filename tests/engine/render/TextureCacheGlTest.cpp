/*
 * Exercises texture loading, in the background and at once, along with the sprite frames and
 * batches built on the loaded textures. Background requests are queued from the engine thread, and
 * their callbacks arrive there while frames run, each leaving an id and a texture in the fixture's
 * journal. The tests compare that journal with the cache's contents to prove order, sharing and
 * failure handling. Sprite sheet tests go one step further and check the pixels drawn from named
 * frames.
 */
#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/GlTestContext.h"

namespace {

using engine::Point;
using engine::Rect;

// Target for the load callbacks. It writes to a journal it does not own, so the journal must
// outlive any delivery; the fixture holds it as a member for that reason.
class Receiver : public engine::Ref {
public:
    explicit Receiver(std::vector<std::pair<int, engine::Texture2D*>>* journal, int id) : journal_(journal), id_(id) {}
    void loaded(engine::Ref* texture) {
        EXPECT_EQ(std::this_thread::get_id(), engineThread) << "callbacks run on the engine thread";
        journal_->emplace_back(id_, static_cast<engine::Texture2D*>(texture));
    }
    // Static so that one assignment in SetUp() serves the receivers of a test; it must be set
    // before a callback can arrive.
    static std::thread::id engineThread;

private:
    std::vector<std::pair<int, engine::Texture2D*>>* journal_;
    int id_;
};
std::thread::id Receiver::engineThread;

class TextureCacheGlTest : public enginetest::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        Receiver::engineThread = std::this_thread::get_id();
    }
    // The RefPtr returned keeps the receiver alive in the test body, past the frames that call it
    // back.
    engine::RefPtr<Receiver> receiver(int id) { return engine::RefPtr<Receiver>::adopt(new Receiver(&journal_, id)); }
    // Frames until every background load has called back (or a second has passed).
    void framesUntilDelivered() {
        auto* cache = engine::TextureCache::getInstance();
        // The sleep gives the loader thread time to decode, and frame() lets finished loads be
        // delivered. Running out of tries is not reported here; the journal checks that follow in
        // the tests would fail instead.
        for (int i = 0; i < 200 && cache->pendingAsyncCount() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            frame();
        }
    }
    std::vector<std::pair<int, engine::Texture2D*>> journal_;
};

TEST_F(TextureCacheGlTest, BackgroundLoadsShareOneDecodeAndCallBackInRequestOrder) {
    auto* cache = engine::TextureCache::getInstance();
    const std::string path = writePng("async_shared.png", 4, 4, 0xff0000ff);
    // A cached file calls back at once, so any earlier copy is dropped to force the requests
    // through the background path.
    cache->removeTextureForKey(path);
    auto a = receiver(1), b = receiver(2), c = receiver(3);
    for (Receiver* r : {a.get(), b.get(), c.get()}) {
        cache->addImageAsync(path, r, callfuncO_selector(Receiver::loaded));
    }
    EXPECT_TRUE(journal_.empty()) << "nothing before the engine thread's frame";
    // The count is of requests, not files: three receivers waiting for one path make 3.
    EXPECT_EQ(cache->pendingAsyncCount(), 3u);
    framesUntilDelivered();
    ASSERT_EQ(journal_.size(), 3u);
    engine::Texture2D* texture = cache->textureForKey(path);
    ASSERT_NE(texture, nullptr);
    // The same pointer in all three entries shows that one texture was shared, and the ids 1, 2, 3
    // show the order.
    EXPECT_EQ(journal_[0], std::make_pair(1, texture));
    EXPECT_EQ(journal_[1], std::make_pair(2, texture));
    EXPECT_EQ(journal_[2], std::make_pair(3, texture));

    journal_.clear();
    cache->addImageAsync(path, a.get(), callfuncO_selector(Receiver::loaded));
    // No frame runs between the request and this check, so the callback must have happened inside
    // addImageAsync().
    EXPECT_EQ(journal_, (std::vector<std::pair<int, engine::Texture2D*>>{{1, texture}})) << "a cached file at once";
}

TEST_F(TextureCacheGlTest, AnUndecodableFileCallsBackWithNull) {
    const std::string path = ::testing::TempDir() + "not_a.png";
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the load is requested.
    std::ofstream(path) << "not an image";
    auto r = receiver(7);
    engine::TextureCache::getInstance()->addImageAsync(path, r.get(), callfuncO_selector(Receiver::loaded));
    framesUntilDelivered();
    // A failed load still produces exactly one callback, with null, so a requester is not left
    // waiting.
    EXPECT_EQ(journal_, (std::vector<std::pair<int, engine::Texture2D*>>{{7, nullptr}}));
    EXPECT_EQ(engine::TextureCache::getInstance()->addImage(path), nullptr);
    // Neither the background nor the direct attempt may leave an entry behind for a file that
    // failed.
    EXPECT_EQ(engine::TextureCache::getInstance()->textureForKey(path), nullptr);
}

TEST_F(TextureCacheGlTest, StoppingTheLoaderJoinsItAndKeepsWhatItDecoded) {
    auto* cache = engine::TextureCache::getInstance();
    const std::string broken = ::testing::TempDir() + "broken.png";
    std::ofstream(broken) << "not an image";
    auto a = receiver(1);
    auto b = receiver(2);
    // The broken file is queued first, so the good one behind it also shows that a failure does
    // not end the loader's work.
    cache->addImageAsync(broken, a.get(), callfuncO_selector(Receiver::loaded));
    const std::string image = writePng("after_the_broken_one.png", 2, 2, 0xff00ff00);
    cache->addImageAsync(image, b.get(), callfuncO_selector(Receiver::loaded));
    // Stopped before a single frame has run, so neither callback has been delivered yet; the
    // frames below must still deliver both.
    cache->stopLoader();
    EXPECT_FALSE(cache->isLoaderRunning());
    framesUntilDelivered();
    ASSERT_EQ(journal_.size(), 2u);
    EXPECT_EQ(journal_[0], (std::pair<int, engine::Texture2D*>{1, nullptr}));
    EXPECT_NE(journal_[1].second, nullptr);
    // The cache is a shared instance, so the entry is taken out rather than left for later tests.
    cache->removeTextureForKey(image);
}

TEST_F(TextureCacheGlTest, UnusedTexturesArePurgedAndUsedOnesKept) {
    auto* cache = engine::TextureCache::getInstance();
    const std::string kept = writePng("kept.png", 2, 2, 0x00ff00ff);
    const std::string dropped = writePng("dropped.png", 2, 2, 0x0000ffff);
    // The sprite uses the texture, and the RefPtr keeps the sprite alive across the purge.
    engine::RefPtr<engine::Sprite> user(engine::Sprite::create(kept));
    // Loaded straight into the cache with no sprite using it, which makes it the one to be purged.
    ASSERT_NE(cache->addImage(dropped), nullptr);
    cache->removeUnusedTextures();
    EXPECT_NE(cache->textureForKey(kept), nullptr);
    EXPECT_EQ(cache->textureForKey(dropped), nullptr);
}

TEST_F(TextureCacheGlTest, SpriteFramesByNameAndBatchesOfOneTexture) {
    const std::string sheet = writePng("sheet.png", 8, 8, 0xffffffff);
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(sheet);
    auto* frames = engine::SpriteFrameCache::getInstance();
    frames->addSpriteFrame(engine::SpriteFrame::create(texture, Rect(2, 2, 4, 3)), "part");
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName("part");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTextureRect(), Rect(2, 2, 4, 3));
    // The sprite takes the size of the frame, 4 by 3, and not that of the 8 by 8 sheet.
    EXPECT_EQ(sprite->getContentSize(), engine::Size(4, 3));
    EXPECT_EQ(engine::Sprite::createWithSpriteFrameName("unknown"), nullptr);

    engine::SpriteBatchNode* batch = engine::SpriteBatchNode::createWithTexture(texture);
    batch->addChild(sprite);
    // A batch draws with one texture, so this sprite, made from a different file, must not be
    // added.
    batch->addChild(engine::Sprite::create(writePng("other.png", 2, 2, 0xffffffff)));
    EXPECT_EQ(batch->getChildrenCount(), 1u) << "a sprite of another texture is refused";
    frames->removeSpriteFrameByName("part");
    EXPECT_EQ(frames->spriteFrameByName("part"), nullptr);
}

TEST_F(TextureCacheGlTest, ASpriteSheetListNamesItsFrames) {
    // The sheet: left half red, right half green.
    writeHalvesPng("cards.png", 8, 8);
    const std::string dir = ::testing::TempDir();
    // The red frame is the whole left half, untrimmed. The green one is a 4 by 4 piece of the
    // right half, standing for a 6 by 4 original with its content moved right by 1.
    std::ofstream(dir + "cards.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>red.png</key><dict>
      <key>frame</key><string>{{0,0},{4,8}}</string><key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/><key>sourceSize</key><string>{4,8}</string>
    </dict>
    <key>green.png</key><dict>
      <key>frame</key><string>{{4,2},{4,4}}</string><key>offset</key><string>{1,0}</string>
      <key>rotated</key><false/><key>sourceSize</key><string>{6,4}</string>
    </dict>
  </dict>
  <key>metadata</key><dict><key>format</key><integer>2</integer></dict>
</dict></plist>)";
    auto* frames = engine::SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile(dir + "cards.plist"));
    engine::Sprite* red = engine::Sprite::createWithSpriteFrameName("red.png");
    engine::Sprite* green = engine::Sprite::createWithSpriteFrameName("green.png");
    ASSERT_TRUE(red && green);
    EXPECT_EQ(red->getContentSize(), engine::Size(4, 8));
    EXPECT_EQ(green->getContentSize(), engine::Size(6, 4)) << "the untrimmed size";
    red->setPosition(Point(16, 32));
    green->setPosition(Point(48, 32));
    scene_->addChild(red);
    scene_->addChild(green);
    frame();
    // Red is 4 wide and centred on 16, so it covers 14 to 17.
    EXPECT_EQ(pixel(16, 32), 0xff0000ffu);
    // Trimmed 4 wide inside 6, shifted right by the offset of 1: pixels 47 to 50 are green.
    EXPECT_EQ(pixel(48, 32), 0x00ff00ffu);
    EXPECT_EQ(pixel(50, 32), 0x00ff00ffu);
    // Pixel 46 is within the 6-wide content box, 45 to 50, but in its trimmed margin, so the
    // background shows through.
    EXPECT_EQ(pixel(46, 32), 0x000000ffu);

    // The XML stops in the middle of the dictionary. Loading must return false and name the file
    // in the log.
    std::ofstream(dir + "broken.plist") << "<plist><dict><key>frames</key>";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(frames->addSpriteFramesWithFile(dir + "broken.plist"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("broken.plist"), std::string::npos);
    frames->removeSpriteFrames();
}

}  // namespace
