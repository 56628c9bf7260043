#include "android_platform/JNINotifMessage.h"

#include "engine/base/String.h"
#include "mflib/MFNotificationCenter.h"

JNINotifMessage::JNINotifMessage(std::string name, std::string objectText)
    : name_(std::move(name)), objectText_(std::move(objectText)) {}

void JNINotifMessage::execute(float) {
    // Handed to the frame's pool before the work: work that throws still lets the command go.
    autorelease();
    MFNotificationCenter* center = MFNotificationCenter::sharedNotificationCenter();
    if (objectText_.empty()) {
        center->postNotification(name_.c_str());
    } else {
        center->postNotification(name_.c_str(), engine::String::create(objectText_));
    }
}
