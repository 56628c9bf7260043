// Native entry points of com.moorfield.tamarack.JNIUtils that reach the scripts. Each one
// checks its state, copies the Java arguments into native values and forwards them.
#include <jni.h>

#include <string>

#include "engine/base/ExceptionGuard.h"
#include "LuaBridge.h"
#include "android_platform/JNILuaCallback.h"
#include "android_platform/JNILuaHandlerCallback.h"
#include "android_platform/ScheduleOnce.h"
#include "engine/platform/JniHelper.h"

namespace {

std::string toNative(JNIEnv* env, jstring text) {
    return engine::JniHelper::jstringToString(env, text);
}

}  // namespace

extern "C" {

// Any Java thread: handed to the engine thread, where the command handler gets the command.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_JNIUtils_callLuaHandlerNative(JNIEnv* env, jclass, jstring command,
                                                                                 jstring data) {
    engine::guardBoundary(__func__, [&] {
        if (!env) return;
        auto* callback = new JNILuaHandlerCallback(toNative(env, command), toNative(env, data));
        scheduleOnce(schedule_selector(JNILuaHandlerCallback::execute), callback);
    });
}

// Any Java thread: handed to the engine thread, where the script function gets the text.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_JNIUtils_sendCallLuaHandlerWithString(JNIEnv* env, jclass,
                                                                                         jint handlerId, jstring text) {
    engine::guardBoundary(__func__, [&] {
        if (!env) return;
        auto* callback = new JNILuaCallback();
        callback->text = toNative(env, text);
        callback->handlerId = handlerId;
        scheduleOnce(schedule_selector(JNILuaCallback::execute), callback);
    });
}

// Engine thread only: runs the command at once.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_JNIUtils_callLuaHandlerNativeSynchronous(JNIEnv* env, jclass,
                                                                                            jstring command) {
    engine::guardBoundary(__func__, [&] {
        if (!env) return;
        LuaBridge::sharedManager()->callLuaHandleCommand(toNative(env, command));
    });
}

// Engine thread only: the scripts' answer for the key, empty when they have none.
JNIEXPORT jstring JNICALL Java_com_moorfield_tamarack_JNIUtils_getLuaConstantValueForKey(JNIEnv* env, jclass,
                                                                                         jstring key) {
    return engine::guardBoundary<jstring>(__func__, nullptr, [&]() -> jstring {
        if (!env) return nullptr;
        const std::string value = LuaBridge::sharedManager()->getLuaConstantValue(toNative(env, key).c_str());
        return engine::JniHelper::newStringUTF8(env, value);
    });
}

}  // extern "C"
