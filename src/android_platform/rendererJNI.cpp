// Native entry points of com.moorfield.tamarack.TamarackRenderer that the desktop host calls on
// its render thread, which is the engine thread.
#include "android_platform/rendererJNI.h"

#include <jni.h>

#include <string>

#include "DeploymentSettings.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/UserDefaults.h"
#include "mflib/MFLog.h"

namespace {

constexpr const char* kDeploymentFile = "deployment.properties";

RendererCallbacks& callbacks() {
    static RendererCallbacks* instance = new RendererCallbacks();
    return *instance;
}

std::string joinPath(const std::string& dir, const char* name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The data directory's file, when there is one, overrides the one shipped with the assets.
void loadDeploymentSettings(const std::string& assetsDir, const std::string& dataDir) {
    auto* settings = DeploymentSettings::sharedManager();
    for (const std::string& dir : {assetsDir, dataDir}) {
        const std::string path = joinPath(dir, kDeploymentFile);
        if (engine::FileUtils::getInstance()->isFileExist(path)) settings->loadFromFile(path);
    }
}

}  // namespace

void setRendererCallbacks(RendererCallbacks newCallbacks) {
    callbacks() = std::move(newCallbacks);
}

extern "C" {

// Engine thread, before the surface exists.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeConfigure(JNIEnv* env, jclass,
                                                                                     jstring assetsDir,
                                                                                     jstring dataDir) {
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
}

// Engine thread.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeInit(JNIEnv*, jclass, jint width,
                                                                                jint height) {
    MFSimpleLog("nativeInit width=%d height=%d", static_cast<int>(width), static_cast<int>(height));
    if (callbacks().surfaceCreated) callbacks().surfaceCreated(width, height);
}

// Engine thread: one frame.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeRender(JNIEnv*, jclass) {
    engine::Director::getInstance()->mainLoop();
}

// Engine thread.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeOnPause(JNIEnv*, jclass) {
    if (callbacks().paused) {
        callbacks().paused();
    } else {
        engine::Director::getInstance()->pause();
    }
}

// Engine thread.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeOnResume(JNIEnv*, jclass) {
    if (callbacks().resumed) {
        callbacks().resumed();
    } else {
        engine::Director::getInstance()->resume();
    }
}

}  // extern "C"
