#include "android_platform/MFMiscUtilsAndroid.h"

#include "android_platform/JavaCall.h"

namespace {

constexpr const char* kJNIUtils = "com/moorfield/tamarack/JNIUtils";
constexpr const char* kApplication = "com/moorfield/tamarack/TamarackApplication";
constexpr const char* kStringGetter = "()Ljava/lang/String;";
constexpr const char* kStringOfString = "(Ljava/lang/String;)Ljava/lang/String;";

// Takes a ready-made FailureText because the conversion records the file and line where it
// happens. With a plain text parameter, every failure would be logged with the line below instead
// of the getter's own.
std::string stringGetter(const char* method, JavaCall::FailureText failureText) {
    return JavaCall::callString(kJNIUtils, method, kStringGetter, failureText, std::string());
}

// The app's name and versions share one failure text that names the Java method.
std::string appInfoString(const char* method, const char* sourceFile = __builtin_FILE(),
                          int sourceLine = __builtin_LINE()) {
    // This string owns the characters that FailureText only points to, so it must outlive the
    // call. It does, because the lookup and any logging finish before stringGetter returns.
    const std::string failureText = std::string("Method ") + method + "() does not exist in JNIUtils";
    // The caller's file and line are passed on explicitly; left to their defaults, they would name
    // this line for all three app getters.
    return stringGetter(method, JavaCall::FailureText(failureText.c_str(), sourceFile, sourceLine));
}

}  // namespace

std::string androidGetOSVersion() {
    return JavaCall::callString(kJNIUtils, "getOSVersion", kStringGetter,
                                "Method androidGetOSVersion() does not exist in JNI", "0.0");
}

bool androidIsTablet() {
    return JavaCall::callBoolean(kJNIUtils, "isTablet", "()Z", "Method JNIUtils.isTablet() does not exist in JNI",
                                 false);
}

std::string androidGetAppVersionString() {
    return appInfoString("getAppVersionString");
}
std::string androidGetSimpleAppVersionString() {
    return appInfoString("getAppVersionNameString");
}
std::string androidGetAppName() {
    return appInfoString("getAppName");
}

std::string androidGetDeviceID() {
    // The failure text names the native function while the lookup uses the Java name, so search
    // for getDeviceID on the Java side.
    return stringGetter("getDeviceID", "Method androidGetDeviceID() does not exist in JNI");
}

std::string androidGetDeviceModel() {
    return stringGetter("androidGetDeviceModel", "Method androidGetDeviceModel() does not exist in JNI");
}

std::string androidGetLanguage() {
    return stringGetter("androidGetLanguage", "Method androidGetLanguage() does not exist in JNI");
}

std::string androidGetWIFIMacAddress() {
    return stringGetter("getWIFIMacAddress", "Method androidGetWIFIMacAddress() does not exist in JNI");
}

std::string androidGetIMEI() {
    return stringGetter("androidGetIMEI", "Method androidGetIMEI() does not exist in JNI");
}

std::string androidGetAndroidID() {
    return stringGetter("androidGetAndroidID", "Method androidGetAndroidID() does not exist in JNI");
}

std::string androidGetODIN1() {
    return stringGetter("androidGetODIN1", "Method androidGetODIN1() does not exist in JNI");
}

std::string androidGetODINMD5() {
    return stringGetter("androidGetODINMD5", "Method androidGetODINMD5() does not exist in JNI");
}

std::string androidSHA256HashString(const std::string& text) {
    // The text goes to Java as a string, not as raw bytes. An empty result means the call failed,
    // as a real digest is never empty.
    return JavaCall::callString(kJNIUtils, "getSHA256HashString", kStringOfString,
                                "Method androidSHA256HashString() does not exist in JNI", std::string(), text);
}

std::string androidSHA1HashString(const std::string& text) {
    return JavaCall::callString(kJNIUtils, "getSHA1HashString", kStringOfString,
                                "Method androidSHA1HashString() does not exist in JNI", std::string(), text);
}

std::string androidGetAppMetaData(const std::string& key, const std::string& defaultValue) {
    // There are two defaults: defaultValue travels to Java as an argument, while "unknown" is
    // returned here when the call itself fails. A store type of "unknown" therefore points to the
    // call, not to the metadata.
    return JavaCall::callString(kApplication, "getAppMetaData",
                                "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                                "Method androidGetAppMetaData() does not exist in JNI", "unknown", key, defaultValue);
}
