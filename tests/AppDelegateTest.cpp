// The application shell's start-up order, splash, design resolution and lifecycle, run in
// the test process without a Java side or GL. The application starts once per process, as in the app;
// every case leaves the bus and the singletons as it found them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "LuaBridge.h"
#include "SplashScene.h"
#include "android_platform/LogCapture.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefaults.h"
#include "engine/render/GLView.h"
#include "engine/render/ShaderCache.h"
#include "engine/base/Array.h"
#include "engine/scene/Scene.h"
#include "mflib/MFAnnouncementManager.h"
#include "mflib/MFLayoutManager.h"
#include "mflib/MFNotificationCenter.h"
#include "support/DemoScripts.h"
#include "support/RecordedHttpRequests.h"
#include "support/RestoreTabletFlag.h"

namespace {

// What the bus carried, and whether the scripts had registered their handler by then.
class BusRecorder : public engine::Ref {
public:
    // One notification as seen during its delivery. The flags are sampled inside the callback, so
    // a test can tell what was running at the moment of the post, not afterwards.
    struct Entry {
        std::string name;
        bool scriptsRunning;
        bool directorPaused;
        bool directorAnimating;
    };

    void listen(const char* name) {
        MFNotificationCenter::sharedNotificationCenter()->addObserver(this, notification_selector(BusRecorder::record),
                                                                      name);
        // The name is remembered so that stopListening() can undo exactly the registrations made
        // here.
        heard_.push_back(name);
    }
    // The center does not retain its observers: a recorder leaves it before it goes.
    void stopListening() {
        for (const std::string& name : heard_) {
            MFNotificationCenter::sharedNotificationCenter()->removeObserver(this, name.c_str());
        }
        // With the list empty a second call does nothing, and a recorder that never listened can
        // be stopped too, as TearDown() does for every test.
        heard_.clear();
    }
    // A non-zero command handler in LuaBridge counts as "the scripts run": it is 0 until
    // "lua/init.lua" has registered one.
    void record(MFNotification* n) {
        auto* director = engine::Director::getInstance();
        entries.push_back(Entry{n->getNotificationID(), LuaBridge::sharedManager()->getCommandHandler() != 0,
                                director->isPaused(), director->isAnimating()});
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Entry& e : entries) out.push_back(e.name);
        return out;
    }
    std::vector<Entry> entries;

private:
    std::vector<std::string> heard_;
};

// Gives each test a writable directory of its own and a recorder that hears nothing until listen()
// is called. The application is not started by SetUp(): a test calls start() and then frame() as
// often as it needs, so it can look at the state between the start, the splash and the scripts.
class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() replaces the X's in place, so the pattern has to be a writable array, and dir_
        // is read from it only after the call.
        char pattern[] = "/tmp/appdelegate-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        auto* files = engine::FileUtils::getInstance();
        files->setResourceRoot(std::string(TAMARACK_SOURCE_DIR) + "/assets");
        files->setWritablePath(dir_);
        engine::UserDefaults::getInstance()->setFilePath(dir_ + "/UserDefaults.txt");
        // The frame has the size of the phone design, so a start takes the 1136x640 design and not
        // the tablet one.
        engine::GLView::getInstance()->setFrameSize(1136, 640);
        recorder_ = engine::RefPtr<BusRecorder>::adopt(new BusRecorder());
    }
    void TearDown() override {
        // The recorder leaves the bus first: what the steps below post is not recorded, and the
        // center keeps no pointer to it once it is destroyed.
        recorder_->stopListening();
        if (app_) {
            // The started scene goes too: its timers would otherwise run in the next test's frames.
            engine::Director::getInstance()->replaceScene(engine::Scene::create());
            // One frame lets the director act on the replacement while the application still
            // exists.
            frame();
            app_.reset();
            LuaBridge::sharedManager()->stopObservingNotifications();
            unloadDemoScripts();
            dropBanners();
        }
        // Objects autoreleased during the test are let go here, not in the frames of a later test.
        engine::AutoreleasePool::shared().drain();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    // A fixed step of 1/60 second keeps the timers independent of how fast the machine runs the
    // test.
    static void frame() { engine::Director::getInstance()->mainLoop(1.0f / 60); }

    // A banner the scripts queued (the welcome after a sign-in) would otherwise show, and take
    // touches, in a later test's frames.
    static void dropBanners() {
        MFAnnouncementManager* banners = MFAnnouncementManager::sharedManager();
        // The queue is emptied before the current banner is hidden, so no queued banner is left to
        // follow it.
        banners->getAnnouncements()->removeAllObjects();
        banners->hideNotificationScheduler(0);
        engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(banners);
        banners->setCurrentNotification(nullptr);
    }

    // One application per test; it leaves the bus when the test ends.
    AppDelegate* start() {
        app_ = engine::RefPtr<AppDelegate>::adopt(new AppDelegate());
        // The ASSERT macros need a function that returns void, so a failed run is only recorded
        // here and the test goes on.
        EXPECT_EQ(app_->run(), 0);
        return app_.get();
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    LogCapture quiet_;  // the start's lines, kept out of the test output
    std::string dir_;
    engine::RefPtr<BusRecorder> recorder_;
    engine::RefPtr<AppDelegate> app_;
};

// The tablet design needs both a ratio of exactly 4:3 and a width of at least 1024. So 2048x1536
// gets it, while 800x600 has the ratio but not the width, 2560x1600 has the width but a ratio of
// 1.6, and 768x1024 is upright. 1023x767.25 is exactly 4:3 and just one pixel too narrow, which
// pins the lower bound.
TEST(DesignResolutionTest, OnlyAnExact4To3FrameOfTabletWidthGetsTheTabletDesign) {
    struct Case {
        float width, height;
        float designWidth, designHeight;
        bool tablet;
    };
    const Case cases[] = {
        {2048, 1536, 1024, 768, true}, {1024, 768, 1024, 768, true},   {2560, 1600, 1136, 640, false},
        {800, 600, 1136, 640, false},  {1136, 640, 1136, 640, false},  {1023, 767.25f, 1136, 640, false},
        {768, 1024, 1136, 640, false}, {1920, 1080, 1136, 640, false},
    };
    engine::GLView* view = engine::GLView::getInstance();
    // The loop changes the flag on the shared layout manager, so its earlier value has to come
    // back for the tests that follow.
    const RestoreTabletFlag restoreTabletFlag;
    for (const Case& c : cases) {
        // Cleared for each case: the true left by 1024x768 would otherwise still be there when
        // 2560x1600 is checked.
        MFLayoutManager::sharedManager()->setIsIPad(false);
        view->setFrameSize(c.width, c.height);
        // Constructed but not run: the choice of design is tested without a start.
        AppDelegate app;
        app.initDesignResolution(c.width, c.height);
        const auto label = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(view->getDesignResolutionSize().width, c.designWidth) << label;
        EXPECT_EQ(view->getDesignResolutionSize().height, c.designHeight) << label;
        EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::NoBorder) << label;
        EXPECT_EQ(MFLayoutManager::sharedManager()->isIPad(), c.tablet) << label;
    }
}

// The first auto-login lets a stored session sign in early, and the second gives the scripts their
// chance to hear of it. The test steps through the start one frame at a time to show on which side
// of the scripts' start each of the four posts falls.
TEST_F(AppDelegateTest, AutoLoginIsPostedBeforeAnyScriptAndAgainAfterInitLua) {
    recorder_->listen("notification.command.autologin");
    recorder_->listen("notification.sys.did_finish_launching");
    recorder_->listen("notification.status.splashHasLoaded");
    start();
    // Both posts come from run() itself, since no frame has been run yet.
    ASSERT_EQ(recorder_->names(),
              (std::vector<std::string>{"notification.command.autologin", "notification.sys.did_finish_launching"}));
    EXPECT_FALSE(recorder_->entries[0].scriptsRunning);

    frame();  // the splash enters and is drawn; the scripts have not started
    EXPECT_EQ(recorder_->entries.size(), 2u);
    EXPECT_EQ(LuaBridge::sharedManager()->getCommandHandler(), 0);
    auto* scene = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<SplashScene*>(scene->getChildren()->objectAtIndex(0)), nullptr);

    frame();  // one scheduler tick after the splash entered: "lua/init.lua" runs
    ASSERT_EQ(recorder_->names(),
              (std::vector<std::string>{"notification.command.autologin", "notification.sys.did_finish_launching",
                                        "notification.status.splashHasLoaded", "notification.command.autologin"}));
    // Entry 3 is the second auto-login. Its flag shows that init.lua had already registered the
    // command handler when it was posted.
    EXPECT_TRUE(recorder_->entries[3].scriptsRunning);

    // Had the splash's timer kept repeating, these frames would add entries beyond the four.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(recorder_->entries.size(), 4u) << "the splash announces itself once";
}

TEST_F(AppDelegateTest, StartSetsTheDesignResolutionAnimationIntervalAndLogLevel) {
    LogCapture log;
    start();
    std::vector<std::string> texts;  // the shell's own lines, without the version lookup's failure
    for (const std::string& text : log.texts()) {
        // Only lines that begin with the shell's file name are kept, cut after the first ": ". A
        // line such as "AppDelegate.cpp:42: text" becomes "text", so the checks do not depend on
        // where in the source it was logged.
        if (text.rfind("AppDelegate.cpp:", 0) == 0) texts.push_back(text.substr(text.find(": ") + 2));
    }
    ASSERT_GE(texts.size(), 3u);
    const std::string banner(51, '=');
    EXPECT_EQ(texts[0], banner);
    // Nothing follows the colon because the version lookup fails without a Java side.
    EXPECT_EQ(texts[1], "Launching tamarack version: ");
    EXPECT_EQ(texts[2], banner);
    EXPECT_EQ(log.countEndingWith(": px width=1136.000000 height=640.000000"), 1u);
    EXPECT_EQ(engine::GLView::getInstance()->getDesignResolutionSize().width, 1136);
    EXPECT_EQ(engine::GLView::getInstance()->getResolutionPolicy(), engine::ResolutionPolicy::NoBorder);
    EXPECT_EQ(engine::Director::getInstance()->getOpenGLView(), engine::GLView::getInstance());
    EXPECT_DOUBLE_EQ(engine::Director::getInstance()->getAnimationInterval(), 1.0 / 60);
}

TEST_F(AppDelegateTest, StartLoadsTheApplicationShadersIntoTheCache) {
    LogCapture log;
    start();
    for (const char* key : {"MFShaderBlurSlow", "MFShaderDimmed"}) {
        EXPECT_EQ(log.countEndingWith(std::string(": Loading shader ") + key), 1u) << key;
        EXPECT_NE(engine::ShaderCache::getInstance()->programForKey(key), nullptr) << key;
        // The shader cache is shared and outlives the test, so the program is taken out again and
        // does not reach a later test through it.
        engine::ShaderCache::getInstance()->removeProgramForKey(key);
    }
}

// There is no Java side here, so the line about the missing JNI method is the evidence that the
// notification was heard and acted on. The same post is made before and after the splash has
// loaded, and only the second may leave that line.
TEST_F(AppDelegateTest, FacebookAutoLoginIsHeardOnlyOnceTheSplashHasLoaded) {
    LogCapture log;
    const std::string failure = ": Method androidStartFacebook() does not exist in JNI";
    start();
    auto* bus = MFNotificationCenter::sharedNotificationCenter();
    bus->postNotification("notification.facebook.autologin");
    EXPECT_EQ(log.countEndingWith(failure), 0u);
    frame();
    // The first frame brings the splash in, and the second is the scheduler tick on which it
    // reports itself loaded.
    frame();
    bus->postNotification("notification.facebook.autologin");
    EXPECT_EQ(log.countEndingWith(failure), 1u);
}

// The two directions mirror each other: observers hear of the pause while the director still runs,
// and of the resume once it runs again. The recorder's flags, taken inside the callback, show the
// order, and the director's own state after the pause shows that the stop did follow.
TEST_F(AppDelegateTest, PauseAnnouncesFirstThenStopsResumeRestartsThenAnnounces) {
    AppDelegate* app = start();
    frame();
    recorder_->listen("notification.sys.did_enter_background");
    recorder_->listen("notification.sys.will_enter_foreground");
    auto* director = engine::Director::getInstance();

    app->applicationDidEnterBackground();
    ASSERT_EQ(recorder_->entries.size(), 1u);
    EXPECT_FALSE(recorder_->entries[0].directorPaused) << "posted while everything still runs";
    EXPECT_TRUE(recorder_->entries[0].directorAnimating);
    EXPECT_TRUE(director->isPaused());
    EXPECT_FALSE(director->isAnimating());

    app->applicationWillEnterForeground();
    ASSERT_EQ(recorder_->entries.size(), 2u);
    EXPECT_EQ(recorder_->entries[1].name, "notification.sys.will_enter_foreground");
    EXPECT_FALSE(recorder_->entries[1].directorPaused) << "posted last, once everything runs again";
    EXPECT_TRUE(recorder_->entries[1].directorAnimating);
}

TEST_F(AppDelegateTest, MusicResumesOnlyWhenItPlayedAtPauseAndEffectsAlwaysResume) {
    AppDelegate* app = start();
    const std::string sound = dir_ + "/sound.ogg";
    // An empty file is enough, since only the play and pause states are checked.
    std::system(("touch '" + sound + "'").c_str());
    auto* audio = engine::AudioEngine::getInstance();
    enum class Music { Playing, PausedByTheGame, None };
    for (Music music : {Music::Playing, Music::PausedByTheGame, Music::None}) {
        // Each round starts from ended audio, so the music of the round before cannot count in
        // this one.
        engine::AudioEngine::end();
        if (music != Music::None) audio->playBackgroundMusic(sound, true);
        if (music == Music::PausedByTheGame) audio->pauseBackgroundMusic();
        // Looped, so the effect cannot run out by itself between the checks.
        const unsigned int effect = audio->playEffect(sound, true);
        ASSERT_NE(effect, 0u);

        app->applicationDidEnterBackground();
        // Holds in all three rounds, whether the music was stopped by the pause, was paused before
        // it or never played.
        EXPECT_FALSE(audio->isBackgroundMusicPlaying());
        EXPECT_TRUE(audio->isEffectPaused(effect));

        app->applicationWillEnterForeground();
        // Music the game had paused itself must stay silent after the resume: of the three rounds
        // only Playing expects true.
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), music == Music::Playing) << static_cast<int>(music);
        EXPECT_TRUE(audio->isEffectPlaying(effect));
    }
}

TEST_F(AppDelegateTest, SignInResultsFromTheJavaSideLeadToTheirScreens) {
    start();
    frame();
    frame();  // the scripts run
    // The native side's commands only: the scripts' own events have lower-case names.
    ASSERT_EQ(engine::LuaEngine::defaultEngine()->executeString(
                  "__heard = {} App.addListener(function(command, data) "
                  "  if command ~= command:upper() then return end "
                  "  __heard[#__heard + 1] = command .. (data and data.error and (' ' .. data.error) or '') end)"),
              0);
    recorder_->listen("notification.navigatescene.landing");
    recorder_->listen("notification.navigatescene.landing.needsLogin");
    auto* bus = MFNotificationCenter::sharedNotificationCenter();
    bus->postNotification("notification.facebook.didlogout");
    bus->postNotification("notification.facebook.didnotlogin");
    bus->postNotification("notification.googleplus.didnotlogin");
    // The logout leads to the plain landing screen, and each of the two failed sign-ins to the one
    // that asks for a login.
    EXPECT_EQ(recorder_->names(), (std::vector<std::string>{"notification.navigatescene.landing",
                                                            "notification.navigatescene.landing.needsLogin",
                                                            "notification.navigatescene.landing.needsLogin"}));
    // The scripts hear of the failed social sign-in before they are sent to the landing screen.
    lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    // The string returned by the chunk stays on the Lua stack while it is read, and the guard puts
    // the stack back at the end of the test.
    engine::LuaStackGuard guard(L);
    ASSERT_EQ(luaL_dostring(L, "return table.concat(__heard, ',')"), 0);
    // Traced by post: the logout gives GO_LANDING, the failed Facebook sign-in gives the error and
    // then LANDING_NEED_LOGIN, and the failed Google one gives LANDING_NEED_LOGIN alone.
    EXPECT_EQ(std::string(lua_tostring(L, -1)),
              "GO_LANDING,POKER_CONNECTION_ERROR -2,LANDING_NEED_LOGIN,LANDING_NEED_LOGIN");
}

TEST_F(AppDelegateTest, SignInNotificationsStartTheirSignIns) {
    start();
    frame();
    frame();
    struct Case {
        const char* notification;
        const char* requestPath;  // the sign-in endpoint asked for
    };
    const Case cases[] = {
        {"notification.facebook.didlogin", "/api/check_mobile_session/"},
        {"notification.guest.autologin", "/api/guest_session/"},
        {"notification.googleplus.autologin", "/api/google_session/"},
    };
    // Created after the start and its two frames, so the requests of the start itself are not
    // among those searched.
    RecordedHttpRequests http;
    for (const Case& c : cases) {
        http.clear();
        MFNotificationCenter::sharedNotificationCenter()->postNotification(c.notification);
        bool asked = false;
        for (const auto& request : http.requests()) {
            // Tests whether the URL ends with the path. The length check has to come first: for a
            // URL shorter than the path the subtraction would wrap to a huge position, and
            // compare() would throw std::out_of_range.
            if (request.url.size() >= std::string(c.requestPath).size() &&
                request.url.compare(request.url.size() - std::string(c.requestPath).size(), std::string::npos,
                                    c.requestPath) == 0) {
                asked = true;
            }
        }
        EXPECT_TRUE(asked) << c.notification << " asked for no " << c.requestPath;
    }
}

// A stored guest session: the start's first auto-login asks for it before the scripts run, and
// the second, once they run, asks again only when the first answer came too early for them.
class StoredSessionStartTest : public AppDelegateTest {
protected:
    void SetUp() override {
        // The base goes first because it points the settings at this test's file; keys stored
        // earlier would not belong to it.
        AppDelegateTest::SetUp();
        engine::UserDefaults* store = engine::UserDefaults::getInstance();
        // A player id and a persistent token without any social token are what makes a stored
        // session a guest one.
        store->setStringForKey("pref.player_id", "100001");
        store->setStringForKey("pref.persist_auth_token", "stored-token");
        store->flush();
    }
    void TearDown() override {
        AppDelegateTest::TearDown();
        // The settings file went with the directory: the store forgets what the sign-in wrote.
        engine::UserDefaults::getInstance()->setFilePath(dir_ + "/UserDefaults.txt");
    }

    // The ids come in the order of the requests, so element 0 belongs to the first auto-login.
    std::vector<int> guestSessionRequests() const {
        std::vector<int> ids;
        for (const auto& request : http_.requests()) {
            if (request.url.find("/api/guest_session/") != std::string::npos) ids.push_back(request.requestID);
        }
        return ids;
    }

    static void answerSignedIn(int requestId) {
        // The answer is for the stored player, 100001, but brings a new token. Completing a
        // request also runs frames, so the answer has been delivered on return, and a splash still
        // on screen may have moved on to start the scripts.
        RecordedHttpRequests::complete(requestId, 0, 200,
                                       R"({"result":"success","profile":{"uid":100001,"auth_token":"new-token"}})");
    }

    // A member, so recording begins before start() and catches the request that run() itself
    // causes.
    RecordedHttpRequests http_;
};

TEST_F(StoredSessionStartTest, AnAnswerStillOnItsWayWhenTheScriptsStartIsNotAskedForAgain) {
    start();
    ASSERT_EQ(guestSessionRequests().size(), 1u) << "the first auto-login signs in at once";
    frame();
    frame();  // the scripts run, and the second auto-login is posted
    ASSERT_NE(LuaBridge::sharedManager()->getCommandHandler(), 0);
    // Two auto-logins have been posted by now but only one request made: while the first is open,
    // the second adds none.
    ASSERT_EQ(guestSessionRequests().size(), 1u) << "the first answer will reach the scripts";

    answerSignedIn(guestSessionRequests()[0]);
    MFNotificationCenter::sharedNotificationCenter()->postNotification("notification.command.autologin");
    EXPECT_EQ(guestSessionRequests().size(), 2u) << "an auto-login after the answer signs in again";
}

TEST_F(StoredSessionStartTest, AnAnswerThatCameBeforeTheScriptsIsAskedForAgainOnceTheyRun) {
    start();
    ASSERT_EQ(guestSessionRequests().size(), 1u);
    answerSignedIn(guestSessionRequests()[0]);  // its frames deliver it, then start the scripts
    ASSERT_NE(LuaBridge::sharedManager()->getCommandHandler(), 0);
    // The second auto-login follows the scripts' start within the frames run above, and with no
    // request open any more it makes a new one.
    EXPECT_EQ(guestSessionRequests().size(), 2u) << "the scripts never heard the first answer";
}

TEST_F(AppDelegateTest, ReachingTheLobbyTellsTheJavaSideTheUserIsSignedIn) {
    LogCapture log;
    start();
    recorder_->listen("notification.sys.native_client_command");
    MFNotificationCenter::sharedNotificationCenter()->postNotification("notification.navigatescene.lobby");
    EXPECT_EQ(recorder_->names(), std::vector<std::string>{"notification.sys.native_client_command"});
    // The logged failure of the JNI lookup shows that the call to the Java side was attempted,
    // exactly once.
    EXPECT_EQ(log.countEndingWith(": Method androidHandleUserLoggedIn() does not exist in JNI"), 1u);
}

}  // namespace
