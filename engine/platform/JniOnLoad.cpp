#include <jni.h>

#include "engine/platform/JniHelper.h"

// Called by the VM when it loads the library; keeps the VM for every later Java call.
extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    engine::JniHelper::setJavaVM(vm);
    return JNI_VERSION_1_6;
}
