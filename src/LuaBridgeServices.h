#pragma once

#include <cstdint>
#include <string>

#include "mflib/MFStringUtils.h"

// What the bridge asks of the web-services controller, the poker client and the device
// information, in one place, so the bridge reaches no other subsystem's internals.
namespace LuaBridgeServices {

void addStandardAuthParams(MFParameterMap& params);
std::string appVersionString();
std::string deviceFriendlyName();
std::string deviceIdentifier();
std::string deviceLanguage();
void closeGameConnection();
void connectToTable(std::uint64_t playerId, std::uint64_t tableId);

}  // namespace LuaBridgeServices
