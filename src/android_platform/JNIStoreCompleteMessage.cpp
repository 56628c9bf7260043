#include "android_platform/JNIStoreCompleteMessage.h"

#include "LuaBridge.h"

void JNIStoreCompleteMessage::execute(float) {
    // Handed to the frame's pool before the work: work that throws still lets the command go.
    autorelease();
    // Negative ids are the Java side's "nobody waits" (-1), never a registered function.
    if (handlerId > 0) LuaBridge::sharedManager()->callLuaFunctionWithString(handlerId, result);
}
