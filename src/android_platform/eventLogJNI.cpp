// Native entry points of com.moorfield.tamarack.JNIUtils through which the Java side sends
// events to the event log. Each one copies the Java strings and forwards them.
#include <jni.h>

#include <string>

#include "engine/base/ExceptionGuard.h"
#include "engine/platform/JniHelper.h"
#include "net/PokerServices.h"

namespace {

std::string toNative(JNIEnv* env, jstring text) {
    return engine::JniHelper::jstringToString(env, text);
}

}  // namespace

extern "C" {

// Engine thread: the event {key: value, "message": message}.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_JNIUtils_logSplunkNative(JNIEnv* env, jclass, jstring key,
                                                                            jstring value, jstring message) {
    engine::guardBoundary(__func__, [&] {
        if (!env) return;
        PokerServices::sharedManager()->logSplunk(toNative(env, key), toNative(env, value), toNative(env, message));
    });
}

// Engine thread: an event line in query-string form.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_JNIUtils_logSplunkStringDictNative(JNIEnv* env, jclass,
                                                                                      jstring line) {
    engine::guardBoundary(__func__, [&] {
        if (!env) return;
        PokerServices::sharedManager()->logSplunkStringDict(toNative(env, line));
    });
}

}  // extern "C"
