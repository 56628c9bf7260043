// Native entry point of com.moorfield.tamarack.StoreHelper for the store's answers.
#include <jni.h>

#include "android_platform/JNIStoreCompleteMessage.h"
#include "android_platform/ScheduleOnce.h"
#include "engine/base/ExceptionGuard.h"
#include "engine/platform/JniHelper.h"

extern "C" {

// Any Java thread: handed to the engine thread, where the script function gets the result.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_StoreHelper_sendAndroidGetStoreInventoryComplete(JNIEnv* env, jclass,
                                                                                                    jint handlerId,
                                                                                                    jstring result) {
    if (!env) return;
    engine::guardBoundary(__func__, [&] {
        auto* message = new JNIStoreCompleteMessage();
        message->result = engine::JniHelper::jstringToString(env, result);
        message->handlerId = handlerId;
        scheduleOnce(schedule_selector(JNIStoreCompleteMessage::execute), message);
    });
}

}  // extern "C"
