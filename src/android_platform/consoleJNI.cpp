// Native entry point of com.moorfield.tamarack.ScriptConsole: a typed line goes to the engine
// thread, which runs it as Lua between frames.
#include <jni.h>

#include "android_platform/JNIConsoleLine.h"
#include "android_platform/ScheduleOnce.h"
#include "engine/base/ExceptionGuard.h"
#include "engine/platform/JniHelper.h"

extern "C" {

// Any Java thread: handed to the engine thread.
JNIEXPORT void JNICALL Java_com_moorfield_tamarack_ScriptConsole_nativeRunLine(JNIEnv* env, jclass, jstring line) {
    engine::guardBoundary(__func__, [&] {
        if (!env) return;
        auto* command = new JNIConsoleLine(engine::JniHelper::jstringToString(env, line));
        scheduleOnce(schedule_selector(JNIConsoleLine::execute), command);
    });
}

}  // extern "C"
