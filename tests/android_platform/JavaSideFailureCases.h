#pragma once

#include <functional>
#include <string>
#include <vector>

#include "android_platform/AndroidLog.h"
#include "android_platform/CrashHandler.h"
#include "android_platform/MFMiscUtils.h"
#include "mflib/MFLog.h"

// Every call into the Java side with its fixed failure text and the default it answers when the
// Java method is missing. Results are shown as text so one table holds every type.
struct JavaSideFailureCase {
    const char* call;
    std::function<std::string()> run;
    std::string expected;
    const char* failureText;
};

inline std::string shown(bool value) { return value ? "true" : "false"; }
inline std::string shown(float value) { return std::to_string(value); }

inline std::vector<JavaSideFailureCase> javaSideFailureCases() {
    using M = MFMiscUtils;
    return {
        // Logging and crash reporting.
        {"MFSetLogLevel", [] { MFSetLogLevel(gMobileLogLevel); return std::string(); }, "",
         "Method androidSetLogLevel() does not exist in JNI"},
        {"getCurrentLogFile", [] { return getCurrentLogFile(); }, "", "Method getCurrentLogFile() does not exist in JNI"},
        {"androidGetCrashInformationAndClear", [] { return androidGetCrashInformationAndClear(); }, "",
         "Method androidGetCrashInformationAndClear() does not exist in JNI"},
        // Device and application information.
        {"getOSVersion", [] { return M::getOSVersion(); }, "0.0", "Method androidGetOSVersion() does not exist in JNI"},
        {"isTablet", [] { return shown(M::isTablet()); }, "false", "Method JNIUtils.isTablet() does not exist in JNI"},
        {"getAppVersionString", [] { return M::getAppVersionString(); }, "",
         "Method getAppVersionString() does not exist in JNIUtils"},
        {"getSimpleAppVersionString", [] { return M::getSimpleAppVersionString(); }, "",
         "Method getAppVersionNameString() does not exist in JNIUtils"},
        {"getAppName", [] { return M::getAppName(); }, "", "Method getAppName() does not exist in JNIUtils"},
        {"getAppUUID", [] { return M::getAppUUID(); }, "", "Method androidGetDeviceID() does not exist in JNI"},
        {"getDeviceIdentifier", [] { return M::getDeviceIdentifier(); }, "",
         "Method androidGetDeviceID() does not exist in JNI"},
        {"getDeviceModel", [] { return M::getDeviceModel(); }, "", "Method androidGetDeviceModel() does not exist in JNI"},
        {"getDeviceName", [] { return M::getDeviceName(); }, "", "Method androidGetDeviceModel() does not exist in JNI"},
        {"getLanguage", [] { return M::getLanguage(); }, "", "Method androidGetLanguage() does not exist in JNI"},
        {"getWifiMacAddress", [] { return M::getWifiMacAddress(); }, "",
         "Method androidGetWIFIMacAddress() does not exist in JNI"},
        {"getIMEI", [] { return M::getIMEI(); }, "", "Method androidGetIMEI() does not exist in JNI"},
        {"getAndroidID", [] { return M::getAndroidID(); }, "", "Method androidGetAndroidID() does not exist in JNI"},
        {"getODIN1", [] { return M::getODIN1(); }, "", "Method androidGetODIN1() does not exist in JNI"},
        {"getMD5ODIN", [] { return M::getMD5ODIN(); }, "", "Method androidGetODINMD5() does not exist in JNI"},
        {"getSHA256HashString", [] { return M::getSHA256HashString("text"); }, "",
         "Method androidSHA256HashString() does not exist in JNI"},
        {"getSHA1HashString", [] { return M::getSHA1HashString("text"); }, "",
         "Method androidSHA1HashString() does not exist in JNI"},
        {"getStoreType", [] { return M::getStoreType(); }, "unknown", "Method androidGetAppMetaData() does not exist in JNI"},
        // Device queries and commands.
        {"playVibrationSound", [] { M::playVibrationSound(); return std::string(); }, "",
         "Method androidPlayVibrationSound() does not exist in JNI"},
        {"keycodeBackPressConfirmed", [] { M::keycodeBackPressConfirmed(); return std::string(); }, "",
         "Method androidKeycodeBackPressConfirmed() does not exist in JNI"},
        {"isPushNotificationsEnabled", [] { return shown(M::isPushNotificationsEnabled()); }, "false",
         "Method androidIsPushEnabled() does not exist in JNI"},
        {"getDisplayDensity", [] { return shown(M::getDisplayDensity()); }, shown(1.0f),
         "Method JNIUtils.getDisplayDensity() does not exist in JNI"},
        {"getFileMd5", [] { return M::getFileMd5("/etc/hostname"); }, "", "Method androidGetFileMd5() does not exist in JNI"},
    };
}
