/*
 * Runs the Lua bindings of the avatar manager and the asynchronous sprite through short scripts
 * and reads the results back as Lua globals. Each test gets a manager of its own, recorded HTTP
 * requests and temporary avatar directories, while the Lua state is shared by the whole suite.
 * Image loads and HTTP answers arrive only when a test finishes them, so the state before and
 * after each can be checked.
 */
#include <gtest/gtest.h>

#include <tolua++.h>

#include <string>

#include "AvatarManager.h"
#include "AvatarTestFiles.h"
#include "LuaBridge.h"
#include "engine/base/RefPtr.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "net/PokerServicesFixture.h"
#include "support/RecordedHttpRequests.h"
#include "support/LuaProbe.h"

namespace {

using luaprobe::global;
using luaprobe::luaState;
using luaprobe::outcomeOf;

// The script tables AvatarManager and MFAsyncLoadSprite, called as the scripts call them. The
// scripts reach a manager of the test's own as the global `avatars`, so the shared one keeps
// its state.
class AvatarBindingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LuaBridge::initializeLua(); }

    void SetUp() override {
        PokerServices::sharedManager()->setDeviceInfo(&device_);
        // Avatar 2 lies in the shipped folder, so it is ready without a download; the tests use
        // other ids, such as 50 and 77, for avatars that are not there.
        avatartest::writeAvatar(dirs_.shippedFolder(2), 2);
        manager_ = engine::RefPtr<AvatarManager>::adopt(new AvatarManager());
        engine::LuaStackGuard guard(luaState());
        // Lua gets only a pointer to the manager; manager_ holds the reference that keeps it
        // alive.
        tolua_pushusertype(luaState(), manager_.get(), "AvatarManager");
        lua_setglobal(luaState(), "avatars");
        // Taken after lua_setglobal() has popped the manager, so TearDown() can tell whether a
        // binding left values on the stack.
        height_ = lua_gettop(luaState());
    }

    void TearDown() override {
        // The global goes before the manager does, or a later script could still reach the
        // destroyed object.
        outcomeOf("avatars = nil");
        EXPECT_EQ(lua_gettop(luaState()), height_);
        manager_.reset();
        RecordedHttpRequests::runFrames();
        // The shared services outlive device_, a member of this fixture, so they must not keep its
        // address.
        PokerServices::sharedManager()->setDeviceInfo(nullptr);
    }

    avatartest::AvatarDirectories dirs_;
    servicestest::FakeDeviceInfo device_;
    RecordedHttpRequests http_;
    engine::RefPtr<AvatarManager> manager_;
    int height_ = 0;
};

TEST_F(AvatarBindingsTest, ManagerFromScripts) {
    EXPECT_EQ(outcomeOf("local sprite, name = avatars:loadAvatar(2, 'Avatar2_head', true, false, "
                        "  function(text) loaded = text end)\n"
                        "kind, echoed = tolua.type(sprite), name"),
              "ok");
    EXPECT_EQ(global("kind"), "MFSprite");
    EXPECT_EQ(global("echoed"), "Avatar2_head");
    avatartest::finishImageLoads();
    EXPECT_EQ(global("loaded"), "{\"result\":\"success\"}");

    // Avatar 9 is given the single theme 3, which the lookup then returns. The booleans are turned
    // into text because the results are compared as strings.
    EXPECT_EQ(
        outcomeOf(
            "stored = avatars:updateStoreData('{\"avatars\":{\"9\":{\"themes\":[3]}},\"environments\":{\"1\":{}}}')\n"
            "theme = avatars:themeIdForAvatar(9)\n"
            "ready, notReady = tostring(avatars:avatarReady(2)), tostring(avatars:avatarReady(77))\n"
            "avatars:clearQueue()"),
        "ok");
    EXPECT_EQ(global("stored"), "{\"avatars\":{\"9\":{\"themes\":[3]}},\"environments\":{\"1\":{}}}");
    EXPECT_EQ(global("theme"), "3");
    EXPECT_EQ(global("ready"), "true");
    EXPECT_EQ(global("notReady"), "false");
    EXPECT_EQ(outcomeOf("shared = tolua.type(AvatarManager:sharedManager())"), "ok");
    EXPECT_EQ(global("shared"), "AvatarManager");
}

// A script that asks for the avatar again when it hears of the failure gets a fresh download.
TEST_F(AvatarBindingsTest, FailureCallbackMayAskForTheAvatarAgain) {
    manager_->updateBaseURL("http://assets.test");
    EXPECT_EQ(outcomeOf(
                  "retried = false\n"
                  "avatars:loadAvatar(50, 'Avatar50_head', false, false, function(text)\n"
                  "  if not retried then retried = true; avatars:loadAvatar(50, 'Avatar50_head', false, false) end\n"
                  "end)"),
              "ok");
    // Each round fails the newest request, so the requests that follow a failure are failed in
    // turn, up to the third.
    for (int attempt = 0; attempt < 3; ++attempt)
        RecordedHttpRequests::complete(http_.last().requestID, 0, 503, "busy");
    outcomeOf("retriedText = tostring(retried)");
    EXPECT_EQ(global("retriedText"), "true");
    EXPECT_EQ(manager_->statusForAvatar(50)->state, FETCH_LIBRARY_JSON);
    EXPECT_EQ(manager_->inFlightCount(), 1u);
    std::size_t downloads = 0;
    for (const auto& request : http_.requests()) downloads += request.url.rfind("http://assets.test/", 0) == 0;
    // Three requests answered with 503 and the one still in flight make four.
    EXPECT_EQ(downloads, 4u);
    const auto library = http_.last();
    // The file is put at the request's path before the answer, as a finished download would have
    // left it.
    avatartest::writeFile(library.path, avatartest::libraryJson(50));
    RecordedHttpRequests::complete(library.requestID, 0, 200, avatartest::libraryJson(50));
    EXPECT_EQ(manager_->statusForAvatar(50)->state, FETCH_TEXTURE) << "the new download is a real one";
}

TEST_F(AvatarBindingsTest, AsyncSpriteFormsFromScripts) {
    // The Rect straight after the file belongs to the image that is still to come, so 5x5 does not
    // show in the size yet. A Rect after the texture applies to the placeholder: 0.5 by 1 gives
    // "0.5x1", while the forms without one show 1x1.
    const struct {
        const char* call;
        const char* size;  // the content size before the image has arrived
    } cases[] = {
        {"MFAsyncLoadSprite:initAsyncWithFile(file, texture)", "1x1"},
        {"MFAsyncLoadSprite:initAsyncWithFile(file, texture, note)", "1x1"},
        {"MFAsyncLoadSprite:initAsyncWithFileAndRect(file, Rect(0, 0, 5, 5), texture)", "1x1"},
        {"MFAsyncLoadSprite:initAsyncWithFileAndRect(file, Rect(0, 0, 5, 5), texture, note)", "1x1"},
        {"MFAsyncLoadSprite:initAsyncWithFileAndRect(file, Rect(0, 0, 5, 5), texture, Rect(0, 0, 1, 1))", "1x1"},
        {"MFAsyncLoadSprite:initAsyncWithFileAndRect(file, Rect(0, 0, 5, 5), texture, Rect(0, 0, 0.5, 1), note)",
         "0.5x1"},
    };
    outcomeOf("notes = 0; note = function(text) notes = notes + 1 end");
    int n = 0;
    for (const auto& c : cases) {
        // A file of its own for each form, so none is cached yet.
        const std::string path = dirs_.root() + "/async" + std::to_string(n++) + ".png";
        avatartest::writeFile(path, avatartest::pngBytes(9, 20, 10));
        const std::string setup =
            "local file = '" + path +
            "'\n"
            "local texture = TextureCache:getInstance():addImage('images/transparentPixel.png')\n";
        // The global keep holds the sprite after the chunk's locals are gone, until its image has
        // been loaded.
        EXPECT_EQ(outcomeOf(setup + "local s = " + c.call +
                            "\nkind = tolua.type(s)\n"
                            "local size = s:getContentSize()\nshown = size.width .. 'x' .. size.height\nkeep = s"),
                  "ok")
            << c.call;
        EXPECT_EQ(global("kind"), "MFAsyncLoadSprite") << c.call;
        EXPECT_EQ(global("shown"), c.size) << c.call;
        avatartest::finishImageLoads();
        outcomeOf("keep = nil");
    }
    // The second, fourth and sixth forms pass note, and each calls it once.
    EXPECT_EQ(global("notes"), "3") << "the three forms with a function call it";
}

TEST_F(AvatarBindingsTest, WrongObjectsAreScriptErrors) {
    // Sprite:create() is a genuine bound object, but of another class, so the bindings have to
    // check the class and not just that they were given an object.
    const char* calls[] = {
        "AvatarManager.loadAvatar({}, 1, 'a', true, false, nil)",
        "AvatarManager.avatarReady(Sprite:create(), 1)",
        "MFAsyncLoadSprite:initAsyncWithFile({}, {})",
        "MFAsyncLoadSprite:initAsyncWithFileAndRect('a', 'b', 'c')",
    };
    for (const char* call : calls) EXPECT_NE(outcomeOf(call), "ok") << call;
    // Numbers of the wrong kind are converted, as for every bound function: no id is id 0.
    for (const char* call : {"avatars:themeIdForAvatar({})", "avatars:avatarReady('one')"}) {
        EXPECT_EQ(outcomeOf(call), "ok") << call;
    }
    // The error text names the function, so a script's author can see which call was wrong.
    EXPECT_NE(outcomeOf("AvatarManager.loadAvatar({}, 1, 'a', true, false, nil)").find("loadAvatar"),
              std::string::npos);
}

}  // namespace
