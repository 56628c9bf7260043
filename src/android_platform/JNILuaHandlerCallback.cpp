#include "android_platform/JNILuaHandlerCallback.h"

#include "LuaBridge.h"

JNILuaHandlerCallback::JNILuaHandlerCallback(std::string command, std::string data)
    : command_(std::move(command)), data_(std::move(data)) {}

void JNILuaHandlerCallback::execute(float) {
    // Handed to the frame's pool before the work: work that throws still lets the command go.
    autorelease();
    LuaBridge::sharedManager()->callLuaHandleCommand(command_, data_);
}
