/*
 * Passes the stored command and data to the Lua bridge, then autoreleases itself, so the message
 * must be heap-allocated.
 */
#include "android_platform/JNILuaHandlerCallback.h"

#include "LuaBridge.h"

JNILuaHandlerCallback::JNILuaHandlerCallback(std::string command, std::string data)
    : command_(std::move(command)), data_(std::move(data)) {}

void JNILuaHandlerCallback::execute(float) {
    LuaBridge::sharedManager()->callLuaHandleCommand(command_, data_);
    autorelease();
}
