#include "android_platform/MFMiscUtils.h"

#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "DeploymentSettings.h"
#include "android_platform/MFMiscUtilsAndroid.h"
#include "android_platform/PlatformCommands.h"
#include "engine/platform/UserDefaults.h"

std::string MFMiscUtils::getOSVersion() {
    return androidGetOSVersion();
}
bool MFMiscUtils::isTablet() {
    return androidIsTablet();
}
std::string MFMiscUtils::getAppVersionString() {
    return androidGetAppVersionString();
}
std::string MFMiscUtils::getSimpleAppVersionString() {
    return androidGetSimpleAppVersionString();
}
std::string MFMiscUtils::getAppName() {
    return androidGetAppName();
}
std::string MFMiscUtils::getAppUUID() {
    return androidGetDeviceID();
}
std::string MFMiscUtils::getDeviceIdentifier() {
    return androidGetDeviceID();
}
std::string MFMiscUtils::getDeviceModel() {
    return androidGetDeviceModel();
}
std::string MFMiscUtils::getDeviceName() {
    return androidGetDeviceModel();
}
std::string MFMiscUtils::getLanguage() {
    return androidGetLanguage();
}
std::string MFMiscUtils::getWifiMacAddress() {
    return androidGetWIFIMacAddress();
}
std::string MFMiscUtils::getIMEI() {
    return androidGetIMEI();
}
std::string MFMiscUtils::getAndroidID() {
    return androidGetAndroidID();
}
std::string MFMiscUtils::getODIN1() {
    return androidGetODIN1();
}
std::string MFMiscUtils::getMD5ODIN() {
    return androidGetODINMD5();
}
std::string MFMiscUtils::getSHA256HashString(const std::string& text) {
    return androidSHA256HashString(text);
}
std::string MFMiscUtils::getSHA1HashString(const std::string& text) {
    return androidSHA1HashString(text);
}
std::string MFMiscUtils::getStoreType() {
    return androidGetAppMetaData("STORE_TYPE", "google");
}

std::string MFMiscUtils::getOSType() {
    return "android";
}
std::string MFMiscUtils::getDeviceFriendlyName() {
    return std::string();
}
std::string MFMiscUtils::getMD5WifiMacAddress() {
    return std::string();
}
bool MFMiscUtils::isIOSAdTrackingEnabled() {
    return false;
}

// Reads a stored preference instead of asking Java, so the answer is empty until that key has been
// written.
std::string MFMiscUtils::getAdvertiserID() {
    return engine::UserDefaults::getInstance()->getStringForKey("pref.google_advertiserId", "");
}

int MFMiscUtils::getUTCOffset() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The offset is signed: a zone two hours ahead of UTC gives 7200, one five hours behind gives
    // -18000.
    return static_cast<int>(local.tm_gmtoff);
}

// This is wall-clock time, so a difference between two calls can jump, even backwards, when the
// device clock is set.
double MFMiscUtils::tickcount() {
    timeval now{};
    gettimeofday(&now, nullptr);
    // The fraction is computed in single precision, as the scripts have always seen it.
    const float fraction = static_cast<float>(now.tv_usec) * 0.000001f;
    return static_cast<double>(now.tv_sec) + static_cast<double>(fraction);
}

std::string MFMiscUtils::saltString(const std::string& text) {
    const DeploymentSettings* settings = DeploymentSettings::sharedManager();
    // The order prefix, text, suffix is part of the result: changing it or either salt changes
    // every hash built on it.
    return settings->saltPrefix() + text + settings->saltSuffix();
}

std::string MFMiscUtils::getAppUUIDHash() {
    // An empty device id is still salted and hashed; the result is empty only when the hash call
    // itself gives nothing.
    return getSHA256HashString(saltString(getAppUUID()));
}

// Picks a unit, prints with fewer decimals the larger the scaled value is, then strips trailing
// zeros. For example, 1,050,000 is scaled to 1.05, printed as "1.050" and trimmed to "1.05M".
// Negative amounts fail every threshold and are printed as whole numbers without a suffix.
std::string MFMiscUtils::formatChipAmount(float amount) {
    char text[255];
    const char* suffix;
    float divisor;
    if (amount >= 1000000000.0f) {
        suffix = "B";
        divisor = 1000000000.0f;
    } else if (amount >= 1000000.0f) {
        suffix = "M";
        divisor = 1000000.0f;
    } else if (amount >= 10000.0f) {
        // K starts at 10,000 but divides by 1,000, so its scaled values start at 10 and never use
        // the three-decimal form for small values.
        suffix = "K";
        divisor = 1000.0f;
    } else {
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(amount));
        return text;
    }
    const float value = amount / divisor;
    // Below 1000 this gives four significant digits. Only B amounts can be 1000 or more here, as
    // there is no larger unit.
    const int decimals = value < 10.0f ? 3 : value < 100.0f ? 2 : value < 1000.0f ? 1 : 3;
    std::string result(text, static_cast<std::size_t>(
                                 std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value))));
    // The decimal point ends the trimming before it reaches whole digits: 10,000 prints as
    // "10.00", becomes "10." and then "10K".
    for (int i = 0; i < decimals && !result.empty() && result.back() == '0'; ++i) result.pop_back();
    if (!result.empty() && result.back() == '.') result.pop_back();
    return result + suffix;
}

bool MFMiscUtils::isCompromised() {
    // On a desktop every machine has a root account, so that says nothing about the app; what
    // does is someone inspecting or altering the running process.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The prefix is 10 characters long and atoi skips the whitespace after it. A pid of 0
        // means no tracer; if the file cannot be read, the loop never runs and the answer is
        // false.
        if (line.compare(0, 10, "TracerPid:") == 0) return std::atoi(line.c_str() + 10) != 0;
    }
    return false;
}

void MFMiscUtils::setAppBadgeCount(int) {}

bool MFMiscUtils::downloadContentsFrom(const std::string&, const std::string&) {
    return true;
}

void MFMiscUtils::playVibrationSound() {
    androidPlayVibrationSound();
}
void MFMiscUtils::keycodeBackPressConfirmed() {
    androidKeycodeBackPressConfirmed();
}
bool MFMiscUtils::isPushNotificationsEnabled() {
    return androidIsPushEnabled();
}
float MFMiscUtils::getDisplayDensity() {
    return androidGetDisplayDensity();
}
std::string MFMiscUtils::getFileMd5(const std::string& path) {
    return androidGetFileMd5(path);
}
