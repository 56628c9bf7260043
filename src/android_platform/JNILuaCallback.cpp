#include "android_platform/JNILuaCallback.h"

#include "LuaBridge.h"

void JNILuaCallback::execute(float) {
    // Handed to the frame's pool before the work: work that throws still lets the command go.
    autorelease();
    if (handlerId != 0) LuaBridge::sharedManager()->callLuaFunctionWithString(handlerId, text);
}
