#include "android_platform/FacebookLogin.h"

#include "android_platform/JavaCall.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"

void FacebookLogin::schedule() {
    auto login = engine::RefPtr<FacebookLogin>::adopt(new FacebookLogin());
    engine::Director::getInstance()->getScheduler()->schedule(schedule_selector(FacebookLogin::execute), login.get(),
                                                              0.0f, 0, kDelaySeconds, false);
}

void FacebookLogin::execute(float) {
    JavaCall::callVoid("com/moorfield/tamarack/tamarack", "androidShowFacebookDialog", "()V",
                       "Method androidShowFacebookDialog() does not exist in JNI");
}
