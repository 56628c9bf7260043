#include "net/PokerServicesDeviceInfo.h"

#if __has_include("android_platform/MFMiscUtils.h")
#include "android_platform/MFMiscUtils.h"
#define TAMARACK_HAVE_MISC_UTILS 1
#else
#include <ctime>

#include "engine/platform/UserDefaults.h"
#include "mflib/MFLog.h"
#endif

namespace {

#if TAMARACK_HAVE_MISC_UTILS
class MiscUtilsDeviceInfo : public PokerServicesDeviceInfo {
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
    std::string getSHA256HashString(const std::string& text) override {
        return MFMiscUtils::getSHA256HashString(text);
    }
    std::string getDeviceIdentifier() override { return MFMiscUtils::getDeviceIdentifier(); }
    std::string getDeviceFriendlyName() override { return MFMiscUtils::getDeviceFriendlyName(); }
    std::string getSimpleAppVersionString() override { return MFMiscUtils::getSimpleAppVersionString(); }
    bool isCompromised() override { return MFMiscUtils::isCompromised(); }
    int getUTCOffset() override { return MFMiscUtils::getUTCOffset(); }
};
#else
// Until the device layer is part of the build: the values it gives without a Java side.
class MiscUtilsDeviceInfo : public PokerServicesDeviceInfo {
public:
    MiscUtilsDeviceInfo() { MFLog(4, __FILE__, __LINE__, "device information not available in this build"); }
    std::string getOSType() override { return "android"; }
    std::string getOSVersion() override { return "0.0"; }
    bool isTablet() override { return false; }
    bool isIOSAdTrackingEnabled() override { return false; }
    std::string getAppUUID() override { return ""; }
    std::string getAppUUIDHash() override { return ""; }
    std::string getIMEI() override { return ""; }
    std::string getDeviceModel() override { return ""; }
    std::string getDeviceName() override { return ""; }
    std::string getStoreType() override { return "unknown"; }
    std::string getAdvertiserID() override {
        return engine::UserDefaults::getInstance()->getStringForKey("pref.google_advertiserId", "");
    }
    std::string getODIN1() override { return ""; }
    std::string getMD5ODIN() override { return ""; }
    std::string getAndroidID() override { return ""; }
    std::string getMD5WifiMacAddress() override { return ""; }
    std::string getWifiMacAddress() override { return ""; }
    std::string getSHA1HashString(const std::string&) override { return ""; }
    std::string getSHA256HashString(const std::string&) override { return ""; }
    std::string getDeviceIdentifier() override { return ""; }
    std::string getDeviceFriendlyName() override { return ""; }
    std::string getSimpleAppVersionString() override { return ""; }
    bool isCompromised() override { return false; }
    int getUTCOffset() override {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return static_cast<int>(local.tm_gmtoff);
    }
};
#endif


}  // namespace

PokerServicesDeviceInfo* PokerServicesDeviceInfo::systemDeviceInfo() {
    static MiscUtilsDeviceInfo* info = new MiscUtilsDeviceInfo();
    return info;
}
