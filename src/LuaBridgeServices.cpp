#include "LuaBridgeServices.h"

#include "android_platform/MFMiscUtils.h"
#include "net/PokerServices.h"

namespace LuaBridgeServices {

void addStandardAuthParams(MFParameterMap& params) {
    PokerServices::sharedManager()->addStandardAuthParams(params);
}

std::string appVersionString() {
    return MFMiscUtils::getAppVersionString();
}

std::string deviceFriendlyName() {
    return MFMiscUtils::getDeviceFriendlyName();
}

std::string deviceIdentifier() {
    return MFMiscUtils::getDeviceIdentifier();
}

std::string deviceLanguage() {
    return MFMiscUtils::getLanguage();
}

// The controller does not hold a game connection yet; these two reach its poker client once
// it does.
void closeGameConnection() {}

void connectToTable(std::uint64_t /*playerId*/, std::uint64_t /*tableId*/) {}

}  // namespace LuaBridgeServices
