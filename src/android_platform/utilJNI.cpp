// Native entry points of com.moorfield.tamarack.JNIUtils that need no script engine. Each one
// checks its state, copies the Java arguments into native values and forwards them.
#include <jni.h>

#include <string>

#include "engine/base/ExceptionGuard.h"
#include "DeploymentSettings.h"
#include "GameOverlayStats.h"
#include "PokerSettings.h"
#include "android_platform/JNINotifMessage.h"
#include "android_platform/MFMiscUtils.h"
#include "android_platform/ScheduleOnce.h"
#include "engine/core/Director.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/UserDefaults.h"

namespace {

// The callers test env before coming here, but text is passed on even when it is null, as can
// happen with objectText, defaultValue or value.
std::string toNative(JNIEnv* env, jstring text) {
    return engine::JniHelper::jstringToString(env, text);
}

// The callers return the result straight to Java, so it is made on the calling thread with that
// thread's own env.
jstring toJava(JNIEnv* env, const std::string& text) {
    return engine::JniHelper::newStringUTF8(env, text);
}

}  // namespace

extern "C" {

// Any Java thread: handed to the engine thread, where the notification is posted.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_JNIUtils_onPostNotification(JNIEnv* env, jclass, jstring name,
                                                                               jstring objectText) {
    // A C++ exception must not unwind through a JNI frame into the Java VM, so the whole body,
    // conversions included, runs inside the guard.
    engine::guardBoundary(__func__, [&] {
        // Only the name is required; a null objectText still posts the notification.
        if (!env || !name) return;
        // The strings are converted before the hand-off because a jstring argument is a local
        // reference, valid only on this thread and until this call returns. The message is not
        // touched here once it is scheduled.
        auto* message = new JNINotifMessage(toNative(env, name), toNative(env, objectText));
        scheduleOnce(schedule_selector(JNINotifMessage::execute), message);
    });
}

// Engine thread (the stored settings are also guarded against other callers).
JNIEXPORT jstring JNICALL Java_com_moorfield_tamarack_JNIUtils_defaultsGetStringForKey(JNIEnv* env, jclass, jstring key,
                                                                                       jstring defaultValue) {
    // The lambda names its return type because its branches return both nullptr and a jstring,
    // which could not be deduced as one type.
    return engine::guardBoundary<jstring>(__func__, nullptr, [&]() -> jstring {
        if (!env) return nullptr;
        // Converted before the key is checked, since both paths below need it.
        const std::string fallback = toNative(env, defaultValue);
        // A null key counts as a key without a stored value: with defaultValue "en" the caller
        // gets "en" back, not null.
        if (!key) return toJava(env, fallback);
        return toJava(env, engine::UserDefaults::getInstance()->getStringForKey(toNative(env, key), fallback));
    });
}

// Engine thread.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_JNIUtils_defaultsSetStringForKey(JNIEnv* env, jclass, jstring key,
                                                                                    jstring value) {
    engine::guardBoundary(__func__, [&] {
        // A null key drops the request, while a null value is still forwarded through toNative.
        if (!env || !key) return;
        auto* store = engine::UserDefaults::getInstance();
        store->setStringForKey(toNative(env, key), toNative(env, value));
        // Flushed on every call, so a setting written from Java does not depend on some later
        // flush.
        store->flush();
    });
}

// Engine thread.
JNIEXPORT jstring JNICALL Java_com_moorfield_tamarack_JNIUtils_debugGetDebugKey(JNIEnv* env, jclass, jstring key) {
    // Null comes back for a missing env; a null key gives an empty string instead, so Java code
    // can tell the two apart.
    return engine::guardBoundary<jstring>(__func__, nullptr, [&]() -> jstring {
        if (!env) return nullptr;
        return toJava(env, key ? PokerSettings::sharedManager()->getDebugKey(toNative(env, key)) : std::string());
    });
}

// Engine thread.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_JNIUtils_defaultsSetDebugKey(JNIEnv* env, jclass, jstring key,
                                                                                jstring value) {
    engine::guardBoundary(__func__, [&] {
        if (!env || !key) return;
        // Kept in a variable because it is used twice: as the key to store and in the comparison
        // below.
        const std::string name = toNative(env, key);
        PokerSettings::sharedManager()->setDebugKey(name, toNative(env, value));
        // applyDebugKey takes no argument, so the new value has to be stored before it is called.
        // Other debug keys are only stored.
        if (name == GameOverlayStats::kDebugKey) GameOverlayStats::applyDebugKey();
    });
}

// Engine thread.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_JNIUtils_pauseDirector(JNIEnv*, jclass) {
    // No count of nested pauses is kept here; each call goes straight to the shared Director, as
    // does the matching resume.
    engine::guardBoundary(__func__, [&] { engine::Director::getInstance()->pause(); });
}

// Engine thread.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_JNIUtils_resumeDirector(JNIEnv*, jclass) {
    engine::guardBoundary(__func__, [&] { engine::Director::getInstance()->resume(); });
}

// Engine thread.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_JNIUtils_directorPurgeCachedData(JNIEnv*, jclass) {
    engine::guardBoundary(__func__, [&] { engine::Director::getInstance()->purgeCachedData(); });
}

// Any thread.
JNIEXPORT jstring JNICALL Java_com_moorfield_tamarack_JNIUtils_getNativeBuildType(JNIEnv* env, jclass) {
    // A fixed text, so no settings object is touched and any thread can ask at any time.
    return engine::guardBoundary<jstring>(__func__, nullptr,
                                          [&]() -> jstring { return env ? toJava(env, "RELEASE") : nullptr; });
}

// Any thread.
JNIEXPORT jstring JNICALL Java_com_moorfield_tamarack_JNIUtils_getAppConstHTTPServerAddress(JNIEnv* env, jclass) {
    // Read from the deployment settings at each call; nothing is cached on this side, and a new
    // Java string is made every time.
    return engine::guardBoundary<jstring>(__func__, nullptr, [&]() -> jstring {
        return env ? toJava(env, DeploymentSettings::sharedManager()->webServiceHost()) : nullptr;
    });
}

// Any thread.
JNIEXPORT jstring JNICALL Java_com_moorfield_tamarack_JNIUtils_getAppConstFacebookAppID(JNIEnv* env, jclass) {
    return engine::guardBoundary<jstring>(__func__, nullptr, [&]() -> jstring {
        return env ? toJava(env, DeploymentSettings::sharedManager()->facebookAppId()) : nullptr;
    });
}

// Any thread.
JNIEXPORT jboolean JNICALL Java_com_moorfield_tamarack_JNIUtils_isCompromised(JNIEnv*, jclass) {
    return engine::guardBoundary<jboolean>(__func__, JNI_FALSE, [&]() -> jboolean {
        return MFMiscUtils::isCompromised() ? JNI_TRUE : JNI_FALSE;
    });
}

// Engine thread.
JNIEXPORT jint JNICALL Java_com_moorfield_tamarack_JNIUtils_getLogLevel(JNIEnv*, jclass) {
    // The second argument is the plain value for the guard to fall back on, as an int result has
    // no null to signal failure.
    return engine::guardBoundary<jint>(__func__, 0,
                                       [&]() -> jint { return PokerSettings::sharedManager()->getLogLevel(); });
}

// Engine thread.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_JNIUtils_setLogLevel(JNIEnv*, jclass, jint level) {
    // Goes to the same PokerSettings instance that getLogLevel reads, with the level passed on as
    // given.
    engine::guardBoundary(__func__, [&] { PokerSettings::sharedManager()->setLogLevel(level); });
}

}  // extern "C"
