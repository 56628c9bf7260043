// The keyboard's entry points: the Java side types into the engine's text input the way the
// platform's keyboard does, and hears when the engine wants the keyboard open or closed.
#include "engine/platform/TextInputJni.h"

#include <jni.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/JniHelper.h"
#include "engine/render/GLView.h"
#include "engine/text/IMEDispatcher.h"

namespace engine {

namespace {

constexpr const char* kRendererClass = "com/moorfield/tamarack/TamarackRenderer";

void showJavaKeyboard() {
    JniMethodInfo method;
    if (!JniHelper::getStaticMethodInfo(method, kRendererClass, "showKeyboard", "(Ljava/lang/String;)V")) {
        log(LogSeverity::Error, "Method showKeyboard() does not exist in JNI");
        return;
    }
    // The text already there, as a platform keyboard is given it.
    jstring text = JniHelper::newStringUTF8(method.env, IMEDispatcher::getInstance()->getContentText());
    method.env->CallStaticVoidMethod(method.classID, method.methodID, text);
    JniHelper::clearException(method.env);
    method.env->DeleteLocalRef(text);
    method.env->DeleteLocalRef(method.classID);
}

void hideJavaKeyboard() {
    JniMethodInfo method;
    if (!JniHelper::getStaticMethodInfo(method, kRendererClass, "hideKeyboard", "()V")) {
        log(LogSeverity::Error, "Method hideKeyboard() does not exist in JNI");
        return;
    }
    method.env->CallStaticVoidMethod(method.classID, method.methodID);
    JniHelper::clearException(method.env);
    method.env->DeleteLocalRef(method.classID);
}

// A rectangle in frame pixels, origin at the top left, in design points with the origin at
// the bottom left.
Rect frameRectToDesign(float x, float y, float width, float height) {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    const Point topLeft = view ? view->convertFrameToDesign(x, y) : Point(x, y);
    const Point bottomRight = view ? view->convertFrameToDesign(x + width, y + height) : Point(x + width, y + height);
    const Point glTopLeft = director->convertToGL(topLeft);
    const Point glBottomRight = director->convertToGL(bottomRight);
    return Rect(glTopLeft.x, glBottomRight.y, glBottomRight.x - glTopLeft.x, glTopLeft.y - glBottomRight.y);
}

IMEKeyboardNotificationInfo keyboardInfo(jfloat x, jfloat y, jfloat width, jfloat height) {
    IMEKeyboardNotificationInfo info;
    info.end = frameRectToDesign(x, y, width, height);
    info.begin = info.end;
    return info;
}

}  // namespace

void installJavaKeyboard() {
    IMEDispatcher::getInstance()->setKeyboardHandler([](bool open) {
        if (open) {
            showJavaKeyboard();
        } else {
            hideJavaKeyboard();
        }
    });
}

}  // namespace engine

extern "C" {

// Engine thread: text the keyboard typed; "\n" is the return key.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeInsertText(JNIEnv* env, jclass,
                                                                                     jstring text) {
    if (!env || !text) return;
    const std::string typed = engine::JniHelper::jstringToString(env, text);
    if (typed.empty()) return;
    engine::IMEDispatcher::getInstance()->dispatchInsertText(typed.c_str(), typed.size());
}

// Engine thread: the keyboard's delete key.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeDeleteBackward(JNIEnv*, jclass) {
    engine::IMEDispatcher::getInstance()->dispatchDeleteBackward();
}

// Engine thread: the keyboard came up over this rectangle (frame pixels, origin top left).
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeKeyboardDidShow(JNIEnv*, jclass, jfloat x,
                                                                                          jfloat y, jfloat width,
                                                                                          jfloat height) {
    engine::IMEKeyboardNotificationInfo info = engine::keyboardInfo(x, y, width, height);
    engine::IMEDispatcher::getInstance()->dispatchKeyboardWillShow(info);
    engine::IMEDispatcher::getInstance()->dispatchKeyboardDidShow(info);
}

// Engine thread: the keyboard went away (the player closed it, or the engine asked).
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_TamarackRenderer_nativeKeyboardDidHide(JNIEnv*, jclass, jfloat x,
                                                                                          jfloat y, jfloat width,
                                                                                          jfloat height) {
    engine::IMEKeyboardNotificationInfo info = engine::keyboardInfo(x, y, width, height);
    engine::IMEDispatcher::getInstance()->dispatchKeyboardWillHide(info);
    engine::IMEDispatcher::getInstance()->dispatchKeyboardDidHide(info);
}

}  // extern "C"
