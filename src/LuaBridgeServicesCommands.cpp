/*
 * Posts native client commands as notifications: a bare command travels as one string object, a
 * command with an argument as an array, each under its own notification name.
 */
#include "LuaBridgeServicesCommands.h"

#include "engine/base/Array.h"
#include "mflib/MFNotificationCenter.h"
#include "mflib/MFString.h"

namespace LuaBridgeServicesCommands {

void post(const std::string& command) {
    MFNotificationCenter::sharedNotificationCenter()->postNotification("notification.sys.native_client_command",
                                                                       MFString::stringWithCString(command));
}

void postWithArgument(const std::string& command, const std::string& argument) {
    // The command goes in first and the argument second; an empty argument is added too, so the
    // array has two elements in either case.
    engine::Array* commandAndArgument = engine::Array::create();
    commandAndArgument->addObject(MFString::stringWithCString(command));
    commandAndArgument->addObject(MFString::stringWithCString(argument));
    MFNotificationCenter::sharedNotificationCenter()->postNotification("notification.sys.native_client_commandArgs",
                                                                       commandAndArgument);
}

}  // namespace LuaBridgeServicesCommands
