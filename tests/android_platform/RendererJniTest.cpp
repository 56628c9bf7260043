// The renderer's entry points as the desktop host calls them on its engine thread: the surface
// (first start and re-creation), frames, touches, keys, screenshots, pause and resume; and the
// activity's debugViewDidFinish.
#include <jni.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "SplashScene.h"
#include "android_platform/LogCapture.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TargetedTouchDelegate.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/UserDefaults.h"
#include "engine/render/GLView.h"
#include "engine/render/Image.h"
#include "jvm/EmbeddedJvm.h"
#include "mflib/MFLayoutManager.h"
#include "mflib/MFNotificationCenter.h"

extern "C" {
// Declared by hand with C linkage, so the linker matches them by name alone. A changed parameter
// list in the definition would still link, and these declarations have to be kept in step with it.
// The tests call them as plain functions and pass null for the class.
void Java_com_moorfield_tamarack_TamarackRenderer_nativeConfigure(JNIEnv*, jclass, jstring, jstring);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeInit(JNIEnv*, jclass, jint, jint);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeRender(JNIEnv*, jclass);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeOnPause(JNIEnv*, jclass);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeOnResume(JNIEnv*, jclass);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeTouchesBegin(JNIEnv*, jclass, jint, jfloat, jfloat);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeTouchesMove(JNIEnv*, jclass, jint, jfloat, jfloat);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeTouchesEnd(JNIEnv*, jclass, jint, jfloat, jfloat);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeTouchesCancel(JNIEnv*, jclass, jint, jfloat, jfloat);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeKeyDown(JNIEnv*, jclass, jint);
void Java_com_moorfield_tamarack_TamarackRenderer_nativeScreenshot(JNIEnv*, jclass, jstring);
void Java_com_moorfield_tamarack_tamarack_debugViewDidFinish(JNIEnv*, jclass);
}

namespace {

// The bytes run from the highest down: red C0, green 40, blue 20, alpha FF. SetUp writes the same
// four values into each pixel of the splash.
constexpr std::uint32_t kSplashColour = 0xC04020FF;  // RGBA, as pixelAt answers it

// Keeps the notifications it listens for in order of arrival, so a test can check their order and
// number with one comparison of vectors.
class Recorder : public engine::Ref {
public:
    void listen(const char* name) {
        MFNotificationCenter::sharedNotificationCenter()->addObserver(this, notification_selector(Recorder::record),
                                                                      name);
    }
    void record(MFNotification* n) {
        // The cast gives null both for a missing payload and for one that is not a string, and
        // then only the notification's name is recorded. With a string the entry is the name, a
        // space and the text.
        auto* text = dynamic_cast<engine::String*>(n->getUserInfo());
        entries.push_back(n->getNotificationID() + (text ? " " + text->str() : std::string()));
    }
    std::vector<std::string> entries;
};

// Prepares a private directory with assets and a data folder, and configures the renderer with
// both. It stops short of nativeInit: each test makes the first surface itself, with the size it
// needs.
class RendererJniTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A Java side without methods: the log lines stay in this process, where they are read.
        ASSERT_NE(env_ = EmbeddedJvm::start(EmbeddedJvm::Flavor::Bare), nullptr);
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal. Afterwards it holds the real path.
        char pattern[] = "/tmp/rendererjni-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Assets of a splash in one flat colour and no scripts, so the frame shows the splash.
        const std::string assets = dir_ + "/assets";
        std::system(("mkdir -p '" + assets + "' '" + dir_ + "/data'").c_str());
        // Four bytes per pixel, so 1024 x 768 pixels take 3,145,728 bytes, and the loop below
        // steps by four to fill one pixel at a time.
        std::vector<std::uint8_t> pixels(1024 * 768 * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = 0xC0;
            pixels[i + 1] = 0x40;
            pixels[i + 2] = 0x20;
            pixels[i + 3] = 0xFF;
        }
        ASSERT_TRUE(engine::Image(1024, 768, pixels).saveToPng(assets + "/" + SplashScene::kImageFile));
        // The image is already on disk when the paths are handed over, and this comes before any
        // nativeInit, so the start finds its splash.
        Java_com_moorfield_tamarack_TamarackRenderer_nativeConfigure(env_, nullptr, java(assets), java(dir_ + "/data"));
        recorder_ = engine::RefPtr<Recorder>::adopt(new Recorder());
    }
    void TearDown() override {
        engine::AutoreleasePool::shared().drain();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    jstring java(const std::string& text) { return engine::JniHelper::newStringUTF8(env_, text); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) Java_com_moorfield_tamarack_TamarackRenderer_nativeRender(env_, nullptr);
    }
    // The last frame through the screenshot entry point.
    engine::Image screenshot() {
        // Removing the previous picture first means that a screenshot which fails to be written
        // cannot pass by reading the old file. Tests that take several shots depend on this.
        const std::string path = dir_ + "/shot.png";
        ::unlink(path.c_str());
        Java_com_moorfield_tamarack_TamarackRenderer_nativeScreenshot(env_, nullptr, java(path));
        engine::Image image;
        EXPECT_TRUE(image.initWithFile(path)) << "no screenshot written";
        return image;
    }
    // For a frame of 1136 x 640 this reads pixel 568,320, well away from any edge.
    static std::uint32_t centre(const engine::Image& image) {
        return image.pixelAt(image.getWidth() / 2, image.getHeight() / 2);
    }

    // As a member it is made before SetUp runs and goes away after TearDown, so it covers the
    // lines of both.
    LogCapture quiet_;  // the start's lines, kept out of the test output
    JNIEnv* env_ = nullptr;
    std::string dir_;
    engine::RefPtr<Recorder> recorder_;
};

TEST_F(RendererJniTest, TheFirstSurfaceStartsTheAppAndTheFrameShowsTheSplash) {
    LogCapture log;
    Java_com_moorfield_tamarack_TamarackRenderer_nativeInit(env_, nullptr, 1136, 640);
    EXPECT_EQ(log.countEndingWith("nativeInit width=1136 height=640"), 1u);
    ASSERT_NE(AppDelegate::sharedDelegate(), nullptr);
    frames(2);
    const engine::Image shot = screenshot();
    EXPECT_EQ(shot.getWidth(), 1136);
    EXPECT_EQ(shot.getHeight(), 640);
    EXPECT_EQ(centre(shot), kSplashColour);
    // The splash is 4:3 while this window is wider, about 1.78:1. A splash merely fitted inside
    // would leave bars at the sides, and the corner pixel would show them.
    EXPECT_EQ(shot.pixelAt(0, 0), kSplashColour) << "the splash covers the window";
}

TEST_F(RendererJniTest, ASurfaceMadeAgainReloadsTexturesAndOnlyANewSizeRecomputesTheDesign) {
    Java_com_moorfield_tamarack_TamarackRenderer_nativeInit(env_, nullptr, 1136, 640);
    frames(2);
    // Listening starts only after the first surface, so the entries count re-creations alone.
    recorder_->listen("notification.sys.will_enter_foreground");
    {
        LogCapture log;
        Java_com_moorfield_tamarack_TamarackRenderer_nativeInit(env_, nullptr, 1136, 640);
        // The line with the pixel size serves as the mark of a recomputed design: none may appear
        // for the same size, and exactly one for the new size further down.
        EXPECT_EQ(log.countEndingWith("px width=1136.000000 height=640.000000"), 0u) << "same size: design kept";
        EXPECT_EQ(recorder_->entries, std::vector<std::string>{"notification.sys.will_enter_foreground"});
        frames(1);
        EXPECT_EQ(centre(screenshot()), kSplashColour) << "the splash texture came back in the new context";
    }
    {
        LogCapture log;
        Java_com_moorfield_tamarack_TamarackRenderer_nativeInit(env_, nullptr, 2048, 1536);
        EXPECT_EQ(log.countEndingWith("px width=2048.000000 height=1536.000000"), 1u);
        // The recorder is not emptied between the two blocks, so the second re-creation brings the
        // total to two: the foreground notification comes with a new size as well.
        EXPECT_EQ(recorder_->entries.size(), 2u);
        EXPECT_EQ(engine::GLView::getInstance()->getFrameSize().width, 2048);
        // A frame of 2048 x 1536 gets a design of 1024 x 768, a scale of two. The screenshot below
        // is still measured in frame pixels, hence its width of 2048.
        EXPECT_EQ(engine::GLView::getInstance()->getDesignResolutionSize().width, 1024);
        EXPECT_EQ(engine::GLView::getInstance()->getDesignResolutionSize().height, 768);
        EXPECT_TRUE(MFLayoutManager::sharedManager()->isIPad());
        frames(1);
        const engine::Image shot = screenshot();
        EXPECT_EQ(shot.getWidth(), 2048);
        EXPECT_EQ(centre(shot), kSplashColour);
    }
}

class TouchLog : public engine::TargetedTouchDelegate {
public:
    // Answers true to claim the touch, after noting it; the moved, ended and cancelled phases of
    // that same touch are expected to follow.
    bool onTouchBegan(engine::Touch* t) override { return note("began", t), true; }
    void onTouchMoved(engine::Touch* t) override { note("moved", t); }
    void onTouchEnded(engine::Touch* t) override { note("ended", t); }
    void onTouchCancelled(engine::Touch* t) override { note("cancelled", t); }
    void note(const char* phase, engine::Touch* t) {
        const engine::Point p = t->getLocation();
        // Coordinates are cut to whole numbers so that entries compare exactly as text. The
        // touches used here lie on whole pixels.
        entries.push_back(std::string(phase) + " " + std::to_string(static_cast<int>(p.x)) + "," +
                          std::to_string(static_cast<int>(p.y)));
    }
    std::vector<std::string> entries;
};

TEST_F(RendererJniTest, TouchesArriveInSceneCoordinatesInEveryPhase) {
    Java_com_moorfield_tamarack_TamarackRenderer_nativeInit(env_, nullptr, 1136, 640);
    frames(1);
    TouchLog touches;
    engine::TouchDispatcher::getInstance()->addTargetedDelegate(&touches, -1000, true);
    frames(1);
    // With a frame height of 640, y turns into 640 - y and x stays: 100,40 becomes 100,600, and
    // 500,600 becomes 500,40. The first touch runs through to its end, and the second, with its
    // own id, is cancelled instead.
    Java_com_moorfield_tamarack_TamarackRenderer_nativeTouchesBegin(env_, nullptr, 1, 100, 40);
    Java_com_moorfield_tamarack_TamarackRenderer_nativeTouchesMove(env_, nullptr, 1, 110, 50);
    Java_com_moorfield_tamarack_TamarackRenderer_nativeTouchesEnd(env_, nullptr, 1, 120, 60);
    Java_com_moorfield_tamarack_TamarackRenderer_nativeTouchesBegin(env_, nullptr, 2, 500, 600);
    Java_com_moorfield_tamarack_TamarackRenderer_nativeTouchesCancel(env_, nullptr, 2, 500, 600);
    // The dispatcher was given the address of a local object, so it has to be removed before the
    // test returns.
    engine::TouchDispatcher::getInstance()->removeDelegate(&touches);
    // Frame pixels have their origin at the top left; the scene's is at the bottom left.
    EXPECT_EQ(touches.entries, (std::vector<std::string>{"began 100,600", "moved 110,590", "ended 120,580",
                                                         "began 500,40", "cancelled 500,40"}));
}

class KeyLog : public engine::KeypadDelegate {
public:
    void keyBackClicked() override { keys.push_back("back"); }
    void keyMenuClicked() override { keys.push_back("menu"); }
    std::vector<std::string> keys;
};

TEST_F(RendererJniTest, BackAndMenuKeysReachTheKeypad) {
    Java_com_moorfield_tamarack_TamarackRenderer_nativeInit(env_, nullptr, 1136, 640);
    KeyLog keys;
    engine::KeypadDispatcher::getInstance()->addDelegate(&keys);
    // 4 and 82 are Android's key codes for back and menu. The third key must add no entry, which
    // the exact comparison of the list below checks.
    Java_com_moorfield_tamarack_TamarackRenderer_nativeKeyDown(env_, nullptr, 4);
    Java_com_moorfield_tamarack_TamarackRenderer_nativeKeyDown(env_, nullptr, 82);
    Java_com_moorfield_tamarack_TamarackRenderer_nativeKeyDown(env_, nullptr, 66);  // other keys are not the keypad's
    engine::KeypadDispatcher::getInstance()->removeDelegate(&keys);
    EXPECT_EQ(keys.keys, (std::vector<std::string>{"back", "menu"}));
}

TEST_F(RendererJniTest, PauseAndResumeGoThroughTheApplication) {
    Java_com_moorfield_tamarack_TamarackRenderer_nativeInit(env_, nullptr, 1136, 640);
    frames(2);
    // Both names go to one recorder, so the final comparison proves that the background
    // notification comes before the foreground one and that each arrives once.
    recorder_->listen("notification.sys.did_enter_background");
    recorder_->listen("notification.sys.will_enter_foreground");
    auto* director = engine::Director::getInstance();
    Java_com_moorfield_tamarack_TamarackRenderer_nativeOnPause(env_, nullptr);
    EXPECT_TRUE(director->isPaused());
    // Going to the background does two separate things, pausing the director and stopping its
    // animation, and resuming has to undo both.
    EXPECT_FALSE(director->isAnimating());
    Java_com_moorfield_tamarack_TamarackRenderer_nativeOnResume(env_, nullptr);
    EXPECT_FALSE(director->isPaused());
    EXPECT_TRUE(director->isAnimating());
    EXPECT_EQ(recorder_->entries, (std::vector<std::string>{"notification.sys.did_enter_background",
                                                            "notification.sys.will_enter_foreground"}));
}

TEST_F(RendererJniTest, TheDebugViewsEndResumesAtOnceAndReachesTheDispatcherOnTheNextFrame) {
    Java_com_moorfield_tamarack_TamarackRenderer_nativeInit(env_, nullptr, 1136, 640);
    frames(2);
    recorder_->listen("notification.sys.native_client_command");
    auto* director = engine::Director::getInstance();
    // Pausing by hand puts the director in the state it has while a debug view is open, without
    // needing a Java screen.
    director->pause();
    Java_com_moorfield_tamarack_tamarack_debugViewDidFinish(env_, nullptr);
    EXPECT_FALSE(director->isPaused()) << "at once, on the calling thread";
    EXPECT_TRUE(recorder_->entries.empty()) << "the notification is handed to the engine thread";
    // More than one frame is run so that a notification posted again on a later frame would show
    // up as an extra entry.
    frames(3);
    EXPECT_EQ(recorder_->entries,
              std::vector<std::string>{"notification.sys.native_client_command nativeclient.debugviewdidfinish"});
}

}  // namespace
