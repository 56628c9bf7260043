#pragma once

#include <string>

// How the script API hands work to the start-up code's dispatcher of native client commands,
// and how it says that a service of the device is not part of this build.
namespace LuaBridgeServicesCommands {

// "notification.sys.native_client_command" with the command as a string object.
void post(const std::string& command);
// "notification.sys.native_client_commandArgs" with the array [command, argument].
void postWithArgument(const std::string& command, const std::string& argument);
// Logs (level 4) that `service` is not available; the script's function, if any, is not called.
void notAvailable(const char* service, int handler = 0);

}  // namespace LuaBridgeServicesCommands
