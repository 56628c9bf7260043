/*
 * Checks how MFSprite is created from files and frame names, what it defaults to, and how scripts
 * reach its properties. Much of it concerns an image file that cannot be decoded: creation yields
 * null, and the file is deleted only if it lies inside the Avatars directory under the writable
 * path. Each test therefore points the global FileUtils at a directory of its own and puts the old
 * path back at the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "LuaBridge.h"
#include "android_platform/LogCapture.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "mflib/MFFileUtils.h"
#include "mflib/MFSprite.h"

namespace {

lua_State* luaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

// Any stat failure counts as absent, not just a missing file.
bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// A writable directory of its own with the download cache inside it, restored afterwards.
class MFSpriteTest : public ::testing::Test {
protected:
    // The old writable path must be read before it is replaced, or TearDown would have nothing to
    // restore. The test's name in root_ keeps the tests from seeing each other's files.
    void SetUp() override {
        files_ = engine::FileUtils::getInstance();
        savedWritable_ = files_->getWritablePath();
        root_ = ::testing::TempDir() + "mfsprite-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        MFFileUtils::createDirectory(root_);
        files_->setWritablePath(root_ + "/data");
        MFFileUtils::createDirectory(root_ + "/data");
        MFFileUtils::createDirectory(root_ + "/data/Avatars");
    }

    void TearDown() override {
        files_->setWritablePath(savedWritable_);
        // Sprites made by the factories may still be waiting in the autorelease pool; draining it
        // here keeps them from living on into the next test.
        engine::AutoreleasePool::shared().drain();
    }

    static std::string writeFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A valid 4 by 2 image: 32 bytes of RGBA, all 200. The width of 4 is what the content size
    // check relies on.
    static std::string writePng(const std::string& path) {
        EXPECT_TRUE(engine::Image(4, 2, std::vector<std::uint8_t>(4 * 2 * 4, 200)).saveToPng(path));
        return path;
    }

    engine::FileUtils* files_ = nullptr;
    std::string savedWritable_;
    std::string root_;
};

TEST_F(MFSpriteTest, DefaultsAndDescription) {
    MFSprite* sprite = MFSprite::spriteWithFile(writePng(root_ + "/plain.png").c_str());
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->getSecondPass());
    EXPECT_EQ(sprite->getSecondPassBlendSrc(), 1);
    // 0x303 is GL_ONE_MINUS_SRC_ALPHA and the source factor 1 is GL_ONE, the usual blend for
    // premultiplied alpha.
    EXPECT_EQ(sprite->getSecondPassBlendDst(), 0x303);
    EXPECT_EQ(sprite->getSecondPassColor(), engine::Color4B(255, 255, 255, 255));
    EXPECT_EQ(sprite->getUserInfoString(), "");
    EXPECT_EQ(sprite->getContentSize().width, 4.0f);
    sprite->setTag(7);
    EXPECT_EQ(sprite->description(), "<MFSprite | Tag = 7>");
    // The texture cache is a singleton that outlives the test, so the entry is dropped by the path
    // it was loaded from.
    engine::TextureCache::getInstance()->removeTextureForKey(root_ + "/plain.png");
}

TEST_F(MFSpriteTest, BrokenImagesAreRemovedOnlyFromTheDownloadCache) {
    // errno 1 is EPERM, the refusal to delete outside the cache, and errno 2 is ENOENT. The
    // "../escape.png" path starts with the cache directory's text but resolves to data/escape.png,
    // so comparing prefixes alone is not enough to pass. The first case lies one level down, which
    // shows that subdirectories count as inside.
    const struct {
        std::string path;
        bool removed;
        std::string logged;  // the end of the one logged line, or empty for none
    } cases[] = {
        {root_ + "/data/Avatars/Avatar7/atlas0.png", true, ""},
        {root_ + "/data/Avatars/../escape.png", false, "errno=1"},
        {root_ + "/data/elsewhere.png", false, "errno=1"},
        {root_ + "/asset.png", false, "errno=1"},
        {root_ + "/data/Avatars/missing.png", false, "errno=2"},
        {root_ + "/missing.png", false, "errno=2"},
    };
    MFFileUtils::createDirectory(root_ + "/data/Avatars/Avatar7");
    for (const auto& c : cases) {
        // Paths containing "missing" are never written, so they exercise the failed lookup; the
        // others hold bytes that no image decoder accepts.
        const bool present = c.path.find("missing") == std::string::npos;
        if (present) writeFile(c.path, "not an image");
        LogCapture log;
        EXPECT_EQ(MFSprite::spriteWithFile(c.path.c_str()), nullptr) << c.path;
        // A file must survive exactly when it was written and no removal is expected; a missing
        // one stays missing.
        EXPECT_EQ(exists(c.path), present && !c.removed) << c.path;
        const auto texts = log.texts();
        std::size_t removalLines = 0;
        for (const auto& text : texts) {
            if (text.find("Could not remove file=" + c.path + " errno=") != std::string::npos) {
                ++removalLines;
                // For a case with no expected line, this comparison with an empty ending passes
                // trivially; the count after the loop is what catches an unwanted line.
                EXPECT_EQ(text.substr(text.size() - c.logged.size()), c.logged) << text;
            }
        }
        EXPECT_EQ(removalLines, c.logged.empty() ? 0u : 1u) << c.path;
    }
    EXPECT_EQ(MFSprite::spriteWithFile(nullptr), nullptr);
    EXPECT_EQ(MFSprite::spriteWithSpriteFrameName("no such frame"), nullptr);
    EXPECT_EQ(MFSprite::spriteWithSpriteFrameName(nullptr), nullptr);
}

// The accessors from the scripts, and their refusal of anything but a sprite as self.
TEST_F(MFSpriteTest, ScriptAccessors) {
    LuaBridge::initializeLua();
    // Recorded before any script runs, so the last check can tell whether the calls left values on
    // the shared Lua stack.
    const int height = lua_gettop(luaState());
    const std::string png = writePng(root_ + "/scripted.png");
    // Results go into globals because the C++ side reads them after the chunk has ended.
    // table.concat accepts only strings and numbers, hence the tostring around the boolean and the
    // nil. The pcall keeps the refused self, a plain table, from ending the chunk before the
    // message is stored.
    const std::string script = "local s = MFSprite:spriteWithFile('" + png +
                               "')\n"
                               "s:setSecondPass(true) s:setSecondPassBlendSrc(1) s:setSecondPassBlendDst(1)\n"
                               "s:setSecondPassColor(Color4B(10, 20, 30, 40)) s:setUserInfoString('seat 3')\n"
                               "local c = s:getSecondPassColor()\n"
                               "outcome__ = table.concat({tostring(s:getSecondPass()), s:getSecondPassBlendSrc(),\n"
                               "  s:getSecondPassBlendDst(), c.r, c.g, c.b, c.a, s:getUserInfoString(),\n"
                               "  tostring(MFSprite:spriteWithFile('" +
                               root_ +
                               "/absent.png'))}, ',')\n"
                               "local ok, err = pcall(MFSprite.setSecondPass, {}, true)\n"
                               "refusal__ = tostring(err)\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(engine::LuaEngine::defaultEngine()->executeString(script.c_str()), 0);
    testing::internal::GetCapturedStderr();
    engine::LuaStackGuard guard(luaState());
    lua_getglobal(luaState(), "outcome__");
    lua_getglobal(luaState(), "refusal__");
    // outcome__ was pushed first, so it sits at -2 with refusal__ above it at -1.
    EXPECT_STREQ(lua_tostring(luaState(), -2), "true,1,1,10,20,30,40,seat 3,nil");
    EXPECT_NE(std::string(lua_tostring(luaState(), -1)).find("error in function 'setSecondPass'"), std::string::npos)
        << lua_tostring(luaState(), -1);
    lua_pop(luaState(), 2);
    EXPECT_EQ(lua_gettop(luaState()), height);
    engine::TextureCache::getInstance()->removeTextureForKey(png);
}

}  // namespace
