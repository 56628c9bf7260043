// Native entry points of com.moorfield.tamarack.TamarackRenderer that the desktop host calls on
// its render thread, which is the engine thread.
#include "android_platform/rendererJNI.h"

#include <jni.h>

#include <atomic>
#include <string>

#include "engine/base/ExceptionGuard.h"
#include "AppDelegate.h"
#include "DeploymentSettings.h"
#include "ScriptWorkbench.h"
#include "android_platform/AndroidLog.h"
#include "android_platform/DesktopSurface.h"
#include "android_platform/JavaCall.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/UserDefaults.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/GLView.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/TextureCache.h"
#include "mflib/MFFileUtils.h"
#include "mflib/MFLog.h"
#include "mflib/MFNotificationCenter.h"

namespace {

constexpr const char* kDeploymentFile = "deployment.properties";
// Android's key codes.
constexpr int kKeyCodeBack = 4;
constexpr int kKeyCodeMenu = 82;

// The data directory's file, when there is one, overrides the one shipped with the assets.
void loadDeploymentSettings(const std::string& assetsDir, const std::string& dataDir) {
    auto* settings = DeploymentSettings::sharedManager();
    // A directory without the file, or none given, leaves the settings as they are.
    for (const std::string& dir : {assetsDir, dataDir}) {
        if (!dir.empty()) settings->loadFromFile(MFFileUtils::stringByAppendingPathComponent(dir, kDeploymentFile));
    }
}

void logSurfaceSize(int width, int height) {
    const std::string line = "nativeInit width=" + std::to_string(width) + " height=" + std::to_string(height);
    androidLog(ANDROID_LOG_INFO, line.c_str());
}

void startApplication(int width, int height) {
    engine::GLView::getInstance()->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    // Lives as long as the process, like the singletons it brings up.
    auto* delegate = new AppDelegate();
    delegate->run();
}

// Every GL name died with the old context: state, shaders, primitives and textures come back.
void restoreGraphics() {
    engine::GLStateCache::invalidate();
    engine::ShaderCache::getInstance()->reloadDefaultShaders();
    engine::Renderer::getInstance()->onContextRecreated();
    engine::TextureCache::getInstance()->reloadAllTextures();
    engine::Director::getInstance()->setGLDefaultValues();
}

void recreateSurface(int width, int height) {
    MFSimpleLog("nativeInit: the drawing view exists; surface made again");
    engine::GLView* view = engine::GLView::getInstance();
    const engine::Size frame = view->getFrameSize();
    if (frame.width != static_cast<float>(width) || frame.height != static_cast<float>(height)) {
        MFSimpleLog("nativeInit: new frame size %dx%d", width, height);
        view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        if (AppDelegate* delegate = AppDelegate::sharedDelegate()) {
            delegate->initDesignResolution(static_cast<float>(width), static_cast<float>(height));
        }
    }
    restoreGraphics();
    MFNotificationCenter::sharedNotificationCenter()->postNotification("notification.sys.will_enter_foreground");
}

void touch(void (engine::TouchDispatcher::*phase)(int, const int[], const float[], const float[]), jint id, jfloat x,
           jfloat y) {
    const int ids[] = {id};
    const float xs[] = {x};
    const float ys[] = {y};
    (engine::TouchDispatcher::getInstance()->*phase)(1, ids, xs, ys);
}

}  // namespace

void surfaceCreated(int width, int height) {
    logSurfaceSize(width, height);
    DesktopSurface::shared()->create(width, height);
    if (!engine::Director::getInstance()->getOpenGLView()) {
        startApplication(width, height);
    } else {
        recreateSurface(width, height);
    }
}

extern "C" {

// Engine thread, before the surface exists.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeConfigure(JNIEnv* env, jclass,
                                                                                    jstring assetsDir,
                                                                                    jstring dataDir) {
    engine::guardBoundary(__func__, [&] {
        if (!env) return;
        const std::string assets = engine::JniHelper::jstringToString(env, assetsDir);
        const std::string data = engine::JniHelper::jstringToString(env, dataDir);
        MFInstallEngineLogSink();
        auto* files = engine::FileUtils::getInstance();
        if (!assets.empty()) files->setResourceRoot(assets);
        if (!data.empty()) {
            files->setWritablePath(data);
            // The stored settings follow the writable directory.
            engine::UserDefaults::getInstance()->setFilePath("");
        }
        loadDeploymentSettings(assets, data);
    });
}

// Engine thread: the surface was created (first start or re-creation).
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeInit(JNIEnv*, jclass, jint width,
                                                                               jint height) {
    engine::guardBoundary(__func__, [&] { surfaceCreated(width, height); });
}

// Engine thread: one frame.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeRender(JNIEnv*, jclass) {
    engine::guardBoundary(__func__, [&] {
        engine::Director::getInstance()->mainLoop();
        if (!DesktopSurface::shared()->present()) {
            JavaCall::callVoid("com/moorfield/tamarack/tamarack", "finish", "()V",
                               "Method finish() does not exist in JNI");
        }
    });
}

// Engine thread: the engine's clock reads the host's frame clock from now on, so that every run
// of a recorded session steps time alike; the host sets it before each frame.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeSetFrameClock(JNIEnv*, jclass,
                                                                                        jdouble seconds) {
    static std::atomic<double>* frameClock = nullptr;
    if (!frameClock) {
        frameClock = new std::atomic<double>(seconds);
        engine::Clock::setSource([] { return frameClock->load(); });
    }
    frameClock->store(seconds);
}

// Engine thread.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeOnPause(JNIEnv*, jclass) {
    engine::guardBoundary(__func__, [&] {
        if (engine::Application* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
    });
}

// Engine thread.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeOnResume(JNIEnv*, jclass) {
    engine::guardBoundary(__func__, [&] {
        if (engine::Application* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
    });
}

// Engine thread: touches in frame pixels, origin top-left.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeTouchesBegin(JNIEnv*, jclass, jint id,
                                                                                       jfloat x, jfloat y) {
    engine::guardBoundary(__func__, [&] { touch(&engine::TouchDispatcher::handleTouchesBegin, id, x, y); });
}

// Engine thread.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeTouchesMove(JNIEnv*, jclass, jint id,
                                                                                      jfloat x, jfloat y) {
    engine::guardBoundary(__func__, [&] { touch(&engine::TouchDispatcher::handleTouchesMove, id, x, y); });
}

// Engine thread.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeTouchesEnd(JNIEnv*, jclass, jint id, jfloat x,
                                                                                     jfloat y) {
    engine::guardBoundary(__func__, [&] { touch(&engine::TouchDispatcher::handleTouchesEnd, id, x, y); });
}

// Engine thread.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeTouchesCancel(JNIEnv*, jclass, jint id,
                                                                                        jfloat x, jfloat y) {
    engine::guardBoundary(__func__, [&] { touch(&engine::TouchDispatcher::handleTouchesCancel, id, x, y); });
}

// Engine thread: Android key codes; the back and menu keys reach the engine's keypad.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeKeyDown(JNIEnv*, jclass, jint keyCode) {
    engine::guardBoundary(__func__, [&] {
        auto* keypad = engine::KeypadDispatcher::getInstance();
        // While the script error panel shows, the back key is the panel's (the bridge dismisses it).
        const bool forThePanel = ScriptWorkbench::shared()->isShowingAnError();
        if (keyCode == kKeyCodeBack && !forThePanel) keypad->dispatchKeypadMessage(engine::KeypadDispatcher::Key::Back);
        if (keyCode == kKeyCodeMenu) keypad->dispatchKeypadMessage(engine::KeypadDispatcher::Key::Menu);
    });
}

// Engine thread: the last frame drawn, as PNG.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeScreenshot(JNIEnv* env, jclass,
                                                                                     jstring path) {
    engine::guardBoundary(__func__, [&] {
        if (!env || !path) return;
        const std::string file = engine::JniHelper::jstringToString(env, path);
        // A shown window's buffer is undefined after the swap, so the last frame is drawn again,
        // as it was (no time passes), and read before it is shown.
        engine::Director* director = engine::Director::getInstance();
        if (DesktopSurface::shared()->exists()) director->drawScene();
        if (director->saveScreenshot(file)) {
            MFSimpleLog("Screenshot written to %s", file.c_str());
        } else {
            MFLog(kLogError, __FILE__, __LINE__, "Could not write the screenshot %s", file.c_str());
        }
    });
}

}  // extern "C"
