// Native entry point of com.moorfield.tamarack.tamarack for the answers of alert dialogs.
#include <jni.h>

#include <cstdint>

#include "engine/base/ExceptionGuard.h"
#include "android_platform/JNIAlertMessage.h"
#include "android_platform/ScheduleOnce.h"

extern "C" {

// Java UI thread: handed to the engine thread, where the answer is delivered.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_tamarack_onAlertComplete(JNIEnv*, jclass, jint callbackId,
                                                                            jint buttonIndex) {
    engine::guardBoundary(__func__, [&] {
        auto* message = new JNIAlertMessage();
        message->buttonIndex = static_cast<std::uint32_t>(buttonIndex);
        message->callbackId = static_cast<std::uint32_t>(callbackId);
        scheduleOnce(schedule_selector(JNIAlertMessage::execute), message);
    });
}

}  // extern "C"
