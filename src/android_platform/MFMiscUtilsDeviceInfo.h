#pragma once

#include "android_platform/MFMiscUtils.h"
#include "net/PokerServicesDeviceInfo.h"

// The device values of the standard request parameters, read from MFMiscUtils.
class MFMiscUtilsDeviceInfo : public PokerServicesDeviceInfo {
public:
    std::string getOSType() override { return MFMiscUtils::getOSType(); }
    std::string getOSVersion() override { return MFMiscUtils::getOSVersion(); }
    bool isTablet() override { return MFMiscUtils::isTablet(); }
    bool isIOSAdTrackingEnabled() override { return MFMiscUtils::isIOSAdTrackingEnabled(); }
    std::string getAppUUID() override { return MFMiscUtils::getAppUUID(); }
    std::string getAppUUIDHash() override { return MFMiscUtils::getAppUUIDHash(); }
    std::string getIMEI() override { return MFMiscUtils::getIMEI(); }
    std::string getDeviceModel() override { return MFMiscUtils::getDeviceModel(); }
    std::string getDeviceName() override { return MFMiscUtils::getDeviceName(); }
    std::string getStoreType() override { return MFMiscUtils::getStoreType(); }
    std::string getAdvertiserID() override { return MFMiscUtils::getAdvertiserID(); }
    std::string getODIN1() override { return MFMiscUtils::getODIN1(); }
    std::string getMD5ODIN() override { return MFMiscUtils::getMD5ODIN(); }
    std::string getAndroidID() override { return MFMiscUtils::getAndroidID(); }
    std::string getMD5WifiMacAddress() override { return MFMiscUtils::getMD5WifiMacAddress(); }
    std::string getWifiMacAddress() override { return MFMiscUtils::getWifiMacAddress(); }
    std::string getSHA1HashString(const std::string& text) override { return MFMiscUtils::getSHA1HashString(text); }
    std::string getSHA256HashString(const std::string& text) override { return MFMiscUtils::getSHA256HashString(text); }
    std::string getDeviceIdentifier() override { return MFMiscUtils::getDeviceIdentifier(); }
    std::string getDeviceFriendlyName() override { return MFMiscUtils::getDeviceFriendlyName(); }
    std::string getSimpleAppVersionString() override { return MFMiscUtils::getSimpleAppVersionString(); }
    bool isCompromised() override { return MFMiscUtils::isCompromised(); }
    int getUTCOffset() override { return MFMiscUtils::getUTCOffset(); }
};
