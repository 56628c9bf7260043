/*
 * Runs the waiting script function with the text, then autoreleases itself either way.
 */
#include "android_platform/JNILuaCallback.h"

#include "LuaBridge.h"

void JNILuaCallback::execute(float) {
    if (handlerId != 0) LuaBridge::sharedManager()->callLuaFunctionWithString(handlerId, text);
    autorelease();
}
