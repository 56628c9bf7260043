#include "LuaBridgeServices.h"

// Interim forms: the web-services controller, the poker client and the device information
// are wired in here as they become available.
namespace LuaBridgeServices {

void addStandardAuthParams(MFParameterMap& /*params*/) {}

std::string appVersionString() {
    return std::string();
}

std::string deviceFriendlyName() {
    return std::string();
}

std::string deviceIdentifier() {
    return std::string();
}

std::string deviceLanguage() {
    return std::string();
}

void closeGameConnection() {}

void connectToTable(std::uint64_t /*playerId*/, std::uint64_t /*tableId*/) {}

}  // namespace LuaBridgeServices
