// Native entry points of the desktop host's window: whether a display answers, which the host
// asks before it chooses between a window and headless drawing, and the Java side's dialogs
// drawn in the window.
#include <jni.h>

#include <utility>

#include "android_platform/DesktopSurface.h"
#include "android_platform/JNIDialogRequest.h"
#include "android_platform/ScheduleOnce.h"
#include "android_platform/WindowDialog.h"
#include "engine/base/ExceptionGuard.h"
#include "engine/platform/JniHelper.h"
#include "engine/render/GLContext.h"

namespace {

// The Java side's key numbers: 1 and 2, Return, Escape.
bool dialogKeyOf(jint code, engine::DialogPanel::Key& key) {
    switch (code) {
        case 1: key = engine::DialogPanel::Key::One; return true;
        case 2: key = engine::DialogPanel::Key::Two; return true;
        case 3: key = engine::DialogPanel::Key::Return; return true;
        case 4: key = engine::DialogPanel::Key::Escape; return true;
        default: return false;
    }
}

}  // namespace

extern "C" {

// Any Java thread, before the surface exists: asks the X server named by the display name.
JNIEXPORT jboolean JNICALL Java_com_moorfield_tamarack_WindowMode_nativeDisplayAnswers(JNIEnv* env, jclass,
                                                                                       jstring display) {
    return engine::guardBoundary(__func__, jboolean(JNI_FALSE), [&] {
        if (!env || !display) return jboolean(JNI_FALSE);
        const std::string name = engine::JniHelper::jstringToString(env, display);
        return engine::GLContext::displayAnswers(name) ? jboolean(JNI_TRUE) : jboolean(JNI_FALSE);
    });
}

// Engine thread, after the surface was made: whether it is a window.
JNIEXPORT jboolean JNICALL Java_com_moorfield_tamarack_WindowMode_nativeHasWindow(JNIEnv*, jclass) {
    return engine::guardBoundary(__func__, jboolean(JNI_FALSE), [&] {
        return DesktopSurface::shared()->isWindow() ? jboolean(JNI_TRUE) : jboolean(JNI_FALSE);
    });
}

// Any Java thread: handed to the engine thread, which draws the dialog.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_WindowDialog_nativeShow(JNIEnv* env, jclass, jint id, jstring title,
                                                                           jstring message, jstring firstButton,
                                                                           jstring secondButton) {
    engine::guardBoundary(__func__, [&] {
        if (!env) return;
        engine::DialogPanel::Content content;
        content.title = engine::JniHelper::jstringToString(env, title);
        content.message = engine::JniHelper::jstringToString(env, message);
        content.firstButton = engine::JniHelper::jstringToString(env, firstButton);
        content.secondButton = engine::JniHelper::jstringToString(env, secondButton);
        scheduleOnce(schedule_selector(JNIDialogRequest::execute), new JNIDialogRequest(id, std::move(content)));
    });
}

// Engine thread: a key of the window while a dialog is open; true when it answered the dialog.
JNIEXPORT jboolean JNICALL Java_com_moorfield_tamarack_WindowDialog_nativePressKey(JNIEnv*, jclass, jint code) {
    return engine::guardBoundary(__func__, jboolean(JNI_FALSE), [&] {
        engine::DialogPanel::Key key;
        if (!dialogKeyOf(code, key)) return jboolean(JNI_FALSE);
        return WindowDialog::pressKey(key) ? jboolean(JNI_TRUE) : jboolean(JNI_FALSE);
    });
}

}  // extern "C"
