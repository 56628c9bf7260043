/*
 * Opens the sign-in dialog from a self-owned command object that the scheduler runs once.
 */
#include "android_platform/FacebookLogin.h"

#include "android_platform/DelayedCall.h"
#include "android_platform/JavaCall.h"

void FacebookLogin::schedule() {
    scheduleAfterDelay(schedule_selector(FacebookLogin::execute), new FacebookLogin(), kDelaySeconds);
}

void FacebookLogin::execute(float) {
    JavaCall::callVoid("com/moorfield/tamarack/tamarack", "androidShowFacebookDialog", "()V",
                       "Method androidShowFacebookDialog() does not exist in JNI");
    // Gives up the reference from new; autorelease delays the release, so the object outlives this
    // call.
    autorelease();
}
