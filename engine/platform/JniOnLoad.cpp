#include <jni.h>

#include "engine/platform/JniHelper.h"
#include "engine/platform/TextInputJni.h"

// Called by the VM when it loads the library; keeps the VM for every later Java call.
extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    engine::JniHelper::setJavaVM(vm);
    engine::installJavaKeyboard();
    return JNI_VERSION_1_6;
}
