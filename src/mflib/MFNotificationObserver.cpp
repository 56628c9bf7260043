/*
 * Binds a target to a member function so that a notification can be delivered to it later.
 */
#include "mflib/MFNotificationObserver.h"

MFNotificationObserver* MFNotificationObserver::create(engine::Ref* target, SEL_MFNotification selector,
                                                       const char* name) {
    auto* observer = new MFNotificationObserver(target, selector, name);
    observer->autorelease();
    return observer;
}

MFNotificationObserver::MFNotificationObserver(engine::Ref* target, SEL_MFNotification selector, const char* name)
    : target_(target), selector_(selector), name_(name ? name : "") {}

engine::Ref* MFNotificationObserver::getTarget() {
    return target_;
}

SEL_MFNotification MFNotificationObserver::getSelector() {
    return selector_;
}

void MFNotificationObserver::performSelector(MFNotification* notification) {
    // A missing target or selector makes this a no-op. The target must still be alive here,
    // because this object holds no reference to it.
    if (target_ && selector_) (target_->*selector_)(notification);
}
