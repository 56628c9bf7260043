// Native entry points of com.moorfield.tamarack.YahooGames for the answers of a connect.
#include <jni.h>

#include <string>

#include "android_platform/JNIYahooConnectMessage.h"
#include "android_platform/ScheduleOnce.h"
#include "engine/base/ExceptionGuard.h"
#include "engine/platform/JniHelper.h"

namespace {

std::string toNative(JNIEnv* env, jstring text) {
    return engine::JniHelper::jstringToString(env, text);
}

}  // namespace

extern "C" {

// Any Java thread: handed to the engine thread, where the identity is stored and signed in.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_YahooGames_onConnect(JNIEnv* env, jclass, jint handlerId,
                                                                        jstring yahooId, jstring gamerName,
                                                                        jstring avatarUrl) {
    if (!env) return;
    engine::guardBoundary(__func__, [&] {
        auto* message = new JNIYahooConnectMessage();
        message->connected = true;
        message->handlerId = handlerId;
        message->yahooId = toNative(env, yahooId);
        message->gamerName = toNative(env, gamerName);
        message->avatarUrl = toNative(env, avatarUrl);
        scheduleOnce(schedule_selector(JNIYahooConnectMessage::execute), message);
    });
}

// Any Java thread: handed to the engine thread, where the stored identity is cleared.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_YahooGames_onConnectFailure(JNIEnv* env, jclass, jint handlerId,
                                                                               jstring error) {
    if (!env) return;
    engine::guardBoundary(__func__, [&] {
        auto* message = new JNIYahooConnectMessage();
        message->handlerId = handlerId;
        message->error = toNative(env, error);
        scheduleOnce(schedule_selector(JNIYahooConnectMessage::execute), message);
    });
}

}  // extern "C"
