#include "android_platform/DesktopSurface.h"

#include "android_platform/JavaCall.h"
#include "engine/render/GLContext.h"
#include "mflib/MFLog.h"

namespace {

bool windowRequested() {
    return JavaCall::callBoolean("com/moorfield/tamarack/TamarackRenderer", "isWindowRequested", "()Z",
                                 "Method isWindowRequested() does not exist in JNI", false);
}

// The window's keys go to the Java side, which types them as its keyboard would.
void forwardWindowKey(const engine::GLContext::WindowKey& key) {
    const char* kind = "text";
    switch (key.kind) {
        case engine::GLContext::WindowKey::Kind::Backspace: kind = "backspace"; break;
        case engine::GLContext::WindowKey::Kind::Return: kind = "return"; break;
        case engine::GLContext::WindowKey::Kind::Escape: kind = "escape"; break;
        case engine::GLContext::WindowKey::Kind::Text: break;
    }
    JavaCall::callVoid("com/moorfield/tamarack/TamarackRenderer", "onWindowKey",
                       "(Ljava/lang/String;Ljava/lang/String;)V", "Method onWindowKey() does not exist in JNI", kind,
                       key.text);
}

// The window's mouse goes to the Java side as one finger, as the device's touch screen would.
void forwardWindowTouch(const engine::GLContext::WindowTouch& touch) {
    const char* phase = "began";
    switch (touch.phase) {
        case engine::GLContext::WindowTouch::Phase::Moved: phase = "moved"; break;
        case engine::GLContext::WindowTouch::Phase::Ended: phase = "ended"; break;
        case engine::GLContext::WindowTouch::Phase::Began: break;
    }
    JavaCall::callVoid("com/moorfield/tamarack/TamarackRenderer", "onWindowTouch", "(Ljava/lang/String;FF)V",
                       "Method onWindowTouch() does not exist in JNI", phase, touch.x, touch.y);
}

}  // namespace

DesktopSurface* DesktopSurface::shared() {
    // Never deleted, so no static destructor tears the GL context down at process exit.
    static DesktopSurface* surface = new DesktopSurface();
    return surface;
}

bool DesktopSurface::create(int width, int height) {
    // The old context goes first: its textures and programs are marked to upload again.
    context_.reset();
    engine::GLContext::Options options;
    options.width = width;
    options.height = height;
    options.window = windowRequested();
    context_ = engine::GLContext::create(options);
    if (!context_ || !context_->makeCurrent()) {
        MFLog(kLogError, __FILE__, __LINE__, "No GL context for a %dx%d surface; frames are not drawn", width, height);
        context_.reset();
        return false;
    }
    context_->setKeyListener(forwardWindowKey);
    context_->setTouchListener(forwardWindowTouch);
    return true;
}

bool DesktopSurface::isWindow() const {
    return context_ && !context_->isHeadless();
}

bool DesktopSurface::present() {
    if (!context_) return true;
    context_->swapBuffers();
    if (context_->pollEvents()) return true;
    MFLog(kLogInfo, __FILE__, __LINE__, "The window was closed: the app finishes");
    return false;
}
