#include "android_platform/PlatformCommands.h"

#include "android_platform/JavaCall.h"
#include "engine/core/Director.h"

namespace {

// A method is found by class, name and signature together, so one moved between these classes in
// Java needs its constant changed at the call here.
constexpr const char* kActivity = "com/moorfield/tamarack/tamarack";
constexpr const char* kJNIUtils = "com/moorfield/tamarack/JNIUtils";
constexpr const char* kTextArgument = "(Ljava/lang/String;)V";

// Passed as the step to run before the Java call. It runs only once the method has been found, so
// a missing screen does not leave the game paused with nothing on top.
void pauseDirector() {
    engine::Director::getInstance()->pause();
}

}  // namespace

void androidShowDebugDialog() {
    JavaCall::callVoidAfter(pauseDirector, kActivity, "androidShowDebugDialog", "()V",
                            "Method androidShowDebugDialog() does not exist in JNI");
}

void androidShowGiftDialog(const std::string& argument) {
    // The Java method has a longer name than this function; the failure text uses the Java name.
    JavaCall::callVoidAfter(pauseDirector, kActivity, "androidShowFacebookGiftDialog", kTextArgument,
                            "Method androidShowFacebookGiftDialog() does not exist in JNI", argument);
}

void androidOpenWebviewPopup(const std::string& argument) {
    JavaCall::callVoidAfter(pauseDirector, kActivity, "androidOpenWebviewPopup", kTextArgument,
                            "Method androidOpenWebviewPopup() does not exist in JNI", argument);
}

void androidCloseWebviewPopup() {
    // Closing does not resume the director, although opening paused it; the resume has to come
    // from elsewhere.
    JavaCall::callVoid(kActivity, "androidCloseWebviewPopup", "()V",
                       "Method androidCloseWebviewPopup() does not exist in JNI");
}

void androidOpenEmailApp(const std::string& argument) {
    JavaCall::callVoidAfter(pauseDirector, kActivity, "androidOpenEmail", kTextArgument,
                            "Method androidOpenEmail() does not exist in JNI", argument);
}

void androidOpenSMSApp(const std::string& argument) {
    JavaCall::callVoidAfter(pauseDirector, kActivity, "androidOpenSMS", kTextArgument,
                            "Method androidOpenSMS() does not exist in JNI", argument);
}

void androidEnableIdleTimeout(bool enable) {
    // The bool is converted to a jboolean to match the Z in the signature.
    JavaCall::callVoid(kActivity, "androidEnableIdleTimeout", "(Z)V",
                       "Method androidEnableIdleTimeout() does not exist in JNI", enable);
}

void androidPlayVibrationSound() {
    JavaCall::callVoid(kActivity, "androidPlayVibrationSound", "()V",
                       "Method androidPlayVibrationSound() does not exist in JNI");
}

void androidOpenAppStore() {
    // Unlike the mail and SMS calls, this one does not pause the director.
    JavaCall::callVoid(kActivity, "androidOpenAppStore", "()V", "Method androidOpenAppStore() does not exist in JNI");
}

void androidOpenExternalURL(const std::string& url) {
    JavaCall::callVoid(kActivity, "androidOpenExternalURL", kTextArgument,
                       "Method androidOpenExternalURL() does not exist in JNI", url);
}

void androidAppiraterDidSignificantEvent() {
    JavaCall::callVoid(kActivity, "androidAppiraterDidSignificantEvent", "()V",
                       "Method androidAppiraterDidSignificantEvent() does not exist in JNI");
}

void androidSetStringDefault(const std::string& key, const std::string& value) {
    // Key and value are both strings, so only their order tells Java which is which.
    JavaCall::callVoid(kActivity, "androidSetStringDefault", "(Ljava/lang/String;Ljava/lang/String;)V",
                       "Method androidSetStringDefault() does not exist in JNI", key, value);
}

void androidKeycodeBackPressConfirmed() {
    // From here on the calls go to the utility class instead of the activity.
    JavaCall::callVoid(kJNIUtils, "androidKeycodeBackPressConfirmed", "()V",
                       "Method androidKeycodeBackPressConfirmed() does not exist in JNI");
}

void androidSetLocalNotifications(const std::string& text) {
    JavaCall::callVoid(kJNIUtils, "androidSetLocalNotifications", kTextArgument,
                       "Method androidSetLocalNotifications() does not exist in JNI", text);
}

void androidShare(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
                  const std::string& t5, int handlerId) {
    JavaCall::callVoid(kJNIUtils, "androidShare",
                       "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
                       "Method androidShare() does not exist in JNI", t1, t2, t3, t4, t5, handlerId);
}

bool androidIsPushEnabled() {
    // A failed call counts as push being off.
    return JavaCall::callBoolean(kJNIUtils, "androidIsPushEnabled", "()Z",
                                 "Method androidIsPushEnabled() does not exist in JNI", false);
}

std::string androidGetTemporaryPath() {
    // An empty path means the call failed or Java had none, so check for it before appending a
    // file name; otherwise the result would start at the file name.
    return JavaCall::callString(kJNIUtils, "getTemporaryPath", "()Ljava/lang/String;",
                                "Method getTemporaryPath() does not exist in JNI", std::string());
}

void androidShowMFAlert(const std::string& title, const std::string& message, const std::string& button1,
                        const std::string& button2, int callbackId) {
    JavaCall::callVoid(kActivity, "showMFAlert",
                       "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
                       "Method showMFAlert() does not exist in JNI", title, message, button1, button2, callbackId);
}

float androidGetDisplayDensity() {
    // The fallback of 1.0 leaves sizes unchanged when they are multiplied or divided by the
    // density, where 0 would not.
    return JavaCall::callFloat(kJNIUtils, "getDisplayDensity", "()F",
                               "Method JNIUtils.getDisplayDensity() does not exist in JNI", 1.0f);
}

std::string androidGetFileMd5(const std::string& path) {
    // Only the path crosses to Java, which returns the checksum as text. An empty answer means
    // there is no checksum and should not be compared as if it were one.
    return JavaCall::callString(kJNIUtils, "androidGetFileMd5", "(Ljava/lang/String;)Ljava/lang/String;",
                                "Method androidGetFileMd5() does not exist in JNI", std::string(), path);
}
