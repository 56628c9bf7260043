/*
 * Forwards Google Plus sign-in and the Google Games screens to the main activity, each call naming
 * its Java method, JNI signature and failure text.
 */
#include "android_platform/GooglePlus.h"

#include "android_platform/JavaCall.h"

namespace {
constexpr const char* kActivity = "com/moorfield/tamarack/tamarack";
}

// The handler travels as a plain Java int, the "I" in the signature; nothing on this side keeps
// it.
void GooglePlus::showDialog(int handler) {
    JavaCall::callVoid(kActivity, "androidShowGooglePlusDialog", "(I)V",
                       "Method androidShowGooglePlusDialog() does not exist in JNI", handler);
}

void GooglePlus::logout() {
    JavaCall::callVoid(kActivity, "androidLogoutGooglePlus", "()V",
                       "Method androidLogoutGooglePlus() does not exist in JNI");
}

void GooglePlus::showLeaderboards() {
    JavaCall::callVoid(kActivity, "showGoogleGamesLeaderboards", "()V",
                       "Method showGoogleGamesLeaderboards() does not exist in JNI");
}

void GooglePlus::showAchievements() {
    JavaCall::callVoid(kActivity, "showGoogleGamesAchievements", "()V",
                       "Method showGoogleGamesAchievements() does not exist in JNI");
}
