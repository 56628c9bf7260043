// Native entry points of the main activity com.moorfield.tamarack.tamarack (its alert answer
// lives with the alerts). Each one checks its state, copies its arguments and forwards them.
#include <jni.h>

#include "engine/base/ExceptionGuard.h"
#include "android_platform/JNINotifMessage.h"
#include "android_platform/ScheduleOnce.h"
#include "engine/core/Director.h"

extern "C" {

// Engine thread: drawing starts again at once; the dispatcher hears of it on a coming frame.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_tamarack_debugViewDidFinish(JNIEnv*, jclass) {
    engine::guardBoundary(__func__, [&] {
        engine::Director::getInstance()->resume();
        auto* message = new JNINotifMessage("notification.sys.native_client_command",
                                            "nativeclient.debugviewdidfinish");
        scheduleOnce(schedule_selector(JNINotifMessage::execute), message);
    });
}

}  // extern "C"
