/*
 * Builds autoreleased events that hold one reference to their object from construction to
 * destruction, so it lives at least as long as the event.
 */
#include "mflib/MFNotification.h"

MFNotification* MFNotification::notification(const char* name, engine::Ref* object) {
    auto* notification = new MFNotification(name, object);
    notification->autorelease();
    return notification;
}

MFNotification::MFNotification(const char* name, engine::Ref* object) : name_(name ? name : ""), userInfo_(object) {
    if (userInfo_) userInfo_->retain();
}

MFNotification::~MFNotification() {
    if (userInfo_) userInfo_->release();
}

// The pointer is valid only while this notification lives.
const char* MFNotification::getNotificationID() {
    return name_.c_str();
}

engine::Ref* MFNotification::getUserInfo() {
    return userInfo_;
}
