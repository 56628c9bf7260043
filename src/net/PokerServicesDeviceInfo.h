#pragma once

#include <string>

// The device and application values the standard request parameters carry. The system source
// reads them from MFMiscUtils (through the Java side) and is installed by the shell at start;
// tests hand the controller their own.
class PokerServicesDeviceInfo {
public:
    virtual ~PokerServicesDeviceInfo() = default;

    virtual std::string getOSType() = 0;
    virtual std::string getOSVersion() = 0;
    virtual bool isTablet() = 0;
    virtual bool isIOSAdTrackingEnabled() = 0;
    virtual std::string getAppUUID() = 0;
    virtual std::string getAppUUIDHash() = 0;
    virtual std::string getIMEI() = 0;
    virtual std::string getDeviceModel() = 0;
    virtual std::string getDeviceName() = 0;
    virtual std::string getStoreType() = 0;
    virtual std::string getAdvertiserID() = 0;
    virtual std::string getODIN1() = 0;
    virtual std::string getMD5ODIN() = 0;
    virtual std::string getAndroidID() = 0;
    virtual std::string getMD5WifiMacAddress() = 0;
    virtual std::string getWifiMacAddress() = 0;
    virtual std::string getSHA1HashString(const std::string& text) = 0;
    virtual std::string getSHA256HashString(const std::string& text) = 0;
    virtual std::string getDeviceIdentifier() = 0;
    virtual std::string getDeviceFriendlyName() = 0;
    virtual std::string getSimpleAppVersionString() = 0;
    virtual bool isCompromised() = 0;
    virtual int getUTCOffset() = 0;

    // The process's source; null until one is installed.
    static PokerServicesDeviceInfo* systemDeviceInfo();
    static void installSystemDeviceInfo(PokerServicesDeviceInfo* info);
};
