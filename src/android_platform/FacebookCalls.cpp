#include "android_platform/FacebookCalls.h"

#include "android_platform/FacebookLogin.h"
#include "android_platform/JavaCall.h"

namespace {
constexpr const char* kActivity = "com/moorfield/tamarack/tamarack";
}

void androidStartFacebook() {
    JavaCall::callVoid(kActivity, "androidStartFacebook", "()V", "Method androidStartFacebook() does not exist in JNI");
}

void androidShowFacebookDialog() {
    FacebookLogin::schedule();
}

void androidLogoutFacebook() {
    JavaCall::callVoid(kActivity, "androidLogoutFacebook", "()V",
                       "Method androidLogoutFacebook() does not exist in JNI");
}

// The Java method is called requestFacebookPermissions, without the prefix that the failure text
// shows. The arguments follow the signature's order: string, then int.
void androidRequestFacebookPermissions(const std::string& permissions, int handler) {
    JavaCall::callVoid(kActivity, "requestFacebookPermissions", "(Ljava/lang/String;I)V",
                       "Method androidRequestFacebookPermissions() does not exist in JNI", permissions, handler);
}

void androidHandleUserLoggedIn(bool isFacebook) {
    JavaCall::callVoid(kActivity, "androidHandleUserLoggedIn", "(Z)V",
                       "Method androidHandleUserLoggedIn() does not exist in JNI", isFacebook);
}
