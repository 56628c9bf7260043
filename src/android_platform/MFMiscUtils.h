#pragma once

#include <string>

// Static information about the device and the installed app, and a few device queries and
// commands. Values are read anew at every call; nothing is cached.
class MFMiscUtils {
public:
    // From the Java side (the default when the Java method is missing).
    static std::string getOSVersion();  // "0.0"
    static bool isTablet();             // false
    static std::string getAppVersionString();
    static std::string getSimpleAppVersionString();
    static std::string getAppName();
    static std::string getAppUUID();
    static std::string getDeviceIdentifier();  // the same text as getAppUUID()
    static std::string getDeviceModel();
    static std::string getDeviceName();  // the same text as getDeviceModel()
    static std::string getLanguage();
    static std::string getWifiMacAddress();
    static std::string getIMEI();
    static std::string getAndroidID();
    static std::string getODIN1();
    static std::string getMD5ODIN();
    static std::string getSHA256HashString(const std::string& text);
    static std::string getSHA1HashString(const std::string& text);
    static std::string getStoreType();  // "google" unless declared; "unknown"

    // Computed here.
    static std::string getOSType();              // "android"
    static std::string getDeviceFriendlyName();  // empty
    static std::string getMD5WifiMacAddress();   // empty
    static bool isIOSAdTrackingEnabled();        // false
    static std::string getAdvertiserID();        // stored "pref.google_advertiserId"
    // Seconds east of UTC of the local time zone now, daylight saving included.
    static int getUTCOffset();
    // Seconds since 1970-01-01 UTC with the microseconds as fraction.
    static double tickcount();
    static std::string saltString(const std::string& text);
    // SHA-256 (by the Java side) of the salted device identifier.
    static std::string getAppUUIDHash();
    // "12.35K", "1.05M", "2.5B"; below 10,000 the whole number.
    static std::string formatChipAmount(float amount);
    // True while a debugger or another tracer is attached to the process.
    static bool isCompromised();
    static void setAppBadgeCount(int count);                                            // no effect on this platform
    static bool downloadContentsFrom(const std::string& url, const std::string& path);  // true

    // Device queries and commands (Java side).
    static void playVibrationSound();
    static void keycodeBackPressConfirmed();
    static bool isPushNotificationsEnabled();  // false
    static float getDisplayDensity();          // 1.0
    static std::string getFileMd5(const std::string& path);
};
