#pragma once

#include <string>

// How the script API hands work to the start-up code's dispatcher of native client commands.
namespace LuaBridgeServicesCommands {

// "notification.sys.native_client_command" with the command as a string object.
void post(const std::string& command);
// "notification.sys.native_client_commandArgs" with the array [command, argument].
void postWithArgument(const std::string& command, const std::string& argument);

}  // namespace LuaBridgeServicesCommands
